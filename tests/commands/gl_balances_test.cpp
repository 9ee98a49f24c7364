// The ledger's stored monthly sums against its lines. A random run of the
// documents a company books (invoices and credit notes posted and posted
// again by the month's generation, payments made and deleted, received
// invoices, manual notes added and deleted, VAT and profit-and-loss closings,
// months locked and unlocked, a backup restored) leaves the stored sums equal
// to the lines after every step, and the reports that read them (trial
// balance, ledgers, profit and loss) give what the lines themselves give, for
// ranges of whole months and ranges that cut through a month.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"
#include "db/sqlite.h"
#include "ledger/balances_store.h"

using namespace tavorin;
using support::Decimal;

namespace {

namespace fs = std::filesystem;

Decimal dec(const Json& v) { return Decimal::parse_or_zero(v.get<std::string>()); }
std::string two(const Decimal& d) { return d.round_dp(2).to_fixed(2); }

// One line as the general ledger of every day lists it.
struct Entry {
  std::string date, document;
  Decimal debit, credit;
};

struct BalancesRun {
  books::Books b;
  fixture::TempDir out;  // where the backups go: outside the data folder
  std::mt19937 rng;
  std::vector<std::string> invoices, payments, manual;
  std::vector<std::string> received;
  std::string supplier_cui = "RO16341004";

  explicit BalancesRun(unsigned seed) : rng(seed) { b.ok("seed_standard_accounts", {{"companyId", b.co}}); }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Two months of the year before, so that a year's openings hold a whole year of history.
  static constexpr const char* kMonths[] = {"2025-11", "2025-12", "2026-01", "2026-02",
                                            "2026-03", "2026-04", "2026-05", "2026-06"};
  std::string month() { return kMonths[pick(8)]; }
  std::string day(const std::string& m) {
    const int d = 1 + pick(28);
    return m + (d < 10 ? "-0" : "-") + std::to_string(d);
  }
  std::string amount() { return std::to_string(10 + pick(5000)) + "." + std::to_string(10 + pick(90)); }
  static std::string last_day(const std::string& m) {
    static const char* const ends[] = {"31", "28", "31", "30", "31", "30", "31", "31", "30", "31", "30", "31"};
    return m + "-" + ends[std::stoi(m.substr(5, 2)) - 1];
  }
  // A command a locked month may refuse: the refusal is part of the run.
  bool maybe(const std::string& command, const Json& args) { return b.t.call(command, args).ok; }
  void generate(const std::string& m) { maybe("generate_gl_entries", {{"companyId", b.co}, {"periodFrom", m + "-01"}, {"periodTo", last_day(m)}}); }

