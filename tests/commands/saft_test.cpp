// The D406 audit file along the whole road (documents through the commands and
// the SPV inbox, old rows where no command writes them): the period of each cadence, the
// header, the master files, the ledger entries, the source documents (stock
// documents among the movements of goods), the asset register of the annual
// file, the regeneration of the unlocked months, the official export with the
// validator stand-in (file, filing, the months locked), the preview's cap, the
// simple extract, and hostile texts.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "db/settings.h"
#include "declarations/saft/saft_writer.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/crash_reads.h"
#include "support/test_hooks.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

fs::path fake_java() { return fs::path(test_paths::program).parent_path() / "tavorin_fake_duk"; }

std::string q(const std::string& v) { return "'" + v + "'"; }

// The text of every element `name` (no nesting inside), in document order.
std::vector<std::string> all_of(const std::string& xml, const std::string& name) {
  std::vector<std::string> out;
  const std::regex re("<" + name + ">([^<]*)</" + name + ">");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}
std::string first_of(const std::string& xml, const std::string& name) {
  auto v = all_of(xml, name);
  return v.empty() ? std::string("<none>") : v.front();
}
// The part of the document inside the first <name>…</name>.
std::string section(const std::string& xml, const std::string& name) {
  const auto a = xml.find("<" + name + ">");
  const auto b = xml.find("</" + name + ">", a);
  if (a == std::string::npos || b == std::string::npos) return {};
  return xml.substr(a, b - a + name.size() + 3);
}
std::size_t count(const std::string& xml, const std::string& what) {
  std::size_t n = 0;
  for (auto p = xml.find(what); p != std::string::npos; p = xml.find(what, p + 1)) ++n;
  return n;
}

// A company with its representative, documents made through the commands and
// the SPV inbox; contact(), invoice() and note() write rows in forms no command
// writes (three decimals, rates as texts, control characters, accounts of
// another chart) as earlier versions stored them.
struct Books : books::Books {
  books::OutDir out_dir{t, "saft-out"};
  const fs::path& out = out_dir.path();
  int n = 0;

  static books::CompanyOptions alfa(const std::string& cui, const std::string& name) {
    books::CompanyOptions o;
    o.cui = cui;
    o.name = name;
    o.rep_last = "Pop";
    o.rep_first = "Ana";
    return o;
  }
  explicit Books(const std::string& cui = "RO12345674", const std::string& name = "Alfa & Fiii SRL")
      : books::Books(alfa(cui, name)) {}

  // One unit at `base` under category S, its VAT as the invoice computes it.
  books::InvoiceBuilder sale(const std::string& date, const std::string& base, const std::string& rate = "19") {
    return invoice().line("Marfa", base, rate).date(date);
  }

  std::string contact(const std::string& name, const std::string& cui, const std::string& type = "CUSTOMER") {
    const std::string id = "k-" + std::to_string(++n);
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, city, country) VALUES (" + q(id) +
                ", " + q(co) + ", " + q(type) + ", " + q(name) + ", " + q(cui) + ", 'Cluj', 'RO')");
    return id;
  }

  struct Line {
    std::string category, rate, base, vat;
  };
  using books::Books::invoice;
  std::string invoice(const std::string& contact_id, const std::string& date, const std::vector<Line>& lines,
                      const std::string& currency = "RON", const std::string& rate = "NULL", int number = 0,
                      const std::string& status = "VALIDATED") {
    const std::string id = "inv-" + std::to_string(++n);
    if (number == 0) number = n;
    support::Decimal net, vat;
    for (const auto& l : lines) {
      net += support::parse_decimal_or_zero(l.base);
      vat += support::parse_decimal_or_zero(l.vat);
    }
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (" + q(id) + ", " +
                q(co) + ", " + q(contact_id) + ", 'FACT', " + std::to_string(number) + ", printf('FACT-%04d', " +
                std::to_string(number) + "), " + q(date) + ", " +
                q(date) + ", " + q(currency) + ", " + rate + ", " + q(net.to_string()) + ", " + q(vat.to_string()) +
                ", " + q((net + vat).to_string()) + ", " + q(status) + ")");
    int pos = 1;
    for (const auto& l : lines) {
      const auto total = support::parse_decimal_or_zero(l.base) + support::parse_decimal_or_zero(l.vat);
      exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (" + q(id + "-" + std::to_string(pos)) +
                  ", " + q(id) + ", " + std::to_string(pos) + ", 'Marfa', '1', 'buc', " + q(l.base) + ", " +
                  q(l.rate) + ", " + q(l.category) + ", " + q(l.base) + ", " + q(l.vat) + ", " +
                  q(total.to_string()) + ")");
      ++pos;
    }
    return id;
  }

  // A manual note with its lines (account, debit, credit), dated `date`.
  void note(const std::string& code, const std::string& date,
            const std::vector<std::tuple<std::string, std::string, std::string>>& lines,
            const std::string& number = "") {
    const std::string id = "j-" + std::to_string(++n);
    exec(t, "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
            "description, source_type, source_id) VALUES (" + q(id) + ", " + q(co) + ", " + q(code) + ", 'NC', " +
                q(number.empty() ? id : number) + ", " + q(date) + ", 'Nota', 'TEST', " + q(id) + ")");
    int rec = 1;
    for (const auto& [acct, d, c] : lines) {
      exec(t, "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) "
              "VALUES (" + q(id + "-" + std::to_string(rec)) + ", " + q(id) + ", " + std::to_string(rec) + ", " +
                  q(acct) + ", " + q(d) + ", " + q(c) + ", '000', '000000')");
      ++rec;
    }
  }

  static Json params(int year, Json month, Json quarter, const std::string& dest = "") {
    return {{"companyId", ""}, {"year", year}, {"month", month}, {"quarter", quarter}, {"destPath", dest}};
  }
  cmd::Reply preview(int year, Json month = nullptr, Json quarter = nullptr) {
    Json p = params(year, month, quarter);
    p["companyId"] = co;
    return t.call("preview_saft_official_xml", {{"params", p}});
  }
  std::string xml(int year, Json month = nullptr, Json quarter = nullptr) {
    auto r = preview(year, month, quarter);
    EXPECT_TRUE(r.ok) << r.value;
    return r.ok ? r.value.get<std::string>() : std::string();
  }
  cmd::Reply export_official(const fs::path& dest, int year, Json month, Json quarter = nullptr, bool skip = false) {
    Json p = params(year, month, quarter, dest.string());
    p["companyId"] = co;
    return t.call("export_saft_official", {{"params", p}, {"skipDukOverride", skip}});
  }
  std::int64_t filings() { return q_int(t, "SELECT COUNT(*) FROM declaration_filings WHERE company_id = " + q(co)); }
  std::string locked_months() {
    return q_text(t, "SELECT COALESCE(group_concat(period, ','), '') FROM (SELECT period FROM period_locks WHERE "
                     "company_id = " + q(co) + " ORDER BY period)");
  }
  void kit(const std::string& scenario) {
    const auto k = t.dir() / "kit";
    fs::create_directories(k / "duk" / "lib");
    std::ofstream(k / "duk" / "DUKIntegrator.jar") << "jar";
    std::ofstream(k / "duk" / "lib" / "D406Validator.jar") << "jar";
    std::ofstream(k / "scenario") << scenario;
    db::put_setting(t.pool(), "duk_root", k.string());
    db::put_setting(t.pool(), "duk_java_path", fake_java().string());
  }
};

