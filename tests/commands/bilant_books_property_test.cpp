// Random books made through the user's commands, one company per seed: every
// balance sheet the program writes from their trial balance balances, and its
// rows are the trial balance's. The documents are of every kind the program
// posts (capital by a manual note, invoices both ways, payments of both sides
// in cash and by bank, reception notes, delivery notes, productions,
// disassemblies, transfers, receipts and issues by hand, stock-takings, fixed
// assets and their depreciation, payroll, expense reports), over two years so
// that both columns of the sheets hold figures, with a loss now and then
// above the capital.
//
// On the exact sums of the rows (before whole lei) the assets equal the debts
// and equity to the ban, and equity is the trial balance's; on the whole-lei
// rows the form's own totals balance within the rounding of their rows; the
// balance summary balances exactly.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "financial_statements/bilant_rows.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using support::Decimal;

namespace {

Decimal dec(const Json& v) { return Decimal::parse_or_zero(v.get<std::string>()); }

// A valid Romanian fiscal code from eight digits (its check digit appended).
std::string fiscal_code(std::uint32_t n) {
  std::string digits = std::to_string(10000000 + n % 89999999);
  static const int key[] = {7, 5, 3, 2, 1, 7, 5, 3, 2};
  std::string padded = std::string(9 - digits.size(), '0') + digits;
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (padded[i] - '0') * key[i];
  int c = sum * 10 % 11;
  if (c == 10) c = 0;
  return "RO" + digits + std::to_string(c);
}

ledger::TrialBalanceRow tb_row(const Json& j) {
  ledger::TrialBalanceRow r;
  r.account_code = j["accountCode"];
  r.account_name = j["accountName"];
  r.opening_debit = dec(j["openingDebit"]);
  r.opening_credit = dec(j["openingCredit"]);
  r.period_debit = dec(j["periodDebit"]);
  r.period_credit = dec(j["periodCredit"]);
  r.closing_debit = dec(j["closingDebit"]);
  r.closing_credit = dec(j["closingCredit"]);
  return r;
}

struct Random {
  std::mt19937 g;
  explicit Random(unsigned seed) : g(seed) {}
  int upto(int n) { return std::uniform_int_distribution<int>(0, n)(g); }
  bool chance(int percent) { return upto(99) < percent; }
  // An amount in lei with cents: 10.00 to 5000.99.
  std::string money() { return std::to_string(10 + upto(4990)) + "." + std::to_string(10 + upto(89)); }
  // A day of the year before the last days of November (in 2025 from August
  // on, when today's VAT rates began).
  std::string date(int year) {
    char buf[16];
    const int month = year == 2025 ? 8 + upto(3) : 1 + upto(10);
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, 1 + upto(27));
    return buf;
  }
};

// One company's random books of 2025 and 2026 (the company b.co): each kind
// of document by chance, in a year of its own, its partners, products and
// warehouses made when first needed.
class RandomBooks {
 public:
  RandomBooks(books::Books& b, Random& r) : b_(b), r_(r) {}

