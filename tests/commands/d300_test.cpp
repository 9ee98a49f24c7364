// The VAT return D300 along the whole road: documents made through the
// commands and the SPV inbox (and a few old rows as earlier versions stored
// them), the figures and the form's rows through the commands, the file
// written, filed and locked, and what a locked month refuses afterwards.
// Also the pre-filing checks, the Intrastat position and the tables workbook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <thread>
#include <vector>

#include "db/settings.h"
#include "declarations/d300.h"
#include "declarations/decl_xlsx.h"
#include "declarations/preflight.h"
#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/clock.h"
#include "support/log.h"
#include "support/pending_file.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {


// A company with its legal representative, its documents made through the
// commands and the SPV inbox, and a folder for the files the exports write.
struct Books : books::Books {
  // The folder depends on t, which comes from the base class. Bases are built before members and
  // destroyed after them, so t is there for the folder's whole life.
  books::OutDir out{t, "d300-out"};

  // The name carries an ampersand and quotes on purpose: the XML test below expects them escaped
  // in the attribute den. The code 19 passes the mod-11 check, since 1 × 2 × 10 = 20 leaves 9 when
  // divided by 11, while the 18 used in a later test does not.
  static books::CompanyOptions alfa() {
    books::CompanyOptions o;
    o.cui = "RO19";
    o.name = "Alfa & Fiii \"Nord\" SRL";
    return o;
  }
  Books() : books::Books(alfa()) {}

  // One unit at `base`, its VAT as the invoice computes it.
  static books::Line line(const char* category, const char* rate, const char* base, const char* kind = "") {
    books::Line l;
    l.category = category;
    l.vat_rate = rate;
    l.unit_price = base;
    l.revenue_kind = kind;
    return l;
  }

  // Runs the command and hands its value back. The check is an EXPECT because ASSERT cannot be
  // used in a function that returns a value; a refused command is therefore reported here and its
  // error value still goes on to the caller.
  Json compute(const std::string& from, const std::string& to) {
    auto r = t.call("compute_d300", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value;
  }

  // The three names are left empty so that the return takes the company's own representative,
  // which the golden-file test checks with "Popescu". tip is the period type: the tests pass L for
  // a month, T for a quarter and S for a half-year.
  static Json submission(const std::string& tip = "L") {
    return {{"numeDeclar", ""},  {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
            {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", tip}};
  }

  // Returns the whole reply instead of the bare XML, so a caller has to look at ok before reading
  // the value as text.
  cmd::Reply preview(const std::string& from, const std::string& to, const Json& sub = submission()) {
    return t.call("preview_d300_xml", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}, {"submission", sub}});
  }

  // Only a file name is given; the path is always built under the out folder. One call has three
  // effects that the tests below look at: the file, a row in declaration_filings and the locks of
  // the months covered.
  cmd::Reply export_official(const std::string& from, const std::string& to, const std::string& name,
                             const Json& sub = submission()) {
    return t.call("export_d300_official", {{"companyId", co},
                                           {"periodFrom", from},
                                           {"periodTo", to},
                                           {"submission", sub},
                                           {"destPath", (out / name).string()},
                                           {"skipDukOverride", false}});
  }
};

// Invoices as earlier versions stored them, in forms no command writes
// (a rate as "19" beside "19.00", a category with a blank, a revenue kind
// spelled three ways, a foreign invoice without its rate): the return must
// read them as they are.
struct OldRows {
  // The VAT is given by hand and stored as it stands, not worked out from base and rate, so a row
  // can hold whatever text a test needs.
  struct Line {
    const char* category;
    const char* rate;
    const char* base;
    const char* vat;
    const char* kind = "goods";
  };
  // A reference, not a copy: the Books object passed to the constructor must outlive this helper.
  TestApp& t;
  std::string co, contact;
  int n = 0;

  explicit OldRows(Books& b) : t(b.t), co(b.co), contact(b.customer()) {}

  // The rate goes into the SQL without quotes, so the default "NULL" becomes a real NULL and not
  // the text. The header amounts are stored as 0 on purpose: the figures the test expects can then
  // only come from the lines.
  void invoice(const std::string& date, const std::vector<Line>& lines, const std::string& currency = "RON",
               const std::string& rate = "NULL") {
    // The counter is raised before use, so the first invoice is V-1. The test below relies on this
    // when it expects its third invoice to be refused by the name V-3.
    const std::string id = "old-" + std::to_string(++n);
    exec(t, "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
            "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status) VALUES ('" + id + "', '" +
                co + "', '" + contact + "', 'V', " + std::to_string(n) + ", 'V-" + std::to_string(n) + "', '" + date +
                "', '" + date + "', '" + currency + "', " + rate + ", '0', '0', '0', 'VALIDATED')");
    int pos = 0;
    // The loop has no braces: the comma operator joins the insert and the increment into one
    // statement. The insert, with its text built from pos, is finished before pos grows, so the
    // lines get positions 0, 1, 2 and distinct ids.
    for (const auto& l : lines)
      exec(t, "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
              "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) VALUES ('" + id + "-" +
                  std::to_string(pos) + "', '" + id + "', " + std::to_string(pos) + ", 'A', '1', 'H87', '0', '" + l.rate +
                  "', '" + l.category + "', '" + l.base + "', '" + l.vat + "', '0', '" + l.kind + "')"),
          ++pos;
  }
};

// Reads the first attribute of that name as raw text, without decoding entities, so expected
// values are written escaped. The blank before the name keeps a short name from matching the end
// of a longer one. A missing attribute gives "(absent)", which sets it apart from one that is
// present but empty.
std::string attr(const std::string& xml, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const auto at = xml.find(key);
  if (at == std::string::npos) return "(absent)";
  const auto start = at + key.size();
  return xml.substr(start, xml.find('"', start) - start);
}

}  // namespace

TEST(D300Figures, GroupsByRateCategoryAndKindAsThePostingRuleConverts) {
  Books b;
  // A foreign document is converted per group once: 2 × 21.00 EUR at 4.9765
  // is 209.01, not 2 × 104.51.
  b.invoice().line(Books::line("S", "21", "100.00")).line(Books::line("S", "21", "100.00"))
      .currency("EUR", "4.9765").date("2026-03-05").make();
  // Intra-Community deliveries: the services apart from the goods.
  b.invoice().to(books::eu_customer(b)).line(Books::line("K", "0", "50.00", "service"))
      .line(Books::line("K", "0", "70.00", "service")).line(Books::line("K", "0", "30.00", "goods"))
      .date("2026-03-07").make();
  b.invoice().line("Ciornă", "999.00", "21").date("2026-03-08").draft();  // not declared
  b.invoice().line("Aprilie", "999.00", "21").date("2026-04-01").make();  // next month
  b.received().line("Export", "40.00", "0", "Z").line("Cărți", "100.00", "11").date("2026-03-10").make();
  const std::string rejected = b.received().line("Materiale", "500.00", "21").date("2026-03-11").make();
  // The document is first taken in like the others and only then rejected. If it still counted,
  // the purchases would gain a group at 21 and the count would be 2.
  b.ok("update_received_status", {{"id", rejected}, {"companyId", b.co}, {"status", "REJECTED"}});
  const Json d = b.compute("2026-03-01", "2026-03-31");
  EXPECT_EQ(d["invoiceCount"], 2);
  EXPECT_EQ(d["purchaseInvoiceCount"], 1);
  // An ASSERT, because the lines below index the groups and must not run on a shorter list. The
  // order is part of what is checked: rate 0 comes before 21, and within K the goods precede the
  // services although the services were entered first.
  ASSERT_EQ(d["groups"].size(), 3u) << d.dump();
  // A group's amounts carry two decimals, a VAT of none too.
  EXPECT_EQ(d["groups"][0].dump(), R"({"vatRate":"0","vatCategory":"K","base":"30.00","vat":"0.00","intraEuKind":"goods"})");
  EXPECT_EQ(d["groups"][1].dump(),
            R"({"vatRate":"0","vatCategory":"K","base":"120.00","vat":"0.00","intraEuKind":"services"})");
  EXPECT_EQ(d["groups"][2]["base"], "995.30");
  EXPECT_EQ(d["groups"][2]["vat"], "209.01");
  EXPECT_EQ(d["totalVat"], "209.01");
  ASSERT_EQ(d["purchaseGroups"].size(), 2u) << d.dump();
  EXPECT_EQ(d["purchaseGroups"][0].dump(),
            R"({"vatRate":"0","vatCategory":"Z","base":"40.00","vat":"0.00","intraEuKind":null})");
  EXPECT_EQ(d["purchaseGroups"][1].dump(),
            R"({"vatRate":"11","vatCategory":"S","base":"100.00","vat":"11.00","intraEuKind":null})");
  // Collected less deductible: 209.01 − 11.00.
  EXPECT_EQ(d["netVat"], "198.01");

  // The ledger books the same lei: the return's VAT is the journals' 4427 and 4426.
  auto g = b.t.call("generate_gl_entries", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  ASSERT_TRUE(g.ok) << g.value;
  // Account 4427 grows on the credit side, so its balance is credit less debit; for 4426 below it
  // is the reverse. The stored amounts are cast to REAL to be summed, and printf with two decimals
  // removes the binary remainder that would otherwise spoil the comparison as text.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.credit AS REAL)) - SUM(CAST(e.debit AS REAL))) FROM gl_entry "
                        "e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                        "' AND e.account_code = '4427' AND j.transaction_date <= '2026-03-31'"),
            "209.01");
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(e.debit AS REAL)) - SUM(CAST(e.credit AS REAL))) FROM gl_entry "
                        "e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + b.co +
                        "' AND e.account_code = '4426' AND j.transaction_date <= '2026-03-31'"),
            "11.00");
}

