// The invoice document commands through the guard and the dispatcher: the XML
// file with its recorded digest, its structure check, and the draft validation
// that puts the writer, the structure check, the CIUS-RO rules and the period
// locks together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <openssl/sha.h>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/code_lists.h"

using namespace tavorin;
using tavorin::fixture::slurp;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::kNotFound;

namespace {



// Returns 64 lower-case hex digits. The case matters because the tests compare this text directly
// with the xml_sha256 column.
std::string sha256_hex(const std::string& bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  // Pointer and size are passed together, so the digest covers the whole string, the leading byte
  // order mark and any zero bytes included.
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : d) {
    // The high half of the byte comes first, then the low half: 0xAF gives index 10, 'a', and then
    // 15, 'f'. The bytes are unsigned, so neither index can be negative or pass 15.
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// The company (Alfa Software SRL), its customer (Beta Comerț SA) and one draft
// FCT-0007 of 121.00 lei (payment by transfer, code 42), all made through the
// commands; another company beside it.
struct Books {
  // The members below are initialised from b in the order they are declared, so b has to stay
  // first, and co has to exist before the constructor body uses it.
  books::Books b{books::CompanyOptions{.name = "Alfa Software SRL"}};
  // A second name for the app inside b, not another app: what one of them changes, such as the
  // clock or the database, the other sees.
  TestApp& t = b.t;
  std::string co = b.co;
  // Owns none of the invoices made here. Tests pass its id to ask for an invoice under the wrong
  // company and expect NotFound.
  std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  std::string contact = b.partner().name("Beta Comerț SA").cui("RO18547290").vat_payer(true).make();
  std::string i1;
  Books() {
    // The next number is set before the draft is made, so the draft becomes FCT-0007, the number
    // the XML tests search for.
    b.ok("update_company", {{"id", co}, {"input", {{"nextInvoiceNumber", 7}}}});
    i1 = b.invoice().to(contact).series("FCT").date("2026-12-15").due("2027-01-14").payment_means("42")
             .line(books::Line{.name = "Servicii", .unit_price = "100", .unit = "H87"}).draft();
  }
  cmd::Reply gen(const std::string& id, const std::string& company = "") {
    // An empty company argument means the invoice's own company. The reply comes back unchecked,
    // so a test can look at a refusal as well as at a path.
    return t.call("generate_invoice_xml", {{"invoiceId", id}, {"companyId", company.empty() ? co : company}});
  }
  cmd::Reply check(const std::string& id, const std::string& company = "") {
    return t.call("validate_invoice_xml", {{"invoiceId", id}, {"companyId", company.empty() ? co : company}});
  }
  // Gives the reply as raw text, which lets tests compare the whole answer, key order included,
  // and match kNotFound the same way. This command takes the invoice under "id", where the two XML
  // commands take "invoiceId".
  std::string draft(const std::string& id, const std::string& company = "") {
    return t.call_text("validate_invoice_draft", {{"id", id}, {"companyId", company.empty() ? co : company}});
  }
};

// The parties of the agreement table, every kind a file may hold, written as
// rows (empty names, unknown counties and codes no command accepts among them).
struct Parties {
  TestApp t;
  Parties() {
    // Signing in comes first, so that the commands called later through gen, check and draft run
    // as a signed-in admin. The rows themselves are written by SQL and do not pass through a
    // command.
    t.sign_in("admin");
    // The two companies get different fiscal codes. The second one holds 31000000, and next_code()
    // starts one above it, so companies added later do not collide with it.
    for (const char* id : {"c-1", "c-2"})
      exec(t, std::string("INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, "
                          "iban, is_active) VALUES ('") +
                  id + "', '" + (id == std::string("c-1") ? "RO12345674" : "RO31000000") + "', 'Alfa Software SRL', 'Str. Memorandumului 28', 'Cluj-Napoca', 'Cluj', 'RO', "
                       "1, 'RO49AAAA1B31007593840000', 1)");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, address, city, county, "
            "country) VALUES ('k-1', 'c-1', 'CUSTOMER', 'RO18547290', 'Beta Comerț SA', 1, 'Bd. Independenței 12', "
            "'Iași', 'Iași', 'RO')");
    // The amounts are stored as given and not computed, so they have to agree by hand: 100 net
    // plus 21.00 VAT is 121.00, and the line below carries the same 100.00 and 21.00.
    invoice("i-1", "FCT", 7, "100", "21.00", "121.00");
    line("i-1", 1, "1", "100", "100.00", "21.00");
  }
  // The extra columns and values are appended straight after the last fixed one, so a non-empty
  // extra_cols or extra_vals has to begin with a comma, and both must name the same number of
  // items.
  void invoice(const std::string& id, const std::string& series, int number, const std::string& sub,
               const std::string& vat, const std::string& total, const std::string& extra_cols = "",
               const std::string& extra_vals = "") {
    // The full number is the series, "-000" and the number, so 7 gives FCT-0007. The three zeros
    // are fixed, which makes the four-digit form hold for one-digit numbers.
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, subtotal_amount, vat_amount, total_amount, status, payment_means_code" + extra_cols +
                ") VALUES ('" + id + "', 'c-1', 'k-1', '" + series + "', " + std::to_string(number) + ", '" + series +
                "-000" + std::to_string(number) + "', '2026-12-15', '2027-01-14', 'RON', '" + sub + "', '" + vat +
                "', '" + total + "', 'DRAFT', '42'" + extra_vals + ")");
  }
  // The row id joins invoice and position, i-1 and 1 giving i-1-1, so two lines of one invoice
  // need different positions to get different ids.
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

// Follows one invoice through two generations and one refused request. After each generation the
// path, digest and time in the row are compared with the file on disk, so the row and the file
// must change together.
TEST(InvoiceDocuments, GenerateWritesTheFileAndRecordsItsDigest) {
  Books b;
  auto r = b.gen(b.i1);
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string path = r.value;
  // The path is built from the company id and the invoice id, not from the invoice number, which
  // is why a later generation of the same invoice lands on the same file.
  EXPECT_EQ(std::filesystem::path(path), b.t.dir() / "invoices" / b.co / (b.i1 + ".xml"));
  // Owner-only access is part of the contract: 0600 for the file, and 0700 for the company's
  // directory that holds it.
  EXPECT_EQ(fixture::mode_of(path), 0600);
  EXPECT_EQ(fixture::mode_of(b.t.dir() / "invoices" / b.co), 0700);
  const std::string bytes = slurp(path);
  // rfind with position 0 can match only at the start, so this is a "begins with" test. The third
  // hex escape ends at '<' because that is not a hex digit; a letter from a to f there would be
  // read as part of the escape.
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><Invoice ", 0), 0u);
  EXPECT_NE(bytes.find("<cbc:ID>FCT-0007</cbc:ID>"), std::string::npos);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM invoices WHERE id = '" + b.i1 + "'"), path);
  EXPECT_EQ(q_text(b.t, "SELECT xml_sha256 FROM invoices WHERE id = '" + b.i1 + "'"), sha256_hex(bytes));  // BOM included
  EXPECT_EQ(q_int(b.t, "SELECT xml_size FROM invoices WHERE id = '" + b.i1 + "'"), static_cast<std::int64_t>(bytes.size()));
  // The test clock has not moved since the start, so the time of the write is exactly kStartUnix.
  EXPECT_EQ(q_int(b.t, "SELECT updated_at FROM invoices WHERE id = '" + b.i1 + "'"), fixture::kStartUnix);

  // A second call rewrites the file from the current data, under the same path.
  b.b.ok("update_invoice_draft",
         {{"id", b.i1}, {"companyId", b.co},
          {"input", b.b.invoice().to(b.contact).series("FCT").date("2026-12-15").due("2027-01-14").payment_means("42")
                        .line(books::Line{.name = "Consultanță", .unit_price = "100", .unit = "H87"}).input()}});
  // Without this step both generations would carry the same time, and the updated_at check further
  // down could not tell whether the second call had touched the row.
  b.t.advance(std::chrono::seconds(60));
  auto again = b.gen(b.i1);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value, r.value);
  const std::string bytes2 = slurp(path);
  EXPECT_NE(bytes2.find("Consultanță"), std::string::npos);
  // The digest is taken again from the new bytes. A digest left over from the first file would
  // fail here, since the line name in the document has changed.
  EXPECT_EQ(q_text(b.t, "SELECT xml_sha256 FROM invoices WHERE id = '" + b.i1 + "'"), sha256_hex(bytes2));
  EXPECT_EQ(q_int(b.t, "SELECT updated_at FROM invoices WHERE id = '" + b.i1 + "'"), fixture::kStartUnix + 60);