  void make() {
    using Step = void (RandomBooks::*)();
    static const Step steps[] = {&RandomBooks::capital,  &RandomBooks::sales,      &RandomBooks::reception,
                                 &RandomBooks::by_hand,  &RandomBooks::delivery,   &RandomBooks::production,
                                 &RandomBooks::disassembly, &RandomBooks::transfer, &RandomBooks::purchase,
                                 &RandomBooks::stock_count, &RandomBooks::fixed_asset, &RandomBooks::payroll,
                                 &RandomBooks::expenses, &RandomBooks::accruals};
    bool any = false;
    for (Step s : steps)
      if (r_.chance(30)) (this->*s)(), any = true;
    if (!any) sales();
    b_.generate_ledger("2025-01-01", "2026-12-31");
    // The VAT of the months closed onto 4423 or 4424.
    if (r_.chance(40)) b_.ok("close_vat_period", {{"companyId", b_.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-06-30"}});
  }

 private:
  bool cash_drawn_ = false;
  int sales_ = 0;
  int year() { return r_.chance(40) ? 2025 : 2026; }
  // A day late in the year, after its reception notes.
  std::string late(int y) { return std::to_string(y) + "-11-" + std::to_string(10 + r_.upto(18)); }
  const std::string& customer() {
    if (customer_.empty()) customer_ = b_.partner().name("Client").cui(fiscal_code(r_.g())).make();
    return customer_;
  }
  const std::string& goods() {
    if (goods_.empty()) goods_ = b_.product().name("Marfă").code("M").make();
    return goods_;
  }
  const std::string& material() {
    if (material_.empty()) material_ = b_.product().name("Materie").type("materie_prima").code("MP").unit("kg").make();
    return material_;
  }
  const std::string& warehouse() {
    if (main_.empty()) main_ = b_.warehouse_builder().code("MAG1").name("Magazin").make();
    return main_;
  }
  // Only a shortage of stock may refuse a random document.
  template <class F>
  void attempt(F&& f) {
    try {
      f();
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()).find("Stoc insuficient") == std::string::npos) throw;
    }
  }

  // Capital subscribed and paid; without it a loss may exceed the capital.
  void capital() {
    b_.ok("seed_standard_accounts", {{"companyId", b_.co}});
    b_.ok("create_account", {{"companyId", b_.co},
                             {"input", {{"accountCode", "456"},
                                        {"accountName", "Decontări cu asociații privind capitalul"},
                                        {"accountClass", 4}}}});
    const std::string amount = std::to_string(200 + r_.upto(20000)) + ".00";
    auto note = [&](const char* date, const char* debit, const char* credit) {
      b_.ok("create_manual_journal", {{"companyId", b_.co}, {"date", date}, {"description", "Capital"},
                                      {"lines", {{{"accountCode", debit}, {"debit", amount}, {"credit", ""}},
                                                 {{"accountCode", credit}, {"debit", ""}, {"credit", amount}}}}});
    };
    note("2025-08-01", "456", "1012");
    note("2025-08-02", "5121", "456");
  }
  // Cash drawn from the bank once, so the cash box can pay what the books pay in cash.
  void cash_box() {
    if (cash_drawn_) return;
    cash_drawn_ = true;
    b_.ok("seed_standard_accounts", {{"companyId", b_.co}});
    b_.ok("create_manual_journal", {{"companyId", b_.co}, {"date", "2025-01-02"}, {"description", "Numerar din bancă"},
                                    {"lines", {{{"accountCode", "5311"}, {"debit", "100000.00"}, {"credit", ""}},
                                               {{"accountCode", "5121"}, {"debit", ""}, {"credit", "100000.00"}}}}});
  }
  void sales() {
    for (int i = 1 + r_.upto(1); i > 0; --i) {
      const int y = year();
      const std::string inv =
          b_.invoice()
              .to(customer())
              .line("Servicii", r_.money(), r_.chance(80) ? "21" : "11")
              .date(r_.date(y))
              // Dated at random, each in a series of its own (a series is dated in order).
              .series("V" + std::to_string(++sales_))
              .marked();
      if (r_.chance(70)) {
        auto p = b_.payment(inv, std::to_string(1 + r_.upto(9)) + "0.00").date(late(y));
        (r_.chance(50) ? p.cash() : p.bank()).make();
      }
    }
  }
  // Stock received early in a year, for the documents that take from it.
  int stocked() {
    const int y = year();
    if (!received_in_.count(y)) reception(y);
    return y;
  }
  void reception() { reception(year()); }
  void reception(int y) {
    received_in_.insert(y);
    b_.nir()
        .warehouse(warehouse())
        .date(std::to_string(y) + "-08-05")
        .supplier("Furnizor", "RO16341004")
        .line(goods(), std::to_string(5 + r_.upto(20)), r_.money())
        .line(material(), std::to_string(10 + r_.upto(40)), r_.money())
        .make();
  }
  void by_hand() {
    const int y = year();
    b_.ok("record_stock_receipt", {{"input", {{"companyId", b_.co}, {"productId", goods()}, {"entryDate", r_.date(y)},
                                              {"qty", "3"}, {"unitCost", r_.money()}, {"gestiuneId", warehouse()}}}});
    attempt([&] {
      b_.ok("record_stock_issue", {{"input", {{"companyId", b_.co}, {"productId", goods()}, {"entryDate", late(y)},
                                              {"qty", "1"}, {"gestiuneId", warehouse()}}}});
    });
  }
  void delivery() {
    const int y = stocked();
    attempt([&] { b_.aviz().to(customer()).warehouse(warehouse()).date(late(y)).line(goods(), "1", "90").make(); });
  }
  void production() {
    if (finished_.empty()) finished_ = b_.product().name("Produs").type("produs_finit").code("PF").make();
    const int y = stocked();
    attempt([&] {
      b_.production().product(finished_).component(material(), "2").quantity("1").warehouse(warehouse())
          .date(late(y)).make();
    });
  }
  void disassembly() {
    const int y = stocked();
    attempt([&] {
      const std::string d = b_.ok("create_dezmembrare",
                                  {{"input", {{"companyId", b_.co}, {"dismantledProductId", goods()}, {"dismantledQty", 1},
                                              {"dezmembrareDate", late(y)}, {"gestiuneId", warehouse()},
                                              {"lines", Json::array({{{"productId", material()}, {"qty", 2},
                                                                      {"unitFairValue", 1 + r_.upto(5)}}})}}}})
                                ["dezmembrare"]["id"];
      b_.ok("post_dezmembrare", {{"companyId", b_.co}, {"dezmembrareId", d}});
    });
  }
  void transfer() {
    const std::string second = b_.warehouse_builder().code("MAG2").name("Depozit").make();
    const int y = stocked();
    attempt([&] {
      b_.ok("transfer_stock", {{"companyId", b_.co}, {"input", {{"productId", goods()}, {"fromGestiuneId", warehouse()},
                                                                {"toGestiuneId", second}, {"transferDate", late(y)},
                                                                {"qty", "1"}}}});
    });
  }
  // A purchase through the SPV inbox, paid in part by both roads.
  void purchase() {
    b_.sign_in_anaf(b_.co);
    const std::string received = b_.received().from("RO16341004", "Furnizor SRL").number("FZ-" + std::to_string(r_.upto(999)))
                                     .date("2026-02-10").line("Marfă", r_.money()).make();
    cash_box();
    b_.supplier_payment(received, "5.00").cash().date("2026-03-01").make();
    b_.supplier_payment(received, "7.00").bank().date("2026-03-02").make();
  }
  // A count in December finds one unit of the goods missing.
  void stock_count() {
    if (!received_in_.count(2026)) reception(2026);
    const std::string s = b_.ok("create_inventory_session", {{"input", {{"companyId", b_.co}, {"referenceDate", "2026-12-01"},
                                                                       {"fiscalYear", 2026}, {"gestiune", warehouse()}}}})["id"];
    b_.ok("prefill_inventory_session", {{"sessionId", s}, {"companyId", b_.co}});
    for (const auto& l : b_.ok("list_inventory_lines", {{"sessionId", s}, {"companyId", b_.co}})) {
      Decimal q = Decimal::parse_or_zero(l["qtyScriptic"].get<std::string>());
      if (l["itemName"] == "Marfă" && Decimal::from_int(1) <= q) q = q - Decimal::from_int(1);
      b_.ok("update_inventory_line_faptic",
            {{"input", {{"lineId", l["id"]}, {"sessionId", s}, {"companyId", b_.co}, {"qtyFaptic", q.to_string()}}}});
    }
    b_.ok("finalize_inventory_session", {{"sessionId", s}, {"companyId", b_.co}});
    b_.ok("post_inventory_diffs", {{"sessionId", s}, {"companyId", b_.co}});
  }
  void fixed_asset() {
    b_.fixed_asset().code("MF-" + std::to_string(r_.upto(99))).cost(std::to_string(3000 + r_.upto(9000)) + ".00")
        .date("2025-08-10").months(36).set("supplierName", "Utilaje SRL").make();
    b_.ok("run_depreciation", {{"companyId", b_.co}, {"periodFrom", "2025-09-01"}, {"periodTo", "2026-11-30"}});
  }
  void payroll() {
    b_.employee().salary(std::to_string(4100 + r_.upto(3000))).hired("2025-08-01").make();
    b_.payroll("2026-0" + std::to_string(1 + r_.upto(8)));
  }
  void expenses() {
    const std::string e = b_.employee().name("Maria Ionescu").hired("2025-08-01").make();
    cash_box();
    b_.expense_report().employee(e).date("2026-05-18").line("transport", r_.money()).approved("2026-05-20").make();
  }

  // Expenses paid ahead (471) or revenue received ahead (472), spread over months.
  void accruals() {
    b_.ok("seed_standard_accounts", {{"companyId", b_.co}});
    const bool prepaid = r_.chance(50);
    b_.ok("create_accrual", {{"input", {{"companyId", b_.co}, {"kind", prepaid ? "prepaid" : "deferred"},
                                        {"description", "Abonament"}, {"counterAcct", prepaid ? "613" : "706"},
                                        {"totalAmount", r_.money()}, {"startPeriod", "2026-0" + std::to_string(1 + r_.upto(8))},
                                        {"months", 12}}}});
    b_.ok("run_accruals", {{"companyId", b_.co}, {"period", "2026-10"}});
  }

  books::Books& b_;
  Random& r_;
  std::string customer_, goods_, material_, finished_, main_;
  std::set<int> received_in_;
};

Decimal sum(const bilant::BilantExactMap& m, const std::vector<const char*>& rows, char col) {
  Decimal s;
  for (const char* row : rows) {
    auto it = m.find(std::string("F10_") + row + col);
    if (it != m.end()) s += it->second;
  }
  return s;
}

std::int64_t at(const bilant::BilantRowMap& m, const char* row, char col) {
  auto it = m.find(std::string("F10_") + row + col);
  return it == m.end() ? 0 : it->second;
}

}  // namespace

