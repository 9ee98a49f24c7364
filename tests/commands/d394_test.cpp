// D394 and the VAT journals along the whole road: documents made through the
// commands and the SPV inbox (old rows where no command writes them), the summary, the official document (golden files, the
// control sum, the declared period, the warnings), the official export with
// the validator stand-in, the filing and its locks, the informative extract,
// the journals' bytes, and the agreement of D394, D300, the journals and the
// ledger on one month of mixed documents.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "db/settings.h"
#include "declarations/d394/d394.h"
#include "ledger/gl_reconcile.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/crash_reads.h"
#include "support/csv.h"
#include "support/decimal.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;
namespace d394 = tavorin::decl::d394;

namespace {

fs::path fixtures() { return fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures"; }
fs::path fake_java() { return fs::path(test_paths::program).parent_path() / "tavorin_fake_duk"; }

// The golden file `name` holds `text`; TAVORIN_UPDATE_GOLDEN=1 writes it instead.
void expect_golden(const fs::path& file, const std::string& text) {
  if (std::getenv("TAVORIN_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(slurp(file), text) << "golden file " << file;
}

// A company with its legal representative, its documents made through the
// commands and the SPV inbox, and a folder for the files the exports write.
struct Books : books::Books {
  books::OutDir out{t, "d394-out"};

  static books::CompanyOptions alfa(const std::string& cui) {
    books::CompanyOptions o;
    o.cui = cui;
    o.name = "Alfa & Fiii \"Nord\" SRL";
    return o;
  }
  explicit Books(const std::string& cui = "RO19") : books::Books(alfa(cui)) {}

  // One unit at `base`, its VAT as the invoice computes it.
  static books::Line line(const char* category, const char* rate, const char* base) {
    books::Line l;
    l.category = category;
    l.vat_rate = rate;
    l.unit_price = base;
    return l;
  }

  Json compute(const std::string& from, const std::string& to) {
    auto r = t.call("compute_d394", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value;
  }

  static Json submission(const std::string& tip = "L") {
    return {{"tipD394", tip},  {"caen", "6201"},          {"telefon", "0740000000"},
            {"denR", "Ana Pop"}, {"functieReprez", "ADMINISTRATOR"}, {"adresaR", ""},
            {"denIntocmit", ""}, {"calitateIntocmit", "Reprezentant"}};
  }

  cmd::Reply preview(const std::string& from, const std::string& to, const Json& sub = submission()) {
    return t.call("preview_d394_xml", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}, {"submission", sub}});
  }

  std::string preview_xml(const std::string& from, const std::string& to, const Json& sub = submission()) {
    auto r = preview(from, to, sub);
    EXPECT_TRUE(r.ok) << r.value;
    return r.ok ? r.value["xml"].get<std::string>() : std::string();
  }

  cmd::Reply export_official(const std::string& from, const std::string& to, const fs::path& dest,
                             const Json& sub = submission(), bool skip = false) {
    return t.call("export_d394_official", {{"companyId", co},
                                           {"periodFrom", from},
                                           {"periodTo", to},
                                           {"submission", sub},
                                           {"destPath", dest.string()},
                                           {"skipDukOverride", skip}});
  }

  cmd::Reply journal(const char* command, const std::string& from, const std::string& to, const fs::path& dest) {
    return t.call(command, {{"companyId", co}, {"dateFrom", from}, {"dateTo", to}, {"destPath", dest.string()}});
  }

  std::int64_t filings() { return q_int(t, "SELECT COUNT(*) FROM declaration_filings WHERE company_id = '" + co + "'"); }
  std::string locked_months() {
    return q_text(t, "SELECT COALESCE(group_concat(period, ','), '') FROM (SELECT period FROM period_locks WHERE "
                     "company_id = '" + co + "' AND source = 'declaration:D394' ORDER BY period)");
  }
};

// Partners and documents as earlier versions stored them, in forms no
// command writes (a blank name, a fiscal code with a wrong check digit, a
// rate stored as "0.19" or "abc", a category in lower case, a foreign
// document without its rate, a formula as a partner's name): the
// declaration and the journals must read them as they are.
struct OldRows {
  struct Line {
    const char* category;
    const char* rate;
    const char* base;
    const char* vat;
    const char* art331 = nullptr;
  };

  static std::string sql_text(const char* v) { return v ? "'" + std::string(v) + "'" : "NULL"; }

  TestApp& t;
  std::string co;
  int n = 0;

  explicit OldRows(Books& b) : t(b.t), co(b.co) {}

  std::string contact(const std::string& name, const char* cui) {
    const std::string id = "old-k-" + std::to_string(++n);
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, country) VALUES ('" + id + "', '" +
                co + "', 'CUSTOMER', '" + name + "', " + sql_text(cui) + ", 'RO')");
    return id;
  }

  std::string invoice(const std::string& contact_id, const std::string& date, const std::vector<Line>& lines,
                      const std::string& status = "VALIDATED", const std::string& currency = "RON",
                      const std::string& rate = "NULL", std::string number = "") {
    const std::string id = "old-inv-" + std::to_string(++n);
    if (number.empty()) number = "F-" + std::to_string(n);
    support::Decimal net, vat;
    for (const auto& l : lines) {
      net += support::parse_decimal_or_zero(l.base);
      vat += support::parse_decimal_or_zero(l.vat);
    }
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES ('" + id + "', '" +
                co + "', '" + contact_id + "', 'F', " + std::to_string(n) + ", '" + number + "', '" + date + "', '" +
                date + "', '" + currency + "', " + rate + ", '" + net.to_string() + "', '" + vat.to_string() + "', '" +
                (net + vat).to_string() + "', '" + status + "')");
    int pos = 0;
    for (const auto& l : lines) {
      exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount, art331_code) VALUES ('" + id + "-" +
                  std::to_string(pos) + "', '" + id + "', " + std::to_string(pos) + ", 'A', '1', 'H87', '0', '" +
                  l.rate + "', '" + l.category + "', '" + l.base + "', '" + l.vat + "', '0', " + sql_text(l.art331) +
                  ")");
      ++pos;
    }
    return id;
  }

  std::string received(const std::string& cui, const std::string& name, const std::string& date,
                       const std::vector<Line>& lines, const std::string& status = "APPROVED",
                       const std::string& currency = "RON", const std::string& rate = "NULL",
                       const char* net = "AUTO", const char* vat = "AUTO", const char* total = nullptr) {
    const std::string id = "old-ri-" + std::to_string(++n);
    support::Decimal b, v;
    for (const auto& l : lines) {
      b += support::parse_decimal_or_zero(l.base);
      v += support::parse_decimal_or_zero(l.vat);
    }
    auto value = [&](const char* given, const support::Decimal& d) {
      if (given && std::string(given) == "AUTO") return "'" + d.to_string() + "'";
      return sql_text(given);
    };
    exec(t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
            "total_amount, currency, exchange_rate, issue_date, xml_path, net_amount, vat_amount, status) VALUES ('" +
                id + "', '" + co + "', 'dl-" + id + "', '" + cui + "', '" + name + "', 'R', '" + std::to_string(n) +
                "', '" + (total ? std::string(total) : (b + v).to_string()) + "', '" + currency + "', " + rate +
                ", '" + date + "', 'x', " + value(net, b) + ", " + value(vat, v) + ", '" + status + "')");
    int pos = 0;
    for (const auto& l : lines)
      exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, base_amount, "
              "vat_amount) VALUES ('" + id + "-" + std::to_string(pos++) + "', '" + id + "', '" + l.category +
                  "', '" + l.rate + "', '" + l.base + "', '" + l.vat + "')");
    return id;
  }
};