  // Another company's id: NotFound and no file.
  auto other = b.gen(b.i1, b.other);
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(compact(other.value), kNotFound);
  // Not even the directory may appear: the ownership check has to come before anything is created
  // on disk.
  EXPECT_FALSE(std::filesystem::exists(b.t.dir() / "invoices" / b.other));
}

TEST(InvoiceDocuments, CreditNoteNamesTheCreditedInvoice) {
  Books b;
  // The invoice is moved out of draft first, because the storno below is issued against a
  // validated invoice.
  b.b.mark_validated(b.i1);
  const std::string i2 = b.b.ok("storno_invoice", {{"invoiceId", b.i1}, {"companyId", b.co}, {"reason", "x"}})["id"];
  auto r = b.gen(i2);
  ASSERT_TRUE(r.ok) << compact(r.value);
  const std::string xml = slurp(r.value);
  // The search string runs over three opening tags with nothing between them, so it also depends
  // on the writer putting no white space between elements.
  EXPECT_NE(xml.find("<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>FCT-0007</cbc:ID>"),
            std::string::npos);
  // The credited invoice not found under this company: the notes marker is the reference.
  // No command points a credit note at another company's invoice: a damaged row stands in.
  const std::string elsewhere = b.b.invoice().of(b.other, b.b.partner().set("companyId", b.other).make()).draft();
  // The reference now points at an invoice of the other company, so a lookup limited to this
  // company finds nothing. The number is then the part of the notes between "STORNO_OF:" and the
  // bar: "STORNO_OF:ALTA-1|x" gives ALTA-1.
  exec(b.t, "UPDATE invoices SET storno_of_invoice_id = '" + elsewhere + "', notes = 'STORNO_OF:ALTA-1|x' WHERE id = '" +
                i2 + "'");
  EXPECT_NE(slurp(b.gen(i2).value).find("<cbc:ID>ALTA-1</cbc:ID></cac:InvoiceDocumentReference>"),
            std::string::npos);
  // A reference taken from the notes is good enough for the validation as well: the draft raises
  // neither an error nor a warning.
  EXPECT_EQ(b.draft(i2), R"({"isValid":true,"errors":[],"warnings":[]})");
  // A positive line on a credit note.
  exec(b.t, "UPDATE invoice_line_items SET quantity = '1' WHERE invoice_id = '" + i2 + "'");  // a damaged line
  // The message lists the offending lines by position. The credit note has one line, now with
  // quantity 1, so the list reads "1".
  EXPECT_NE(b.draft(i2).find("[BR-RO-051] Factura storno trebuie să aibă cantități negative pe toate liniile. "
                                "Liniile 1 au cantitate pozitivă."),
            std::string::npos);
}

// Takes one stored file through several states. A file that can be read but is wrong gives a
// successful reply with valid set to false; a file that cannot be read as text, or is not there,
// gives a failed reply of kind Io.
TEST(InvoiceDocuments, ValidateXmlChecksTheStoredFile) {
  Books b;
  // No XML has been generated yet, so this is a Validation failure and not an Io one: the row
  // names no file that could be missing.
  auto none = b.check(b.i1);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(compact(none.value),
            R"({"kind":"Validation","message":"Date invalide: XML nu a fost generat încă pentru această factură."})");
  const std::string path = b.gen(b.i1).value;
  auto ok = b.check(b.i1);
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(compact(ok.value), R"({"valid":true,"errors":[],"warnings":[]})");

  {  // a file someone cut short
    std::string bytes = slurp(path);
    // Cutting at the first InvoiceLine removes every line and the closing tags, which is why both
    // a parse error and a missing-line finding are expected. The stream is a temporary, so it is
    // flushed and closed at the end of the statement, before the check opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.find("<cac:InvoiceLine>"));
  }
  auto cut = b.check(b.i1);
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.value["valid"], false);
  EXPECT_EQ(cut.value["errors"][0].get<std::string>().rfind("XML parse error: unexpected end of document", 0), 0u);
  // The structure findings are still collected from what was read before the parse error: the
  // parse error stands first and the missing line last.
  EXPECT_EQ(cut.value["errors"].back(), "Factura nu conţine nicio linie (InvoiceLine)");

  {  // a document with a DOCTYPE is not read
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Invoice>&e;</Invoice>";
  }
  auto dtd = b.check(b.i1);
  ASSERT_TRUE(dtd.ok);
  EXPECT_NE(dtd.value["errors"][0].get<std::string>().find("DOCTYPE"), std::string::npos);

  {  // bytes that are not UTF-8
    // The byte 0xFF cannot occur anywhere in UTF-8, so the content is refused as a whole and no
    // list of findings comes back.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<Invoice>\xFF</Invoice>";
  }
  auto latin = b.check(b.i1);
  EXPECT_FALSE(latin.ok);
  EXPECT_EQ(latin.value["kind"], "Io");

  // Removing the file leaves the row's xml_path in place. That is what separates this case from
  // the first one, where nothing had been generated: here the kind is Io, there Validation.
  std::filesystem::remove(path);
  auto gone = b.check(b.i1);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.value["kind"], "Io");
  // The file is still missing at this point, yet the answer is NotFound and not Io: who owns the
  // invoice is settled before the file is touched.
  EXPECT_EQ(compact(b.check(b.i1, b.other).value), kNotFound);
}