TEST(BilantBooksProperty, EveryBalanceSheetOfRandomBooksBalancesAndIsItsTrialBalance) {
  // One program and one fake ANAF for all the companies.
  books::Books b;
  int with_figures = 0, negative_equity = 0;
  std::map<std::string, int> seen;  // seeds whose books hold the account
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Random r(seed);
    books::CompanyOptions o;
    o.cui = fiscal_code(seed * 7919u);
    o.name = "Firma " + std::to_string(seed) + " SRL";
    b.co = b.company(o);
    b.company_options = o;
    ASSERT_NO_THROW(RandomBooks(b, r).make());
    // Every account these books post to is one of the chart the program seeds.
    b.ok("seed_standard_accounts", {{"companyId", b.co}});
    EXPECT_EQ(fixture::q_text(b.t, "SELECT COALESCE(GROUP_CONCAT(code, ' '), '') FROM (SELECT DISTINCT e.account_code "
                                   "AS code FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id "
                                   "= '" + b.co + "' AND e.account_code NOT IN (SELECT account_code FROM "
                                   "chart_of_accounts WHERE company_id = '" + b.co + "') ORDER BY 1)"),
              "");
    const Json tb = b.ok("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
    std::vector<ledger::TrialBalanceRow> rows;
    for (const auto& j : tb["rows"]) rows.push_back(tb_row(j));
    if (!rows.empty()) ++with_figures;
    for (const auto& t : rows)
      for (const char* code : {"471", "472", "4424", "4423", "436", "421", "371", "2813", "1012"})
        if (t.account_code == code) ++seen[code];

    for (char col : {'1', '2'}) {
      // What the trial balance holds as equity: class 1 without provisions
      // and borrowings, and the result still in classes 6 and 7.
      Decimal equity;
      for (const auto& t : rows) {
        const std::string& c = t.account_code;
        const Decimal net = col == '1' ? t.opening_credit - t.opening_debit : t.closing_credit - t.closing_debit;
        if ((c[0] == '1' && !c.starts_with("15") && !c.starts_with("16")) || c[0] == '6' || c[0] == '7') equity += net;
      }
      // The abridged forms (UU and BS).
      const auto se = bilant::bilant_f10_exact_short(rows);
      const Decimal s_assets = sum(se, {"001", "002", "003", "005", "006", "007", "008", "010"}, col);
      const Decimal s_debts = sum(se, {"013", "016", "017", "018"}, col);
      const Decimal s_equity = sum(se, {"026", "032", "038", "042"}, col);
      EXPECT_EQ(s_equity.to_fixed(2), equity.to_fixed(2)) << "abridged, column " << col;
      EXPECT_EQ(s_assets.to_fixed(2), (s_debts + s_equity).to_fixed(2)) << "abridged, column " << col;
      const auto s = bilant::bilant_f10_rows_short(rows);
      EXPECT_LE(std::abs(at(s, "004", col) + at(s, "009", col) + at(s, "010", col) - at(s, "013", col) -
                         at(s, "016", col) - at(s, "017", col) - at(s, "018", col) - at(s, "049", col)),
                4)
          << "abridged in whole lei, column " << col;
      // The full form (BL).
      const auto fe = bilant::bilant_f10_exact_full(rows);
      const Decimal f_assets = sum(fe, {"001", "002", "003", "004", "005", "006", "008", "009", "010", "011", "012",
                                        "013", "014", "015", "016", "018", "022", "028", "029", "034", "037", "040",
                                        "043"},
                                   col);
      const Decimal f_debts = sum(fe, {"046", "048", "049", "052", "067", "072"}, col);
      const Decimal f_equity = sum(fe, {"080", "081", "086", "087", "090", "095", "097"}, col) -
                               sum(fe, {"096", "098"}, col);
      EXPECT_EQ(f_equity.to_fixed(2), equity.to_fixed(2)) << "full, column " << col;
      if (col == '2' && equity.is_negative()) ++negative_equity;
      EXPECT_EQ(f_assets.to_fixed(2), (f_debts + f_equity).to_fixed(2)) << "full, column " << col;
      const auto f = bilant::bilant_f10_rows_full(rows);
      EXPECT_LE(std::abs(at(f, "055", col) - at(f, "064", col) - at(f, "068", col) - at(f, "079", col) -
                         at(f, "103", col)),
                8)
          << "full in whole lei, column " << col;
    }
    // The balance summary of the ledger page.
    const Json summary = b.ok("bilant", {{"companyId", b.co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-12-31"}});
    EXPECT_TRUE(summary["balanced"].get<bool>());
    EXPECT_EQ(summary["totalAssets"], summary["totalEquityLiabilities"]);
    if (HasFailure()) break;
  }
  EXPECT_GT(with_figures, 190);
  // The books reach the accounts that once broke the sheets: prepaid
  // expenses, VAT to recover, bifunctional settlements, negative equity.
  for (const char* code : {"471", "472", "4424", "4423", "436", "421", "371", "2813", "1012"})
    EXPECT_GT(seen[code], 0) << code;
  EXPECT_GT(negative_equity, 0);
}