// An invoice of this input (create_invoice_draft's), validated by the fake
// ANAF; `codes` are the reverse-charge goods codes of its lines, by position.
std::string issue(Books& b, books::InvoiceBuilder inv, const std::map<int, std::string>& codes = {}) {
  Json in = inv.input();
  for (const auto& [pos, code] : codes) in["lines"][pos]["art331Code"] = code;
  const std::string id = b.ok("create_invoice_draft", {{"input", in}})["id"];
  b.validate(id);
  return id;
}

std::string attr(const std::string& xml, const std::string& element, const std::string& name) {
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) return "(ill-formed)";
  auto node = doc.document_element();
  if (element != node.name()) node = node.child(element.c_str());
  if (!node) return "(no element)";
  auto a = node.attribute(name.c_str());
  return a ? a.value() : "(absent)";
}

// totalPlata_A as the form defines it, from the document itself.
std::int64_t control_sum(const std::string& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  auto root = doc.document_element();
  auto info = root.child("informatii");
  std::int64_t s = 0;
  for (const char* k : {"nrCui1", "nrCui2", "nrCui3", "nrCui4"}) s += info.attribute(k).as_llong();
  for (auto r : root.children("rezumat2"))
    s += r.attribute("bazaL").as_llong() + r.attribute("bazaA").as_llong() + r.attribute("bazaAI").as_llong();
  return s;
}

// A strict reader of the journals' CSV: "," between fields, CR LF between
// records, quoted fields with doubled quotes, nothing else.
std::vector<std::vector<std::string>> read_csv_strict(const std::string& bytes, std::string& error) {
  std::vector<std::vector<std::string>> rows;
  if (!bytes.starts_with("\xEF\xBB\xBF")) {
    error = "no byte-order mark";
    return rows;
  }
  std::vector<std::string> row(1);
  std::size_t i = 3;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '"' && row.back().empty()) {
      ++i;
      for (;;) {
        if (i >= bytes.size()) {
          error = "unclosed quote";
          return rows;
        }
        if (bytes[i] == '"') {
          if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
            row.back() += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        row.back() += bytes[i++];
      }
      if (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\r') {
        error = "text after a closing quote";
        return rows;
      }
    } else if (c == ',') {
      row.emplace_back();
      ++i;
    } else if (c == '\r') {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
        error = "CR without LF";
        return rows;
      }
      rows.push_back(std::move(row));
      row.assign(1, "");
      i += 2;
    } else if (c == '\n' || c == '"') {
      error = "bare LF or quote";
      return rows;
    } else {
      row.back() += c;
      ++i;
    }
  }
  rows.push_back(std::move(row));
  return rows;
}

}  // namespace

// ---- source data ---------------------------------------------------------------------