bool well_formed(const std::string& xml) {
  pugi::xml_document d;
  return d.load_string(xml.c_str());
}

}  // namespace

// ---- the writer ------------------------------------------------------------------------

TEST(SaftWriter, DecimalsAreCutAndTheLayoutIsFixedToTheByte) {
  namespace saft = decl::saft;
  const std::pair<const char*, const char*> cut_to_two[] = {
      {"12", "12.00"},   {"10.456", "10.45"}, {"10.459", "10.45"}, {"-3.456", "-3.45"},
      {"0.5", "0.50"},   {"-0.004", "-0.00"}, {"0", "0.00"},       {"1234567.891", "1234567.89"},
  };
  for (const auto& [in, out] : cut_to_two)
    EXPECT_EQ(saft::decimal_text(support::parse_decimal_or_zero(in)), out) << in;
  EXPECT_EQ(saft::fixed_cut(support::parse_decimal_or_zero("2"), 6), "2.000000");
  // Balances are rounded half away from zero, a zero one on the debit side.
  EXPECT_EQ(saft::balance_of(support::parse_decimal_or_zero("-1500.004")).amount.to_string(), "1500.00");
  EXPECT_TRUE(saft::balance_of(support::parse_decimal_or_zero("-0.004")).debit);
  EXPECT_EQ(saft::balance_of(support::parse_decimal_or_zero("0.005")).amount.to_string(), "0.01");

  saft::CappedBuffer buf(1 << 20);
  saft::Writer w(buf);
  w.declaration();
  w.start("A", "urn:x");
  w.empty("E");
  w.amount("M", support::parse_decimal_or_zero("19.999"));
  w.text("T", "a & <b> \x01\xef\xbf\xbe\tc");
  w.end("A");
  w.finish();
  EXPECT_EQ(buf.take(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A xmlns=\"urn:x\">\n  <E>\n  </E>\n  <M>\n    "
            "<Amount>19.99</Amount>\n    <CurrencyCode>RON</CurrencyCode>\n    <CurrencyAmount>19.99</CurrencyAmount>\n"
            "  </M>\n  <T>a &amp; &lt;b&gt; \tc</T>\n</A>\n");
  EXPECT_EQ(saft::cut(std::string(256, 'a') + "b", 256), std::string(256, 'a'));
  std::string wide;
  for (int i = 0; i < 256; ++i) wide += "ă";
  EXPECT_EQ(saft::cut(wide, 256), wide);  // 512 bytes, 256 characters
}

// A stored amount already in the file's form is written as stored: for each
// text, what the writer makes of it that way equals what it makes of its value
// read into a Decimal; any other text (leading zeros, other decimals, a
// negative zero, a sign or a space, seventeen digits) is left to the Decimal.
TEST(SaftWriter, AmountsWrittenAsStoredAreWhatTheirValuesWrite) {
  namespace saft = decl::saft;
  const std::pair<const char*, bool> cases[] = {
      {"121.00", true},   {"0.00", true},          {"-0.50", true},     {"-121.05", true},
      {"9999999999999999.99", true},               {"-1000000000000000.01", true},
      {"0.07", true},     {"10.10", true},         {"-0.00", false},    {"007.00", false},
      {"00.00", false},   {"1.5", false},          {"1.505", false},    {"12", false},
      {"12.", false},     {".50", false},          {"+1.00", false},    {" 1.00", false},
      {"1.00 ", false},   {"", false},             {"abc", false},      {"1,00", false},
      {"-", false},       {"--1.00", false},       {"10000000000000000.00", false},
  };
  auto written = [](const std::function<void(saft::Writer&)>& f) {
    saft::CappedBuffer buf(1 << 20);
    saft::Writer w(buf);
    try {
      f(w);
      w.finish();
    } catch (const AppError& e) {
      return std::string("refused: ") + e.what();
    }
    return buf.take();
  };
  for (const auto& [stored, as_stored] : cases) {
    const std::string_view text = stored;
    EXPECT_EQ(saft::money_as_stored(text), as_stored) << text;
    if (!as_stored) continue;
    const support::Decimal v = support::parse_decimal_or_zero(text);
    EXPECT_EQ(saft::zero_money_text(text), v.is_zero()) << text;
    EXPECT_EQ(written([&](saft::Writer& w) { w.amount_text("M", text); }),
              written([&](saft::Writer& w) { w.amount("M", v); }))
        << text;
    EXPECT_EQ(written([&](saft::Writer& w) { w.money_text("M", text); }),
              written([&](saft::Writer& w) { w.money("M", v); }))
        << text;
  }
  // The one refused by its size is refused by the Decimal road.
  EXPECT_EQ(written([](saft::Writer& w) { w.money("M", support::parse_decimal_or_zero("10000000000000000.00")); })
                .rfind("refused: ", 0),
            0u);
}

// ---- the period of each cadence ------------------------------------------------------

TEST(SaftPeriod, EachCadenceNamesItsDaysAndBadPeriodsAreRefused) {
  Books b;
  struct Case {
    int year;
    Json month, quarter;
    const char* start;
    const char* end;
    const char* comment;
  };
  const Case cases[] = {
      {1900, 2, nullptr, "1900-02-01", "1900-02-28", "L"}, {2024, 2, nullptr, "2024-02-01", "2024-02-29", "L"},
      {2025, nullptr, 2, "2025-04-01", "2025-06-30", "L"}, {2025, 7, 4, "2025-10-01", "2025-12-31", "L"},
      {2025, nullptr, nullptr, "2025-01-01", "2025-12-31", "A"},
  };
  for (const auto& c : cases) {
    const std::string x = b.xml(c.year, c.month, c.quarter);
    EXPECT_EQ(first_of(x, "SelectionStartDate"), c.start);
    EXPECT_EQ(first_of(x, "SelectionEndDate"), c.end);
    EXPECT_EQ(first_of(x, "HeaderComment"), c.comment);
  }
  for (Json quarter : {Json(5), Json(0), Json(-1)})
    for (Json month : {Json(nullptr), Json(3)})
      EXPECT_EQ(compact(b.preview(2025, month, quarter).value), validation("Trimestrul D406 trebuie să fie 1-4."));
  auto r = b.preview(999, 5);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["message"], "Date invalide: Anul 999 trebuie să fie între 1900 și 2099.")
      << r.value;
  // The array form of the arguments, and a missing key.
  r = b.t.call("preview_saft_official_xml", {{"params", Json::array({b.co, 2025, 3, nullptr, ""})}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(first_of(r.value.get<std::string>(), "SelectionEndDate"), "2025-03-31");
  r = b.t.call("preview_saft_official_xml", {{"params", {{"companyId", b.co}, {"year", 2025}}}});
  EXPECT_FALSE(r.ok);
  r = b.t.call("preview_saft_official_xml", {{"params", Books::params(2025, 3, nullptr)}});
  EXPECT_EQ(compact(r.value), kNotFound);
}

// ---- header and master files ----------------------------------------------------------

TEST(SaftHeader, CompanyBlockFromTheCompanyRowAndItsRepresentative) {
  Books b;
  exec(b.t, "UPDATE companies SET cui = ' RO 12345678 ', county = 'cj', phone = NULL, iban = NULL WHERE id = " +
                q(b.co));
  std::string x = b.xml(2025, 3);
  EXPECT_TRUE(x.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AuditFile "
                            "xmlns=\"mfp:anaf:dgti:d406:declaratie:v1\">\n  <Header>\n    "
                            "<AuditFileVersion>2.4.9</AuditFileVersion>"));
  EXPECT_TRUE(x.ends_with("</AuditFile>\n"));
  EXPECT_EQ(first_of(x, "RegistrationNumber"), "12345678");
  EXPECT_EQ(first_of(x, "Name"), "Alfa &amp; Fiii SRL");
  EXPECT_EQ(first_of(x, "Region"), "RO-CJ");
  EXPECT_EQ(first_of(x, "FirstName"), "Ana");
  EXPECT_EQ(first_of(x, "LastName"), "Pop");
  EXPECT_EQ(first_of(x, "Telephone"), "0000000000");
  EXPECT_EQ(first_of(x, "BankAccountNumber"), "N/A");
  EXPECT_EQ(first_of(x, "SoftwareVersion"), "0.7.16");
  exec(b.t, "UPDATE companies SET cui = 'Ro12345678' WHERE id = " + q(b.co));
  EXPECT_EQ(first_of(b.xml(2025, 3), "RegistrationNumber"), "Ro12345678");
  // Without a representative nothing is regenerated or written.
  exec(b.t, "UPDATE companies SET legal_rep_first_name = NULL WHERE id = " + q(b.co));
  b.sale("2025-03-05", "100.00").marked();  // the company's code no longer passes ANAF's check
  EXPECT_EQ(compact(b.preview(2025, 3).value),
            validation("Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei."));
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + q(b.co)), 0);
}

