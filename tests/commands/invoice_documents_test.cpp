// The invoice document commands through the guard and the dispatcher: the XML
// file with its recorded digest, its structure check, and the draft validation
// that puts the writer, the structure check, the CIUS-RO rules and the period
// locks together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <openssl/sha.h>

#include "support/app_fixture.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::kNotFound;

namespace {


std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : d) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

struct Books {
  TestApp t;
  Books() {
    t.sign_in("admin");
    for (const char* id : {"c-1", "c-2"})
      exec(t, std::string("INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, "
                          "iban, is_active) VALUES ('") +
                  id + "', '" + (id == std::string("c-1") ? "RO12345674" : "RO31000000") + "', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', "
                       "1, 'RO49AAAA1B31007593840000', 1)");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, "
            "country) VALUES ('k-1', 'c-1', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, 'Bd. Independenței 12', "
            "'Iași', 'Iași', 'RO')");
    invoice("i-1", "FCT", 7, "100", "21.00", "121.00");
    line("i-1", 1, "1", "100", "100.00", "21.00");
  }
  void invoice(const std::string& id, const std::string& series, int number, const std::string& sub,
               const std::string& vat, const std::string& total, const std::string& extra_cols = "",
               const std::string& extra_vals = "") {
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, subtotal_amount, vat_amount, total_amount, status, payment_means_code" + extra_cols +
                ") VALUES ('" + id + "', 'c-1', 'k-1', '" + series + "', " + std::to_string(number) + ", '" + series +
                "-000" + std::to_string(number) + "', '2026-12-15', '2027-01-14', 'RON', '" + sub + "', '" + vat +
                "', '" + total + "', 'DRAFT', '42'" + extra_vals + ")");
  }
  void line(const std::string& inv, int pos, const std::string& qty, const std::string& price, const std::string& sub,
            const std::string& vat) {
    exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('" + inv + "-" + std::to_string(pos) +
                "', '" + inv + "', " + std::to_string(pos) + ", 'Servicii', '" + qty + "', 'buc', '" + price +
                "', '21', 'S', '" + sub + "', '" + vat + "', '0')");
  }
  cmd::Reply gen(const std::string& id, const std::string& company = "c-1") {
    return t.call("generate_invoice_xml", {{"invoiceId", id}, {"companyId", company}});
  }
  cmd::Reply check(const std::string& id, const std::string& company = "c-1") {
    return t.call("validate_invoice_xml", {{"invoiceId", id}, {"companyId", company}});
  }
  std::string draft(const std::string& id, const std::string& company = "c-1") {
    return t.call_text("validate_invoice_draft", {{"id", id}, {"companyId", company}});
  }
};

}  // namespace

TEST(InvoiceDocuments, GenerateWritesTheFileAndRecordsItsDigest) {
  Books b;
  auto r = b.gen("i-1");
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string path = r.value;
  EXPECT_EQ(std::filesystem::path(path), b.t.dir() / "invoices" / "c-1" / "i-1.xml");
  EXPECT_EQ(fixture::mode_of(path), 0600);
  EXPECT_EQ(fixture::mode_of(b.t.dir() / "invoices" / "c-1"), 0700);
  const std::string bytes = slurp(path);
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><Invoice ", 0), 0u);
  EXPECT_NE(bytes.find("<cbc:ID>FCT-0007</cbc:ID>"), std::string::npos);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM invoices WHERE id = 'i-1'"), path);
  EXPECT_EQ(q_text(b.t, "SELECT xml_sha256 FROM invoices WHERE id = 'i-1'"), sha256_hex(bytes));  // BOM included
  EXPECT_EQ(q_int(b.t, "SELECT xml_size FROM invoices WHERE id = 'i-1'"), static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(q_int(b.t, "SELECT updated_at FROM invoices WHERE id = 'i-1'"), fixture::kStartUnix);

  // A second call rewrites the file from the current data, under the same path.
  exec(b.t, "UPDATE invoice_line_items SET name = 'Consultanță' WHERE invoice_id = 'i-1'");
  b.t.advance(std::chrono::seconds(60));
  auto again = b.gen("i-1");
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value, r.value);
  const std::string bytes2 = slurp(path);
  EXPECT_NE(bytes2.find("Consultanță"), std::string::npos);
  EXPECT_EQ(q_text(b.t, "SELECT xml_sha256 FROM invoices WHERE id = 'i-1'"), sha256_hex(bytes2));
  EXPECT_EQ(q_int(b.t, "SELECT updated_at FROM invoices WHERE id = 'i-1'"), fixture::kStartUnix + 60);

  // Another company's id: NotFound and no file.
  auto other = b.gen("i-1", "c-2");
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(compact(other.value), kNotFound);
  EXPECT_FALSE(std::filesystem::exists(b.t.dir() / "invoices" / "c-2"));
}