TEST(D394Data, GroupsByPartnerCategoryRateAndCodeInLei) {
  Books b;
  const auto client = b.customer();  // Client SRL, RO18547290
  const auto nocui1 = b.partner().name("Persoana A").no_cui().individual().make();
  const auto nocui2 = b.partner().name("Persoana B").no_cui().individual().make();
  // EUR at 4.975: 100.01 is 497.55 lei, in one group with the lei invoice of the rate.
  b.invoice().to(client).line(Books::line("S", "19", "100.01")).currency("EUR", "4.975").date("2025-06-05").make();
  b.invoice().to(client).line(Books::line("S", "19", "10.00")).line(Books::line("S", "19", "10.00"))
      .date("2025-06-06").make();
  // An AE line with code 24 and one without: two groups; under S they are one.
  issue(b, b.invoice().to(client).line(Books::line("AE", "0", "300.00")).line(Books::line("AE", "0", "50.00"))
               .date("2025-06-07"), {{0, "24"}});
  // Credited in July: June declares it as it was issued.
  const auto credited = b.invoice().to(nocui1).line(Books::line("S", "9", "20.00")).date("2025-06-08").make();
  b.invoice().to(nocui2).line(Books::line("S", "9", "35.00")).date("2025-06-30").make();
  b.invoice().to(nocui2).line(Books::line("S", "9", "999.00")).date("2025-07-01").make();
  b.invoice().series("CIORNA").to(nocui2).line(Books::line("S", "9", "999.00")).date("2025-06-09").draft();
  b.on("2025-07-02");
  b.storno(credited);
  // A supplier's credit note is declared with its sign; a rejected invoice,
  // and one that states only its total, count apart.
  b.received().line("Retur", "-40.00", "19").date("2025-06-10").make();  // an invoice of negative lines
  b.received().line("Marfă", "200.00", "19").date("2025-06-11").make();
  const auto rejected = b.received().line("Marfă", "900.00", "19").date("2025-06-12").make();
  b.ok("update_received_status", {{"id", rejected}, {"companyId", b.co}, {"status", "REJECTED"}});
  b.received().no_lines().no_net().payable("50.00").date("2025-06-13").make();

  const Json d = b.compute("2025-06-01", "2025-06-30");
  ASSERT_EQ(d["partners"].size(), 4u) << d.dump();
  EXPECT_EQ(d["partners"][0].dump(),
            R"({"partnerCui":"RO18547290","partnerName":"Client SRL","vatCategory":"S","vatRate":"19","invoiceCount":2,"base":"517.55","vat":"98.33","art331Code":null})");
  EXPECT_EQ(d["partners"][1]["art331Code"], "24");
  EXPECT_EQ(d["partners"][1]["base"], "300.00");
  EXPECT_EQ(d["partners"][2].dump(),
            R"({"partnerCui":"","partnerName":"Persoana A","vatCategory":"S","vatRate":"9","invoiceCount":2,"base":"55.00","vat":"4.95","art331Code":null})");
  EXPECT_EQ(d["partners"][3]["art331Code"], nullptr);
  EXPECT_EQ(d["partners"][3]["vatCategory"], "AE");
  EXPECT_EQ(d["partners"][3]["base"], "50.00");
  EXPECT_EQ(d["totalBase"], "922.55");
  EXPECT_EQ(d["invoiceCount"], 5);
  EXPECT_EQ(d["declaredSalesInvoiceCount"], 5);
  ASSERT_EQ(d["purchasePartners"].size(), 1u);
  EXPECT_EQ(d["purchasePartners"][0]["invoiceCount"], 2);
  EXPECT_EQ(d["purchasePartners"][0]["base"], "160.00");
  EXPECT_EQ(d["purchaseInvoiceCount"], 3);
  EXPECT_EQ(d["purchaseUnparsedCount"], 1);
}

TEST(D394Data, EveryCommandRefusesAForeignDocumentWithoutARate) {
  Books b;
  OldRows old(b);  // a foreign invoice of an earlier version, stored without its rate
  const auto client = old.contact("Client SRL", "RO18547290");
  old.invoice(client, "2025-06-05", {{"S", "19", "100.00", "19.00"}}, "VALIDATED", "EUR", "NULL", "FCT-0009");
  const std::string refusal = validation(
      "Documente în valută fără curs de schimb utilizabil: FCT-0009 — completați cursul de schimb al documentului, "
      "apoi reluați calculul TVA.");
  const auto dest = b.out / "d394.xml";
  std::ofstream(dest) << "previous";
  const Json period = {{"companyId", b.co}, {"periodFrom", "2025-06-01"}, {"periodTo", "2025-06-30"}};
  EXPECT_EQ(b.t.call_text("compute_d394", period), refusal);
  EXPECT_EQ(compact(b.preview("2025-06-01", "2025-06-30").value), refusal);
  EXPECT_EQ(compact(b.export_official("2025-06-01", "2025-06-30", dest).value), refusal);
  Json extract = period;
  extract["destPath"] = dest.string();
  EXPECT_EQ(b.t.call_text("export_d394", extract), refusal);
  EXPECT_EQ(compact(b.journal("export_sales_journal", "2025-06-01", "2025-06-30", b.out / "v.csv").value), refusal);
  // A supplier's invoice in euro that states no rate.
  b.received().number("R3").currency("EUR").line("Marfă", "10.00", "19").date("2025-06-06").make();
  EXPECT_EQ(compact(b.journal("export_purchase_journal", "2025-06-01", "2025-06-30", b.out / "c.csv").value),
            validation("Documente în valută fără curs de schimb utilizabil: R3 — completați cursul de schimb al "
                       "documentului, apoi reluați calculul TVA."));
  EXPECT_EQ(slurp(dest), "previous");
  EXPECT_FALSE(fs::exists(b.out / "v.csv"));
  EXPECT_FALSE(fs::exists(b.out / "c.csv"));
  EXPECT_EQ(b.filings(), 0);
}

// ---- the official document ----------------------------------------------------------------