TEST(SaftMasterFiles, BalancesAreExactAndTheTaxTableHasItsDefault) {
  Books b;
  exec(b.t, "INSERT OR IGNORE INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, "
            "active) VALUES ('acc-x', " + q(b.co) + ", '4111', 'Clienti', 4, 1)");
  exec(b.t, "UPDATE chart_of_accounts SET active = 1 WHERE company_id = " + q(b.co) +
                " AND account_code IN ('4111', '5121')");
  // Before the period: 4111 debit 0.996 and credit 1501.00 three times over
  // in texts a REAL sum would blur; net -1500.004.
  b.note("NC", "2025-01-10", {{"4111", "0.996", "0"}, {"5121", "0", "0.996"}});
  b.note("NC", "2025-01-11", {{"5121", "1501.00", "0"}, {"4111", "0", "1501.00"}});
  const std::string x = b.xml(2025, 3);
  const std::string acc = section(x.substr(x.find("<AccountID>4111</AccountID>") - 20), "Account");
  EXPECT_NE(acc.find("<OpeningCreditBalance>1500.00</OpeningCreditBalance>"), std::string::npos) << acc;
  EXPECT_NE(acc.find("<ClosingCreditBalance>1500.00</ClosingCreditBalance>"), std::string::npos) << acc;
  EXPECT_EQ(acc.find("AccountType>Bifunctional<") == std::string::npos, false) << acc;
  const std::string tax = section(x, "TaxTable");
  EXPECT_EQ(count(tax, "<TaxTableEntry>"), 1u);
  EXPECT_EQ(first_of(tax, "TaxCode"), "310309");
  EXPECT_EQ(first_of(tax, "Description"), "TVA cotă 19%");
  EXPECT_EQ(first_of(tax, "TaxPercentage"), "19");
}