  // One step of the run; its name, for the failure message.
  std::string step() {
    const std::string m = month();
    switch (pick(12)) {
      case 0:
      case 1: {
        auto inv = b.invoice().line("Servicii", amount()).date(day(m));
        if (pick(4) == 0) inv.currency("EUR", "4.9750");
        invoices.push_back(inv.marked());
        generate(m);
        return "invoice posted in " + m;
      }
      case 2: {
        if (invoices.empty()) return "nothing";
        const std::string id = invoices[pick(static_cast<int>(invoices.size()))];
        auto r = b.t.call("storno_invoice", {{"invoiceId", id}, {"companyId", b.co}, {"reason", "Retur"}});
        if (r.ok && r.value.contains("id")) {
          b.mark_validated(r.value["id"]);
          generate(m);
        }
        return "credit note, month " + m + " generated again";
      }
      case 3: {
        if (invoices.empty()) return "nothing";
        const std::string id = invoices[pick(static_cast<int>(invoices.size()))];
        auto r = b.t.call("add_payment", {{"args", {{"invoiceId", id}, {"companyId", b.co}, {"amount", "10.00"},
                                                    {"paidAt", day(m)}, {"method", pick(2) ? "cash" : "transfer"}}}});
        if (r.ok) payments.push_back(r.value["id"]);
        generate(m);
        return "payment in " + m;
      }
      case 4: {
        if (payments.empty()) return "nothing";
        const int k = pick(static_cast<int>(payments.size()));
        maybe("delete_payment", {{"paymentId", payments[k]}, {"companyId", b.co}});
        payments.erase(payments.begin() + k);
        for (const char* each : kMonths) generate(each);
        return "payment deleted, every month generated again";
      }
      case 5: {
        received.push_back(b.received().from(supplier_cui, "Furnizor SRL").line("Marfă", amount()).date(day(m)).make());
        generate(m);
        return "received invoice in " + m;
      }
      case 6: {
        const std::string a = amount();
        auto r = b.t.call("create_manual_journal",
                          {{"companyId", b.co}, {"date", day(m)}, {"description", "Notă"},
                           {"lines", Json::array({{{"accountCode", "5311"}, {"debit", a}, {"credit", "0"}},
                                                  {{"accountCode", pick(2) ? "4111" : "628"}, {"debit", "0"}, {"credit", a}}})}});
        if (r.ok) manual.push_back(r.value.get<std::string>());
        return "manual note in " + m;
      }
      case 7: {
        if (manual.empty()) return "nothing";
        const int k = pick(static_cast<int>(manual.size()));
        if (maybe("delete_manual_journal", {{"companyId", b.co}, {"sourceId", manual[k]}})) manual.erase(manual.begin() + k);
        return "manual note deleted";
      }
      case 8:
        maybe("close_vat_period", {{"companyId", b.co}, {"periodFrom", m + "-01"}, {"periodTo", last_day(m)}});
        return "VAT closed for " + m;
      case 9:
        maybe("close_period", {{"companyId", b.co}, {"periodFrom", m + "-01"}, {"periodTo", last_day(m)}});
        return "profit and loss closed for " + m;
      case 10:
        if (pick(2))
          maybe("lock_period", {{"companyId", b.co}, {"period", m}});
        else
          maybe("unlock_period", {{"companyId", b.co}, {"period", m}});
        return "lock of " + m + " changed";
      default: {
        const fs::path zip = out.path() / ("copie-" + std::to_string(pick(1000000)) + ".zip");
        b.ok("export_backup", {{"destPath", zip.string()}});
        manual_journal_after_backup();
        b.ok("import_backup", {{"path", zip.string()}});
        b.t.restart();
        b.t.sign_in("admin");
        return "backup restored";
      }
    }
  }
  // A note written after the backup and gone with the restore.
  void manual_journal_after_backup() {
    b.t.call("create_manual_journal",
             {{"companyId", b.co}, {"date", "2026-02-10"}, {"description", "Pierdută"},
              {"lines", Json::array({{{"accountCode", "5311"}, {"debit", "1.00"}, {"credit", "0"}},
                                     {{"accountCode", "628"}, {"debit", "0"}, {"credit", "1.00"}}})}});
  }