TEST(D394Official, GoldenDocumentsOfAnEmptyAndAFullPeriod) {
  Books b;
  // Partners and lines no command writes (a blank name, a check digit that
  // fails, a 7 % rate under SR, a K line beside an S one of a German
  // partner), and a fiscal code stored with blanks.
  OldRows old(b);
  exec(b.t, "UPDATE companies SET cui = ' RO12345678 ' WHERE id = '" + b.co + "'");
  const std::string empty = b.preview_xml("2025-05-01", "2025-05-31");
  expect_golden(fixtures() / "declarations" / "d394_2025_05_empty.xml", empty);
  EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 4);
  EXPECT_EQ(attr(empty, "declaratie394", "cui"), "12345678");

  const auto ro = old.contact("Client & <Fiii> SRL", "RO18547290");
  const auto bad = old.contact("Client Cifra Gresita", "RO 12345678");
  const auto foreign = old.contact("Kunde GmbH", "DE123456789");
  const auto none = old.contact("   ", nullptr);
  old.invoice(ro, "2025-06-05", {{"S", "19", "1000.50", "190.10"}, {"S", "9", "100.00", "9.00"}});
  old.invoice(ro, "2025-06-06", {{"AE", "0", "500.00", "0", "25"}, {"AE", "0", "70.00", "0", "1005"}});
  old.invoice(bad, "2025-06-07", {{"S", "19", "200.00", "38.00"}});
  old.invoice(foreign, "2025-06-08", {{"S", "19", "300.00", "57.00"}, {"K", "0", "80.00", "0"}});
  old.invoice(none, "2025-06-09", {{"SR", "7", "40.00", "2.80"}});
  old.received("RO18547290", "Furnizor SRL", "2025-06-10", {{"S", "19", "400.00", "76.00"}, {"AE", "19", "60.00", "11.40"}});
  old.received("RO 12345678", "Furnizor Cifra Gresita", "2025-06-11", {{"S", "19", "150.00", "28.50"}});
  old.received("DE123456789", "Lieferant GmbH", "2025-06-12", {{"S", "19", "90.00", "17.10"}});

  Json sub = Books::submission("L");
  sub["cashRows"] = Json::array({{{"cota", 5}, {"bazaI1", 100}, {"tvaI1", 5}}, {{"cota", 0}, {"bazaI1", 7}},
                                 {{"cota", 9}}});
  sub["solicit"] = true;
  auto r = b.preview("2025-06-01", "2025-06-30", sub);
  ASSERT_TRUE(r.ok) << r.value;
  const std::string xml = r.value["xml"];
  expect_golden(fixtures() / "declarations" / "d394_2025_06.xml", xml);
  if (const char* dir = std::getenv("TAVORIN_D394_CONFORMANCE_DIR")) {
    std::ofstream(fs::path(dir) / "d394_empty.xml", std::ios::binary) << empty;
    std::ofstream(fs::path(dir) / "d394_full.xml", std::ios::binary) << xml;
  }
  EXPECT_EQ(std::to_string(control_sum(xml)), attr(xml, "declaratie394", "totalPlata_A"));
  EXPECT_EQ(attr(xml, "informatii", "incasari_i1"), "105");
  EXPECT_EQ(attr(xml, "informatii", "efectuat"), "(absent)");
  // The bad check digit: the sale stays L with tip_partener 2, the purchase becomes LS.
  EXPECT_NE(xml.find(R"(<op1 tip="L" tip_partener="2" cota="19" cuiP="12345678" denP="Client Cifra Gresita" nrFact="1" baza="200" tva="38"/>)"),
            std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<op1 tip="LS" tip_partener="2" cota="0" cuiP="12345678" denP="Furnizor Cifra Gresita" nrFact="1" baza="150"/>)"),
            std::string::npos);
  EXPECT_NE(xml.find(R"(<rezumat2 cota="5" bazaFSLcod="0")"), std::string::npos);
  // Every finding is a warning of the answer.
  std::vector<std::string> messages;
  for (const auto& w : r.value["warnings"]) {
    EXPECT_EQ(w["severity"], "warning");
    EXPECT_EQ(w["code"], "D394");
    messages.push_back(w["message"]);
  }
  ASSERT_EQ(messages.size(), 5u) << r.value["warnings"].dump();
  EXPECT_NE(messages[0].find("categoria K"), std::string::npos);
  EXPECT_NE(messages[1].find("Cota TVA 7%"), std::string::npos);
  EXPECT_NE(messages[2].find("Achiziție exclusă"), std::string::npos);
}