// ---- ledger entries -------------------------------------------------------------------

TEST(SaftLedger, JournalsKeepTheirCodesAndLinesTheirSides) {
  Books b;
  b.note("INCHID-2025-01", "2025-03-31", {{"121", "10.00", "0"}, {"6xx", "0", "10.00"}});
  b.note("INCHID-2025-02", "2025-03-31", {{"121", "-5.00", "0"}, {"7xx", "0", "-5.00"}});
  b.note("VANZARI", "2025-03-02", {{"4111", "119.00", "0"}, {"707", "0", "119.00"}});
  b.note("GOL", "2025-03-03", {});  // a note without lines
  const std::string g = section(b.xml(2025, 3), "GeneralLedgerEntries");
  EXPECT_EQ(first_of(g, "NumberOfEntries"), "6");
  EXPECT_EQ(first_of(g, "TotalDebit"), "124.00");
  EXPECT_EQ(first_of(g, "TotalCredit"), "124.00");
  EXPECT_EQ(all_of(g, "JournalID"), (std::vector<std::string>{"INCHID-2025-01", "INCHID-2025-02", "VANZARI"}));
  EXPECT_EQ(count(g, "<Transaction>"), 3u);  // the empty note left out
  // A negative debit is a debit line, as the totals count it.
  EXPECT_NE(g.find("<DebitAmount>\n            <Amount>-5.00</Amount>"), std::string::npos) << g;
  EXPECT_EQ(count(g, "<DebitAmount>"), 3u);
  EXPECT_EQ(count(g, "<CreditAmount>"), 3u);
}

TEST(SaftLedger, NotesComeByJournalDateAndNumberAndTheirLinesByNumber) {
  // Documents made out of their dates' order: a payment dated before the
  // sales made ahead of it. A sale's lines are numbered 4111, 707, 4427, not
  // in the order of their account codes, so only the lines' own numbers give
  // the file's order.
  Books b;
  const auto first = b.sale("2025-03-02", "100.00").make();
  b.sale("2025-03-20", "300.00").make();
  b.sale("2025-03-20", "200.00").make();
  b.payment(first, "119.00").date("2025-03-03").make();
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(b.xml(2025, 3).c_str()));
  std::vector<std::string> journals;
  std::size_t transactions = 0, unsorted_accounts = 0;
  for (const auto& j : d.select_nodes("//GeneralLedgerEntries/Journal")) {
    journals.push_back(j.node().child("JournalID").text().get());
    std::pair<std::string, std::string> previous;  // date, number
    for (const auto& x : j.node().children("Transaction")) {
      ++transactions;
      const std::pair<std::string, std::string> key{x.child("TransactionDate").text().get(),
                                                    x.child("TransactionID").text().get()};
      EXPECT_LE(previous, key) << journals.back();
      previous = key;
      std::vector<long> records;
      std::vector<std::string> accounts;
      for (const auto& l : x.children("TransactionLine")) {
        records.push_back(std::atol(l.child("RecordID").text().get()));
        accounts.push_back(l.child("AccountID").text().get());
      }
      EXPECT_TRUE(std::is_sorted(records.begin(), records.end())) << key.second;
      EXPECT_FALSE(records.empty());
      if (!std::is_sorted(accounts.begin(), accounts.end())) ++unsorted_accounts;
    }
  }
  EXPECT_TRUE(std::is_sorted(journals.begin(), journals.end()));
  EXPECT_GE(journals.size(), 2u);  // the sales and the bank
  EXPECT_EQ(transactions, 4u);
  EXPECT_GE(unsorted_accounts, 3u);  // each sale
}

// ---- source documents -----------------------------------------------------------------