TEST(InvoiceDocuments, CreditNoteNamesTheCreditedInvoice) {
  Books b;
  b.invoice("i-2", "SFCT", 8, "-100.00", "-21.00", "-121.00", ", storno_of_invoice_id, notes",
            ", 'i-1', 'STORNO_OF:ALTA-1|x'");
  b.line("i-2", 1, "-1", "100", "-100.00", "-21.00");
  auto r = b.gen("i-2");
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string xml = slurp(r.value);
  EXPECT_NE(xml.find("<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>FCT-0007</cbc:ID>"),
            std::string::npos);
  // The credited invoice not found under this company: the notes marker is the reference.
  exec(b.t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "subtotal_amount, vat_amount, total_amount) VALUES ('i-9', 'c-2', 'k-1', 'X', 1, 'X-0001', '2026-12-01', "
            "'2026-12-01', '0', '0', '0')");
  exec(b.t, "UPDATE invoices SET storno_of_invoice_id = 'i-9' WHERE id = 'i-2'");
  EXPECT_NE(slurp(b.gen("i-2").value).find("<cbc:ID>ALTA-1</cbc:ID></cac:InvoiceDocumentReference>"),
            std::string::npos);
  EXPECT_EQ(b.draft("i-2"), R"({"isValid":true,"errors":[],"warnings":[]})");
  // A positive line on a credit note.
  exec(b.t, "UPDATE invoice_line_items SET quantity = '1' WHERE invoice_id = 'i-2'");
  EXPECT_NE(b.draft("i-2").find("[BR-RO-051] Factura storno trebuie să aibă cantități negative pe toate liniile. "
                                "Liniile 1 au cantitate pozitivă."),
            std::string::npos);
}

TEST(InvoiceDocuments, ValidateXmlChecksTheStoredFile) {
  Books b;
  auto none = b.check("i-1");
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(compact(none.value),
            R"({"kind":"Validation","message":"Date invalide: XML nu a fost generat încă pentru această factură."})");
  const std::string path = b.gen("i-1").value;
  auto ok = b.check("i-1");
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(compact(ok.value), R"({"valid":true,"errors":[],"warnings":[]})");

  {  // a file someone cut short
    std::string bytes = slurp(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.find("<cac:InvoiceLine>"));
  }
  auto cut = b.check("i-1");
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.value["valid"], false);
  EXPECT_EQ(cut.value["errors"][0].get<std::string>().rfind("XML parse error: unexpected end of document", 0), 0u);
  EXPECT_EQ(cut.value["errors"].back(), "Factura nu conţine nicio linie (InvoiceLine)");

  {  // a document with a DOCTYPE is not read
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Invoice>&e;</Invoice>";
  }
  auto dtd = b.check("i-1");
  ASSERT_TRUE(dtd.ok);
  EXPECT_NE(dtd.value["errors"][0].get<std::string>().find("DOCTYPE"), std::string::npos);

  {  // bytes that are not UTF-8
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<Invoice>\xFF</Invoice>";
  }
  auto latin = b.check("i-1");
  EXPECT_FALSE(latin.ok);
  EXPECT_EQ(latin.value["kind"], "Io");

  std::filesystem::remove(path);
  auto gone = b.check("i-1");
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.value["kind"], "Io");
  EXPECT_EQ(compact(b.check("i-1", "c-2").value), kNotFound);
}

