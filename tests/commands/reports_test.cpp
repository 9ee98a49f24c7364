// The management reports along the whole road: documents and payments stored
// as the books hold them, the ageing, the VAT summary and the invoice register
// through the commands, and the files they write read back.
//
// With TAVORIN_XLSX_CHECK_DIR set, the workbooks of ReportWorkbooks.* are
// written into that folder, where tests/conformance/xlsx/run reads them back
// cell by cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"
#include "support/log.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {


std::string q(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}


struct Issued {
  std::string date = "2026-03-10";
  std::optional<std::string> due = "2026-03-10";
  std::string total = "100.00";
  std::string status = "VALIDATED";
  std::optional<std::string> contact;
  std::string currency = "RON";
  std::string rate = "NULL";
  std::string net = "0", vat = "0";
};

// A company and its documents made through the commands; the register's and
// the VAT summary's own tests also read rows of the forms older versions
// stored (three decimals, a rate written two ways, a lower-case currency),
// written as they are by old_invoice and old_line.
struct Books : books::Books {
  fs::path out;
  int n = 0;

  Books() : books::Books(books::CompanyOptions{.name = "Alfa SRL"}) {
    out = t.dir().parent_path() / ("reports-out-" + co.substr(co.size() - 8));
    fs::create_directories(out);
  }
  ~Books() {
    std::error_code ec;
    fs::remove_all(out, ec);
  }

  std::string contact(const std::string& name, const std::optional<std::string>& cui = std::nullopt,
                      std::optional<int> term = std::nullopt, const std::string& city = "Cluj-Napoca") {
    auto p = partner().name(name).address("Str. 1", city, "Cluj");
    if (cui) p.cui(*cui); else p.no_cui();
    if (term) p.set("paymentTermDays", *term);
    return p.make();
  }

  // An invoice for `total` without VAT, marked validated by the user.
  std::string issued(const std::string& contact, const std::string& date, const std::string& due,
                     const std::string& total, const std::string& currency = "RON", const std::string& rate = "") {
    auto inv = invoice().to(contact).date(date).line("Servicii", total, "0", "Z");
    if (!due.empty()) inv.due(due);
    if (currency != "RON") inv.currency(currency, rate);
    return inv.marked();
  }