TEST(SaftSourceDocuments, ForeignInvoicesInLeiAndDocumentsWithoutRateRefused) {
  Books b;
  b.sale("2025-09-05", "100.00", "21").currency("EUR", "4.9771").make();
  b.received().number("FF-12").line("Marfă", "100.00", "21").date("2025-09-07").make();
  const auto rejected = b.received().number("FF-13").line("Marfă", "50.00", "21").date("2025-09-08").make();
  b.ok("update_received_status", {{"id", rejected}, {"companyId", b.co}, {"status", "REJECTED"}});
  const std::string x = b.xml(2025, 9);
  const std::string s = section(x, "SalesInvoices");
  EXPECT_EQ(first_of(s, "NetTotal"), "497.71");
  EXPECT_EQ(first_of(s, "GrossTotal"), "602.23");
  EXPECT_EQ(first_of(s, "TotalDebit"), "602.23");
  EXPECT_EQ(first_of(s, "TotalCredit"), "497.71");
  EXPECT_NE(s.find("<InvoiceDocumentTotals>"), std::string::npos);
  EXPECT_EQ(s.find("<DocumentTotals>"), std::string::npos);
  const std::string p = section(x, "PurchaseInvoices");
  EXPECT_EQ(first_of(p, "NumberOfEntries"), "1");  // the rejected one left out
  EXPECT_EQ(first_of(p, "InvoiceNo"), "FF-12");
  EXPECT_EQ(first_of(p, "TaxPercentage"), "21.00");

  // Lines of one (category, rate) group in lei add up to the group converted once.
  const auto three = b.invoice().line("Marfa", "33.33", "21").line("Marfa", "33.33", "21").line("Marfa", "33.34", "21")
                         .currency("EUR", "4.9771").date("2025-09-08").make();
  const std::string s2 = section(b.xml(2025, 9), "SalesInvoices");
  const std::string inv = s2.substr(s2.find("<InvoiceNo>" + b.number_of(three) + "</InvoiceNo>"));
  const auto amounts = all_of(inv, "Amount");
  // InvoiceLineAmount and TaxAmount of each line, in that order.
  EXPECT_EQ(amounts[0], "165.89");
  EXPECT_EQ(amounts[2], "165.88");
  EXPECT_EQ(amounts[4], "165.94");
  EXPECT_EQ(first_of(inv, "NetTotal"), "497.71");

  // A EUR invoice an earlier version stored without a rate: refused, nothing
  // filed, nothing locked.
  b.invoice(b.contact("Client", "RO18547290"), "2025-09-06", {{"S", "21", "10.00", "2.10"}}, "EUR", "NULL", 77);
  auto r = b.preview(2025, 9);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Validation");
  EXPECT_NE(r.value["message"].get<std::string>().find("curs de schimb"), std::string::npos) << r.value;
  r = b.export_official(b.out / "d406.xml", 2025, 9);
  EXPECT_EQ(r.value["kind"], "Validation") << r.value;
  EXPECT_FALSE(fs::exists(b.out / "d406.xml"));
  EXPECT_EQ(b.filings(), 0);
  EXPECT_EQ(b.locked_months(), "");
}

TEST(SaftSourceDocuments, StockDocumentsBecomeMovementsCountedInTheTotals) {
  Books b;
  const std::string screw = b.product().name("Surub").unit("buc").code("SUR-1").make();
  const std::string nut = b.product().name("Piulita").unit("kg").make();
  // Received, one screw moved to a second warehouse, half a kilo of nuts found missing at the count.
  b.nir().line(screw, "2", "10.00", "19").line(nut, "3.5", "10.00", "19").date("2025-03-10").make();
  const std::string second = b.warehouse_builder().code("MAG2").name("Depozit 2").make();
  b.transfer(screw, "1").to(second).date("2025-03-11").make();
  b.stock_count().date("2025-03-31").counted(nut, "3").make();
  // A movement of an earlier version, of a factor that is no number.
  exec(b.t, "INSERT INTO stock_movements (id, company_id, movement_ref, movement_date, posting_date) VALUES "
            "('m-1', " + q(b.co) + ", 'MAN-1', '2025-03-09', '2025-03-09')");
  exec(b.t, "INSERT INTO stock_movement_lines (id, movement_id, product_code, quantity, uom_conv_factor) VALUES "
            "('ml-1', 'm-1', 'SUR-1', '4', 'abc')");
  const std::string m = section(b.xml(2025, 3), "MovementOfGoods");
  EXPECT_EQ(first_of(m, "NumberOfMovementLines"), "6");
  EXPECT_EQ(first_of(m, "TotalQuantityReceived"), "10.500000");
  EXPECT_EQ(first_of(m, "TotalQuantityIssued"), "1.500000");
  EXPECT_EQ(count(m, "<StockMovement>"), 4u);
  // In the order of their days (the old movement has no type).
  EXPECT_EQ(all_of(m, "DocumentType"), (std::vector<std::string>{"NIR", "TRANSFER", "INVENTORY"}));
  // The codes of the stock documents' table: a transfer 40, a stock-taking 60 with 70 for what is missing.
  EXPECT_EQ(count(m, "<MovementType>40</MovementType>"), 1u);
  EXPECT_EQ(count(m, "<MovementType>60</MovementType>"), 1u);
  EXPECT_EQ(count(m, "<MovementSubType>70</MovementSubType>"), 1u);
  EXPECT_EQ(count(m, "<MovementSubType>40</MovementSubType>"), 2u);
  EXPECT_EQ(all_of(m, "UOMToUOMPhysicalStockConversionFactor").front(), "1");
  EXPECT_EQ(count(m, "<UnitOfMeasure>KGM</UnitOfMeasure>"), 2u);
  EXPECT_NE(m.find("<BookValue>35.00</BookValue>"), std::string::npos);
}

// ---- regeneration, export, filing ------------------------------------------------------