  // Every line of the books as the general ledger of all days lists it, by account.
  std::map<std::string, std::vector<Entry>> lines(const std::optional<std::string>& partner = std::nullopt) {
    Json args{{"companyId", b.co}, {"periodFrom", "2000-01-01"}, {"periodTo", "2099-12-31"}};
    if (partner) args["partnerCui"] = *partner;
    const Json all = b.ok(partner ? "partner_ledger" : "general_ledger", args);
    std::map<std::string, std::vector<Entry>> out;
    for (const auto& a : all)
      for (const auto& e : a["entries"])
        out[a["accountCode"]].push_back({e["date"], e["document"], dec(e["debit"]), dec(e["credit"])});
    return out;
  }
};

// The trial balance, the ledgers' openings and the profit and loss of a range,
// each against the same figures summed from the lines.
void expect_reports_agree(BalancesRun& r, const std::string& first, const std::string& last) {
  SCOPED_TRACE(first + " … " + last);
  const auto lines = r.lines();
  std::map<std::string, std::string> want_tb, want_opening, want_pnl;
  for (const auto& [code, entries] : lines) {
    // The trial balance sums the lines up to `last`, those before `first`
    // into the opening; a ledger's opening is every line before `first`.
    Decimal opening, ledger_opening, debit, credit, pnl;
    for (const auto& e : entries) {
      if (e.date < first) ledger_opening += e.debit - e.credit;
      if (e.date > last) continue;
      if (e.date < first) {
        opening += e.debit - e.credit;
      } else {
        debit += e.debit;
        credit += e.credit;
        if (e.document.find(" INCHID-") == std::string::npos) pnl += e.debit - e.credit;
      }
    }
    if (!opening.is_zero() || !debit.is_zero() || !credit.is_zero())
      want_tb[code] = two(opening) + " " + two(debit) + " " + two(credit);
    want_opening[code] = two(ledger_opening);
    if ((code[0] == '6' || code[0] == '7') && !pnl.is_zero()) want_pnl[code] = two(code[0] == '7' ? -pnl : pnl);
  }
  std::map<std::string, std::string> have_tb;
  const Json tb = r.b.ok("trial_balance", {{"companyId", r.b.co}, {"periodFrom", first}, {"periodTo", last}});
  for (const auto& row : tb["rows"])
    have_tb[row["accountCode"]] = two(dec(row["openingDebit"]) - dec(row["openingCredit"])) + " " +
                                  two(dec(row["periodDebit"])) + " " + two(dec(row["periodCredit"]));
  EXPECT_EQ(have_tb, want_tb);

  std::map<std::string, std::string> have_opening;
  for (const auto& a : r.b.ok("general_ledger", {{"companyId", r.b.co}, {"periodFrom", first}, {"periodTo", last}}))
    have_opening[a["accountCode"]] = two(dec(a["openingDebit"]) - dec(a["openingCredit"]));
  for (const auto& [code, v] : have_opening) EXPECT_EQ(v, want_opening[code]) << code;

  std::map<std::string, std::string> have_pnl;
  const Json pnl = r.b.ok("profit_and_loss", {{"companyId", r.b.co}, {"periodFrom", first}, {"periodTo", last}});
  for (const char* side : {"revenueLines", "expenseLines"})
    for (const auto& l : pnl[side]) have_pnl[l["code"]] = l["amount"];
  // The posted income tax is not a line of its own.
  for (const char* tax : {"691", "698"}) want_pnl.erase(tax);
  EXPECT_EQ(have_pnl, want_pnl);

  // The customer's ledger: its opening from its own lines.
  const auto partner_lines = r.lines(std::string("RO18547290"));
  Json partner = r.b.ok("partner_ledger", {{"companyId", r.b.co}, {"partnerCui", "RO18547290"},
                                           {"periodFrom", first}, {"periodTo", last}});
  for (const auto& a : partner) {
    Decimal opening;
    for (const auto& e : partner_lines.count(a["accountCode"]) ? partner_lines.at(a["accountCode"]) : std::vector<Entry>{})
      if (e.date < first) opening += e.debit - e.credit;
    EXPECT_EQ(two(dec(a["openingDebit"]) - dec(a["openingCredit"])), two(opening)) << a["accountCode"];
  }
}

void expect_stored_equal_lines(BalancesRun& r, const std::string& after) {
  const Json check = r.b.ok("check_gl_balances", {{"companyId", r.b.co}});
  EXPECT_TRUE(check["balanced"].get<bool>()) << "after " << after << ": " << check.dump();
}

TEST(GlBalances, StoredSumsEqualTheLinesThroughARandomRunOfEveryKindOfDocument) {
  for (unsigned seed : {11u, 29u, 47u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BalancesRun r(seed);
    // A company of the same program whose books must never mix in.
    const std::string other = r.b.company({"RO18547290", "Alta Firma SRL"});
    r.b.ok("seed_standard_accounts", {{"companyId", other}});
    r.b.ok("create_manual_journal",
           {{"companyId", other}, {"date", "2026-03-03"}, {"description", "Alta"},
            {"lines", Json::array({{{"accountCode", "5311"}, {"debit", "777.00"}, {"credit", "0"}},
                                   {{"accountCode", "628"}, {"debit", "0"}, {"credit", "777.00"}}})}});
    for (int i = 0; i < 50; ++i) {
      // A document a locked month refuses is part of the run: it writes nothing.
      std::string what;
      try {
        what = r.step();
      } catch (const std::exception& e) {
        what = std::string("a refused write: ") + e.what();
      }
      expect_stored_equal_lines(r, what);
      if (::testing::Test::HasFailure()) return;
    }
    expect_reports_agree(r, "2026-01-01", "2026-12-31");  // whole months, the year
    expect_reports_agree(r, "2026-03-01", "2026-03-31");  // one whole month
    expect_reports_agree(r, "2026-02-10", "2026-05-17");  // cut at both ends
    expect_reports_agree(r, "2026-04-05", "2026-04-20");  // within one month
    expect_reports_agree(r, "2026-03-01", "2026-04-15");  // a whole first month, a cut last one
    expect_reports_agree(r, "2026-06-30", "2026-02-01");  // first after last: the lines themselves
    expect_reports_agree(r, "2025-12-01", "2026-03-31");  // across the years' end
    expect_reports_agree(r, "2025-11-01", "2025-11-30");  // the first month of the books
  }
}

// A repair makes the stored sums again from the lines, and the check names
// what it found before: here a company whose sums were wiped (as an old file
// restored without them would be).
TEST(GlBalances, RepairRebuildsTheSumsTheCheckFindsMissing) {
  books::Books b;
  b.invoice().line("Servicii", "1000.00").date("2026-03-10").marked();
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_TRUE(b.ok("check_gl_balances", {{"companyId", b.co}})["balanced"].get<bool>());
  const std::string before = b.t.call_text("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-04-01"}, {"periodTo", "2026-04-30"}});