// A credit note of an invoice of the former 19 % rate, issued after the
// change: its lines keep the rate and go to the return's regularisations.
TEST(D300Figures, AFormerRateCreditNoteIsARegularisation) {
  Books b;
  const std::string july = b.invoice().line("Servicii", "10.00", "19").line("Servicii", "10.00", "19")
                               .date("2025-07-10").make();
  b.invoice().line("Servicii", "100.00", "21").date("2026-03-05").make();
  b.on("2026-03-12");
  // The credit note falls in March 2026 while its lines keep the 19 % of July 2025: −20.00 at 19 %
  // is −3.80. With the 21.00 of the March invoice the total is 17.20. The count of 2 is that
  // invoice and the credit note, as the July original lies outside the period.
  b.storno(july);
  const Json d = b.compute("2026-03-01", "2026-03-31");
  EXPECT_EQ(d["invoiceCount"], 2);
  EXPECT_EQ(d["regColectataBaza"], "-20.00");
  EXPECT_EQ(d["regColectataTva"], "-3.80");
  EXPECT_EQ(d["totalVat"], "17.2") << d.dump();  // the totals as plain numbers, the groups with two decimals
}

// Stored forms no command writes: rates 19 and 19.00 share a group, "S " is
// "S", the kinds " service " and "service" are services and any other goods;
// a foreign invoice without its rate is refused, not read at 1.
TEST(D300Figures, OldRowsAreReadAsTheyAreStored) {
  Books b;
  OldRows old(b);
  old.invoice("2026-03-06", {{"S", "19", "10.00", "1.90"}, {"S ", "19.00", "10.00", "1.90"}});
  // The first two lines add up to the 120.00 of services. The third kind, "services" with a final
  // s, is not the exact word and so counts as goods, which gives the separate group of 30.00.
  old.invoice("2026-03-07", {{"K", "0", "50.00", "0", "service"}, {"K", "0", "70.00", "0", " service "},
                             {"K", "0", "30.00", "0", "services"}});
  const Json d = b.compute("2026-03-01", "2026-03-31");
  ASSERT_EQ(d["groups"].size(), 3u) << d.dump();
  EXPECT_EQ(d["groups"][0].dump(), R"({"vatRate":"0","vatCategory":"K","base":"30.00","vat":"0.00","intraEuKind":"goods"})");
  EXPECT_EQ(d["groups"][1].dump(),
            R"({"vatRate":"0","vatCategory":"K","base":"120.00","vat":"0.00","intraEuKind":"services"})");
  EXPECT_EQ(d["groups"][2].dump(), R"({"vatRate":"19","vatCategory":"S","base":"20.00","vat":"3.80","intraEuKind":null})");
  // The 19 % lines show up twice: as a group of their own and in the regularisation figures,
  // because 19 is a former rate for a document dated in March 2026. Here the sign is positive,
  // since these are invoices and not credit notes.
  EXPECT_EQ(d["regColectataBaza"], "20.00");
  EXPECT_EQ(d["regColectataTva"], "3.80");

  old.invoice("2026-03-08", {{"K", "0", "100.00", "0", "goods"}}, "EUR");
  // One unusable document stops the whole calculation, although the two earlier invoices are fine.
  // The message names the document so that the user can find it.
  EXPECT_EQ(b.t.call_text("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}),
            validation("Documente în valută fără curs de schimb utilizabil: V-3 — completați cursul de schimb al "
                       "documentului, apoi reluați calculul TVA."));
  // The Intrastat position leaves it out and says so.
  auto r = b.t.call("intrastat_status", {{"companyId", b.co}, {"asOf", "2026-06-30"}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["skippedNoRate"], 1);
}

// The date 2026-02-30 has the right shape but does not exist, so checking the format alone would
// let it through. The second call has valid dates and an unknown company, and its answer is about
// the company.
TEST(D300Figures, RefusesBadDates) {
  Books b;
  EXPECT_EQ(b.t.call_text("compute_d300", {{"companyId", b.co}, {"periodFrom", "2026-02-30"}, {"periodTo", "2026-03-31"}}),
            validation("Data de început invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ)."));
  EXPECT_EQ(b.t.call_text("compute_d300", {{"companyId", "nope"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}),
            kNotFound);
}

// Calls the row calculation directly on structures filled by hand, with no database or command
// between, so that rounding, totals and refusals can be checked one at a time.
TEST(D300Rows, CellsHeaderAndEvidenceNumber) {
  decl::D300Data d;
  d.groups = {{"21.00", "S", "1000.00", "210.00", std::nullopt}};
  db::Company co;
  // Lower case and a blank after the prefix: both must be gone from the code in the result, which
  // is expected as 12345678.
  co.cui = "ro 12345678";
  co.legal_name = "Firma";
  co.address = "Str. 1";
  co.city = "Cluj";
  co.legal_rep_last_name = "Pop";
  co.legal_rep_first_name = "Ion";
  co.legal_rep_function = "Administrator";
  decl::D300Submission sub;
  sub.tip_decont = "L";
  sub.caen = "6201";
  const auto r = decl::compute_d300_rows(d, sub, co, dates::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(1)}, 0);
  // The control total is the sum of the cells filled in. Here that is 1000 + 210 in row 9, the
  // same again in row 17, and 210 in each of R34_2, R37_2 and R41_2: 2420 + 630 = 3050.
  EXPECT_EQ(r.total_plata_a, 3050);
  // The last two digits are the sum of the digits before them, here 36. The same holds for the two
  // other numbers expected in this test, which end in 33 and 38, so a change to any earlier digit
  // must change the ending too.
  EXPECT_EQ(r.nr_evid, "10301010326250426000036");
  EXPECT_EQ(r.cui, "12345678");
  EXPECT_EQ(r.adresa, "Str. 1, Cluj");
  EXPECT_EQ(r.nume_declar, "Pop");
  std::string present;
  // The cells and kD300Cells run in parallel, so one index gives both the value and its name.
  // Empty cells are skipped, and the comparison below therefore also fails when a cell is filled
  // that should have stayed empty.
  for (std::size_t i = 0; i < r.cells.size(); ++i)
    if (r.cells[i]) present += std::string(decl::kD300Cells[i]) + "=" + std::to_string(*r.cells[i]) + " ";
  EXPECT_EQ(present, "R9_1=1000 R9_2=210 R17_1=1000 R17_2=210 R34_2=210 R37_2=210 R41_2=210 ");

  // Totals are the sums of the rows in whole lei: 49.50 and 94.55 are 50 and 95,
  // so 145 (not the 144 of 144.05), and 10.40 twice is 10 and 10, so 20 (not 21).
  decl::D300Data halves;
  // The amounts agree with their rates: 21 % of 49.50 is 10.395 and 11 % of 94.55 is 10.4005, both
  // 10.40 in two decimals. The loss of cents thus comes only from rounding each row to whole lei
  // before adding.
  halves.groups = {{"21.00", "S", "49.50", "10.40", std::nullopt}, {"11.00", "S", "94.55", "10.40", std::nullopt}};
  const auto h = decl::compute_d300_rows(halves, sub, co, dates::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(1)}, 0);
  std::string rows;
  for (std::size_t i = 0; i < h.cells.size(); ++i)
    if (h.cells[i]) rows += std::string(decl::kD300Cells[i]) + "=" + std::to_string(*h.cells[i]) + " ";
  EXPECT_EQ(rows, "R9_1=50 R9_2=10 R10_1=95 R10_2=10 R17_1=145 R17_2=20 R34_2=20 R37_2=20 R41_2=20 ");

  // A quarter ending in December, and the evidence number of its form.
  sub.tip_decont = "T";
  // The date passed in is the first day of the period, 1 October, while luna in the result is the
  // quarter's last month, 12.
  const auto q = decl::compute_d300_rows(d, sub, co, dates::Date{std::chrono::year(2025), std::chrono::October, std::chrono::day(1)}, 0);
  EXPECT_EQ(q.luna, 12);
  EXPECT_EQ(q.nr_evid, "10302011225250126000033");
  EXPECT_EQ(decl::build_nr_evid("L", 5, 2025), "10301010525250625000038");

  // Each row should fail for the reason in its message. The first two have a good period and a bad
  // code, one with a leading zero and one with a single digit. The 2016 row also lies before
  // August 2025, so its message shows that the range of years is checked first.
  struct Refusal {
    const char* cui;
    int year, month;
    const char* message;
  } refusals[] = {
      {"RO0123", 2026, 3, "CUI '0123' nu respectă pattern-ul XSD [1-9]\\d{1,9} după eliminarea prefixului RO."},
      {"RO1", 2026, 3, "CUI '1' nu respectă pattern-ul XSD [1-9]\\d{1,9} după eliminarea prefixului RO."},
      {"RO19", 2025, 7,
       "D300 pentru perioade anterioare lunii august 2025 nu este disponibil — folosiți formularul oficial ANAF al "
       "perioadei."},
      {"RO19", 2016, 12, "Anul 2016 nu se încadrează în domeniul acceptat de XSD (2017–2100)."},
  };
  for (const auto& x : refusals) {
    co.cui = x.cui;
    try {
      decl::compute_d300_rows(d, sub, co,
                              dates::Date{std::chrono::year(x.year), std::chrono::month(x.month), std::chrono::day(1)}, 0);
      // Reached only when nothing was thrown. Without it a refusal that no longer happens would
      // leave the test passing, because the comparison sits in the catch block.
      ADD_FAILURE() << x.cui << " " << x.year;
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), x.message);
    }
  }
  // Without a representative anywhere the return is not written.
  co.cui = "RO19";
  // Only the function is taken away; the last and first names stay. One missing part is enough for
  // the refusal, as the submission brings no names of its own either.
  co.legal_rep_function.reset();
  try {
    decl::compute_d300_rows(d, sub, co, dates::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(1)}, 0);
    ADD_FAILURE();
  } catch (const AppError& e) {
    EXPECT_EQ(e.text(), "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.");
  }
}