// The summary's total is the sum of the rows the form declares: an
// intra-Community delivery listed beside them ("nedeclarat în D394") stays
// out of it. The partner type goes by VAT registration, as the form's
// instructions give it: 1 a person registered for VAT in Romania, 2 one that
// is not, whether or not its code has the shape of a company's.
TEST(D394Official, TotalIsItsRowsAndPartnerTypesGoByVatRegistration) {
  Books b;
  const auto registered = b.partner().name("Client Platitor SRL").cui("RO18547290").vat_payer(true).make();
  const auto unregistered = b.partner().name("Client Neplatitor SRL").cui("1234565").vat_payer(false).make();
  const auto eu = books::eu_customer(b);
  b.invoice().to(registered).line(Books::line("S", "21", "12000.00")).date("2026-03-02").make();
  b.invoice().to(unregistered).line(Books::line("S", "21", "2280.00")).date("2026-03-03").make();
  b.invoice().to(eu).line(Books::line("K", "0", "1617.56")).date("2026-03-04").make();

  const Json d = b.compute("2026-03-01", "2026-03-31");
  ASSERT_EQ(d["partners"].size(), 3u) << d.dump();
  support::Decimal rows;
  for (const auto& g : d["partners"])
    if (g["vatCategory"] != "K") rows += support::parse_decimal_or_zero(g["base"].get<std::string>());
  EXPECT_EQ(rows.to_fixed(2), "14280.00");
  EXPECT_EQ(d["totalBase"], "14280.00");
  EXPECT_EQ(d["totalVat"], "2998.80");
  EXPECT_EQ(d["invoiceCount"], 2);

  const std::string xml = b.preview_xml("2026-03-01", "2026-03-31");
  EXPECT_NE(xml.find(R"(<op1 tip="L" tip_partener="1" cota="21" cuiP="18547290" denP="Client Platitor SRL" nrFact="1" baza="12000" tva="2520"/>)"),
            std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<op1 tip="L" tip_partener="2" cota="21" cuiP="1234565" denP="Client Neplatitor SRL" nrFact="1" baza="2280" tva="479"/>)"),
            std::string::npos) << xml;
  EXPECT_EQ(xml.find("cuiP=\"DE"), std::string::npos) << xml;
}

// The purchase side as the sales side: its total is the sum of the rows the
// form declares, and a supplier's partner type goes by the VAT registration
// its invoice states (its "RO" code), not by the shape of its code. An
// acquisition of 1,000 + 210 from a supplier registered for VAT is an A row of
// type 1; an intra-Community acquisition (K, declared in D390) and one from a
// supplier that gives a Romanian code without a VAT registration are listed
// beside the rows and stay out of the total and of the form.
TEST(D394Official, PurchaseTotalIsItsRowsAndSupplierTypesGoByVatRegistration) {
  Books b;
  b.received().from("RO16341004", "Furnizor Platitor SRL").number("FP-1").date("2026-03-05")
      .line("Marfă", "1000.00", "21").make();
  b.received().from("18547290", "Furnizor Neplatitor SRL").number("FN-1").date("2026-03-06")
      .line("Servicii", "400.00", "21").make();
  b.received().from("DE123456789", "Lieferant GmbH").number("DE-7").date("2026-03-07")
      .line("Ware", "800.00", "0", "K").make();

  const Json d = b.compute("2026-03-01", "2026-03-31");
  EXPECT_EQ(d["purchasePartners"].size(), 3u) << d.dump();
  EXPECT_EQ(d["totalPurchaseBase"], "1000.00") << d.dump();
  EXPECT_EQ(d["totalPurchaseVat"], "210.00") << d.dump();

  const std::string xml = b.preview_xml("2026-03-01", "2026-03-31");
  EXPECT_NE(xml.find(R"(<op1 tip="A" tip_partener="1" cota="21" cuiP="16341004" denP="Furnizor Platitor SRL" nrFact="1" baza="1000" tva="210"/>)"),
            std::string::npos) << xml;
  EXPECT_EQ(xml.find("cuiP=\"18547290\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("cuiP=\"DE"), std::string::npos) << xml;
}

TEST(D394Official, QuarterlyDeclarationFilesItsFirstMonthAndLocksTheQuarter) {
  Books b;
  b.invoice().line(Books::line("S", "19", "100.00")).date("2025-05-05").make();
  const auto dest = b.out / "d394-t.xml";
  auto r = b.export_official("2025-04-01", "2025-06-30", dest, Books::submission("T"));
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukAvailable"], false);
  const std::string xml = slurp(dest);
  EXPECT_EQ(attr(xml, "declaratie394", "luna"), "6");
  EXPECT_EQ(attr(xml, "declaratie394", "tip_D394"), "T");
  EXPECT_EQ(q_text(b.t, "SELECT kind || ' ' || period || ' ' || is_rectificative || ' ' || anaf_status FROM "
                        "declaration_filings"),
            "D394 2025-04 0 EXPORTED");
  EXPECT_EQ(b.locked_months(), "2025-04,2025-05,2025-06");
  // The bounds of the type are exact.
  EXPECT_EQ(compact(b.export_official("2025-04-01", "2025-04-30", b.out / "x.xml", Books::submission("T")).value),
            validation("Perioada 2025-04-01 – 2025-04-30 nu corespunde tipului D394 «T»."));
  EXPECT_FALSE(fs::exists(b.out / "x.xml"));
}