  fixture::exec(b.t, "DELETE FROM gl_balance; DELETE FROM gl_partner_balance");
  const Json check = b.ok("check_gl_balances", {{"companyId", b.co}});
  EXPECT_FALSE(check["balanced"].get<bool>());
  EXPECT_GT(check["differenceCount"].get<int>(), 0);
  EXPECT_EQ(check["differences"][0]["storedLines"], 0);
  EXPECT_GT(check["differences"][0]["lineCount"].get<int>(), 0);

  b.t.sign_in("viewer");
  EXPECT_EQ(b.t.call("repair_gl_balances", {{"companyId", b.co}}).ok, false);  // a write of the books
  b.t.sign_in("admin");
  EXPECT_GT(b.ok("repair_gl_balances", {{"companyId", b.co}})["rows"].get<int>(), 0);
  EXPECT_TRUE(b.ok("check_gl_balances", {{"companyId", b.co}})["balanced"].get<bool>());
  EXPECT_EQ(b.t.call_text("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-04-01"}, {"periodTo", "2026-04-30"}}), before);

  // A yearly sum altered alone, as a damaged file would hold it, the months left right: the check names
  // it, the repair mends it.
  fixture::exec(b.t, "UPDATE gl_balance_year SET debit_cents = debit_cents + 100");
  const Json year_check = b.ok("check_gl_balances", {{"companyId", b.co}});
  EXPECT_FALSE(year_check["balanced"].get<bool>());
  ASSERT_FALSE(year_check["differences"].empty());
  EXPECT_EQ(year_check["differences"][0]["table"], "gl_balance_year");
  EXPECT_EQ(year_check["differences"][0]["period"], "2026");
  b.ok("repair_gl_balances", {{"companyId", b.co}});
  EXPECT_TRUE(b.ok("check_gl_balances", {{"companyId", b.co}})["balanced"].get<bool>());
  EXPECT_EQ(b.t.call_text("trial_balance", {{"companyId", b.co}, {"periodFrom", "2026-04-01"}, {"periodTo", "2026-04-30"}}), before);
}

}  // namespace

namespace {

// A writer that keeps the sums itself while it writes many journals cannot
// commit without writing them: the database refuses the commit, and nothing of
// the transaction stays.
TEST(GlBalances, ABatchLeftOpenCannotBeCommitted) {
  books::Books b;
  b.ok("seed_standard_accounts", {{"companyId", b.co}});
  auto c = b.t.pool().acquire();
  {
    db::Transaction tx(*c);
    ledger::balances::Batch batch(*c);
    EXPECT_THROW(tx.commit(), db::Error);
  }
  EXPECT_FALSE(c->in_transaction());
  {
    db::Transaction tx(*c);
    ledger::balances::Batch batch(*c);
    batch.finish();
    tx.commit();
  }
  // The triggers keep the sums again once the batch is closed.
  b.ok("create_manual_journal", {{"companyId", b.co}, {"date", "2026-03-03"}, {"description", "Notă"},
                                 {"lines", Json::array({{{"accountCode", "5311"}, {"debit", "5.00"}, {"credit", "0"}},
                                                        {{"accountCode", "628"}, {"debit", "0"}, {"credit", "5.00"}}})}});
  const Json check = b.ok("check_gl_balances", {{"companyId", b.co}});
  EXPECT_TRUE(check["balanced"].get<bool>()) << check.dump();
  EXPECT_EQ(check["lines"], 2);
}

}  // namespace