TEST(D300Rows, ProRataCorridorAndRegularisations) {
  // The percentage is held between 0 and 100 and written with at most two decimals and no trailing
  // zeros: 33.333 becomes 33.33, 0.004 rounds down to 0, −5 becomes 0 and 250 becomes 100.
  struct ProRata {
    double p;
    const char* text;
  } table[] = {{100, "100"}, {87.5, "87.5"}, {33.333, "33.33"}, {0.004, "0"}, {-5, "0"}, {250, "100"}};
  for (const auto& c : table) EXPECT_EQ(decl::format_pro_rata(c.p), c.text) << c.p;

  std::vector<std::string> warnings;
  // The filter on level and opening words keeps other log messages out of the count. The lambda
  // holds a reference to the local vector, so the observer has to be removed before the test ends,
  // or a later message would write to a vector that no longer exists.
  const int obs = log::add_observer([&](log::Level lvl, std::string_view, std::string_view m, const log::Fields&) {
    if (lvl == log::Level::Warn && m.starts_with("D300 margin check")) warnings.emplace_back(m);
  });
  db::Company co;
  co.cui = "RO19";
  co.legal_name = "F";
  co.legal_rep_last_name = co.legal_rep_first_name = co.legal_rep_function = std::string("X");
  decl::D300Submission sub;
  sub.tip_decont = "L";
  sub.caen = "6201";
  const dates::Date march{std::chrono::year(2026), std::chrono::March, std::chrono::day(1)};
  // For a base of 1000.00 the corridor runs from 200 to 220. Only 250.00 is outside; 200.00 and
  // 220.00 are the limits themselves and must pass, hence the single warning expected. The warning
  // does not stop the calculation: none of the three calls throws.
  for (const char* vat : {"250.00", "200.00", "220.00"}) {
    decl::D300Data d;
    d.groups = {{"21", "S", "1000.00", vat, std::nullopt}};
    decl::compute_d300_rows(d, sub, co, march, 0);
  }
  log::remove_observer(obs);
  EXPECT_EQ(warnings, (std::vector<std::string>{"D300 margin check: VAT outside expected corridor [200,220] — verify source data"}));

  // Deductible VAT with pro-rata 50: 101 → 51; a hand-given adjustment.
  decl::D300Data d;
  // Half of 101 is 50.5, which goes up to the 51 expected in R28_2.
  d.purchase_groups = {{"21", "S", "481.00", "101.00", std::nullopt}};
  d.reg_colectata_tva = "40.00";
  sub.pro_rata = 50;
  // A zero given by hand is not the same as nothing given: it replaces the 40.00 found in the
  // data, and as a zero it leaves R16_2 empty. Had it been read as "not given", the cell would
  // hold 40.
  sub.reg_colectata_tva = 0;
  sub.reg_dedusa_tva = 500;
  // Thirteen digits is the cell's largest figure (one more is refused).
  sub.reg_colectata_baza = 9999999999999;
  const auto r = decl::compute_d300_rows(d, sub, co, march, 0);
  EXPECT_EQ(r.cell("R28_2"), 51);
  EXPECT_EQ(r.cell("R16_2"), std::nullopt);
  EXPECT_EQ(r.cell("R30_2"), 500);
  // The deductible VAT after pro-rata and the adjustment given by hand: 51 + 500.
  EXPECT_EQ(r.cell("R32_2"), 551);
  EXPECT_EQ(r.cell("R16_1"), 9999999999999);
  EXPECT_EQ(r.cell("R33_2"), r.cell("R42_2"));
}