TEST(SaftExport, QuarterRegeneratesItsUnlockedMonthsAndLocksAllThreeWhenFiled) {
  Books b;
  b.sale("2025-04-05", "100.00").make();
  b.sale("2025-05-05", "200.00").make();
  b.sale("2025-06-05", "300.00").make();
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2025-05"}, {"note", nullptr}});
  b.kit("errors");
  const fs::path dest = b.out / "d406-2025-T2.xml";
  std::ofstream(dest) << "previous";
  auto events = b.t.app().events().subscribe();
  auto r = b.export_official(dest, 2025, nullptr, 2);
  ASSERT_TRUE(r.ok) << r.value;
  // Each month posted is told as the ledger's generation tells it, counted
  // among the quarter's three with the locked month done from the start; the
  // two months end in either order, the counts rising all the same.
  std::vector<std::string> months, counts;
  while (auto e = events->next(std::chrono::milliseconds(0))) {
    if (e->name != "gl_generation_progress") continue;
    EXPECT_EQ(e->payload["companyId"], b.co);
    months.push_back(e->payload["month"].get<std::string>());
    counts.push_back(std::to_string(e->payload["monthsDone"].get<int>()) + "/" +
                     std::to_string(e->payload["monthsTotal"].get<int>()));
  }
  std::sort(months.begin(), months.end());
  EXPECT_EQ(months, (std::vector<std::string>{"2025-04", "2025-06"}));
  EXPECT_EQ(counts, (std::vector<std::string>{"2/3", "3/3"}));
  EXPECT_EQ(r.value["written"], false);
  EXPECT_EQ(r.value["path"], "");
  EXPECT_EQ(slurp(dest), "previous");
  EXPECT_EQ(b.filings(), 0);
  EXPECT_EQ(b.locked_months(), "2025-05");
  // Months 4 and 6 were posted again, the locked month 5 was not.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(substr(transaction_date, 1, 7), ',') FROM (SELECT transaction_date FROM "
                        "gl_journal WHERE company_id = " + q(b.co) + " ORDER BY transaction_date)"),
            "2025-04,2025-06");
  // The validator saw the file the export would keep.
  const std::string seen = slurp(b.t.dir() / "kit" / "last-input.xml");
  EXPECT_TRUE(seen.ends_with("</AuditFile>\n"));

  r = b.export_official(dest, 2025, nullptr, 2, true);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukPassed"], false);
  EXPECT_EQ(r.value["path"], dest.string());
  EXPECT_EQ(mode_of(dest), 0600);
  const std::string kept = slurp(dest);
  EXPECT_TRUE(well_formed(kept));
  EXPECT_EQ(first_of(section(kept, "SalesInvoices"), "NumberOfEntries"), "3");
  EXPECT_EQ(b.filings(), 1);
  EXPECT_EQ(q_text(b.t, "SELECT kind || ' ' || period FROM declaration_filings WHERE company_id = " + q(b.co)),
            "SAFT 2025-04");
  EXPECT_EQ(b.locked_months(), "2025-04,2025-05,2025-06");
}

// The quarter's months are posted side by side: the journals and the file are
// those of the months posted one after the other, documents of one month
// paying or crediting those of another among them.
TEST(SaftExport, MonthsPostedSideBySideGiveTheJournalsAndTheFileOfOneAfterTheOther) {
  auto make = [](Books& b) {
    const std::string april = b.sale("2025-04-07", "100.00").make();
    b.payment(april, "50.00").date("2025-05-12").make();
    b.sale("2025-05-20", "200.00").make();
    const std::string june = b.sale("2025-06-03", "300.00").make();
    b.payment(june, "357.00").date("2025-06-25").make();
    b.on("2025-06-10");
    b.storno(april);
  };
  // Ids are each books' own: every id in a text (a payment's reference is one
  // cut to 35 characters) is put as one mark.
  const std::regex id("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{1,12}");
  auto journals = [&](Books& b) {
    return std::regex_replace(
        q_text(b.t, "SELECT group_concat(line, char(10)) FROM (SELECT j.source_type || ' ' || j.transaction_date || ' ' "
                    "|| j.journal_id || ' ' || j.transaction_id || ' ' || COALESCE(j.description, '') || ' ' || "
                    "e.record_id || ' ' || e.account_code || ' ' || e.debit || ' ' || e.credit || ' ' || "
                    "COALESCE(e.customer_id, '') || ' ' || e.tax_code AS line FROM gl_journal j JOIN gl_entry e ON "
                    "e.journal_pk = j.id WHERE j.company_id = " + q(b.co) +
                    " ORDER BY j.transaction_date, j.source_type, e.record_id)"),
        id, "<id>");
  };
  // Each books made whole before the next: a new one sets the clock back.
  Books side;
  make(side);
  Books one;
  make(one);
  for (const auto& [from, to] : {std::pair{"2025-04-01", "2025-04-30"}, {"2025-05-01", "2025-05-31"},
                                 {"2025-06-01", "2025-06-30"}})
    one.generate_ledger(from, to);
  const std::string side_file = side.xml(2025, nullptr, 2), one_file = one.xml(2025, nullptr, 2);
  const std::string posted = journals(one);
  for (const char* month : {"INVOICE 2025-04-07", "PAYMENT 2025-05-12", "INVOICE 2025-06-10", "PAYMENT 2025-06-25"})
    EXPECT_NE(posted.find(month), std::string::npos) << month << "\n" << posted;
  EXPECT_EQ(journals(side), posted);
  EXPECT_EQ(std::regex_replace(side_file, id, "<id>"), std::regex_replace(one_file, id, "<id>"));
}

// A month filed while the quarter is being posted keeps its ledger as it was
// and is told done all the same, so the count still reaches the quarter's three.
TEST(SaftExport, AMonthLockedWhileTheQuarterIsPostedKeepsItsLedgerAndIsToldDone) {
  Books b;
  b.sale("2025-04-05", "100.00").make();
  b.sale("2025-05-05", "200.00").make();
  b.sale("2025-06-05", "300.00").make();
  auto events = b.t.app().events().subscribe();
  // Every month's run held in its reading, before its write checks the locks again.
  test_hooks::arm("ledger.generate.after_sales");
  cmd::Reply r;
  std::thread run([&] { r = b.preview(2025, nullptr, 2); });
  ASSERT_TRUE(test_hooks::wait_reached("ledger.generate.after_sales", std::chrono::seconds(20)));
  const bool locked = b.t.call("lock_period", {{"companyId", b.co}, {"period", "2025-04"}, {"note", nullptr}}).ok;
  test_hooks::release("ledger.generate.after_sales");
  run.join();
  ASSERT_TRUE(locked);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(substr(transaction_date, 1, 7), ',') FROM (SELECT transaction_date FROM "
                        "gl_journal WHERE company_id = " + q(b.co) + " ORDER BY transaction_date)"),
            "2025-05,2025-06");
  std::vector<std::string> months, counts;
  while (auto e = events->next(std::chrono::milliseconds(0))) {
    if (e->name != "gl_generation_progress") continue;
    months.push_back(e->payload["month"].get<std::string>());
    counts.push_back(std::to_string(e->payload["monthsDone"].get<int>()) + "/" +
                     std::to_string(e->payload["monthsTotal"].get<int>()));
  }
  std::sort(months.begin(), months.end());
  EXPECT_EQ(months, (std::vector<std::string>{"2025-04", "2025-05", "2025-06"}));
  EXPECT_EQ(counts, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
}