TEST(D394Official, ValidatorVerdictDecidesTheFileTheFilingAndTheLock) {
  Books b;
  b.invoice().line(Books::line("S", "19", "100.00")).line(Books::line("Z", "0", "5.00")).date("2025-06-05").make();
  const auto kit = b.t.dir() / "kit";
  fs::create_directories(kit / "duk" / "lib");
  std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
  std::ofstream(kit / "duk" / "lib" / "D394Validator.jar") << "jar";
  db::put_setting(b.t.pool(), "duk_root", kit.string());
  db::put_setting(b.t.pool(), "duk_java_path", fake_java().string());
  const auto dest = b.out / "d394.xml";

  std::ofstream(kit / "scenario") << "errors";
  std::ofstream(dest) << "previous";
  auto r = b.export_official("2025-06-01", "2025-06-30", dest);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["path"], "");
  EXPECT_EQ(r.value["written"], false);
  EXPECT_EQ(r.value["dukAvailable"], true);
  EXPECT_EQ(r.value["dukPassed"], false);
  ASSERT_GE(r.value["issues"].size(), 2u);
  EXPECT_EQ(r.value["issues"][0]["code"], "DUK");
  EXPECT_EQ(r.value["issues"].back()["code"], "D394");  // the Z sale left out
  EXPECT_EQ(slurp(dest), "previous");
  EXPECT_EQ(b.filings(), 0);
  EXPECT_EQ(b.locked_months(), "");
  EXPECT_EQ(slurp(kit / "last-input.xml"), b.preview_xml("2025-06-01", "2025-06-30"));

  r = b.export_official("2025-06-01", "2025-06-30", dest, Books::submission(), true);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukPassed"], false);
  EXPECT_EQ(r.value["path"], dest.string());
  EXPECT_GE(r.value["issues"].size(), 2u);
  EXPECT_TRUE(slurp(dest).starts_with("<?xml"));
  EXPECT_EQ(b.filings(), 1);
  EXPECT_EQ(b.locked_months(), "2025-06");

  // No kit: written whatever the override says.
  db::put_setting(b.t.pool(), "duk_root", "");
  r = b.export_official("2025-06-01", "2025-06-30", b.out / "d394-2.xml");
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukAvailable"], false);
  EXPECT_EQ(b.filings(), 2);
}

TEST(D394Official, DialogTextsAreCleanedAndEscapedIntoAWellFormedDocument) {
  Books b;
  b.invoice().line(Books::line("S", "19", "100.00")).date("2025-06-05").make();
  Json sub = Books::submission("L\x01");
  sub["tipD394"] = "L";
  sub["caen"] = "62\x0b" "01";
  sub["telefon"] = "07\x1f<40>&\"'";
  sub["functieReprez"] = "DIR\x02" "ECTOR";
  sub["denR"] = "   ";
  sub["adresaR"] = "Str. \x0c" "Lunga 1";
  const std::string xml = b.preview_xml("2025-06-01", "2025-06-30", sub);
  EXPECT_EQ(attr(xml, "declaratie394", "caen"), "6201");
  EXPECT_EQ(attr(xml, "declaratie394", "telefon"), "07<40>&\"'");
  EXPECT_EQ(attr(xml, "declaratie394", "functie_reprez"), "DIRECTOR");
  EXPECT_EQ(attr(xml, "declaratie394", "denR"), "Alfa & Fiii \"Nord\" SRL");
  EXPECT_EQ(attr(xml, "declaratie394", "adresaR"), "Str. Lunga 1");
  EXPECT_EQ(attr(xml, "declaratie394", "calitate_intocmit"), "Reprezentant");
  sub["tipIntocmit"] = 1;
  EXPECT_EQ(attr(b.preview_xml("2025-06-01", "2025-06-30", sub), "declaratie394", "calitate_intocmit"), "(absent)");
  EXPECT_EQ(b.filings(), 0);
}

// ---- the informative extract --------------------------------------------------------------

TEST(D394Extract, GoldenWorkingDocument) {
  Books b;
  const auto ro = b.partner().name("Client & Fiii").make();
  b.invoice().to(ro).line(Books::line("S", "21", "100.00")).line(Books::line("S", "11", "50.00"))
      .line(Books::line("E", "0", "10.00")).date("2026-03-05").make();
  b.received().from("RO18547290", "Furnizor <Nord>").line("Marfă", "300.00", "21").date("2026-03-06").make();
  b.received().from("RO18547290", "Furnizor <Nord>").no_lines().no_net().payable("10.00").date("2026-03-07").make();
  const auto dest = b.out / "extract.xml";
  auto r = b.t.call("export_d394", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"},
                                    {"destPath", dest.string()}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value, dest.string());
  std::string text = slurp(dest);
  const auto at = text.find("<GeneratLa>");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.substr(at + 11, 20).back(), 'Z');
  text.replace(at + 11, 20, "YYYY-MM-DDTHH:MM:SSZ");
  expect_golden(fixtures() / "declarations" / "d394_extract_2026_03.xml", text);
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(text.c_str()));
  EXPECT_EQ(b.filings(), 0);
}

// ---- the journals ---------------------------------------------------------------------------

TEST(D394Journals, EmptyMonthBytes) {
  Books b;
  const auto sales = b.out / "v.csv";
  const auto purchases = b.out / "c.csv";
  ASSERT_TRUE(b.journal("export_sales_journal", "2026-03-01", "2026-03-31", sales).ok);
  ASSERT_TRUE(b.journal("export_purchase_journal", "2026-03-01", "2026-03-31", purchases).ok);
  EXPECT_EQ(slurp(sales),
            "\xEF\xBB\xBFNumar,Data,Client,CUI,Net,TVA,Total,Moneda,Moneda factura,Curs,Total in moneda facturii,Status");
  const std::string p = slurp(purchases);
  expect_golden(fixtures() / "journals" / "jurnal_cumparari_gol.csv", p);
  EXPECT_EQ(p.find("\r\n"), 239u);
  std::string error;
  const auto rows = read_csv_strict(p, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].size(), 25u);
  EXPECT_EQ(rows[2][0], "TOTAL PERIOADA");
  EXPECT_EQ(std::count(rows[2].begin(), rows[2].end(), "0.00"), 16);
}