TEST(InvoiceDocuments, DraftValidationMergesFindingsAndPeriodLocks) {
  Books b;
  EXPECT_EQ(b.draft("i-1"), R"({"isValid":true,"errors":[],"warnings":[]})");

  // A locked month warns last and never makes the invoice invalid.
  exec(b.t, "INSERT INTO period_locks (id, company_id, period, locked_at, source) VALUES ('p-1', 'c-1', '2026-12', 1, "
            "'manual')");
  EXPECT_EQ(b.draft("i-1"),
            R"({"isValid":true,"errors":[],"warnings":["Factura este datată în perioada 2026-12, BLOCATĂ )"
            R"((declarație depusă). Înregistrarea în contabilitate nu se va posta până la deblocarea perioadei și )"
            R"(depunerea unei declarații rectificative."]})");

  // Rule findings come after the structure findings; nothing is written.
  exec(b.t, "DELETE FROM invoice_line_items WHERE invoice_id = 'i-1'");
  exec(b.t, "UPDATE invoices SET due_date = '2026-12-01' WHERE id = 'i-1'");
  const std::string out = b.draft("i-1");
  const auto j = Json::parse(out);
  EXPECT_EQ(j["isValid"], false);
  ASSERT_GE(j["errors"].size(), 3u);
  EXPECT_EQ(j["errors"][0], "Factura nu conţine nicio linie (InvoiceLine)");
  EXPECT_EQ(j["errors"][1], "[BR-RO-020] Factura nu conține nicio linie. Adăugați cel puțin un produs/serviciu.");
  EXPECT_EQ(j["errors"][2].get<std::string>().rfind("[BR-RO-024]", 0), 0u);
  EXPECT_EQ(j["warnings"].size(), 1u);
  EXPECT_EQ(q_text(b.t, "SELECT COALESCE(xml_path, 'none') FROM invoices WHERE id = 'i-1'"), "none");

  // A short issue date gives no period warning.
  exec(b.t, "UPDATE invoices SET issue_date = '2026-1' WHERE id = 'i-1'");
  EXPECT_EQ(Json::parse(b.draft("i-1"))["warnings"].size(), 0u);
  EXPECT_EQ(b.draft("i-1", "c-2"), kNotFound);
  EXPECT_EQ(b.draft("nope"), kNotFound);
}

// Drafts made by the invoice commands themselves: their documents pass the
// program's own validation, and the conformance script sends them through the
// official validator too (TAVORIN_UBL_CONFORMANCE_DIR).
TEST(InvoiceDocuments, DraftsFromTheCommandsValidateAndConform) {
  Books b;
  auto line = [](const std::string& name, double qty, const std::string& unit, double price, double rate,
                 const std::string& cat) {
    return Json{{"name", name}, {"quantity", qty}, {"unit", unit}, {"unitPrice", price}, {"vatRate", rate},
                {"vatCategory", cat}};
  };
  struct Draft {
    std::string name;
    Json lines;
    std::string currency;
    std::optional<double> rate;
  };
  const std::vector<Draft> drafts = {
      {"cmd_mixed_rates",
       Json::array({line("Laptop", 1, "buc", 4999.99, 21, "S"), line("Cărți", 3, "buc", 49.9, 11, "S"),
                    line("Mouse", 7, "buc", 0.33, 21, "S"), line("Cablu", 3, "m", 0.07, 21, "S")}),
       "RON", std::nullopt},
      {"cmd_eur", Json::array({line("Consultanță", 10, "ore", 85.5, 21, "S")}), "EUR", 4.9752},
      {"cmd_reverse_charge", Json::array({line("Deșeuri", 1250, "kg", 1.85, 0, "AE")}), "RON", std::nullopt},
      {"cmd_exempt", Json::array({line("Curs", 1, "buc", 2500, 0, "E")}), "RON", std::nullopt},
  };
  const char* out_dir = std::getenv("TAVORIN_UBL_CONFORMANCE_DIR");
  for (const auto& d : drafts) {
    SCOPED_TRACE(d.name);
    Json input = {{"companyId", "c-1"}, {"contactId", "k-1"}, {"series", "FCT"}, {"issueDate", "2026-12-15"},
                  {"dueDate", "2027-01-14"}, {"currency", d.currency}, {"paymentMeansCode", "42"},
                  {"lines", d.lines}};
    if (d.rate) input["exchangeRate"] = *d.rate;
    auto created = b.t.call("create_invoice_draft", {{"input", input}});
    ASSERT_TRUE(created.ok) << compact(created.value);
    const std::string id = created.value["id"];
    EXPECT_EQ(b.draft(id), R"({"isValid":true,"errors":[],"warnings":[]})");
    auto path = b.gen(id);
    ASSERT_TRUE(path.ok) << compact(path.value);
    EXPECT_EQ(compact(b.check(id).value), R"({"valid":true,"errors":[],"warnings":[]})");
    if (out_dir) {
      std::filesystem::create_directories(out_dir);
      std::filesystem::copy_file(path.value.get<std::string>(), std::filesystem::path(out_dir) / (d.name + ".xml"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}