  // The partner of an invoice that names none: a row without name, code or city
  // (every invoice has a partner).
  std::string blank_partner() {
    const std::string id = "k-blank-" + co;
    if (q_int(t, "SELECT COUNT(*) FROM contacts WHERE id = " + q(id)) == 0)
      exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name, country) VALUES (" + q(id) + ", " +
                  q(co) + ", 'CUSTOMER', '', 'RO')");
    return id;
  }

  std::string old_invoice(const Issued& i) {
    const std::string contact_id = i.contact ? *i.contact : blank_partner();
    const std::string id = "inv-" + std::to_string(++n);
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES (" + q(id) + ", " +
                q(co) + ", " + q(contact_id) + ", 'F', " + std::to_string(n) + ", 'F-" + std::to_string(n) +
                "', " + q(i.date) + ", " + (i.due ? q(*i.due) : "''") + ", " + q(i.currency) + ", " + i.rate + ", " +
                q(i.net) + ", " + q(i.vat) + ", " + q(i.total) + ", " + q(i.status) + ")");
    return id;
  }

  void old_line(const std::string& invoice_id, const std::string& rate, const std::string& category,
            const std::string& base, const std::string& vat) {
    const std::string id = invoice_id + "-l" + std::to_string(++n);
    exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
            "vat_category, subtotal_amount, vat_amount, total_amount) VALUES (" + q(id) + ", " + q(invoice_id) + ", " +
                std::to_string(n) + ", 'A', '1', 'H87', '0', " + q(rate) + ", " + q(category) + ", " +
                q(base) + ", " + q(vat) + ", '0')");
  }

  void pay(const std::string& invoice_id, const std::string& amount, const std::string& paid_at) {
    payment(invoice_id, amount).date(paid_at).make();
  }

  // A received invoice through the SPV inbox for `total`, without VAT.
  std::string bought(const std::string& issuer_cui, const std::string& name, const std::string& date,
                     const std::string& total) {
    return received().from(issuer_cui, name).date(date).line("Marfă", total, "0", "Z").make();
  }

  void received_payment(const std::string& rid, const std::string& amount, const std::string& paid_at) {
    supplier_payment(rid, amount).date(paid_at).make();
  }

  Json aging(const std::string& direction, const std::string& as_of) {
    auto r = t.call("aging_report", {{"companyId", co}, {"direction", direction}, {"asOf", as_of}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value;
  }

  Json vat(const std::string& from, const std::string& to) {
    auto r = t.call("generate_vat_report", {{"dateFrom", from}, {"dateTo", to}, {"companyId", co}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value;
  }
};

const char* kBom = "\xEF\xBB\xBF";

// ---- ageing ---------------------------------------------------------------------------

TEST(Aging, BucketsByDaysPastDueAndTheOneBanThreshold) {
  Books b;
  struct Case {
    const char* due;
    const char* total;
    const char* bucket;  // the key the amount lands in; nullptr: no line at all
  } cases[] = {
      {"2026-06-30", "10.00", "current"},  // due on the as-of day
      {"2026-07-15", "10.00", "current"},  // not yet due
      {"2026-06-29", "10.00", "d130"},     // 1 day
      {"2026-05-31", "10.00", "d130"},     // 30 days
      {"2026-05-30", "10.00", "d3160"},    // 31 days
      {"2026-05-01", "10.00", "d3160"},    // 60 days
      {"2026-04-30", "10.00", "d6190"},    // 61 days
      {"2026-04-01", "10.00", "d6190"},    // 90 days
      {"2026-03-31", "10.00", "over90"},   // 91 days
      {"2026-06-30", "0.01", nullptr},     // open exactly one ban: nothing
      {"2026-06-30", "0.02", "current"},   // two bani: a line
  };
  for (const auto& c : cases) {
    const std::string k = b.contact(std::string("P ") + c.due + " " + c.total);
    b.issued(k, "2026-03-01", c.due, c.total);
  }
  const Json r = b.aging("RECEIVABLE", "2026-06-30");
  std::map<std::string, Json> by_name;
  for (const auto& row : r["rows"]) by_name[row["partnerName"].get<std::string>()] = row;
  for (const auto& c : cases) {
    const std::string name = std::string("P ") + c.due + " " + c.total;
    auto it = by_name.find(name);
    if (!c.bucket) {
      EXPECT_EQ(it, by_name.end()) << name;
      continue;
    }
    ASSERT_NE(it, by_name.end()) << name;
    for (const char* key : {"current", "d130", "d3160", "d6190", "over90"})
      EXPECT_EQ(it->second[key], std::string(key) == c.bucket ? std::string(c.total) == "0.02" ? "0.02" : "10.00" : "0.00")
          << name << " " << key;
    EXPECT_EQ(it->second["totalOutstanding"], it->second[c.bucket]) << name;
  }
  EXPECT_EQ(r["totals"]["totalOutstanding"], "90.02");
  EXPECT_EQ(r["totals"]["current"], "20.02");
  EXPECT_EQ(r["totals"]["over90"], "10.00");
}

TEST(Aging, PaymentsAfterTheDateDoNotCountAndForeignDocumentsNeedARate) {
  Books b;
  const std::string alfa = b.contact("Alfa", "RO18547290");
  const std::string zeta = b.contact("Zeta", "RO16341004");
  const std::string lower = b.contact("alfa", "RO1234565");
  b.invoice().to(zeta).date("2026-05-01").line("Servicii", "70.00", "0", "Z").draft();  // never counted
  const std::string i1 = b.issued(alfa, "2026-05-01", "2026-05-31", "1000.00");
  b.pay(i1, "400.00", "2026-06-10");   // before: counts
  b.pay(i1, "600.00", "2026-07-01");   // after the as-of day: does not
  // A total of an earlier version that is no amount: counts as 0.
  b.old_invoice({.date = "2026-05-01", .due = "2026-06-30", .total = "abc", .contact = alfa});
  b.issued(zeta, "2026-05-02", "2026-06-30", "100.00", "EUR", "4.9755");
  b.issued(lower, "2026-05-03", "2026-06-30", "50.00", "EUR");
  b.issued(zeta, "2026-07-01", "", "70.00");                                                    // issued later

  std::vector<std::string> warned;
  const int id = log::add_observer([&](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
    if (l != log::Level::Warn || m != "valoare monetară invalidă — se folosește 0") return;
    for (auto& [k, v] : f)
      if (k == "context") warned.push_back(v);
  });
  const Json r = b.aging("RECEIVABLE", "2026-06-30");
  log::remove_observer(id);
  EXPECT_EQ(warned, std::vector<std::string>{"aging.receivable.total"});

  ASSERT_EQ(r["rows"].size(), 2u) << r;
  EXPECT_EQ(r["rows"][0]["partnerName"], "Alfa");
  EXPECT_EQ(r["rows"][0]["partnerCui"], "RO18547290");
  EXPECT_EQ(r["rows"][0]["totalOutstanding"], "600.00");
  EXPECT_EQ(r["rows"][0]["d130"], "600.00");
  EXPECT_EQ(r["rows"][1]["partnerName"], "Zeta");
  EXPECT_EQ(r["rows"][1]["current"], "497.55");  // 100 EUR at 4.9755
  EXPECT_EQ(r["unconverted"], 1);                 // «alfa»'s EUR invoice without a rate
  EXPECT_EQ(r["totals"]["totalOutstanding"], "1097.55");

  // The same invoices in byte order once the rate is there: «Alfa», «Zeta», «alfa».
  // The rate set afterwards, as a file of an earlier version holds it (no command sets one on a validated invoice).
  exec(b.t, "UPDATE invoices SET exchange_rate = 5 WHERE currency = 'EUR' AND exchange_rate IS NULL");
  const Json again = b.aging("RECEIVABLE", "2026-06-30");
  ASSERT_EQ(again["rows"].size(), 3u);
  EXPECT_EQ(again["rows"][2]["partnerName"], "alfa");
  EXPECT_EQ(again["rows"][2]["current"], "250.00");
  EXPECT_EQ(again["unconverted"], 0);
}

// The ageing of `kind` at `day`; at a month's end (the two June days of the
// tests below are none) the overview's `part` of that month has its totals.
Json aging_against_overview(Books& b, const std::string& kind, const std::string& part, const std::string& day) {
  const Json r = b.aging(kind, day);
  const Json month = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", day.substr(0, 7)}, {"trendTo", day.substr(0, 7)}});
  if (day != "2026-06-19" && day != "2026-06-20") EXPECT_EQ(month[part]["totals"], r["totals"]) << day;
  return r;
}

// An invoice paid off counts until the day of the payment that pays it off,
// and again once a payment is removed; one paid off and then paid in part
// again (an overpayment removed) is weighed by its payments as they are.
TEST(Aging, AnInvoiceStaysOpenUntilItsPaymentsPayItOffAndAgainWhenOneIsRemoved) {
  Books b;
  const std::string alfa = b.contact("Alfa", "RO18547290");
  const std::string inv = b.issued(alfa, "2026-05-01", "2026-05-31", "100.00");
  b.pay(inv, "60.00", "2026-06-10");
  const std::string last = b.payment(inv, "40.00").date("2026-06-20").make();
  const std::string other = b.issued(alfa, "2026-05-02", "2026-05-31", "10.00");
  b.pay(other, "9.99", "2026-05-20");  // open by one ban: nothing
  auto open_at = [&](const std::string& day) { return aging_against_overview(b, "RECEIVABLE", "receivables", day)["totals"]["totalOutstanding"].get<std::string>(); };
  EXPECT_EQ(open_at("2026-05-31"), "100.00");
  EXPECT_EQ(open_at("2026-06-19"), "40.00");
  EXPECT_EQ(open_at("2026-06-20"), "0.00");
  EXPECT_EQ(open_at("2026-06-30"), "0.00");
  ASSERT_TRUE(b.t.call("delete_payment", {{"paymentId", last}, {"companyId", b.co}}).ok);
  EXPECT_EQ(open_at("2026-06-30"), "40.00");
  b.pay(inv, "50.00", "2026-07-01");  // paid over
  EXPECT_EQ(open_at("2026-06-30"), "40.00");
  EXPECT_EQ(open_at("2026-07-31"), "0.00");
}

// The same of a received invoice, its lines and the overview's payables alike.
TEST(Aging, AReceivedInvoiceStaysOpenUntilItsPaymentsPayItOffAndAgainWhenOneIsRemoved) {
  Books b;
  const std::string inv = b.bought("RO16341004", "Beta", "2026-05-01", "100.00");
  b.received_payment(inv, "60.00", "2026-06-10");
  const std::string last = b.supplier_payment(inv, "40.00").date("2026-06-20").make();
  b.received_payment(b.bought("RO18547290", "Gama", "2026-05-02", "10.00"), "9.99", "2026-05-20");  // one ban: nothing
  auto open_at = [&](const std::string& day) {
    const Json r = aging_against_overview(b, "PAYABLE", "payables", day);
    EXPECT_EQ(r["rows"].size(), r["totals"]["totalOutstanding"] == "0.00" ? 0u : 1u) << day;
    return r["totals"]["totalOutstanding"].get<std::string>();
  };
  EXPECT_EQ(open_at("2026-05-31"), "100.00");
  EXPECT_EQ(open_at("2026-06-19"), "40.00");
  EXPECT_EQ(open_at("2026-06-20"), "0.00");
  ASSERT_TRUE(b.t.call("delete_received_payment", {{"id", last}, {"companyId", b.co}}).ok);
  EXPECT_EQ(open_at("2026-06-30"), "40.00");
  b.received_payment(inv, "50.00", "2026-07-01");  // paid over
  EXPECT_EQ(open_at("2026-06-30"), "40.00");
  EXPECT_EQ(open_at("2026-07-31"), "0.00");
}

TEST(Aging, PayablesTakeTheTermOfTheSuppliersNormalisedCode) {
  Books b;
  b.contact("Furnizor cu termen", " ro 16341004", 30);
  const std::string r1 = b.bought("RO16341004", "Beta", "2026-06-01", "200.00");  // due 2026-07-01: current
  b.bought("16341004", "Beta fără RO", "2026-05-01", "100.00");                   // due 2026-05-31: 30 days
  b.bought("RO99", "Gama", "2026-03-01", "50.00");                          // no contact: due on issue, 121 days
  b.received_payment(r1, "50.00", "2026-06-15");
  b.received_payment(r1, "150.00", "2026-07-15");  // after the date
  const Json r = b.aging("PAYABLE", "2026-06-30");
  ASSERT_EQ(r["rows"].size(), 3u) << r;
  EXPECT_EQ(r["rows"][0]["partnerName"], "Beta");
  EXPECT_EQ(r["rows"][0]["current"], "150.00");
  EXPECT_EQ(r["rows"][1]["partnerName"], "Beta fără RO");
  EXPECT_EQ(r["rows"][1]["partnerCui"], "16341004");
  EXPECT_EQ(r["rows"][1]["d130"], "100.00");
  EXPECT_EQ(r["rows"][2]["over90"], "50.00");
}

// A supplier's line is named as its first open invoice (by issue date) writes
// the name, and lines of the same name keep the order of their fiscal codes;
// the totals alone are the lines' sums.
TEST(Aging, PayablesLinesTakeTheNameOfTheFirstOpenInvoice) {
  Books b;
  const std::string paid = b.bought("RO16341004", "Beta vechi", "2026-01-10", "80.00");
  b.received_payment(paid, "80.00", "2026-02-01");                   // paid off before the date
  b.bought("RO16341004", "Beta nou", "2026-04-01", "30.00");          // open, but issued after the next
  b.bought("RO16341004", "Beta SRL", "2026-03-01", "20.00");          // the first open one
  b.bought("RO18547290", "Acelasi", "2026-05-01", "10.00");
  b.bought("RO1234565", "Acelasi", "2026-05-02", "5.00");
  const Json r = b.aging("PAYABLE", "2026-06-30");
  ASSERT_EQ(r["rows"].size(), 3u) << r;
  EXPECT_EQ(r["rows"][0]["partnerName"], "Acelasi");
  EXPECT_EQ(r["rows"][0]["partnerCui"], "RO1234565");
  EXPECT_EQ(r["rows"][0]["totalOutstanding"], "5.00");
  EXPECT_EQ(r["rows"][1]["partnerCui"], "RO18547290");
  EXPECT_EQ(r["rows"][2]["partnerName"], "Beta SRL");
  EXPECT_EQ(r["rows"][2]["totalOutstanding"], "50.00");
  EXPECT_EQ(r["totals"]["totalOutstanding"], "65.00");
  auto totals = b.t.call("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-06"}, {"trendTo", "2026-06"}});
  ASSERT_TRUE(totals.ok) << totals.value;
  EXPECT_EQ(totals.value["payables"]["totals"], r["totals"]);
}

TEST(Aging, CsvFileBytesAndGuardedPartnerCells) {
  Books b;
  const fs::path empty = b.out / "gol.csv";
  ASSERT_EQ(b.t.call_text("export_aging_csv", {{"companyId", b.co}, {"direction", "PAYABLE"}, {"asOf", "2026-06-30"},
                                               {"outputPath", empty.string()}}),
            "\"" + empty.string() + "\"");
  EXPECT_EQ(slurp(empty), std::string(kBom) +
                              "Balanță cu vechime sold — Furnizori (Datorii) — la 2026-06-30\r\n"
                              "CUI Partener,Denumire Partener,Total restant,Curent (neajuns),1-30 zile,31-60 zile,"
                              "61-90 zile,Peste 90 zile\r\n"
                              "TOTAL,,0.00,0.00,0.00,0.00,0.00,0.00\r\n");

  const std::string k = b.contact("=HYPERLINK(\"http://x\")", "-RO1");
  b.issued(k, "2026-06-01", "2026-06-30", "1234.50");
  const std::string named = b.contact("Beta, \"Nord\" SRL", "RO2");
  b.issued(named, "2026-06-01", "2026-06-20", "10.00");
  const fs::path file = b.out / "balanta.csv";
  // An earlier file at the path is replaced whole.
  { std::ofstream(file) << "vechi"; }
  ASSERT_TRUE(b.t.call("export_aging_csv", {{"companyId", b.co}, {"direction", "RECEIVABLE"}, {"asOf", "2026-06-30"},
                                            {"outputPath", file.string()}})
                  .ok);
  EXPECT_EQ(slurp(file), std::string(kBom) +
                             "Balanță cu vechime sold — Clienți (Creanțe) — la 2026-06-30\r\n"
                             "CUI Partener,Denumire Partener,Total restant,Curent (neajuns),1-30 zile,31-60 zile,"
                             "61-90 zile,Peste 90 zile\r\n"
                             "'-RO1,\"'=HYPERLINK(\"\"http://x\"\")\",1234.50,1234.50,0.00,0.00,0.00,0.00\r\n"
                             "RO2,\"Beta, \"\"Nord\"\" SRL\",10.00,0.00,10.00,0.00,0.00,0.00\r\n"
                             "TOTAL,,1244.50,1234.50,10.00,0.00,0.00,0.00\r\n");
  int files = 0;
  for (const auto& e : fs::directory_iterator(b.out)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // no temporary left beside them
}

// ---- VAT summary and its export ---------------------------------------------------------

TEST(VatReport, ConvertsPerDocumentGroupsByRateKeyAndCategory) {
  Books b;
  const std::string eur = b.old_invoice({.date = "2025-03-01", .total = "119.00", .currency = "EUR", .rate = "4.9755",
                                     .net = "100.00", .vat = "19.00"});
  b.old_line(eur, "19", "S", "100.00", "19.00");
  const std::string three = b.old_invoice({.date = "2025-03-31", .total = "1190.00", .net = "1000.00", .vat = "190.00"});
  for (int i = 0; i < 3; ++i) b.old_line(three, i == 0 ? "19" : "19.00", "S", "333.33", "63.33");
  const std::string mixed = b.old_invoice({.date = "2025-03-15", .status = "STORNED", .net = "30", .vat = "0.5"});
  b.old_line(mixed, "5.00", "S", "5", "0.25");
  b.old_line(mixed, "5", "S", "5", "0.25");
  b.old_line(mixed, "0", "Z", "10", "0");
  b.old_line(mixed, "0", "E", "10", "0");
  b.old_invoice({.date = "2025-04-01", .net = "999", .vat = "99"});                     // out of the range
  b.old_invoice({.date = "2025-03-10", .status = "DRAFT", .net = "999", .vat = "99"});  // not counted
  // Sent to ANAF and not answered yet: the return counts it, so does the summary.
  b.old_invoice({.date = "2025-03-10", .status = "QUEUED", .net = "999", .vat = "99"});
  b.old_invoice({.date = "2025-03-10", .total = "8", .currency = "ron", .rate = "4.97", .net = "7", .vat = "1"});

  const Json r = b.vat("2025-03-01", "2025-03-31");
  EXPECT_EQ(r["invoiceCount"], 5);
  // 497.55 + 1000.00 + 30 + 999 + 7 (a lower-case «ron» is never converted).
  EXPECT_EQ(r["totalBase"], "2533.55");
  EXPECT_EQ(r["totalVat"], "385.03");  // 94.53 + 190.00 + 0.5 + 99 + 1
  EXPECT_EQ(r["unconverted"], Json::array());
  const Json groups = r["vatGroups"];
  ASSERT_EQ(groups.size(), 4u) << groups;
  EXPECT_EQ(groups[0]["vatCategory"], "E");  // rate 0: E before Z
  EXPECT_EQ(groups[0]["rate"], "0");
  EXPECT_EQ(groups[1]["vatCategory"], "Z");
  EXPECT_EQ(groups[2]["rate"], "5");  // 5.00 and 5 are one group, "5 %" as the screens write it
  EXPECT_EQ(groups[2]["invoiceCount"], 2);
  EXPECT_EQ(groups[2]["vatAmount"], "0.50");
  EXPECT_EQ(groups[3]["rate"], "19");
  EXPECT_EQ(groups[3]["invoiceCount"], 4);       // three lines of one invoice and the EUR line
  EXPECT_EQ(groups[3]["baseAmount"], "1497.54");  // 999.99 + 497.55
  EXPECT_EQ(groups[3]["vatAmount"], "284.52");    // 189.99 + 94.53
}

TEST(VatReport, ExportWritesTheCsvOrJsonAndRefusesUnconvertedInvoices) {
  Books b;
  const std::string k = b.contact("Client SRL", "RO16341004");
  b.invoice().to(k).line("Carte", "200.00", "9").date("2025-03-05").marked();
  b.invoice()
      .to(k)
      .line("Servicii", "333.34", "19")
      .line("Servicii", "333.33", "19")
      .line("Servicii", "333.33", "19")
      .date("2025-03-06")
      .marked();
  const Json params = {{"dateFrom", "2025-03-01"}, {"dateTo", "2025-03-31"}, {"companyId", b.co}};
  const std::string head = std::string(kBom) + "Cotă TVA,Bază impozabilă,TVA,Nr. Facturi\r\n";

  // «JSON» is not "json": the CSV table, also into a .xlsx name the path check lets through.
  for (const char* format : {"csv", "JSON", "xlsx"}) {
    const fs::path f = b.out / (std::string("raport-") + format + (std::string(format) == "xlsx" ? ".xlsx" : ".csv"));
    ASSERT_EQ(b.t.call_text("export_report", {{"reportType", "vat"}, {"params", params}, {"format", format},
                                              {"outputPath", f.string()}}),
              "\"" + f.string() + "\"");
    EXPECT_EQ(slurp(f), head + "9%,200.00,18.00,1\r\n19%,1000.00,190.00,3\r\nTOTAL,1200.00,208.00,2\r\n") << format;
  }
  const fs::path empty = b.out / "gol.csv";
  ASSERT_TRUE(b.t.call("export_report", {{"reportType", "vat"},
                                         {"params", {{"dateFrom", "2024-01-01"}, {"dateTo", "2024-01-31"}, {"companyId", b.co}}},
                                         {"format", "csv"},
                                         {"outputPath", empty.string()}})
                  .ok);
  EXPECT_EQ(slurp(empty), head + "TOTAL,0.00,0.00,0\r\n");

  const fs::path json = b.out / "raport.txt";
  ASSERT_TRUE(b.t.call("export_report", {{"reportType", "vat"},
                                         {"params", {{"dateFrom", "2024-01-01"}, {"dateTo", "2024-01-31"}, {"companyId", b.co}}},
                                         {"format", "json"},
                                         {"outputPath", json.string()}})
                  .ok);
  const std::string text = slurp(json);
  EXPECT_EQ(text.rfind("{\n  \"dateFrom\": \"2024-01-01\",\n  \"dateTo\": \"2024-01-31\",\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n  \"vatGroups\": [],\n  \"unconverted\": [],\n  \"generatedAt\": 1797328800\n}"),
            std::string::npos)
      << text;

  // A EUR invoice without a rate cannot be written as lei: refused, nothing written.
  const std::string eur = b.invoice().to(k).currency("EUR").line("Servicii", "10.00", "19").date("2025-03-07").marked();
  const std::string number = b.number_of(eur);
  const Json report = b.vat("2025-03-01", "2025-03-31");
  EXPECT_EQ(report["unconverted"], Json::array({number}));
  EXPECT_EQ(report["invoiceCount"], 2);
  const fs::path refused = b.out / "refuzat.csv";
  const std::string answer = b.t.call_text(
      "export_report", {{"reportType", "vat"}, {"params", params}, {"format", "csv"}, {"outputPath", refused.string()}});
  EXPECT_NE(answer.find("Documente în valută fără curs de schimb utilizabil: " + number),
            std::string::npos)
      << answer;
  EXPECT_FALSE(fs::exists(refused));
}

// An advance 1,000.00 + 210.00 and, in the same month, the final invoice of
// 3,000.00 + 630.00 that deducts it on its draft. Cod fiscal art. 286(4)(a) and
// art. 287: the delivery's taxable amount is reduced by the advance already
// taxed, so the month's 21 % sales are 1,000.00 + 3,000.00 − 1,000.00 =
// 3,000.00 with VAT 630.00; the 9 % sale 500.00 / 45.00 is untouched. Each
// rate row, the total, the return and 4427 give the same figures. In April the
// advance is taken off after the final invoice was sent: only the books and the
// return carry it, and the summary's rate row follows them.
TEST(VatReport, RateRowsTakeOffTheAdvancesSettledOnTheFinalInvoice) {
  Books b;
  const std::string client = b.customer();
  const auto row = [](const Json& r, const std::string& rate) -> std::string {
    for (const auto& g : r["vatGroups"])
      if (g["vatCategory"] == "S" && g["rate"] == rate)
        return g["baseAmount"].get<std::string>() + " / " + g["vatAmount"].get<std::string>();
    return "none";
  };
  const auto dec = [](const Json& j) { return support::parse_decimal_or_zero(j.get<std::string>()).to_fixed(2); };
  const auto d300_row = [&](const std::string& from, const std::string& to) -> std::string {
    const Json d = b.ok("compute_d300", {{"companyId", b.co}, {"periodFrom", from}, {"periodTo", to}});
    for (const auto& g : d["groups"])
      if (g["vatCategory"] == "S" && dec(g["vatRate"]) == "21.00") return dec(g["base"]) + " / " + dec(g["vat"]);
    return "none";
  };
  const auto settle = [&](const std::string& fin, const std::string& adv, const std::string& base,
                          const std::string& vat) {
    auto r = b.t.call("create_advance_settlement", {{"input",
                                                     {{"companyId", b.co},
                                                      {"finalInvoiceId", fin},
                                                      {"advanceInvoiceId", adv},
                                                      {"advanceBase", base},
                                                      {"advanceVat", vat},
                                                      {"advanceVatRate", "21.00"}}}});
    ASSERT_TRUE(r.ok) << compact(r.value);
  };

  const std::string adv =
      b.invoice().to(client).kind("advance").line("Avans conform contract", "1000.00").date("2026-03-05").make();
  b.payment(adv, "1210.00").bank().date("2026-03-06").make();
  const std::string fin = b.invoice().to(client).line("Echipamente livrate", "3000.00").date("2026-03-20").draft();
  settle(fin, adv, "1000.00", "210.00");
  b.validate(fin);
  b.invoice().to(client).line("Carte", "500.00", "9").date("2026-03-25").make();

  const Json march = b.vat("2026-03-01", "2026-03-31");
  EXPECT_EQ(row(march, "21"), "3000.00 / 630.00") << compact(march["vatGroups"]);
  EXPECT_EQ(row(march, "9"), "500.00 / 45.00");
  EXPECT_EQ(march["totalBase"], "3500.00");
  EXPECT_EQ(march["totalVat"], "675.00");
  EXPECT_EQ(d300_row("2026-03-01", "2026-03-31"), "3000.00 / 630.00");
  b.generate_ledger("2026-03-01", "2026-03-31");
  const Json tb = b.ok("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  std::string vat_collected = "none";
  for (const auto& r : tb["rows"])
    if (r["accountCode"] == "4427") vat_collected = dec(r["closingCredit"]);
  EXPECT_EQ(vat_collected, "675.00");

  // April: advance 2,000.00 + 420.00, final 5,000.00 sent, then the advance
  // taken off it: 2,000.00 + 5,000.00 − 2,000.00 = 5,000.00 / 1,050.00.
  const std::string adv2 =
      b.invoice().to(client).kind("advance").line("Avans conform contract", "2000.00").date("2026-04-02").make();
  b.payment(adv2, "2420.00").bank().date("2026-04-03").make();
  const std::string fin2 = b.invoice().to(client).line("Echipamente livrate", "5000.00").date("2026-04-20").make();
  settle(fin2, adv2, "2000.00", "420.00");
  const Json april = b.vat("2026-04-01", "2026-04-30");
  EXPECT_EQ(row(april, "21"), "5000.00 / 1050.00") << compact(april["vatGroups"]);
  EXPECT_EQ(d300_row("2026-04-01", "2026-04-30"), "5000.00 / 1050.00");
}

// ---- workbooks ------------------------------------------------------------------------

fs::path workbook_dir(Books& b) {
  if (const char* d = std::getenv("TAVORIN_XLSX_CHECK_DIR"); d && *d) return d;
  return b.out;
}

TEST(ReportWorkbooks, InvoiceRegisterRowsTotalsAndAFailedWriteKeepsTheEarlierFile) {
  Books b;
  const fs::path dir = workbook_dir(b);
  const std::string alfa = b.contact("Alfa Construcții SA", "RO16341004", std::nullopt, "Cluj-Napoca");
  b.old_invoice({.date = "2026-03-10", .due = "2026-04-09", .total = "11.905", .status = "VALIDATED", .contact = alfa,
             .net = "10.005", .vat = "1.90"});
  b.old_invoice({.date = "2026-03-05", .due = "2026-04-04", .total = "-10.955", .status = "QUEUED", .net = "-10.005",
             .vat = "-0.95"});
  b.old_invoice({.date = "2026-03-01", .due = "2026-03-31", .total = "119", .status = "REJECTED", .contact = alfa,
             .currency = "EUR", .net = "100", .vat = "19"});
  // A draft has been neither issued nor sent: the register leaves it out, its figures too.
  b.old_invoice({.date = "2026-03-12", .due = "2026-04-12", .total = "2088.45", .status = "DRAFT", .contact = alfa,
             .currency = "EUR", .rate = "4.9771", .net = "1755.00", .vat = "333.45"});
  const fs::path three = dir / "register-three.xlsx";
  ASSERT_EQ(b.t.call_text("export_invoices_xlsx", {{"filter", {{"companyId", b.co}}}, {"outputPath", three.string()}}),
            "null");
  EXPECT_EQ(slurp(three).substr(0, 2), "PK");

  // A period of one EUR invoice at its rate, and an empty register of every company.
  Books other;
  other.old_invoice({.date = "2025-01-31", .due = "2025-02-28", .total = "119.00", .currency = "EUR", .rate = "4.9755",
                 .net = "100.00", .vat = "19.00"});
  other.old_invoice({.date = "2025-02-01", .total = "5"});
  ASSERT_EQ(other.t.call_text("export_invoices_xlsx",
                              {{"filter", {{"companyId", other.co}, {"dateFrom", "2025-01-01"}, {"dateTo", "2025-01-31"}}},
                               {"outputPath", (dir / "register-period.xlsx").string()}}),
            "null");
  // A period with no invoice: the register with its heading and no row.
  ASSERT_EQ(other.t.call_text("export_invoices_xlsx",
                              {{"filter", {{"companyId", other.co}, {"dateFrom", "2024-01-01"}, {"dateTo", "2024-01-31"}}},
                               {"outputPath", (dir / "register-empty.xlsx").string()}}),
            "null");
  // A company the books do not hold has no register at all.
  ASSERT_EQ(other.t.call_text("export_invoices_xlsx", {{"filter", {{"companyId", "nu-exista"}}},
                                                       {"outputPath", (dir / "register-none.xlsx").string()}}),
            R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
  EXPECT_FALSE(fs::exists(dir / "register-none.xlsx"));

  // A cell the writer refuses (longer than a cell may hold): Xlsx, and the
  // earlier workbook at the path is kept as it was.
  const std::string before = slurp(three);
  exec(b.t, "UPDATE contacts SET legal_name = " + q(std::string(40000, 'x')) + " WHERE id = " + q(alfa));
  const auto refused = b.t.call("export_invoices_xlsx", {{"filter", {{"companyId", b.co}}}, {"outputPath", three.string()}});
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.value["kind"], "Xlsx") << refused.value;
  EXPECT_EQ(slurp(three), before);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() && e.path().extension() != ".xlsx";
  EXPECT_EQ(files, 0);  // no temporary left beside them
}

TEST(ReportWorkbooks, DeclarationTablesCellsAndBlocks) {
  Books b;
  const fs::path dir = workbook_dir(b);
  Json cells = Json::array();
  for (const char* c : {"0", "42", "-3.5", "12345678901", "007", "0.5", "1e5", "+5", "123456789012", "inf", "NaN", ""})
    cells.push_back(c);
  Json first = {{"title", "Celule"}, {"columns", {"Valoare", "Tip", "Notă"}},
                {"rows", Json::array({cells, Json::array({"a", "1"}), Json::array({"b"})})}};
  Json second = {{"title", "Gol"}, {"columns", Json::array({"A", "B", "C", "D", "E"})}, {"rows", Json::array()}};
  const fs::path file = dir / "declaration-tables.xlsx";
  EXPECT_EQ(b.t.call_text("export_declaration_xlsx",
                          {{"tables", Json::array({first, second})}, {"destPath", file.string()}}),
            "\"" + file.string() + "\"");
  EXPECT_EQ(slurp(file).substr(0, 2), "PK");
}

}  // namespace