TEST(D300Xml, GoldenFileAndSchemaByPeriod) {
  Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-05").make();
  auto p = b.preview("2026-03-01", "2026-03-31");
  ASSERT_TRUE(p.ok) << p.value;
  const std::string xml = p.value.get<std::string>();
  const fs::path golden = fs::path(TAVORIN_SOURCE_DIR) / "tests" / "fixtures" / "declarations" / "d300_2026_03.xml";
  // With the variable set, the golden file is overwritten by the present output before it is read
  // back, so the comparison below passes whatever the output is. The stream is a temporary and
  // closes at the end of this statement, which puts the text on disk in time. Set it only when the
  // change in the XML is intended, and look at the difference afterwards.
  if (std::getenv("TAVORIN_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << xml;
  EXPECT_EQ(xml, slurp(golden));
  EXPECT_EQ(attr(xml, "den"), "Alfa &amp; Fiii &quot;Nord&quot; SRL");
  EXPECT_EQ(attr(xml, "nume_declar"), "Popescu");  // the representative proposed by the company
  // The namespace depends on the period declared: March 2026 gives v12, December 2025 below gives
  // v11, and July 2025 has no schema here and is refused.
  EXPECT_EQ(attr(xml, "xmlns"), "mfp:anaf:dgti:d300:declaratie:v12");
  b.invoice().series("DEC").line("Servicii", "1000.00", "21").date("2025-12-05").make();
  auto v11 = b.preview("2025-12-01", "2025-12-31");
  ASSERT_TRUE(v11.ok) << v11.value;
  EXPECT_EQ(attr(v11.value.get<std::string>(), "xmlns"), "mfp:anaf:dgti:d300:declaratie:v11");
  EXPECT_EQ(b.t.call_text("preview_d300_xml", {{"companyId", b.co},
                                               {"periodFrom", "2025-07-01"},
                                               {"periodTo", "2025-07-31"},
                                               {"submission", Books::submission()}}),
            validation("D300 pentru perioade anterioare lunii august 2025 nu este disponibil — folosiți formularul "
                       "oficial ANAF al perioadei."));
  // A line break in a name is one blank in the attribute.
  Json sub = Books::submission();
  sub["numeDeclar"] = "Pop\r\nescu";
  sub["banca"] = "BT\tCluj";
  // This preview also shows the other side of the representative rule: a last name given in the
  // submission is used instead of the company's.
  const std::string x = b.preview("2026-03-01", "2026-03-31", sub).value.get<std::string>();
  EXPECT_EQ(attr(x, "nume_declar"), "Pop escu");
  EXPECT_EQ(attr(x, "banca"), "BT Cluj");
  // Counts the line ends of the whole document. Two is the number for a normal return, so the line
  // break in the name has not reached the file in any place.
  EXPECT_EQ(std::count(x.begin(), x.end(), '\n'), 2);
}

// Documents for the format check in ./test: written where the step asks, then
// checked against the schema by xmllint.
TEST(D300Conformance, WritesReturnsOfBothSchemas) {
  // A null value means that nobody asked for the files. The returns are then still built and each
  // must succeed, but nothing is written and no schema is checked.
  const char* dir = std::getenv("TAVORIN_D300_CONFORMANCE_DIR");
  Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2025-11-05").make();
  b.invoice().to(books::eu_customer(b)).line(Books::line("K", "0", "50.00", "service")).date("2025-11-05").make();
  b.invoice().line(Books::line("S", "11", "100.00")).line(Books::line("E", "0", "10.00"))
      .line(Books::line("AE", "0", "70.00")).date("2026-02-05").make();
  // The buyer's own VAT on the reverse-charge lines is the intake's (18.90 and 8.40).
  b.received().line("Materiale", "300.00", "21").line("Piese", "90.00", "0", "K").line("Deșeuri", "40.00", "0", "AE")
      .date("2026-02-06").make();
  // The periods cover both schemas, the three period types and a month without documents, which
  // must still give a return. The quarter finds only the November invoices, the half-year only the
  // February ones.
  struct Doc {
    const char* name;
    const char* from;
    const char* to;
    const char* tip;
  } docs[] = {{"d300_2025_11_L.xml", "2025-11-01", "2025-11-30", "L"},
              {"d300_2025_q4_T.xml", "2025-10-01", "2025-12-31", "T"},
              {"d300_2026_02_L.xml", "2026-02-01", "2026-02-28", "L"},
              {"d300_2026_empty.xml", "2026-05-01", "2026-05-31", "L"},
              {"d300_2026_S.xml", "2026-01-01", "2026-06-30", "S"}};
  for (const auto& d : docs) {
    auto r = b.preview(d.from, d.to, Books::submission(d.tip));
    ASSERT_TRUE(r.ok) << d.name << r.value;
    if (dir) std::ofstream(fs::path(dir) / d.name, std::ios::binary) << r.value.get<std::string>();
  }
}

TEST(D300Export, FilesLocksAndTheLockedMonthRefusesChanges) {
  Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-05").make();
  // Without the validator kit: written, not validated.
  auto r = b.export_official("2026-03-01", "2026-03-31", "d300.xml");
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukAvailable"], false);
  EXPECT_EQ(attr(slurp(b.out / "d300.xml"), "totalPlata_A"), "3050");
  EXPECT_EQ(q_text(b.t, "SELECT kind || ' ' || period || ' ' || anaf_status FROM declaration_filings"),
            "D300 2026-03 EXPORTED");
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(period || ' ' || source) FROM period_locks"), "2026-03 declaration:D300");
  // The lock left by the first export does not prevent a second one of the same month to the same
  // file. Each export adds its own filing, while the month keeps its one lock.
  ASSERT_TRUE(b.export_official("2026-03-01", "2026-03-31", "d300.xml").ok);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 2);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 1);

  // A quarter: filed under April, its three months locked.
  const std::string april = b.invoice().line("Servicii", "100.00", "21").date("2026-04-10").draft();
  books::submit(b, april);  // still at ANAF
  const std::string draft = b.invoice().line("Servicii", "100.00", "21").date("2026-04-11").draft();
  // The two April invoices are made before this export on purpose: once it has gone through, April
  // is locked and they are there to be refused.
  r = b.export_official("2026-04-01", "2026-06-30", "t2.xml", Books::submission("T"));
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(attr(slurp(b.out / "t2.xml"), "luna"), "6");
  // Two filings may carry the same time, so rowid decides which is the latest. The period filed is
  // the first month of the quarter, while luna in the file is the last.
  EXPECT_EQ(q_text(b.t, "SELECT period FROM declaration_filings ORDER BY filed_at DESC, rowid DESC LIMIT 1"), "2026-04");
  // The inner query sorts first because group_concat promises no order by itself. March is still
  // there from the first export.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(period, ',') FROM (SELECT period FROM period_locks ORDER BY period)"),
            "2026-03,2026-04,2026-05,2026-06");
  // The locked month refuses what would change its filed figures.
  auto v = b.t.call("set_invoice_status", {{"id", april}, {"companyId", b.co}, {"status", "VALIDATED"}});
  EXPECT_FALSE(v.ok);
  auto del = b.t.call("delete_invoice_draft", {{"id", draft}, {"companyId", b.co}});
  EXPECT_FALSE(del.ok);
  // The refusal names the month in words and the declaration that locked it.
  EXPECT_NE(v.value.dump().find("Perioada aprilie 2026 este blocată de declarația D300 depusă — "), std::string::npos)
      << v.value.dump();
  // A refusal alone is not enough: the stored rows are read back to see that neither command
  // changed anything before it stopped.
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + april + "'"), "SUBMITTED");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE id = '" + draft + "'"), 1);
  // A credit note dated in a locked month (the clock's December) is refused.
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2026-12"}, {"note", nullptr}});
  // The invoice is dated in July, which is not locked, so only the date of the credit note can
  // cause the refusal. Afterwards the invoice must still be valid and no credit note may exist,
  // not even a partial one.
  const std::string dec = b.invoice().line("Servicii", "100.00", "21").date("2026-07-20").make();
  auto st = b.t.call("storno_invoice", {{"invoiceId", dec}, {"companyId", b.co}, {"reason", "retur"}});
  EXPECT_FALSE(st.ok);
  // A month locked by hand is said to be.
  EXPECT_NE(st.value.dump().find("Perioada decembrie 2026 este blocată manual"), std::string::npos) << st.value.dump();
  EXPECT_EQ(q_text(b.t, "SELECT status FROM invoices WHERE id = '" + dec + "'"), "VALIDATED");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE storno_of_invoice_id = '" + dec + "'"), 0);
}