TEST(SaftExport, AnnualFileRegeneratesNothingAndCarriesTheAssetRegister) {
  Books b;
  b.sale("2024-05-05", "100.00").make();
  const std::string strung =
      b.fixed_asset().code("MF-001").name("Strung").cost("12000.00").date("2023-12-15").months(60).make();
  // A sale as an earlier version stored it: no command records an asset transaction.
  exec(b.t, "INSERT INTO asset_transactions (id, company_id, asset_id, transaction_code, transaction_type, "
            "transaction_date) VALUES ('at-1', " + q(b.co) + ", " + q(strung) + ", 'T-1', 'vânzare', '2024-05-31T10:00')");
  // The asset's card booked its acquisition; the export writes no journal.
  const auto journals = q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + q(b.co));
  const std::string x = b.xml(2024);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + q(b.co)), journals);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + q(b.co) + " AND source_type <> 'ASSET_ACQ'"), 0);
  const std::string a = section(x, "Assets");
  EXPECT_EQ(first_of(a, "AssetID"), "MF-001");
  EXPECT_EQ(first_of(a, "DepreciationForPeriod"), "2400.00");
  EXPECT_EQ(first_of(a, "BookValueEnd"), "9600.00");
  EXPECT_EQ(first_of(a, "AccumulatedDepreciation"), "2400.00");
  EXPECT_EQ(first_of(a, "DepreciationPercentage"), "20.0000");
  const std::string t = section(x, "AssetTransactions");
  EXPECT_EQ(first_of(t, "NumberOfAssetTransactions"), "1");
  EXPECT_EQ(first_of(t, "AssetID"), "MF-001");  // the code, as in the register
  EXPECT_EQ(first_of(t, "AssetTransactionType"), "20");
  EXPECT_EQ(first_of(t, "AssetTransactionDate"), "2024-05-31");
  EXPECT_NE(x.find("<SalesInvoices>\n    </SalesInvoices>"), std::string::npos);

  // Filed: the year, no month locked, no month posted nor told.
  const fs::path dest = b.out / "d406-2024-anual.xml";
  auto events = b.t.app().events().subscribe();
  auto r = b.export_official(dest, 2024, nullptr);
  ASSERT_TRUE(r.ok) << r.value;
  while (auto e = events->next(std::chrono::milliseconds(0))) EXPECT_NE(e->name, "gl_generation_progress");
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukAvailable"], false);
  EXPECT_EQ(q_text(b.t, "SELECT period FROM declaration_filings WHERE company_id = " + q(b.co)), "2024");
  EXPECT_EQ(b.locked_months(), "");
}

TEST(SaftExport, TheDestinationIsCheckedBeforeAnything) {
  Books b;
  b.sale("2025-03-05", "100.00").make();
  auto r = b.export_official("../../etc/d406.xml", 2025, 3, 9);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Validation") << r.value;
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE company_id = " + q(b.co)), 0);
}

// ---- the preview's cap ---------------------------------------------------------------

TEST(SaftPreview, AFileAbove25MegabytesIsRefused) {
  decl::saft::CappedBuffer buf(10);
  buf.put("12345");
  try {
    buf.put("123456");
    ADD_FAILURE() << "no refusal";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text(), decl::saft::kPreviewTooLarge);
  }
  Books b;
  exec(b.t, "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
            "description, source_type, source_id) VALUES ('big', " + q(b.co) + ", 'NC', 'NC', 'NC-1', '2025-03-10', "
            "'Nota', 'TEST', 'big')");
  exec(b.t, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) INSERT INTO gl_entry "
            "(id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) SELECT 'e' || i, 'big', i, "
            "'5121', '1.00', '0.00', '000', '000000' FROM n");
  auto r = b.preview(2025, 3);
  EXPECT_EQ(compact(r.value), validation(decl::saft::kPreviewTooLarge));
}

// ---- hostile texts ----------------------------------------------------------------------

TEST(SaftTexts, ControlCharactersAmpersandsAndLongNamesGiveAValidFile) {
  const std::string long_name = std::string(150, 'a') + std::string(150, 'x') + "ș";
  Books b("RO12345674", "Beta & Gamma SRL");
  exec(b.t, "UPDATE companies SET legal_name = 'Beta \x01& <Gamma>\x1f SRL' WHERE id = " + q(b.co));
  const auto c = b.contact(long_name + "&\x02", "RO18547290");
  b.invoice(c, "2025-03-05", {{"S", "19", "100.00", "19.00"}});
  const std::string x = b.xml(2025, 3);
  EXPECT_TRUE(well_formed(x));
  EXPECT_EQ(first_of(x, "Name"), "Beta &amp; &lt;Gamma&gt; SRL");
  const std::string cust = section(x, "Customers");
  const std::string name = first_of(cust, "Name");
  EXPECT_EQ(name, std::string(150, 'a') + std::string(106, 'x'));
}