TEST(D394Journals, GoldenRowsInLeiWithGuardedTexts) {
  Books b;
  // Texts and amounts no command writes: a formula and a "-5" fiscal code
  // for partners, rates stored as "0.21", "0.19", "abc", a category "ae",
  // a base of three decimals, totals without their lines.
  OldRows old(b);
  const auto formula = old.contact("=cmd", "RO18547290");
  const auto quoted = old.contact("Client, \"Nord\"", "-5");
  old.invoice(formula, "2026-03-05", {{"S", "21", "100.00", "21.00"}});
  old.invoice(quoted, "2026-03-05", {{"S", "21", "-50.00", "-10.50"}}, "STORNED", "RON", "NULL", "F-0");
  old.invoice(quoted, "2026-03-06", {{"S", "21", "100.00", "21.00"}, {"S", "21", "0.01", "0"}}, "VALIDATED", "EUR",
            "4.9765");
  old.invoice(quoted, "2026-03-07", {{"S", "21", "1.00", "0.21"}}, "DRAFT");
  old.received("RO18547290", "=Furnizor", "2026-03-05",
             {{"S", "0.21", "100.00", "21.00"}, {"S", "21.00", "10.00", "2.10"}, {"S", "0.19", "1.00", "0.19"},
              {"AE", "21", "40.00", "8.40"}, {"K", "0", "30.00", "6.30"}, {"ae", "9", "5.00", "0.45"},
              {"S", "5", "2.005", "0.10"}, {"S", "abc", "1.00", "0"}});
  old.received("RO18547290", "Furnizor, SRL", "2026-03-06", {}, "NEW", "RON", "NULL", "100", "19", "119.00");
  old.received("RO18547290", "Furnizor fara sume", "2026-03-06", {}, "NEW", "RON", "NULL", nullptr, nullptr, "77.50");
  old.received("RO18547290", "Lieferant", "2026-03-07", {{"S", "19", "10.00", "1.90"}}, "APPROVED", "EUR", "5");
  old.received("RO18547290", "Respins", "2026-03-07", {{"S", "19", "10.00", "1.90"}}, "REJECTED");
  const auto sales = b.out / "v.csv";
  const auto purchases = b.out / "c.csv";
  ASSERT_TRUE(b.journal("export_sales_journal", "2026-03-01", "2026-03-31", sales).ok);
  auto r = b.journal("export_purchase_journal", "2026-03-01", "2026-03-31", purchases);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value, purchases.string());
  const std::string v = slurp(sales), p = slurp(purchases);
  expect_golden(fixtures() / "journals" / "jurnal_vanzari_2026_03.csv", v);
  expect_golden(fixtures() / "journals" / "jurnal_cumparari_2026_03.csv", p);
  std::string error;
  const auto sr = read_csv_strict(v, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(sr.size(), 4u);
  EXPECT_EQ(sr[1][0], "F-0");  // by day, then number
  EXPECT_EQ(sr[1][2], "Client, \"Nord\"");
  EXPECT_EQ(sr[1][3], "'-5");
  EXPECT_EQ(sr[1][4], "-50.00");
  EXPECT_EQ(sr[2][2], "'=cmd");
  EXPECT_EQ(sr[3][4], "497.70");  // 100.01 EUR at 4.9765, once for the group
  // The amounts are lei and say so; the invoice's own currency, rate and total follow.
  EXPECT_EQ(sr[3][7], "RON");
  EXPECT_EQ(sr[3][8], "EUR");
  EXPECT_EQ(sr[3][9], "4.9765");
  EXPECT_EQ(sr[3][10], "121.01");
  EXPECT_EQ(sr[3][11], "VALIDATED");
  EXPECT_EQ(sr[1][7], "RON");
  EXPECT_EQ(sr[1][9], "");  // a lei invoice has no rate
  const auto pr = read_csv_strict(p, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(pr.size(), 7u);
  for (std::size_t i = 1; i < pr.size(); ++i) EXPECT_EQ(pr[i].size(), 25u) << i;
  EXPECT_EQ(pr[2][0], "'=Furnizor");
  EXPECT_EQ(pr[2][6], "110.00");  // 0.21 and 21.00 are 21 %
  EXPECT_EQ(pr[2][12], "1.00");   // 0.19 is 19 %
  EXPECT_EQ(pr[2][14], "40.00");  // AE
  EXPECT_EQ(pr[2][16], "30.00");  // K
  EXPECT_EQ(pr[2][10], "5.00");   // "ae" by its rate
  EXPECT_EQ(pr[2][18], "3.01");   // 5 % and "abc": 2.005 + 1.00
  EXPECT_EQ(pr[3][18], "100.00");
  EXPECT_EQ(pr[3][19], "19.00");
  EXPECT_EQ(pr[3][24], "19.00");
  EXPECT_EQ(pr[4][18], "77.50");
  EXPECT_EQ(pr[4][24], "0.00");
  EXPECT_EQ(pr[5][12], "50.00");  // 10 EUR at 5
  EXPECT_EQ(pr[5][20], "RON");
  EXPECT_EQ(pr[5][21], "EUR");
  EXPECT_EQ(pr[5][22], "5");
  EXPECT_EQ(pr[5][23], "11.90");
  EXPECT_EQ(pr[6][0], "TOTAL PERIOADA");
}

// ---- D394 = D300 = journals = ledger ----------------------------------------------------------

TEST(D394Agreement, OneMonthOfMixedDocumentsGivesTheSameFiguresEverywhere) {
  Books b;
  const auto ro = b.customer();
  const auto eu = books::eu_customer(b);
  const auto credited = b.invoice().to(ro).line(Books::line("S", "21", "1000.00")).line(Books::line("S", "11", "200.00"))
                            .date("2026-03-02").make();
  b.on("2026-03-03");
  b.storno(credited);
  issue(b, b.invoice().to(ro).line(Books::line("S", "21", "333.33")).line(Books::line("S", "11", "100.00"))
               .line(Books::line("AE", "0", "50.00")).date("2026-03-04"), {{2, "25"}});
  b.invoice().to(eu).line(Books::line("K", "0", "400.00")).currency("EUR", "4.9765").date("2026-03-05").make();
  b.invoice().to(ro).line(Books::line("E", "0", "70.00")).line(Books::line("S", "21", "12.34"))
      .currency("EUR", "4.9771").date("2026-03-06").make();
  b.received().line("Marfă", "500.00", "21").line("Cărți", "100.00", "11").date("2026-03-10").make();
  b.received().line("Deșeuri", "80.00", "0", "AE").date("2026-03-11").make();  // the buyer's 21 % is the intake's
  b.received().from("DE123456789", "Lieferant GmbH").currency("EUR", "4.97").line("Piese", "120.00", "0", "K")
      .date("2026-03-12").make();
  b.received().line("Retur", "-20.00", "11").date("2026-03-13").make();
  const auto rejected = b.received().line("Marfă", "900.00", "21").date("2026-03-14").make();
  b.ok("update_received_status", {{"id", rejected}, {"companyId", b.co}, {"status", "REJECTED"}});
  const std::string from = "2026-03-01", to = "2026-03-31";

  const Json d394 = b.compute(from, to);
  auto d300r = b.t.call("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  ASSERT_TRUE(d300r.ok) << d300r.value;
  const Json& d300 = d300r.value;
  using support::Decimal;
  auto dec = [](const Json& j) { return support::parse_decimal_or_zero(j.get<std::string>()); };
  // D394's total is what it declares; the groups it lists beside it for the
  // reconciliation (K, E) make up the rest of the return's and the journal's.
  Decimal outside_base, outside_vat, declared_base;
  for (const auto& p : d394["partners"]) {
    const std::string c = p["vatCategory"];
    if (c == "S" || c == "SR" || c == "AE") {
      declared_base += dec(p["base"]);
    } else {
      outside_base += dec(p["base"]);
      outside_vat += dec(p["vat"]);
    }
  }
  EXPECT_EQ(declared_base, dec(d394["totalBase"]));
  EXPECT_GT(outside_base, Decimal{});
  EXPECT_EQ(dec(d394["totalBase"]) + outside_base, dec(d300["totalBase"]));
  EXPECT_EQ(dec(d394["totalVat"]) + outside_vat, dec(d300["salesVat"]));
  // So are its purchases: the intra-Community acquisition (K) is listed
  // beside the rows, in the return's figures and the journal's.
  Decimal outside_purchase_base, outside_purchase_vat;
  for (const auto& p : d394["purchasePartners"]) {
    const std::string c = p["vatCategory"];
    if (c != "S" && c != "SR" && c != "AE") {
      outside_purchase_base += dec(p["base"]);
      outside_purchase_vat += dec(p["vat"]);
    }
  }
  EXPECT_GT(outside_purchase_base, Decimal{});
  EXPECT_EQ(dec(d394["totalPurchaseBase"]) + outside_purchase_base, dec(d300["totalDeductibleBase"]));
  EXPECT_EQ(dec(d394["totalPurchaseVat"]) + outside_purchase_vat, dec(d300["totalDeductibleVat"]));

  ASSERT_TRUE(b.journal("export_sales_journal", from, to, b.out / "v.csv").ok);
  ASSERT_TRUE(b.journal("export_purchase_journal", from, to, b.out / "c.csv").ok);
  std::string error;
  const auto sales = read_csv_strict(slurp(b.out / "v.csv"), error);
  ASSERT_EQ(error, "");
  Decimal net, vat;
  for (std::size_t i = 1; i < sales.size(); ++i) {
    net += support::parse_decimal_or_zero(sales[i][4]);
    vat += support::parse_decimal_or_zero(sales[i][5]);
  }
  EXPECT_EQ(net, dec(d394["totalBase"]) + outside_base);
  EXPECT_EQ(vat, dec(d394["totalVat"]) + outside_vat);
  const auto purchases = read_csv_strict(slurp(b.out / "c.csv"), error);
  ASSERT_EQ(error, "");
  const auto& total = purchases.back();
  ASSERT_EQ(total[0], "TOTAL PERIOADA");
  Decimal base;
  for (int i = 6; i < 20; i += 2) base += support::parse_decimal_or_zero(total[i]);
  EXPECT_EQ(base, dec(d394["totalPurchaseBase"]) + outside_purchase_base);
  EXPECT_EQ(support::parse_decimal_or_zero(total[24]), dec(d394["totalPurchaseVat"]) + outside_purchase_vat);

  auto g = b.t.call("generate_gl_entries", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
  ASSERT_TRUE(g.ok) << g.value;
  const auto gl = ledger::ledger_vat_figures(b.t.pool(), b.co, from, to);
  EXPECT_EQ(gl.vat_deductible.round_dp(2), dec(d394["totalPurchaseVat"]) + outside_purchase_vat);
  // Collected: the sales VAT and the VAT the company self-assesses on its K and AE purchases.
  Decimal self_assessed;
  for (const auto& p : d394["purchasePartners"])
    if (p["vatCategory"] == "K" || p["vatCategory"] == "AE") self_assessed += dec(p["vat"]);
  EXPECT_EQ(gl.vat_collected.round_dp(2), dec(d394["totalVat"]) + outside_vat + self_assessed);
}