TEST(D300Export, DestinationIsCheckedBeforeTheCompany) {
  Books b;
  fs::create_directories(b.out / "dir.xml");
  // The link points to a file that does not exist. It must be refused for being a link, whether or
  // not there is anything at its other end.
  fs::create_symlink(b.out / "target.xml", b.out / "link.xml");
  // Each path breaks one rule, and the message tells which one applied. Extensions are compared
  // with their case, so .XML is refused while .xml is allowed, and the folder that holds the
  // program's own data is closed to exports.
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {"relative.xml", "Calea trebuie să fie absolută."},
      {"//server/share/d.xml", "Locațiile de rețea (UNC/SMB) nu sunt permise."},
      {(b.out / ".." / "d.xml").string(), "Calea nu poate conține componente '..'."},
      {(b.out / "d.XML").string(), "Extensie fișier nepermisă: .XML. Permise: csv, xlsx, xml, txt, zip."},
      {(b.out / "nu-exista" / "d.xml").string(), "Directorul țintă nu există."},
      {(b.out / "link.xml").string(), "Ținta nu este un fișier obișnuit."},
      {(b.out / "dir.xml").string(), "Ținta nu este un fișier obișnuit."},
      {(b.t.dir() / "d.xml").string(), "Nu se poate scrie în dosarul de date al aplicației."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(b.t.call_text("export_d300_official", {{"companyId", b.co},
                                                     {"periodFrom", "2026-03-01"},
                                                     {"periodTo", "2026-03-31"},
                                                     {"submission", Books::submission()},
                                                     {"destPath", c.path},
                                                     {"skipDukOverride", false}}),
              validation(c.message));
  }
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 0);
  EXPECT_EQ(b.t.call_text("export_d300_official", {{"companyId", "no-such-company"},
                                                   {"periodFrom", "2026-03-01"},
                                                   {"periodTo", "2026-03-31"},
                                                   {"submission", Books::submission()},
                                                   {"destPath", (b.out / "d.xml").string()},
                                                   {"skipDukOverride", false}}),
            kNotFound);
  // The path is good this time, so the refusal comes from the company; it must leave no file
  // behind.
  EXPECT_FALSE(fs::exists(b.out / "d.xml"));
}

// Ten exports of one month at once, each to its own file. All must succeed with a filing each, and
// the month must end up with a single lock although ten calls ask for it.
TEST(D300Export, ParallelExportsOfOneMonth) {
  Books b;
  b.invoice().line("Servicii", "1000.00", "21").date("2026-03-05").make();
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&, i] {
      if (b.export_official("2026-03-01", "2026-03-31", "p" + std::to_string(i) + ".xml").ok) ++ok;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok, 10);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings"), 10);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM period_locks"), 1);
  int files = 0;
  for (const auto& e : fs::directory_iterator(b.out.path())) files += e.path().extension() == ".xml";
  EXPECT_EQ(files, 10);
}