// Starts from a clean draft and adds one problem at a time, so that each step shows where its
// finding lands: structure errors first, then rule errors, with the period lock kept apart among
// the warnings.
TEST(InvoiceDocuments, DraftValidationMergesFindingsAndPeriodLocks) {
  Books b;
  EXPECT_EQ(b.draft(b.i1), R"({"isValid":true,"errors":[],"warnings":[]})");

  // A locked month warns last and never makes the invoice invalid.
  b.b.ok("lock_period", {{"companyId", b.co}, {"period", "2026-12"}, {"note", nullptr}});
  // The issue date 2026-12-15 falls in the locked period 2026-12. The three raw strings are joined
  // by the compiler into one line of JSON, so the spaces at their ends belong to the message.
  EXPECT_EQ(b.draft(b.i1),
            R"({"isValid":true,"errors":[],"warnings":["Factura este datată într-o perioadă blocată: Perioada )"
            R"(decembrie 2026 este blocată manual. Înregistrarea în contabilitate nu se va posta până la )"
            R"(deblocarea perioadei."]})");

  // Rule findings come after the structure findings; nothing is written.
  // A draft without lines and due before its date, as a damaged file holds it.
  exec(b.t, "DELETE FROM invoice_line_items WHERE invoice_id = '" + b.i1 + "'");
  // The issue date stays 2026-12-15, so the due date now lies two weeks before it, which is what
  // the third error below reports.
  exec(b.t, "UPDATE invoices SET due_date = '2026-12-01' WHERE id = '" + b.i1 + "'");
  const std::string out = b.draft(b.i1);
  const auto j = Json::parse(out);
  EXPECT_EQ(j["isValid"], false);
  // Stops the test if fewer errors came back, so the indexed reads that follow stay inside the
  // array. More than three are allowed.
  ASSERT_GE(j["errors"].size(), 3u);
  // The missing line is reported twice on purpose: once by the structure check and once, with its
  // rule code, by the CIUS-RO rules.
  EXPECT_EQ(j["errors"][0], "Factura nu conţine nicio linie (InvoiceLine)");
  EXPECT_EQ(j["errors"][1], "[BR-RO-020] Factura nu conține nicio linie. Adăugați cel puțin un produs/serviciu.");
  EXPECT_EQ(j["errors"][2].get<std::string>().rfind("[BR-RO-024]", 0), 0u);
  // The lock is still in force and the issue date has not changed, so its warning stays beside the
  // new errors.
  EXPECT_EQ(j["warnings"].size(), 1u);
  // Draft validation checks a document without storing it. COALESCE turns the NULL path into a
  // word that can be compared, and shows that no path was recorded.
  EXPECT_EQ(q_text(b.t, "SELECT COALESCE(xml_path, 'none') FROM invoices WHERE id = '" + b.i1 + "'"), "none");

  // A short issue date gives no period warning.
  exec(b.t, "UPDATE invoices SET issue_date = '2026-1' WHERE id = '" + b.i1 + "'");
  // "2026-1" has six characters, too few for a year and a two-digit month, so it matches no locked
  // period and the count falls from one to zero.
  EXPECT_EQ(Json::parse(b.draft(b.i1))["warnings"].size(), 0u);
  EXPECT_EQ(b.draft(b.i1, b.other), kNotFound);
  // An unknown id gets the same text as another company's invoice, so the reply does not reveal
  // which of the two it was.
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
    // Filled for the foreign-currency draft and empty for those in RON, where the request carries
    // no exchange rate.
    std::optional<double> rate;
  };
  // The first draft mixes two rates under one category. Its lines come to 4999.99, 149.70, 2.31
  // and 0.21, so 5002.51 is taxed at 21 percent and 149.70 at 11, and the document needs a
  // separate VAT group for each rate.
  const std::vector<Draft> drafts = {
      {"cmd_mixed_rates",
       Json::array({line("Laptop", 1, "buc", 4999.99, 21, "S"), line("Cărți", 3, "buc", 49.9, 11, "S"),
                    line("Mouse", 7, "buc", 0.33, 21, "S"), line("Cablu", 3, "m", 0.07, 21, "S")}),
       "RON", std::nullopt},
      {"cmd_eur", Json::array({line("Consultanță", 10, "ore", 85.5, 21, "S")}), "EUR", 4.9752},
      {"cmd_reverse_charge", Json::array({line("Deșeuri", 1250, "kg", 1.85, 0, "AE")}), "RON", std::nullopt},
      {"cmd_exempt", Json::array({line("Curs", 1, "buc", 2500, 0, "E")}), "RON", std::nullopt},
  };
  // Null when the variable is not set. The copies are then skipped, and the test still checks the
  // program's own verdicts.
  const char* out_dir = std::getenv("TAVORIN_UBL_CONFORMANCE_DIR");
  for (const auto& d : drafts) {
    SCOPED_TRACE(d.name);
    Json input = {{"companyId", b.co}, {"contactId", b.contact}, {"series", "FCT"}, {"issueDate", "2026-12-15"},
                  {"dueDate", "2027-01-14"}, {"currency", d.currency}, {"paymentMeansCode", "42"},
                  {"lines", d.lines}};
    // The key is left out entirely when there is no rate, not sent as null.
    if (d.rate) input["exchangeRate"] = *d.rate;
    auto created = b.t.call("create_invoice_draft", {{"input", input}});
    ASSERT_TRUE(created.ok) << compact(created.value);
    const std::string id = created.value["id"];
    // Runs before the file exists, so this verdict comes from the draft's data. The check after
    // generation reads the stored file, and the two have to agree.
    EXPECT_EQ(b.draft(id), R"({"isValid":true,"errors":[],"warnings":[]})");
    auto path = b.gen(id);
    ASSERT_TRUE(path.ok) << compact(path.value);
    EXPECT_EQ(compact(b.check(id).value), R"({"valid":true,"errors":[],"warnings":[]})");
    if (out_dir) {
      std::filesystem::create_directories(out_dir);
      // A directory kept from an earlier run already holds files of these names, and copy_file
      // reports an error for an existing target unless overwriting is asked for.
      std::filesystem::copy_file(path.value.get<std::string>(), std::filesystem::path(out_dir) / (d.name + ".xml"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}

// A unit price with more than two decimals is a price of its own: the row
// keeps it, the amounts are computed from it, and the XML, the PDF and the
// check all carry the same figure.
TEST(InvoiceDocuments, UnitPriceKeepsItsDecimalsInTheRowTheXmlAndThePdf) {
  Books b;
  // The cases show that the price is not cut to two decimals before multiplying. 8 times 0.125 is
  // 1.00, while 8 times 0.13 would be 1.04. The third price has seven decimals and is stored with
  // six, as 1.234568; three of them make 3.703704, which rounds to 3.70.
  const struct {
    double quantity, price;
    const char* stored_price;
    const char* subtotal;
  } cases[] = {{100, 12.345, "12.345", "1234.50"}, {8, 0.125, "0.125", "1.00"}, {3, 1.2345678, "1.234568", "3.70"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored_price);
    Json input = {{"companyId", b.co}, {"contactId", b.contact}, {"series", "FCT"}, {"issueDate", "2026-12-15"},
                  {"dueDate", "2027-01-14"}, {"paymentMeansCode", "42"},
                  {"lines", Json::array({Json{{"name", "Piese"}, {"quantity", c.quantity}, {"unit", "buc"},
                                              {"unitPrice", c.price}, {"vatRate", 21}, {"vatCategory", "S"}}})}};
    auto created = b.t.call("create_invoice_draft", {{"input", input}});
    ASSERT_TRUE(created.ok) << compact(created.value);
    const std::string id = created.value["id"];
    // Amounts travel as decimal strings, so the comparison includes the trailing zeros: "1.00"
    // matches, "1" would not.
    EXPECT_EQ(created.value["subtotalAmount"], c.subtotal);
    EXPECT_EQ(q_text(b.t, "SELECT unit_price FROM invoice_line_items WHERE invoice_id = '" + id + "'"), c.stored_price);
    EXPECT_EQ(q_text(b.t, "SELECT subtotal_amount FROM invoice_line_items WHERE invoice_id = '" + id + "'"), c.subtotal);
    EXPECT_EQ(b.draft(id), R"({"isValid":true,"errors":[],"warnings":[]})");
    const std::string xml = slurp(b.gen(id).value);
    // The tags on both sides are part of the search, so the figure must match in full: a price
    // padded with zeros or rounded to cents would not be found.
    EXPECT_NE(xml.find(std::string("<cbc:PriceAmount currencyID=\"RON\">") + c.stored_price + "</cbc:PriceAmount>"),
              std::string::npos);
    EXPECT_NE(xml.find(std::string("<cbc:LineExtensionAmount currencyID=\"RON\">") + c.subtotal), std::string::npos);
    auto pdf = b.t.call("generate_invoice_pdf", {{"invoiceId", id}, {"companyId", b.co}});
    ASSERT_TRUE(pdf.ok) << compact(pdf.value);
    // The "-" sends the extracted text to standard output, and -layout keeps a price and its
    // currency on one line. The test needs pdftotext installed: without it the pipe yields nothing
    // and the last check fails. The smart pointer closes the pipe with pclose.
    std::unique_ptr<FILE, int (*)(FILE*)> p(
        popen(("pdftotext -layout '" + pdf.value.get<std::string>() + "' - 2>/dev/null").c_str(), "r"), &pclose);
    std::string text;
    char buf[4096];
    while (p && std::fgets(buf, sizeof buf, p.get())) text += buf;
    EXPECT_NE(text.find(std::string(c.stored_price) + " RON"), std::string::npos) << text;
  }
}

// The agreement table: drafts made through the commands for every kind of
// party, price, VAT category, currency and credit note the program issues,
// and for each rule of the program's check on both sides of its limit. The
// program's verdict is asserted here; the conformance script runs the
// official validation over the same documents: a document the program
// accepts is written as NAME.xml and must pass, one it refuses is written as
// NAME.official-refuses.xml and must be refused there too.
namespace {

using Cols = std::vector<std::pair<std::string, std::string>>;  // column, SQL literal

// Doubles each single quote and wraps the result, so O'Neil becomes 'O''Neil'. An empty argument
// gives two quote characters, an empty SQL text, which is not the same to insert_row as an empty
// C++ string: that one becomes NULL.
std::string sql(const std::string& v) {
  std::string out = "'";
  for (char c : v) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// Default columns overridden (or, with the value "", dropped to NULL) by `over`.
std::string insert_row(const std::string& table, Cols cols, const Cols& over) {
  // An override replaces the default in place, and a column the defaults lack is appended, as
  // is_individual is for the private buyers. If a column is named twice in the overrides, the last
  // value wins.
  for (const auto& [k, v] : over) {
    // The init-capture gives the structured binding an ordinary name, since before C++20 a lambda
    // could not capture such a binding directly.
    auto it = std::find_if(cols.begin(), cols.end(), [&key = k](const auto& c) { return c.first == key; });
    if (it != cols.end()) it->second = v;
    else cols.emplace_back(k, v);
  }
  std::string names, values;
  // Names and values grow in the same loop, which keeps each value under its column. Values go in
  // as they are, so text has to come through sql() while numbers stand bare.
  for (const auto& [k, v] : cols) {
    names += (names.empty() ? "" : ", ") + k;
    values += (values.empty() ? "" : ", ") + (v.empty() ? std::string("NULL") : v);
  }
  return "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
}

// Each company its own fiscal code (the codes are unique).
std::string next_code() {
  // The counter lasts for the whole test process and is raised before use, so the first code is
  // 31000001. It returns digits alone; a caller that wants the RO prefix adds it.
  static int n = 0;
  return std::to_string(31000000 + ++n);
}

// The defaults are built before the overrides are applied, so a code is drawn from next_code()
// even when the caller brings its own. That leaves gaps in the numbering but no duplicates.
void add_company(TestApp& t, const std::string& id, const Cols& over = {}) {
  exec(t, insert_row("companies",
                     {{"id", sql(id)}, {"cui", sql("RO" + next_code())}, {"legal_name", sql("Alfa Software SRL")},
                      {"address", sql("Str. Memorandumului 28")}, {"city", sql("Cluj-Napoca")},
                      {"county", sql("Cluj")}, {"country", sql("RO")}, {"vat_payer", "1"},
                      {"iban", sql("RO49AAAA1B31007593840000")}, {"is_active", "1"}},
                     over));
}

// Contacts are created under c-1. A case with another supplier gets its own copy of the contact,
// made in the test loop.
void add_contact(TestApp& t, const std::string& id, const Cols& over = {}) {
  exec(t, insert_row("contacts",
                     {{"id", sql(id)}, {"company_id", sql("c-1")}, {"contact_type", sql("CUSTOMER")},
                      {"cui", sql("RO18547290")}, {"legal_name", sql("Beta Comerț SA")}, {"vat_payer", "1"},
                      {"address", sql("Bd. Independenței 12")}, {"city", sql("Iași")}, {"county", sql("Iași")},
                      {"country", sql("RO")}},
                     over));
}

// The defaults describe the plain case, 21 percent in category S sold by the piece, so a table row
// spells out just what it is testing.
Json line_json(const std::string& name, double qty, double price, double rate = 21, const std::string& cat = "S",
               const std::string& unit = "buc") {
  return Json{{"name", name}, {"quantity", qty}, {"unit", unit}, {"unitPrice", price}, {"vatRate", rate},
              {"vatCategory", cat}};
}

// The table fills this with designated initialisers, which C++ accepts only in declaration order.
// Moving a field here breaks the rows that name it together with a field it has moved past.
struct Agreement {
  std::string name;
  std::string expect;  // the rule the program refuses the draft by; empty when it accepts it
  // The default line is 2 times 150: 300.00 net, 63.00 VAT and 363.00 in all. The cases with
  // altered totals start from these figures.
  Json lines = Json::array({line_json("Servicii", 2, 150)});
  std::string company = "c-1", contact = "k-1";
  std::string currency = "RON";
  std::optional<double> rate;
  std::string means = "42";
  std::string issue = "2026-12-15", due = "2027-01-14";
  std::string after;  // SQL run on the stored draft, $ID standing for its id
  // When set, the draft is reversed by a storno, and it is the resulting credit note that is
  // validated and written out.
  bool credit_note = false;
};

std::vector<Agreement> agreement_table() {
  std::vector<Agreement> t;
  auto add = [&](Agreement a) { t.push_back(std::move(a)); };
  // Unit prices with 0 to 6 decimals are kept and carried; a seventh is rounded.
  const std::pair<const char*, double> prices[] = {{"0", 12},         {"1", 12.3},       {"2", 12.34},
                                                   {"3", 12.345},     {"4", 12.3456},    {"5", 12.34567},
                                                   {"6", 12.345678},  {"7", 12.3456789}};
  // With quantity 100 the net amount still needs rounding once the price has more than four
  // decimals: 12.345678 gives 1234.5678, which is 1234.57 to the cent.
  for (const auto& [dp, p] : prices)
    add({.name = std::string("price_") + dp + "_decimals", .lines = Json::array({line_json("Piese", 100, p)})});
  add({.name = "price_8_times_0.125", .lines = Json::array({line_json("Șuruburi", 8, 0.125)})});
  // Six decimals on the quantity side: 1.234568 times 3.5 is 4.320988, so the line comes to 4.32.
  add({.name = "quantity_6_decimals", .lines = Json::array({line_json("Cablu", 1.234568, 3.5, 21, "S", "m")})});
  // Every VAT category, RON and EUR.
  add({.name = "vat_s21_s11_mixed",
       .lines = Json::array({line_json("Laptop", 1, 4999.99), line_json("Cărți", 3, 49.9, 11),
                             line_json("Mouse", 7, 0.33), line_json("Cablu", 3, 0.07)})});
  // Whether a rate is accepted depends on the issue date, so this case brings its own dates in
  // place of the December default.
  add({.name = "vat_s9_transitional", .lines = Json::array({line_json("Locuință", 1, 450000, 9)}),
       .issue = "2026-07-31", .due = "2026-08-30"});
  add({.name = "vat_z", .lines = Json::array({line_json("Carte", 2, 40, 0, "Z")})});
  add({.name = "vat_e", .lines = Json::array({line_json("Curs", 1, 2500, 0, "E")})});
  add({.name = "vat_ae", .lines = Json::array({line_json("Deșeuri", 1250, 1.85, 0, "AE", "kg")})});
  // The buyer has to be registered for VAT in another EU country; the same category with a buyer
  // who has no code is refused further down.
  add({.name = "vat_k_eu_buyer", .lines = Json::array({line_json("Componente", 500, 12.4, 0, "K")}),
       .contact = "k-de", .currency = "EUR", .rate = 4.9752});
  add({.name = "vat_g_non_eu_buyer", .lines = Json::array({line_json("Utilaje", 2, 9800, 0, "G")}),
       .contact = "k-us", .currency = "USD", .rate = 4.41});
  // Category O goes with a supplier who is not a VAT payer. This is the accepted counterpart of
  // the refused c-np cases below.
  add({.name = "vat_o_non_payer", .lines = Json::array({line_json("Design", 1, 3000, 0, "O")}), .company = "c-np"});
  add({.name = "eur_s21", .lines = Json::array({line_json("Consultanță", 10, 85.5)}), .currency = "EUR",
       .rate = 4.9752});
  add({.name = "eu_buyer_s21", .contact = "k-de"});
  add({.name = "non_eu_buyer_s21", .contact = "k-ch"});
  add({.name = "private_person", .contact = "k-pf"});
  add({.name = "credit_note", .credit_note = true});
  // A three-decimal price that multiplies out evenly, 4 times 85.555 being 342.22, reversed
  // together with its exchange rate.
  add({.name = "credit_note_eur", .lines = Json::array({line_json("Consultanță", 4, 85.555)}), .currency = "EUR",
       .rate = 4.9752, .credit_note = true});
  // Payment means: a transfer needs the IBAN, cash and card do not.
  add({.name = "means_30_with_iban", .means = "30"});
  add({.name = "means_58_with_iban", .means = "58"});
  add({.name = "means_10_without_iban", .company = "c-noiban", .means = "10"});
  add({.name = "means_48_without_iban", .company = "c-noiban", .means = "48"});
  // Differs from the accepted case with code 30 in the supplier alone, so the missing IBAN is what
  // the refusal rests on.
  add({.name = "means_30_without_iban", .expect = "BR-61", .company = "c-noiban", .means = "30"});
  add({.name = "means_58_without_iban", .expect = "BR-61", .company = "c-noiban", .means = "58"});
  // Bucharest: a sector named anywhere in the address, or refused.
  for (int s = 1; s <= 6; ++s)
    add({.name = "bucharest_sector_" + std::to_string(s), .company = s % 2 ? "c-b" + std::to_string(s) : "c-1",
         .contact = s % 2 ? "k-1" : "k-b" + std::to_string(s)});
  // The address of c-b0 names the street but no sector, and its city and county name just
  // Bucharest.
  add({.name = "bucharest_supplier_without_sector", .expect = "BR-RO-100", .company = "c-b0"});
  add({.name = "bucharest_buyer_without_sector", .expect = "BR-RO-101", .contact = "k-b0"});
  // Counties.
  for (const auto& c : codes::ro_counties())
    add({.name = "county_" + c.code, .contact = "k-" + c.code});
  add({.name = "county_missing", .expect = "BR-RO-110", .contact = "k-nocounty"});
  // An unknown name falls under the same rule as a missing county. A value shaped like a code,
  // RO-XX in the next case, falls under a different one.
  add({.name = "county_unknown_name", .expect = "BR-RO-110", .contact = "k-nowhere"});
  add({.name = "county_unknown_code", .expect = "BR-RO-111", .contact = "k-roxx"});
  add({.name = "supplier_county_unknown", .expect = "BR-RO-110", .company = "c-nowhere"});
  // Parties.
  add({.name = "supplier_name_empty", .expect = "BR-RO-011", .company = "c-noname"});
  add({.name = "supplier_address_empty", .expect = "BR-RO-012", .company = "c-noaddr"});
  add({.name = "supplier_city_empty", .expect = "BR-RO-013", .company = "c-nocity"});
  add({.name = "supplier_address_150", .company = "c-addr150"});
  add({.name = "supplier_address_151", .expect = "BR-RO-L151", .company = "c-addr151"});
  add({.name = "buyer_name_empty", .expect = "BR-RO-015", .contact = "k-noname"});
  add({.name = "buyer_without_code", .expect = "BR-RO-016", .contact = "k-nocode"});
  add({.name = "buyer_country_empty", .expect = "BR-RO-018", .contact = "k-nocountry"});
  add({.name = "buyer_country_unknown", .expect = "BR-CL-14", .contact = "k-xx"});
  add({.name = "buyer_address_missing", .expect = "BR-RO-080", .contact = "k-noaddr"});
  add({.name = "buyer_city_missing", .expect = "BR-RO-090", .contact = "k-nocity"});
  add({.name = "buyer_vat_prefix_unknown", .expect = "BR-CO-09", .contact = "k-badprefix"});
  add({.name = "k_buyer_without_vat_code", .expect = "BR-IC-02",
       .lines = Json::array({line_json("Componente", 5, 12.4, 0, "K")}), .contact = "k-pf-de"});
  // A supplier that is not a VAT payer.
  add({.name = "non_payer_s", .expect = "BR-S-02", .company = "c-np"});
  // The expected rule is built from the category, so AE gives BR-AE-02, except that K belongs to
  // the BR-IC group. K and G also get a foreign buyer that fits them, which leaves the supplier's
  // status as the reason for refusal. O is absent because a supplier who is not a VAT payer may
  // use it.
  for (const char* cat : {"Z", "E", "AE", "K", "G"})
    add({.name = std::string("non_payer_") + cat, .expect = std::string(cat) == "K" ? "BR-IC-02" : std::string("BR-") + cat + "-02",
         .lines = Json::array({line_json("Servicii", 1, 100, 0, cat)}), .company = "c-np",
         .contact = std::string(cat) == "K" ? "k-de" : std::string(cat) == "G" ? "k-us" : "k-1"});
  // The supplier may use category O, so it is the S line beside it that makes the mix
  // unacceptable.
  add({.name = "o_with_other_categories", .expect = "BR-O-11",
       .lines = Json::array({line_json("Design", 1, 100, 0, "O"), line_json("Servicii", 1, 100)}),
       .company = "c-np"});
  // Lines.
  add({.name = "line_name_empty", .expect = "BR-RO-030", .lines = Json::array({line_json("", 1, 100)})});
  add({.name = "line_name_100", .lines = Json::array({line_json(std::string(100, 'a'), 1, 100)})});
  // The commands refuse such a name when it is typed; older rows can still hold one.
  add({.name = "line_name_101", .expect = "BR-RO-L1024", .lines = Json::array({line_json(std::string(100, 'a'), 1, 100)}),
       .after = "UPDATE invoice_line_items SET name = '" + std::string(101, 'a') + "' WHERE invoice_id = '$ID'"});
  // The command stores the lower-case category as typed, and the refusal comes from the draft
  // validation. No later change to the row is needed, unlike for the currency below.
  add({.name = "category_lower_case", .expect = "BR-RO-034", .lines = Json::array({line_json("Servicii", 1, 100, 21, "s")})});
  add({.name = "category_s_at_zero", .expect = "BR-RO-035", .lines = Json::array({line_json("Servicii", 1, 100, 0, "S")})});
  add({.name = "price_negative", .expect = "BR-RO-033",
       .after = "UPDATE invoice_line_items SET unit_price = '-150' WHERE invoice_id = '$ID'"});
  // Header.
  // The commands take "eur" as EUR and refuse XYZ; older rows can still hold either.
  add({.name = "currency_lower_case", .expect = "BR-RO-027", .currency = "EUR", .rate = 4.9752,
       .after = "UPDATE invoices SET currency = 'eur' WHERE id = '$ID'"});
  // XYZ has the shape of a currency code, three capitals, so it is refused by the code list rule
  // and not by the one that catches "eur".
  add({.name = "currency_unknown", .expect = "BR-CL-04", .currency = "EUR", .rate = 4.9752,
       .after = "UPDATE invoices SET currency = 'XYZ' WHERE id = '$ID'"});
  // The commands refuse a day the calendar lacks and year zero (before every
  // rate's window); an older row can still hold them.
  add({.name = "issue_date_not_a_day", .expect = "BR-RO-022", .due = "2027-01-14",
       .after = "UPDATE invoices SET issue_date = '2026-13-01' WHERE id = '$ID'"});
  add({.name = "issue_date_year_zero", .expect = "BR-RO-022", .due = "2027-01-14",
       .after = "UPDATE invoices SET issue_date = '0000-01-01' WHERE id = '$ID'"});
  // The same day as the default due date in another notation, so only the format can be at fault.
  add({.name = "due_date_not_iso", .expect = "BR-RO-023",
       .after = "UPDATE invoices SET due_date = '14.01.2027' WHERE id = '$ID'"});
  add({.name = "number_without_digit", .expect = "BR-RO-010",
       .after = "UPDATE invoices SET full_number = 'FCT-ABC' WHERE id = '$ID'"});
  // The totals are zeroed together with the deletion, so they agree with an invoice that has no
  // lines, and the missing lines remain as the thing to refuse.
  add({.name = "no_lines", .expect = "BR-RO-020", .after = "DELETE FROM invoice_line_items WHERE invoice_id = '$ID'; "
                                                            "UPDATE invoices SET subtotal_amount = '0', vat_amount = '0', "
                                                            "total_amount = '0' WHERE id = '$ID'"});
  // Totals: the official rules take no tolerance, nor does the check.
  add({.name = "subtotal_off_by_0.01", .expect = "BR-CO-10",
       .after = "UPDATE invoices SET subtotal_amount = '300.01', total_amount = '363.01' WHERE id = '$ID'"});
  // The lines still add up to 300.00. The total moves along with the subtotal, 300.02 plus 63.00
  // being 363.02, so the sum of the lines is the one relation that breaks. The larger gap is
  // expected under a different rule than the gap of 0.01.
  add({.name = "subtotal_off_by_0.02", .expect = "BR-RO-040",
       .after = "UPDATE invoices SET subtotal_amount = '300.02', total_amount = '363.02' WHERE id = '$ID'"});
  // 300.00 plus 63.01 is 363.01, so the header agrees with itself and differs only from the 63.00
  // that the line carries.
  add({.name = "vat_off_by_0.01", .expect = "BR-CO-14",
       .after = "UPDATE invoices SET vat_amount = '63.01', total_amount = '363.01' WHERE id = '$ID'"});
  // Here subtotal and VAT stay right, and only their sum is wrong: 300.00 plus 63.00 is not
  // 363.01.
  add({.name = "total_off_by_0.01", .expect = "BR-CO-15",
       .after = "UPDATE invoices SET total_amount = '363.01' WHERE id = '$ID'"});
  // The line's VAT, the header's VAT and the total are changed together, 2500.00 plus 0.01, so the
  // sums still hold and what is left is VAT on an exempt line.
  add({.name = "exempt_line_with_vat", .expect = "BR-E-09", .lines = Json::array({line_json("Curs", 1, 2500, 0, "E")}),
       .after = "UPDATE invoice_line_items SET vat_amount = '0.01' WHERE invoice_id = '$ID'; "
                "UPDATE invoices SET vat_amount = '0.01', total_amount = '2500.01' WHERE id = '$ID'"});
  return t;
}

// The parties of the table.
void add_agreement_parties(TestApp& t) {
  // The code is written without the RO prefix, to go with vat_payer set to 0.
  add_company(t, "c-np", {{"cui", sql(next_code())}, {"vat_payer", "0"}});
  add_company(t, "c-noiban", {{"iban", ""}});
  // Makes a supplier and a buyer for each sector, and with 0 a pair that names none. The supplier
  // carries the sector in the street address and the buyer in the county. The table takes the odd
  // sectors from the suppliers and the even ones from the buyers.
  for (int s = 0; s <= 6; s += 1) {
    const std::string street = s ? "Str. Lipscani 10, Sector " + std::to_string(s) : "Str. Lipscani 10";
    add_company(t, "c-b" + std::to_string(s),
                {{"address", sql(street)}, {"city", sql("București")}, {"county", sql("Municipiul București")}});
    add_contact(t, "k-b" + std::to_string(s),
                {{"address", sql("Calea Victoriei 1")}, {"city", sql("București")},
                 {"county", sql(s ? "Sector " + std::to_string(s) : "București")}});
  }
  add_company(t, "c-nowhere", {{"county", sql("Ținutul Secuiesc")}});
  add_company(t, "c-noname", {{"legal_name", sql("")}});
  add_company(t, "c-noaddr", {{"address", sql("")}});
  add_company(t, "c-nocity", {{"city", sql("")}});
  // "Str. " is 5 characters, so 145 more make exactly 150, the longest address accepted. The
  // company below has one more and is refused.
  add_company(t, "c-addr150", {{"address", sql("Str. " + std::string(145, 'x'))}});
  add_company(t, "c-addr151", {{"address", sql("Str. " + std::string(146, 'x'))}});
  // The ids follow the county codes, as the table's county cases expect. Bucharest also needs a
  // sector, so its city names one; without it that case would be refused for the sector and not
  // test the county.
  for (const auto& c : codes::ro_counties())
    add_contact(t, "k-" + c.code, {{"county", sql(c.name)}, {"city", sql(c.code == "RO-B" ? "Sector 2" : "Centru")}});
  add_contact(t, "k-de", {{"cui", sql("DE123456789")}, {"legal_name", sql("Gamma Elektronik GmbH")},
                          {"address", sql("Hauptstraße 5")}, {"city", sql("München")}, {"county", ""},
                          {"country", sql("DE")}});
  // A private buyer without any code, used to show that a category K line needs a buyer with a VAT
  // code.
  add_contact(t, "k-pf-de", {{"cui", ""}, {"legal_name", sql("Hans Müller")}, {"is_individual", "1"},
                             {"vat_payer", "0"}, {"address", sql("Hauptstraße 6")}, {"city", sql("München")},
                             {"county", ""}, {"country", sql("DE")}});
  add_contact(t, "k-us", {{"cui", sql("98-7654321")}, {"legal_name", sql("Delta Machines Inc")}, {"vat_payer", "0"},
                          {"address", sql("5th Avenue 10")}, {"city", sql("New York")}, {"county", ""},
                          {"country", sql("US")}});
  add_contact(t, "k-ch", {{"cui", sql("CHE-123.456.789")}, {"legal_name", sql("Epsilon AG")}, {"vat_payer", "0"},
                          {"address", sql("Bahnhofstrasse 1")}, {"city", sql("Zürich")}, {"county", ""},
                          {"country", sql("CH")}});
  // Has no code, but is marked as an individual, and is accepted. The contact k-nocode lacks the
  // code without that mark and is refused under BR-RO-016.
  add_contact(t, "k-pf", {{"cui", ""}, {"legal_name", sql("Ion Popescu")}, {"is_individual", "1"}, {"vat_payer", "0"},
                          {"address", sql("Str. Florilor 3")}, {"city", sql("Brașov")}, {"county", sql("Brașov")}});
  add_contact(t, "k-nocounty", {{"county", ""}});
  add_contact(t, "k-nowhere", {{"county", sql("Ținutul Secuiesc")}});
  add_contact(t, "k-roxx", {{"county", sql("RO-XX")}});
  add_contact(t, "k-noname", {{"legal_name", sql("")}});
  add_contact(t, "k-nocode", {{"cui", ""}, {"vat_payer", "0"}});
  add_contact(t, "k-nocountry", {{"country", sql("")}});
  add_contact(t, "k-xx", {{"country", sql("XX")}, {"county", ""}, {"cui", sql("XX123456")}});
  add_contact(t, "k-noaddr", {{"address", ""}});
  add_contact(t, "k-nocity", {{"city", ""}});
  // The digits are those of the default contact; the prefix QQ, which names no country, is what
  // the case is about.
  add_contact(t, "k-badprefix", {{"cui", sql("QQ18547290")}, {"country", sql("DE")}, {"county", ""}});
}

}  // namespace

// Each row goes through the same steps: create the draft, reverse it if asked, alter the stored
// rows, validate, then write the XML. Alterations come after the commands because these would
// refuse or correct some of the values.
TEST(InvoiceDocuments, DraftsFromTheCommandsAgreeWithTheOfficialRules) {
  Parties b;
  // The parties have to be stored before the loop, which refers to them by id and copies some of
  // them.
  add_agreement_parties(b.t);
  const auto table = agreement_table();
  // A floor on the number of cases, so that a table that has lost many rows does not pass
  // unnoticed.
  ASSERT_GE(table.size(), 60u);
  const char* out_dir = std::getenv("TAVORIN_UBL_CONFORMANCE_DIR");
  std::set<std::string> names;
  for (const auto& a : table) {
    SCOPED_TRACE(a.name);
    // The name also becomes the file name, so a second case of the same name would overwrite the
    // first one's document.
    ASSERT_TRUE(names.insert(a.name).second) << "duplicate case name";
    // The buyer as a partner of the issuing company.
    std::string contact = a.contact;
    // A contact belongs to one company, so another supplier needs a copy: k-de used by c-np
    // becomes k-de@c-np. Several rows share such a pair, and OR IGNORE leaves the copy already
    // made in place.
    if (a.company != "c-1") {
      contact += "@" + a.company;
      exec(b.t, "INSERT OR IGNORE INTO contacts (id, company_id, contact_type, cui, legal_name, vat_payer, "
                "is_individual, address, city, county, country) SELECT " + sql(contact) + ", " + sql(a.company) +
                    ", contact_type, cui, legal_name, vat_payer, is_individual, address, city, county, country "
                    "FROM contacts WHERE id = " + sql(a.contact));
    }
    Json input = {{"companyId", a.company}, {"contactId", contact}, {"series", "TAB"},
                  {"issueDate", a.issue}, {"dueDate", a.due}, {"currency", a.currency},
                  {"paymentMeansCode", a.means}, {"lines", a.lines}};
    if (a.rate) input["exchangeRate"] = *a.rate;
    auto created = b.t.call("create_invoice_draft", {{"input", input}});
    // Creation has to succeed for the refused cases too. Their refusal is expected from the draft
    // validation and not from the command that stores the draft.
    ASSERT_TRUE(created.ok) << compact(created.value);
    std::string id = created.value["id"];
    if (a.credit_note) {
      exec(b.t, "UPDATE invoices SET status = 'VALIDATED' WHERE id = '" + id + "'");
      auto note = b.t.call("storno_invoice",
                           {{"invoiceId", id}, {"companyId", a.company}, {"reason", "anulare"}, {"dueDate", nullptr}});
      ASSERT_TRUE(note.ok) << compact(note.value);
      // From here on the id means the credit note, so the alteration, the verdict and the XML all
      // concern the note and not the invoice it reverses.
      id = note.value["id"];
    }
    if (!a.after.empty()) {
      std::string stmt = a.after;
      // The search starts again from the beginning after each replacement, so statements that name
      // the id twice are covered. The loop ends because an id does not itself contain $ID.
      for (auto at = stmt.find("$ID"); at != std::string::npos; at = stmt.find("$ID")) stmt.replace(at, 3, id);
      exec(b.t, stmt);
    }
    const Json verdict = Json::parse(b.draft(id, a.company));
    // An error reply is valid JSON as well but has no isValid key. Stopping here prints that reply
    // instead of failing on the missing key.
    ASSERT_TRUE(verdict.contains("isValid")) << verdict.dump();
    const bool valid = verdict["isValid"].get<bool>();
    std::string errors;
    bool named = false;
    for (const auto& e : verdict["errors"]) {
      errors += e.get<std::string>() + "\n";
      // The closing bracket is part of the match, so a shorter code cannot match the beginning of
      // a longer one. The rule may stand anywhere in the list, and other errors beside it are
      // allowed.
      named = named || e.get<std::string>().rfind("[" + a.expect + "]", 0) == 0;
    }
    if (a.expect.empty()) {
      EXPECT_TRUE(valid) << errors;
    } else {
      EXPECT_FALSE(valid);
      EXPECT_TRUE(named) << "expected " << a.expect << ", got:\n" << errors;
    }
    // Generation does not depend on the verdict: a refused draft must still yield its file, since
    // the official validator has to be given that document too.
    auto path = b.gen(id, a.company);
    ASSERT_TRUE(path.ok) << compact(path.value);
    if (out_dir) {
      std::filesystem::create_directories(out_dir);
      // The suffix follows the verdict the program actually gave, not the one the table expects,
      // so the file name always states what the official validator is to be compared with.
      const std::string file = "table_" + a.name + (valid ? ".xml" : ".official-refuses.xml");
      std::filesystem::copy_file(path.value.get<std::string>(), std::filesystem::path(out_dir) / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
}