// ---- the simple extract -------------------------------------------------------------------

TEST(SaftExtract, InvoicesOfTheMonthWithTheirDisplayRounding) {
  Books b;
  const auto c = b.contact("Client & Co\x01", "RO18547290");
  b.invoice(c, "2025-03-05", {{"S", "9", "1.005", "0.09"}, {"S", "19", "1.015", "0.19"}}, "RON", "NULL", 7);
  auto r = b.t.call("export_saft_d406", {{"params", {{"companyId", b.co}, {"year", 2025}, {"month", 3}}}});
  ASSERT_TRUE(r.ok) << r.value;
  const std::string x = r.value.get<std::string>();
  EXPECT_TRUE(x.starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
  EXPECT_EQ(first_of(x, "InvoiceNo"), "FACT-0007");
  EXPECT_EQ(all_of(x, "NetAmount"), (std::vector<std::string>{"1.00", "1.02"}));
  EXPECT_EQ(all_of(x, "TaxCode"), (std::vector<std::string>{"AA", "S", "S", "AA"}));
  EXPECT_EQ(first_of(x, "CustomerName"), "Client &amp; Co");
  EXPECT_TRUE(well_formed(x.substr(3)));
  EXPECT_EQ(b.filings(), 0);
  r = b.t.call("export_saft_d406", {{"params", {{"companyId", "nope"}, {"year", 2025}, {"month", nullptr}}}});
  EXPECT_EQ(compact(r.value), kNotFound);
}

// ---- payments and the tax table -----------------------------------------------------

TEST(SaftSourceDocuments, PaymentsInLeiByTheirOwnRateThenTheInvoicesWithTheirMethodCodes) {
  Books b;
  const auto c = b.contact("Client", "RO18547290");
  const auto eur = b.invoice(c, "2025-02-10", {{"S", "21", "100.00", "21.00"}}, "EUR", "4.9767");
  const auto ron = b.invoice(c, "2025-02-11", {{"S", "21", "100.00", "21.00"}});
  std::string long_ref;
  for (int i = 0; i < 300; ++i) long_ref += "ș";
  auto pay = [&](const std::string& id, const std::string& inv, const std::string& paid_at, const char* rate,
                 const std::string& method, const std::string& ref) {
    exec(b.t, "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method, reference, "
              "exchange_rate) VALUES (" + q(id) + ", " + q(inv) + ", " + q(b.co) + ", '100', 'EUR', " + q(paid_at) +
                  ", " + q(method) + ", " + ref + ", " + rate + ")");
  };
  pay("pay-1", eur, "2025-03-03", "NULL", "transfer", "'OP & 1'");
  pay("pay-2", eur, "2025-03-04", "5", "Numerar", "NULL");
  pay("pay-3", ron, "2025-03-05", "5", " cash", q(long_ref));
  pay("pay-4", ron, "2025-03-31T09:00", "NULL", "cash", "NULL");  // after the last day, as text
  const std::string p = section(b.xml(2025, 3), "Payments");
  EXPECT_EQ(first_of(p, "NumberOfEntries"), "3");
  EXPECT_EQ(first_of(p, "TotalDebit"), "1097.67");
  EXPECT_EQ(all_of(p, "PaymentMethod"), (std::vector<std::string>{"03", "01", "99"}));
  const auto refs = all_of(p, "PaymentRefNo");
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0], "OP &amp; 1");
  // Without a reference, the number of the invoice it settles, never the payment's id.
  EXPECT_EQ(refs[1], q_text(b.t, "SELECT full_number FROM invoices WHERE id = " + q(eur)));
  EXPECT_EQ(refs[2], long_ref.substr(0, 35 * 2));  // 35 characters of two bytes each
  EXPECT_EQ(all_of(p, "Description")[2], ("Plată 99 " + long_ref).substr(0, 10 + 247 * 2));
  EXPECT_EQ(all_of(p, "CustomerID").front(), "0018547290");

  // A payment of a foreign invoice without any rate has no value in lei: refused.
  const auto bare = b.invoice(c, "2025-01-10", {{"S", "21", "10.00", "2.10"}}, "EUR", "4.97");
  exec(b.t, "UPDATE invoices SET exchange_rate = NULL WHERE id = " + q(bare));
  pay("pay-5", bare, "2025-03-06", "NULL", "transfer", "'OP-5'");
  auto r = b.preview(2025, 3);
  EXPECT_EQ(r.value["kind"], "Validation") << r.value;
  EXPECT_NE(r.value["message"].get<std::string>().find("fără curs de schimb"), std::string::npos) << r.value;
}

TEST(SaftMasterFiles, TaxTableOfTheMonthsPairsInTextOrder) {
  Books b;
  const auto c = b.contact("Client", "RO18547290");
  b.invoice(c, "2025-03-05", {{"S", "19.00", "100.00", "19.00"}, {"S", "9.00", "10.00", "0.90"}});
  b.invoice(c, "2025-03-06", {{"Z", "0.00", "5.00", "0"}, {"AE", "0.00", "7.00", "0"}, {"S", "abc", "1.00", "0"}});
  b.invoice(c, "2025-03-07", {{"S", "5", "1.00", "0.05"}}, "RON", "NULL", 0, "DRAFT");
  const std::string tax = section(b.xml(2025, 3), "TaxTable");
  EXPECT_EQ(all_of(tax, "TaxCode"), (std::vector<std::string>{"310312", "310309", "310310", "310324", "310313"}));
  EXPECT_EQ(all_of(tax, "TaxPercentage"), (std::vector<std::string>{"0.00", "19.00", "9.00", "0", "0.00"}));
  EXPECT_EQ(all_of(tax, "Description")[3], "TVA 0%");
}