TEST(D300Export, WarningsOfTheOfficialExportAndTheInformativeExtract) {
  Books b;
  b.invoice().line("Servicii", "9523.81", "21").date("2026-03-05").make();  // 2,000.00 collected
  // Suppliers' documents whose VAT breakdown falls short of the VAT they state:
  // 90.00 short, and exactly 1.00 (not counted).
  const std::string tax = "<cac:TaxTotal><cbc:TaxAmount currencyID=\"RON\">";
  // The VAT total is changed in the XML before it is taken in, so the document contradicts its own
  // lines: 21 % of 476.19 is 100.00 against 190.00 stated. In the next one 95.24 gives 20.00
  // against 21.00.
  books::received_as(b, books::replaced(b.received().number("R-1").line("Materiale", "476.19", "21").date("2026-03-10").xml(),
                                        tax + "100.00", tax + "190.00"));
  books::received_as(b, books::replaced(b.received().number("R-2").line("Materiale", "95.24", "21").date("2026-03-11").xml(),
                                        tax + "20.00", tax + "21.00"));
  auto r = b.export_official("2026-03-01", "2026-03-31", "d300.xml");
  ASSERT_TRUE(r.ok) << r.value;
  ASSERT_EQ(r.value["issues"].size(), 1u);
  EXPECT_EQ(r.value["issues"][0]["code"], "D300_RECV_VAT_BREAKDOWN");
  EXPECT_EQ(r.value["issues"][0]["message"],
            "1 factură(i) primită(e) au defalcarea TVA incompletă (diferență ~90 lei față de totalul facturii). TVA "
            "deductibilă din D300 poate fi sub-raportată.");

  auto e = b.t.call("export_d300", {{"companyId", b.co},
                                    {"periodFrom", "2026-03-01"},
                                    {"periodTo", "2026-03-31"},
                                    {"destPath", (b.out / "extras.xml").string()},
                                    {"manualDeductibleVat", "  1200.005 "}});
  ASSERT_TRUE(e.ok) << e.value;
  const std::string x = slurp(b.out / "extras.xml");
  EXPECT_NE(x.find("    <TotalTVADeductibil>1200.01</TotalTVADeductibil>\n"), std::string::npos) << x;
  // The subtraction uses the figure as typed, not the rounded one: 2000.00 − 1200.005 = 799.995,
  // shown as 800.00. Taking away the displayed 1200.01 would give 799.99.
  EXPECT_NE(x.find("  <TVADePlata>800.00</TVADePlata>\n"), std::string::npos) << x;
  // The extract is for information only, so it must not be recorded as a filing.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM declaration_filings WHERE file_path LIKE '%extras.xml'"), 0);
}

TEST(Preflight, ChecksInOrderWithTheTwoAnafWarnings) {
  Books b;
  // A credit note of the former 19 % rate, issued in the month.
  const std::string july = b.invoice().series("VECHI").line("Servicii", "100.00", "19").date("2025-07-10").make();
  b.on("2026-03-02");
  b.storno(july);
  const std::string pending = b.invoice().line("Servicii", "100.00", "21").date("2026-03-03").draft();
  const std::string late = b.invoice().line("Servicii", "100.00", "21").date("2026-03-04").draft();
  const std::string rejected = b.invoice().line("Servicii", "100.00", "21").date("2026-03-05").draft();
  for (const auto& id : {pending, late, rejected}) books::submit(b, id);
  // The month filed while the three are at ANAF; later ANAF validates one
  // (it counted from its issue, nothing to say) and rejects one (the filed
  // return holds it).
  b.on("2026-04-02");
  b.t.sign_in("admin");  // a month later: signed in again
  auto filed = b.export_official("2026-03-01", "2026-03-31", "d300.xml");
  ASSERT_EQ(filed.value["written"], true) << filed.value;
  // Time has to pass between the filing and ANAF's answers, because the last check looks for
  // invoices rejected after the return was filed.
  b.t.clock().advance(std::chrono::minutes(5));
  b.ok("anaf_check_invoice_status", {{"companyId", b.co}, {"invoiceId", late}, {"testMode", false}});
  // Set between the two status checks, so the first invoice is validated and only the second
  // rejected. The one named pending is never asked about and stays at ANAF.
  b.anaf().set_default_state("nok");
  b.ok("anaf_check_invoice_status", {{"companyId", b.co}, {"invoiceId", rejected}, {"testMode", false}});
  // A fiscal code stored before the program checked it, which no command writes now.
  exec(b.t, "UPDATE companies SET cui = 'RO18' WHERE id = '" + b.co + "'");
  auto r = b.t.call("preflight_declaration",
                    {{"companyId", b.co}, {"kind", "D300"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  ASSERT_TRUE(r.ok) << r.value;
  std::vector<std::string> codes;
  for (const auto& i : r.value) codes.push_back(i["code"]);
  // The order of the issues is checked as well. The first comes from the company's code, the
  // second from the credit note at 19 %, the third from the pending invoice and the last from the
  // rejected one. The invoice validated late adds none.
  EXPECT_EQ(codes, (std::vector<std::string>{"CUI_FIRMA", "D300_COTE_VECHI", "FACTURI_IN_CURS", "RESPINSE_DUPA_DEPUNERE"}));
  EXPECT_EQ(r.value[0]["message"], "CUI-ul firmei «RO18» nu este valid (eșuează verificarea mod-11).");
  EXPECT_EQ(r.value[2]["message"], "1 factură(i) din perioadă sunt încă la ANAF; decontul le cuprinde la data emiterii.");
  EXPECT_EQ(r.value[3]["message"],
            "1 factură(i) respinsă(e) de ANAF după depunerea decontului lunii lor: decontul depus le cuprinde.");
  EXPECT_EQ(r.value[3]["hint"],
            "Corectați-le și retransmiteți-le cu același număr și aceeași dată; decontul depus rămâne valabil (D300 "
            "nu are declarație rectificativă).");
  // An unknown company is not a failed command here but an ordinary list with one issue of
  // severity error, so a caller has to read the severities and not just ok.
  EXPECT_EQ(b.t.call_text("preflight_declaration",
                          {{"companyId", "x"}, {"kind", "D406"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}),
            R"([{"severity":"error","code":"FIRMA_LIPSA","message":"Compania selectată nu a fost găsită în baza de date.","hint":"Selectați o companie validă înainte de export."}])");
}

TEST(Preflight, AReversedInvoiceWhoseCreditNoteIsStillADraftIsNamedInWords) {
  Books b;
  const std::string sold = b.invoice().line("Servicii", "1000.00", "21").date("2026-12-03").make();
  // The command is called directly and its credit note is left as a draft, which is the state this
  // check is about.
  auto st = b.t.call("storno_invoice", {{"invoiceId", sold}, {"companyId", b.co}, {"reason", "retur"}});
  ASSERT_TRUE(st.ok) << st.value;
  auto r = b.t.call("preflight_declaration",
                    {{"companyId", b.co}, {"kind", "D300"}, {"periodFrom", "2026-12-01"}, {"periodTo", "2026-12-31"}});
  ASSERT_TRUE(r.ok) << r.value;
  // Stays empty when no issue has the code looked for; the comparison below then fails and prints
  // the whole reply.
  std::string message;
  for (const auto& i : r.value)
    if (i["code"] == "D300_STORNO_DRAFT_CN") message = i["message"];
  EXPECT_TRUE(message.starts_with("1 factură(i) stornată(e) au nota de credit nefinalizată (ciornă). "))
      << r.value;
}

TEST(Intrastat, FlowsAgainstTheThreshold) {
  // A half goes to the even number: 79.5 % gives 80 and 78.5 % gives 78. The amount is cut, not
  // rounded, to two decimals, 1234.567 to 1234.56. Reaching the threshold exactly is still
  // "approaching"; one ban more is "exceeded" although the percentage remains 100, so that level
  // follows the amount and not the percentage.
  struct Case {
    const char* value;
    const char* ytd;
    std::int64_t pct;
    const char* level;
  } cases[] = {{"795000", "795000.00", 80, "approaching"}, {"785000", "785000.00", 78, "ok"},
               {"799999.99", "799999.99", 80, "approaching"}, {"1000000", "1000000.00", 100, "approaching"},
               {"1000000.01", "1000000.01", 100, "exceeded"},  {"1234.567", "1234.56", 0, "ok"}};
  for (const auto& c : cases) {
    const auto s = decl::intrastat_flow_status(*support::Decimal::parse(c.value), support::Decimal::from_int(1000000));
    EXPECT_EQ(s.ytd_ron, c.ytd) << c.value;
    EXPECT_EQ(s.pct, c.pct) << c.value;
    EXPECT_EQ(s.level, c.level) << c.value;
  }
  Books b;
  const std::string eu = books::eu_customer(b);
  b.invoice().to(eu).line(Books::line("K", "0", "500000.00", "goods")).date("2025-12-31").make();  // last year
  b.invoice().to(eu).line(Books::line("K", "0", "795000.00", "goods")).line(Books::line("K", "0", "5000.00", "service"))
      .date("2026-02-05").make();
  // A foreign invoice counts at its rate: 100 EUR at 5.0000.
  b.invoice().to(eu).line(Books::line("K", "0", "100.00", "goods")).currency("EUR", "5.0000").date("2026-03-05").make();
  auto r = b.t.call("intrastat_status", {{"companyId", b.co}, {"asOf", "2026-06-30"}});
  ASSERT_TRUE(r.ok) << r.value;
  // The expected 795500.00 is 795,000 of goods and 100 EUR × 5.0000; the 5,000 of services and
  // last year's 500,000 are left out. That is 79.55 %, shown as 80.
  EXPECT_EQ(r.value.dump(),
            R"({"thresholdRon":"1000000.00","dispatches":{"ytdRon":"795500.00","pct":80,"level":"approaching"},)"
            R"("arrivals":{"ytdRon":"0.00","pct":0,"level":"ok"},"skippedNoRate":0})");
}

TEST(DeclarationXlsx, NumbersAndTextsAndTheEmptyList) {
  // Text becomes a number only when nothing is lost by it. A zero followed by anything keeps the
  // text form, so a code such as 007 keeps its zeros, and 0.5 stays text as well. Eleven digits
  // still count as a number, twelve do not; exponents, a plus sign and a lone minus are refused.
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"0", true},        {"12345678901", true}, {"-12.5", true}, {".5", true},   {"5.", true},
               {"007", false},     {"1e5", false},        {"123456789012", false},          {"0.5", false},
               {"+5", false},      {"", false},           {"inf", false},  {"1.2.3", false}, {"-", false}};
  for (const auto& c : cases) EXPECT_EQ(decl::is_numeric_cell_text(c.text), c.number) << c.text;

  Books b;
  EXPECT_EQ(b.t.call_text("export_declaration_xlsx",
                          {{"tables", Json::array()}, {"destPath", (b.out / "t.xlsx").string()}}),
            validation("Nimic de exportat în tabel."));
  Json table = Json::object();
  table["title"] = "D300";
  table["columns"] = Json::array({"Câmp", "Valoare"});
  table["rows"] = Json::array({Json::array({"cui", "007"}), Json::array({"R9_1", "1000"})});
  const Json tables = Json::array({table});
  auto r = b.t.call("export_declaration_xlsx", {{"tables", tables}, {"destPath", (b.out / "t.xlsx").string()}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value, (b.out / "t.xlsx").string());
  const std::string bytes = slurp(b.out / "t.xlsx");
  ASSERT_GT(bytes.size(), 100u);
  // A workbook in this format is a ZIP archive, and those begin with the letters PK.
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  int files = 0;
  for (const auto& e : fs::directory_iterator(b.out.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary left beside it
}

// Goes through the three endings of a reversible commit: undone with no earlier file, undone over
// an earlier file, and kept. Each PendingFile has its own block so that its destructor has run
// before the folder is looked at.
TEST(PendingFileUndo, AFailedCommitAfterTheRenamePutsThePreviousFileBack) {
  TempDir tmp;
  const fs::path dest = tmp.path() / "d.xml";
  {
    support::PendingFile f(dest);
    f.write("new");
    f.commit_reversibly();
    EXPECT_EQ(slurp(dest), "new");
    EXPECT_TRUE(f.undo());
  }
  EXPECT_FALSE(fs::exists(dest));  // there was none before
  // The temporary stream closes at the end of the statement, so the old text is on disk before the
  // next writer begins.
  std::ofstream(dest) << "old";
  {
    support::PendingFile f(dest);
    f.write("new");
    f.commit_reversibly();
    EXPECT_TRUE(f.undo());
  }
  EXPECT_EQ(slurp(dest), "old");
  {
    support::PendingFile f(dest);
    f.write("kept");
    f.commit_reversibly();
    // From here the new file stands. The count below expects one file in the folder, so the copy
    // set aside for undoing must be gone too.
    f.keep();
  }
  EXPECT_EQ(slurp(dest), "kept");
  std::size_t names = 0;
  for (const auto& e : fs::directory_iterator(tmp.path())) names += e.is_regular_file();
  EXPECT_EQ(names, 1u);
}

// A killed writer leaves "<name>.<tag>.part" (and, killed between the rename and its commit,
// "<name>.<tag>.prev") beside the destination; the next write of that destination removes
// those an hour old, and only those.
TEST(PendingFileUndo, TheNextWriteRemovesWhatAKilledWriterLeftBeside) {
  TempDir tmp;
  const fs::path dest = tmp.path() / "d.xml";
  const std::vector<std::string> leftovers = {"d.xml.0123456789ab.part", "d.xml.ba9876543210.prev"};
  // Near misses, each wrong in one respect: a tag that is not hexadecimal, another destination,
  // another ending, and a tag in upper case. They must survive both writes, since a file that
  // merely looks similar may belong to someone else.
  const std::vector<std::string> others = {"d.xml.notatagxxxx.part", "e.xml.0123456789ab.part", "d.xml.0123456789ab.txt",
                                           "d.xml.0123456789AB.part"};
  for (const auto& n : leftovers) std::ofstream(tmp.path() / n) << "x";
  for (const auto& n : others) std::ofstream(tmp.path() / n) << "x";
  auto count_present = [&](const std::vector<std::string>& names) {
    int n = 0;
    for (const auto& name : names) n += fs::exists(tmp.path() / name);
    return n;
  };
  {
    support::PendingFile f(dest);  // written a moment ago: maybe a live writer's
    f.write("a");
    f.commit();
  }
  EXPECT_EQ(count_present(leftovers), 2);
  // The files get their times from the real system, so the program's clock is moved two hours past
  // the real time instead of making the files older. That puts the leftovers beyond the hour.
  auto later = std::make_shared<VirtualClock>(std::chrono::system_clock::now() + std::chrono::hours(2));
  set_clock(later);
  {
    support::PendingFile f(dest);
    f.write("b");
    f.commit();
  }
  // The clock is shared by the whole process and is put back before the checks, so that the tests
  // run afterwards do not inherit the shifted time.
  set_clock(nullptr);
  EXPECT_EQ(count_present(leftovers), 0);
  EXPECT_EQ(count_present(others), static_cast<int>(others.size()));
  EXPECT_EQ(slurp(dest), "b");
}

// A supplier invoice whose payable does not match its lines is kept for the
// user's review and out of the ledger: the return deducts what 4426 holds and
// the check before filing names the invoice it leaves out.
TEST(D300Figures, AnInvoiceHeldBackForReviewIsNeitherBookedNorDeducted) {
  Books b;
  b.received().number("FZ-10").date("2026-03-05").line("Marfă", "10700.00", "21").make();
  const std::string held =
      b.received().number("FZ-11").date("2026-03-12").line("Materiale", "200.00", "21").payable("999999.00").make();
  b.generate_ledger("2026-03-01", "2026-03-31");
  // Reads the closing debit of 4426 afresh at each call, so it can be compared before and after
  // the review. The ledger has to be generated again before the second call, as the balance shows
  // what has been booked. Without a row for the account the result is "(none)" and not zero.
  auto vat_4426 = [&] {
    const Json tb = b.ok("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
    for (const auto& row : tb["rows"])
      if (row["accountCode"] == "4426") return row["closingDebit"].get<std::string>();
    return std::string("(none)");
  };
  // Cod fiscal art. 297(1), 299(1)(a): VAT is deducted on the invoice the
  // books hold; 10,700 × 21 % = 2,247 lei, the held-back invoice's 42 lei aside.
  ASSERT_EQ(vat_4426(), "2247.00");
  const Json d = b.compute("2026-03-01", "2026-03-31");
  EXPECT_EQ(d["totalDeductibleVat"], "2247.00") << d;
  EXPECT_EQ(d["purchaseInvoiceCount"], 1);
  auto xml = b.preview("2026-03-01", "2026-03-31");
  ASSERT_TRUE(xml.ok) << xml.value;
  const std::string x = xml.value.get<std::string>();
  EXPECT_EQ(attr(x, "R22_1"), "10700");
  EXPECT_EQ(attr(x, "R22_2"), "2247");
  EXPECT_EQ(attr(x, "R27_2"), "2247");
  EXPECT_EQ(attr(x, "R32_2"), "2247");

  auto r = b.t.call("preflight_declaration",
                    {{"companyId", b.co}, {"kind", "D300"}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  ASSERT_TRUE(r.ok) << r.value;
  // Collects the matching issues instead of stopping at the first, so that a warning given twice,
  // or one for the booked invoice as well, would be noticed.
  std::vector<Json> named;
  for (const auto& i : r.value)
    if (i["code"] == "FACTURA_PRIMITA_NEVERIFICATA") named.push_back(i);
  ASSERT_EQ(named.size(), 1u) << r.value;
  EXPECT_EQ(named[0]["severity"], "warning");
  const std::string message = named[0]["message"];
  EXPECT_EQ(message,
            "Factura primită FZ-11 de la Furnizor SRL (CUI RO16341004) din 12.03.2026 așteaptă verificarea: totalul "
            "de plată 999.999,00 RON depășește valoarea liniilor cu TVA, 242,00 RON. Nu este înregistrată în "
            "contabilitate, iar decontul nu deduce TVA-ul ei (42,00 RON).");
  EXPECT_EQ(named[0]["link"], "/received/" + held);

  // Reviewed, it is booked and deducted like the other.
  b.ok("update_received_status", {{"id", held}, {"companyId", b.co}, {"status", "REVIEWED"}});
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(vat_4426(), "2289.00");
  EXPECT_EQ(b.compute("2026-03-01", "2026-03-31")["totalDeductibleVat"], "2289.00");
}

// What the return leaves out, the other figures of the month leave out too: a
// supplier invoice held back for review (payable at odds with its lines) is in
// no purchase journal, so D394's purchases, the VAT position the ledger is
// reconciled with (and e-TVA's own figures) and D406's purchase invoices hold
// the booked invoice alone: FZ-10, 10,700 + 2,247 (Cod fiscal art. 297(1),
// 299(1)(a)); FZ-11's 200 + 42 aside. Reviewed, it comes back everywhere.
TEST(D300Figures, AnInvoiceHeldBackForReviewIsInNoneOfTheMonthsFigures) {
  Books b;
  b.received().number("FZ-10").date("2026-03-05").line("Marfă", "10700.00", "21").make();
  const std::string held =
      b.received().number("FZ-11").date("2026-03-12").line("Materiale", "200.00", "21").payable("999999.00").make();
  // Puts the figures of all the reports into one line of text, so that a single comparison covers
  // them and a failure shows them side by side. It generates the ledger first and can therefore be
  // called again after the review.
  auto figures = [&] {
    b.generate_ledger("2026-03-01", "2026-03-31");
    std::string out;
    const Json d394 = b.ok("compute_d394", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
    out += "D394 " + d394["totalPurchaseBase"].get<std::string>() + " / " +
           d394["totalPurchaseVat"].get<std::string>() + " in " + std::to_string(d394["purchaseInvoiceCount"].get<int>());
    const Json r = b.ok("reconcile_gl", {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
    // The word "apart" is added only when the reconciliation lists discrepancies, so the expected
    // text without it also states that there are none.
    out += "; position " + r["vatDeductibleD300"].get<std::string>() + " ledger " +
           r["vatDeductibleGl"].get<std::string>() + (r["discrepancies"].empty() ? "" : " apart");
    auto saft = b.t.call("preview_saft_official_xml",
                         {{"params", {{"companyId", b.co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", ""}}}});
    EXPECT_TRUE(saft.ok) << saft.value;
    const std::string x = saft.ok ? saft.value.get<std::string>() : std::string();
    const auto at = x.find("<PurchaseInvoices>");
    // The search is limited to the purchase section, because tags such as TotalDebit could
    // otherwise be found in another section of the file. If the section is missing the text is
    // empty and each tag reads "(none)".
    const std::string section = at == std::string::npos ? "" : x.substr(at, x.find("</PurchaseInvoices>") - at);
    auto tag = [&](const std::string& name) {
      const auto p = section.find("<" + name + ">");
      if (p == std::string::npos) return std::string("(none)");
      // Skips the name and its two angle brackets to reach the start of the value.
      const auto v = p + name.size() + 2;
      return section.substr(v, section.find('<', v) - v);
    };
    out += "; D406 " + tag("NumberOfEntries") + " " + tag("TotalDebit") + " / " + tag("TotalCredit") +
           (section.find("FZ-11") == std::string::npos ? "" : " with FZ-11");
    return out;
  };
  // In the purchase section the debit is the base alone and the credit the amount owed with VAT:
  // 10700.00 + 2247.00 = 12947.00.
  EXPECT_EQ(figures(), "D394 10700.00 / 2247.00 in 1; position 2247.00 ledger 2247.00; D406 1 10700.00 / 12947.00");
  b.ok("update_received_status", {{"id", held}, {"companyId", b.co}, {"status", "REVIEWED"}});
  const std::string reviewed = figures();
  EXPECT_EQ(reviewed.substr(0, reviewed.find("; D406")), "D394 10900.00 / 2289.00 in 2; position 2289.00 ledger 2289.00");
  // Nineteen characters reach as far as the slash, so the number of invoices and the base,
  // 10700.00 + 200.00, are compared, while the credit total after it is not.
  EXPECT_EQ(reviewed.substr(reviewed.find("; D406"), 19), "; D406 2 10900.00 /") << reviewed;
  EXPECT_NE(reviewed.find("with FZ-11"), std::string::npos) << reviewed;
}
