// The period-end postings through the guard and the dispatcher: the VAT
// settlement, the income tax, the closing of classes 6 and 7 into 121 and the
// carry-forward of 121 to 117. The books are filled through post_gl_journal;
// answers are compared as the bridge sends them, journals as stored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ledger/posting.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::validation;
using support::Decimal;

namespace {

// Amounts are decimal text, so a test writes exactly the digits it expects to find in the books.
// They must parse as decimals, because post() uses the parsed value without checking it.
struct Line {
  const char* account;
  const char* debit;
  const char* credit;
};

// A company of the tax regime, its books filled with document journals posted
// as the documents' own engines post them.
struct Books : books::Books {
  // Numbers the documents within one Books, so two postings on the same date still get different
  // sources: "doc-1", "doc-2" and so on.
  int documents = 0;

  // The regime decides which rate and accounts the income tax uses. Tests that name none run as
  // "micro", which is why 250000.00 of revenue gives a tax of 2500.00 in the refusals test below.
  explicit Books(const std::string& regime = "micro") : books::Books(books::CompanyOptions{.tax_regime = regime}) {}
  // One balanced document journal on the date.
  void post(const std::string& date, const std::vector<Line>& lines) {
    std::vector<ledger::GlPostingLine> gl;
    for (const auto& l : lines) gl.push_back({l.account, *Decimal::parse(l.debit), *Decimal::parse(l.credit)});
    // The types written here are not those of any closing, so lines(), header() and journals()
    // asked for VAT_CLOSE, PNL_CLOSE, TAX_CLOSE or ANNUAL_CLOSE do not pick up these documents.
    ledger::GlPosting h{co, "DIVERSE", "TEST", "MANUAL", "doc-" + std::to_string(++documents), date, "", std::nullopt};
    // The journal goes straight to the pool and not through a command, so filling the books does
    // not depend on the dispatcher that the tests examine.
    ledger::post_gl_journal(t.pool(), h, gl);
  }
  // The period is a month as YYYY-MM, while the range closings take full dates and refuse that
  // short form.
  void lock(const std::string& month) { ok("lock_period", {{"companyId", co}, {"period", month}, {"note", nullptr}}); }

  // Returns answers and refusals alike as compact JSON text, so one string comparison covers both.
  // The company id is written over whatever args holds, so a test for another company has to use
  // t.call directly.
  std::string call(const std::string& name, Json args) {
    args["companyId"] = co;
    const auto r = t.call(name, args);
    return r.ok ? compact(r.value) : compact(r.value);
  }
  std::string range_call(const std::string& name, const std::string& from, const std::string& to) {
    return call(name, {{"periodFrom", from}, {"periodTo", to}});
  }
  // The lines of the journal of one source, "account debit credit" in line order.
  std::string lines(const std::string& source_type, const std::string& source_id) {
    // COALESCE turns the NULL of an absent journal into empty text, so a removed closing compares
    // equal to "". Debit and credit are joined as stored, which makes the two decimals part of the
    // comparison. Were two journals kept for one source, the lines of both would appear and the
    // comparison would fail.
    return q_text(t, "SELECT COALESCE(GROUP_CONCAT(x, ' | '), '') FROM (SELECT e.account_code || ' ' || e.debit || ' ' || "
                     "e.credit AS x FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" +
                         co + "' AND j.source_type = '" + source_type + "' AND j.source_id = '" + source_id +
                         "' ORDER BY e.record_id)");
  }
  // transaction_id, date and description of the journal of one source.
  std::string header(const std::string& source_type, const std::string& source_id) {
    // The text starts with the journal id and type, ahead of the transaction id. For range
    // closings the transaction id carries only the last day, while the source id used to find the
    // row carries both ends.
    return q_text(t, "SELECT journal_id || ' ' || journal_type || ' ' || transaction_id || ' ' || transaction_date || ' ' || "
                     "description FROM gl_journal WHERE company_id = '" +
                         co + "' AND source_type = '" + source_type + "' AND source_id = '" + source_id + "'");
  }
  // Counts over the whole database and not just this company. After a repeated run, 1 shows that
  // the earlier journal was replaced and not joined by a second one.
  std::int64_t journals(const std::string& source_type) {
    return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = '" + source_type + "'");
  }
  // Tests take this count before a refused call and compare it afterwards; an unchanged number
  // shows that no lines were added or lost.
  std::int64_t entries() { return q_int(t, "SELECT COUNT(*) FROM gl_entry"); }
};

// The label tells which bound was refused, so the expected text also fixes the order of the checks
// when both bounds are bad.
std::string bad_date(const std::string& label, const std::string& value) {
  return validation(label + " invalidă: '" + value + "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
}

// ---- VAT settlement -----------------------------------------------------------------

TEST(VatSettlement, SettlesCollectedAgainstDeductibleIntoPayableOrRecoverable) {
  struct Case {
    // The net credit wanted on 4427. A negative value stands for a month in which reversals
    // outweigh sales.
    const char* collected;
    const char* deductible;
    // Each balance is cleared on its opposite side, 4427 first and 4426 next, then the difference:
    // 1900.00 - 1200.00 leaves 700.00 to credit on 4423, and 500.00 - 800.00 leaves 300.00 to
    // debit on 4424. Zero amounts get no line. A negative balance changes side instead of sign, so
    // -100.00 collected is cleared by a credit of 100.00 on 4427.
    const char* lines;
    // Only netVat is signed. dePlata and deRecuperat split it into two amounts that are not
    // negative, of which at least one is 0.00.
    const char* answer;
  } cases[] = {
      {"1900.00", "1200.00", "4427 1900.00 0.00 | 4426 0.00 1200.00 | 4423 0.00 700.00",
       R"({"collected":"1900.00","deductible":"1200.00","netVat":"700.00","dePlata":"700.00","deRecuperat":"0.00","entryDate":"2025-03-31","posted":true})"},
      {"500.00", "800.00", "4427 500.00 0.00 | 4426 0.00 800.00 | 4424 300.00 0.00",
       R"({"collected":"500.00","deductible":"800.00","netVat":"-300.00","dePlata":"0.00","deRecuperat":"300.00","entryDate":"2025-03-31","posted":true})"},
      {"640.50", "640.50", "4427 640.50 0.00 | 4426 0.00 640.50",
       R"({"collected":"640.50","deductible":"640.50","netVat":"0.00","dePlata":"0.00","deRecuperat":"0.00","entryDate":"2025-03-31","posted":true})"},
      {"0", "210.00", "4426 0.00 210.00 | 4424 210.00 0.00",
       R"({"collected":"0.00","deductible":"210.00","netVat":"-210.00","dePlata":"0.00","deRecuperat":"210.00","entryDate":"2025-03-31","posted":true})"},
      {"-100.00", "0", "4427 0.00 100.00 | 4424 100.00 0.00",
       R"({"collected":"-100.00","deductible":"0.00","netVat":"-100.00","dePlata":"0.00","deRecuperat":"100.00","entryDate":"2025-03-31","posted":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.collected) + " / " + c.deductible);
    // Fresh books for each case, otherwise the balances and the settlement of the previous case
    // would be counted in this one.
    Books b;
    const Decimal col = *Decimal::parse(c.collected), ded = *Decimal::parse(c.deductible);
    // A zero amount posts no document at all, so the case covers an account without entries and
    // not one that nets to zero.
    if (!col.is_zero())
      b.post("2025-03-10", {{"4111", c.collected, "0"}, {"4427", "0", c.collected}});
    if (!ded.is_zero())
      b.post("2025-03-12", {{"4426", c.deductible, "0"}, {"401", "0", c.deductible}});
    // Analytic accounts, other months and other companies stay out.
    b.post("2025-03-15", {{"4427.01", "0", "55.00"}, {"4111", "55.00", "0"}});
    // One day after the end of the range. If it were counted, the first case would collect 1977.00
    // instead of 1900.00.
    b.post("2025-04-01", {{"4427", "0", "77.00"}, {"4111", "77.00", "0"}});
    EXPECT_EQ(b.range_call("close_vat_period", "2025-03-01", "2025-03-31"), c.answer);
    EXPECT_EQ(b.lines("VAT_CLOSE", "2025-03-01_2025-03-31"), c.lines);
    EXPECT_EQ(b.header("VAT_CLOSE", "2025-03-01_2025-03-31"),
              "DIVERSE VAT_CLOSE REGTVA-2025-03-31 2025-03-31 Regularizare TVA 2025-03-01 … 2025-03-31");
    // A second run replaces the first: one settlement, same amounts.
    EXPECT_EQ(b.range_call("close_vat_period", "2025-03-01", "2025-03-31"), c.answer);
    // The settlement itself debits 4427 and credits 4426 inside the range. If the second run
    // counted those lines, both balances would be zero and nothing would be left to settle.
    EXPECT_EQ(b.lines("VAT_CLOSE", "2025-03-01_2025-03-31"), c.lines);
    EXPECT_EQ(b.journals("VAT_CLOSE"), 1);
  }
}

TEST(VatSettlement, NothingToSettleRemovesTheEarlierSettlementOfTheRange) {
  Books b;
  b.post("2025-03-10", {{"4111", "119.00", "0"}, {"4427", "0", "19.00"}, {"707", "0", "100.00"}});
  // Makes sure there is a settlement to remove; without it the final count of 0 would hold even if
  // nothing were ever deleted.
  ASSERT_NE(b.range_call("close_vat_period", "2025-03-01", "2025-03-31").find("\"posted\":true"), std::string::npos);
  // The sale is taken back: both accounts now stand at zero.
  b.post("2025-03-20", {{"4111", "-119.00", "0"}, {"4427", "0", "-19.00"}, {"707", "0", "-100.00"}});
  EXPECT_EQ(b.range_call("close_vat_period", "2025-03-01", "2025-03-31"),
            R"({"collected":"0.00","deductible":"0.00","netVat":"0.00","dePlata":"0.00","deRecuperat":"0.00","entryDate":"2025-03-31","posted":false})");
  // The old journal is deleted and not rewritten with zero amounts, although the answer still
  // carries an entryDate.
  EXPECT_EQ(b.journals("VAT_CLOSE"), 0);
}

TEST(VatSettlement, DatesAreRealCalendarDatesAndUsedTrimmed) {
  Books b;
  b.post("2025-03-10", {{"4111", "19.00", "0"}, {"4427", "0", "19.00"}});
  const auto before = b.entries();
  // Well formed but not in the calendar, so checking the pattern of digits alone would let it
  // through.
  EXPECT_EQ(b.range_call("close_vat_period", "2025-02-30", "2025-03-31"), bad_date("Data de început", "2025-02-30"));
  // Both bounds are bad and the answer names the start, so the start is checked first.
  EXPECT_EQ(b.range_call("close_vat_period", "2025-3-01", "2025-13-01"), bad_date("Data de început", "2025-3-01"));
  EXPECT_EQ(b.range_call("close_vat_period", "2025-03-01", "31.03.2025"), bad_date("Data de sfârșit", "31.03.2025"));
  EXPECT_EQ(b.entries(), before);
  // The source id is built from the trimmed dates, which is why the header is found below under
  // the id without spaces. With the spaces kept, a later run of the same range would not find this
  // settlement to replace.
  EXPECT_EQ(b.range_call("close_vat_period", " 2025-03-01", "2025-03-31 "),
            R"({"collected":"19.00","deductible":"0.00","netVat":"19.00","dePlata":"19.00","deRecuperat":"0.00","entryDate":"2025-03-31","posted":true})");
  EXPECT_EQ(b.header("VAT_CLOSE", "2025-03-01_2025-03-31"),
            "DIVERSE VAT_CLOSE REGTVA-2025-03-31 2025-03-31 Regularizare TVA 2025-03-01 … 2025-03-31");
}

// ---- refusals shared by the range closings ---------------------------------------------

// Each range closing refuses a locked month where it writes and a range that
// overlaps the closing of another range, and writes nothing then. The VAT and
// the period closings write in every month of their range; the income tax is
// one journal on the range's last day, so only that day's month refuses it: a
// quarter's tax is booked on 31.03 though February's VAT return is filed and
// locks February.
TEST(RangeClosings, RefuseALockedMonthAndAnOverlappingRangeWritingNothing) {
  struct Case {
    const char* command;
    const char* source_type;
    // The texts name February because that is the one month the test locks, also when the refused
    // range is the whole quarter.
    const char* locked_text;
    // True when two different ranges may not share a day. The tax has no such rule, so the test
    // takes another branch for it.
    bool overlap_checked;
    // True when a lock on any month of the range refuses the run; false when only the month of the
    // last day counts.
    bool writes_every_month;
  } cases[] = {
      {"close_vat_period", "VAT_CLOSE",
       "Perioada februarie 2025 este blocată manual — închiderea TVA ar modifica cifrele declarate. "
       "Deblocați perioada.",
       true, true},
      {"close_period", "PNL_CLOSE",
       "Perioada februarie 2025 este blocată manual — închiderea de perioadă nu poate fi repostată. "
       "Deblocați perioada pentru a înregistra o corecție.",
       true, true},
      {"post_income_tax", "TAX_CLOSE",
       "Perioada februarie 2025 este blocată manual — impozitul pe venit/profit nu poate fi repostat. "
       "Deblocați perioada pentru a înregistra o corecție.",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Books b;
    // Each month gets revenue on 704 and VAT on 4427, so all three commands have something to post
    // in January, in March and over the quarter. An empty month would answer posted false and
    // prove nothing about refusals.
    for (const char* d : {"2025-01-10", "2025-02-10", "2025-03-10"})
      b.post(d, {{"4111", "1190.00", "0"}, {"704", "0", "1000.00"}, {"4427", "0", "190.00"}});
    // Gives March a cost and deductible VAT as well (300.00 + 57.00 = 357.00), so its closing has
    // lines on both sides.
    b.post("2025-03-11", {{"628", "300.00", "0"}, {"4426", "57.00", "0"}, {"401", "0", "357.00"}});
    ASSERT_NE(b.range_call(c.command, "2025-03-01", "2025-03-31").find("\"posted\":true"), std::string::npos);
    // The March closing as first posted. Every later step, refused or accepted, must leave these
    // lines as they are.
    const auto lines = b.lines(c.source_type, "2025-03-01_2025-03-31");
    const auto entries = b.entries();

    if (c.overlap_checked) {
      // Three ways to overlap March: a range around it, one that shares only 31 March, and a
      // single day inside it. Both bounds belong to the range, so a start equal to the posted end
      // is already an overlap.
      for (auto [from, to] : {std::pair{"2025-01-01", "2025-03-31"}, {"2025-03-31", "2025-04-30"}, {"2025-03-15", "2025-03-15"}})
        EXPECT_EQ(b.range_call(c.command, from, to),
                  validation(std::string("Perioada ") + from + " … " + to +
                             " se suprapune cu închiderea postată pentru 2025-03-01 … 2025-03-31; reluați închiderea "
                             "pe aceeași perioadă."));
      EXPECT_EQ(b.entries(), entries);
      // A range beside it, and the same range again, are closed; February stays
      // outside every closed range, so only its lock refuses it below.
      EXPECT_NE(b.range_call(c.command, "2025-01-01", "2025-01-31").find("\"posted\":true"), std::string::npos);
      // The same range is exempt from the overlap rule, otherwise a closing could not be run again
      // after a correction.
      EXPECT_NE(b.range_call(c.command, "2025-03-01", "2025-03-31").find("\"posted\":true"), std::string::npos);
      EXPECT_EQ(b.lines(c.source_type, "2025-03-01_2025-03-31"), lines);
    } else {
      // The tax of a quarter and that of one of its months stand side by side.
      EXPECT_NE(b.range_call(c.command, "2025-01-01", "2025-03-31").find("\"posted\":true"), std::string::npos);
      // The journals have different source ids, one for March and one for the quarter, so neither
      // replaces the other.
      EXPECT_EQ(b.journals(c.source_type), 2);
      EXPECT_EQ(b.lines(c.source_type, "2025-03-01_2025-03-31"), lines);
    }

    // The lock comes only after the runs above, since the quarter's tax and the closings beside
    // February had to be tried on open months first.
    b.lock("2025-02");
    // February lies inside the quarter but the tax is dated 31 March, so the run is accepted and
    // replaces the quarter's tax posted above.
    if (!c.writes_every_month)
      EXPECT_NE(b.range_call(c.command, "2025-01-01", "2025-03-31").find("\"posted\":true"), std::string::npos);
    // Counted after the accepted tax run, so only refused calls lie between this number and the
    // comparisons with it.
    const auto locked_entries = b.entries();
    // The quarter also overlaps the closed January and March, yet the answer is the lock's text,
    // so the lock is checked before the overlap.
    if (c.writes_every_month)
      EXPECT_EQ(b.range_call(c.command, "2025-01-01", "2025-03-31"), validation(c.locked_text));
    // Here the last day falls in February too, so the tax is refused along with the other two.
    EXPECT_EQ(b.range_call(c.command, "2025-02-01", "2025-02-28"), validation(c.locked_text));
    EXPECT_EQ(b.entries(), locked_entries);
    EXPECT_EQ(b.lines(c.source_type, "2025-03-01_2025-03-31"), lines);
    // A bound that is not a date never slips past the lock check.
    EXPECT_EQ(b.range_call(c.command, "2025-2", "2025-03-31"), bad_date("Data de început", "2025-2"));
    // The start lies in the locked month, but the malformed end is reported first: dates are
    // checked before locks.
    EXPECT_EQ(b.range_call(c.command, "2025-02-01", "2025-02"), bad_date("Data de sfârșit", "2025-02"));
    EXPECT_EQ(b.entries(), locked_entries);
  }
}

// ---- closing of classes 6 and 7 ---------------------------------------------------------

TEST(PeriodClosing, ClosesEachAccountBySideOfItsBalanceAndTotalsOn121) {
  Books b;
  b.post("2025-03-05", {{"4111", "1000.00", "0"}, {"704", "0", "1000.00"}});
  // Together with the next document this puts 1200.30 on 601, which the closing clears with one
  // line per account and not one per document.
  b.post("2025-03-06", {{"601", "1000.10", "0"}, {"401", "0", "1000.10"}});
  b.post("2025-03-07", {{"601", "200.20", "0"}, {"401", "0", "200.20"}});
  // 0.10 + 0.20 - 0.30 is not exactly zero in binary floating point. Only exact decimals let 628
  // drop out of the closing.
  b.post("2025-03-08", {{"628", "0.10", "0"}, {"628", "0.20", "0"}, {"401", "0", "0.30"}});
  b.post("2025-03-09", {{"401", "0.30", "0"}, {"628", "0", "0.30"}});  // 628 nets to zero
  b.post("2025-03-10", {{"5121", "50.00", "0"}, {"609", "0", "50.00"}});  // an expense with a credit balance
  b.post("2025-04-01", {{"4111", "999.00", "0"}, {"704", "0", "999.00"}});
  // Totals follow the side of the balance and not the class: the 50.00 credit on 609 counts as
  // revenue, 1000.00 + 50.00 = 1050.00. The result is 1050.00 - 1200.30 = -150.30, and
  // entriesCount is the number of lines in the journal.
  EXPECT_EQ(b.range_call("close_period", "2025-03-01", "2025-03-31"),
            R"({"totalRevenue":"1050.00","totalExpense":"1200.30","result":"-150.30","entriesCount":5,"posted":true,"entryDate":"2025-03-31","vat":[]})");
  // Accounts come in code order and the two 121 lines last, revenue on credit and expense on
  // debit, not netted. Both sides add up to 2250.30.
  EXPECT_EQ(b.lines("PNL_CLOSE", "2025-03-01_2025-03-31"),
            "601 0.00 1200.30 | 609 50.00 0.00 | 704 1000.00 0.00 | 121 0.00 1050.00 | 121 1200.30 0.00");
  EXPECT_EQ(b.header("PNL_CLOSE", "2025-03-01_2025-03-31"),
            "DIVERSE PNL_CLOSE INCHID-2025-03-31 2025-03-31 Închidere conturi 6/7 → 121 (2025-03-01 … 2025-03-31)");
  // Closings never count in the balances they close: a second run is the same.
  EXPECT_EQ(b.range_call("close_period", "2025-03-01", "2025-03-31"),
            R"({"totalRevenue":"1050.00","totalExpense":"1200.30","result":"-150.30","entriesCount":5,"posted":true,"entryDate":"2025-03-31","vat":[]})");
  EXPECT_EQ(b.journals("PNL_CLOSE"), 1);

  // Revenue only gives one 121 line; a range with nothing removes its closing.
  EXPECT_EQ(b.range_call("close_period", "2025-04-01", "2025-04-30"),
            R"({"totalRevenue":"999.00","totalExpense":"0.00","result":"999.00","entriesCount":2,"posted":true,"entryDate":"2025-04-30","vat":[]})");
  b.post("2025-04-02", {{"704", "999.00", "0"}, {"4111", "0", "999.00"}});
  EXPECT_EQ(b.range_call("close_period", "2025-04-01", "2025-04-30"),
            R"({"totalRevenue":"0.00","totalExpense":"0.00","result":"0.00","entriesCount":0,"posted":false,"entryDate":"2025-04-30","vat":[]})");
  // The closing that remains is March's; emptying April removed only April's.
  EXPECT_EQ(b.journals("PNL_CLOSE"), 1);
}

// A run that fails half way through its journal leaves the closing it was
// replacing as it was: nothing of the new one, nothing of the old one lost.
TEST(PeriodClosing, AFailureInTheMiddleOfTheJournalLeavesTheEarlierClosingWhole) {
  Books b;
  b.post("2025-03-05", {{"4111", "1000.00", "0"}, {"704", "0", "1000.00"}});
  b.post("2025-03-06", {{"601", "400.00", "0"}, {"401", "0", "400.00"}});
  ASSERT_NE(b.range_call("close_period", "2025-03-01", "2025-03-31").find("\"entriesCount\":4"), std::string::npos);
  const auto before = b.lines("PNL_CLOSE", "2025-03-01_2025-03-31");
  // The row id tells an untouched closing from one that was deleted and rebuilt with the same
  // lines.
  const auto journal = q_text(b.t, "SELECT id FROM gl_journal WHERE source_type = 'PNL_CLOSE'");

  // This expense changes the order of the new journal to 601, 628, 704, so 704 moves from the
  // second line to the third. The trigger below waits for exactly that line and would not fire
  // without this document.
  b.post("2025-03-07", {{"628", "100.00", "0"}, {"401", "0", "100.00"}});
  // The failure comes after two lines are written. In SQLite, RAISE(ABORT) undoes only the failing
  // statement, so the earlier deletes and inserts go back only if the command rolls its
  // transaction back.
  exec(b.t, "CREATE TRIGGER fail_third_line BEFORE INSERT ON gl_entry WHEN NEW.record_id = 3 AND NEW.account_code = '704' "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_EQ(b.range_call("close_period", "2025-03-01", "2025-03-31"), fixture::kDatabase);
  EXPECT_EQ(q_text(b.t, "SELECT id FROM gl_journal WHERE source_type = 'PNL_CLOSE'"), journal);
  EXPECT_EQ(b.lines("PNL_CLOSE", "2025-03-01_2025-03-31"), before);
  // Looks for lines whose journal is gone, which a half-undone run would leave behind and which
  // lines() cannot see because it joins on the journal.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry WHERE journal_pk NOT IN (SELECT id FROM gl_journal)"), 0);

  // With the cause removed the same call must succeed, which also shows that the failed run left
  // no open transaction in the way. The expense is now 400.00 + 100.00.
  exec(b.t, "DROP TRIGGER fail_third_line");
  EXPECT_EQ(b.range_call("close_period", "2025-03-01", "2025-03-31"),
            R"({"totalRevenue":"1000.00","totalExpense":"500.00","result":"500.00","entriesCount":5,"posted":true,"entryDate":"2025-03-31","vat":[]})");
}

// While a run stands inside its transaction, other connections see the books
// without it, and a lock of the month waits for the run's commit.
TEST(PeriodClosing, AReaderNeverSeesAHalfWrittenClosingAndALockWaitsForIt) {
  Books b;
  b.post("2025-03-05", {{"4111", "1000.00", "0"}, {"704", "0", "1000.00"}});
  b.post("2025-03-06", {{"601", "400.00", "0"}, {"401", "0", "400.00"}});
  // Armed before the thread starts, or the run could pass the point before anything stops it.
  test_hooks::arm("ledger.closing.after_first_line");
  // Written by the run thread and read only after join(), so it needs no lock of its own.
  std::string answer;
  std::thread run([&] { answer = b.range_call("close_period", "2025-03-01", "2025-03-31"); });
  ASSERT_TRUE(test_hooks::wait_reached("ledger.closing.after_first_line", std::chrono::seconds(10)));
  EXPECT_EQ(b.journals("PNL_CLOSE"), 0);
  // The two documents with two lines each; the closing line already written is not visible before
  // the commit.
  EXPECT_EQ(b.entries(), 4);
  // Atomic because this thread reads it while the locker may be writing it.
  std::atomic<bool> locked{false};
  std::thread locker([&] {
    b.lock("2025-03");
    locked = true;
  });
  // Gives the lock time to finish if nothing holds it back. Without the pause the check could pass
  // merely because the thread had not started yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(locked.load());
  // Must come before both joins: the run waits for this release and the lock waits for the run.
  test_hooks::release("ledger.closing.after_first_line");
  run.join();
  locker.join();
  EXPECT_TRUE(locked.load());
  EXPECT_EQ(answer,
            R"({"totalRevenue":"1000.00","totalExpense":"400.00","result":"600.00","entriesCount":4,"posted":true,"entryDate":"2025-03-31","vat":[]})");
  // The 4 document lines plus the 4 of the closing: 601, 704 and two on 121.
  EXPECT_EQ(b.entries(), 8);
}

// ---- income tax -------------------------------------------------------------------------

TEST(IncomeTax, EstimatesFromTheStatementOrTakesTheGivenAmount) {
  struct Case {
    // Selects accounts and base. "micro" takes 1% of revenue and ignores expenses, so 250000.00
    // gives 2500.00 on 698/4418. "profit" takes 16% of revenue less expenses, so 10000.00 -
    // 2000.00 gives 1280.00 on 691/4411.
    const char* regime;
    const char* revenue;  // credited on 704
    const char* expense;  // debited on 628
    // A given amount is text and replaces the estimate. It is rounded to two decimals, 1234.567 to
    // 1234.57, and a negative one becomes 0.00.
    Json amount;          // absent when null
    const char* lines;
    // "estimated" tells where the amount came from and "posted" whether a journal was written.
    // Rounding decides the smallest cases: 16% of 0.05 is 0.008 and posts 0.01, while 16% of 0.03
    // is 0.0048, becomes 0.00 and posts nothing.
    const char* answer;
  } cases[] = {
      {"micro", "250000.00", "10000.00", nullptr, "698 2500.00 0.00 | 4418 0.00 2500.00",
       R"({"taxRegime":"micro","expenseAccount":"698","payableAccount":"4418","amount":"2500.00","estimated":true,"posted":true,"entryDate":"2025-03-31"})"},
      {"micro", "250000.00", "0", "1234.567", "698 1234.57 0.00 | 4418 0.00 1234.57",
       R"({"taxRegime":"micro","expenseAccount":"698","payableAccount":"4418","amount":"1234.57","estimated":false,"posted":true,"entryDate":"2025-03-31"})"},
      {"profit", "10000.00", "2000.00", nullptr, "691 1280.00 0.00 | 4411 0.00 1280.00",
       R"({"taxRegime":"profit","expenseAccount":"691","payableAccount":"4411","amount":"1280.00","estimated":true,"posted":true,"entryDate":"2025-03-31"})"},
      {"profit", "0.05", "0", nullptr, "691 0.01 0.00 | 4411 0.00 0.01",
       R"({"taxRegime":"profit","expenseAccount":"691","payableAccount":"4411","amount":"0.01","estimated":true,"posted":true,"entryDate":"2025-03-31"})"},
      {"profit", "0.03", "0", nullptr, "",
       R"({"taxRegime":"profit","expenseAccount":"691","payableAccount":"4411","amount":"0.00","estimated":true,"posted":false,"entryDate":"2025-03-31"})"},
      {"profit", "100.00", "500.00", nullptr, "",
       R"({"taxRegime":"profit","expenseAccount":"691","payableAccount":"4411","amount":"0.00","estimated":true,"posted":false,"entryDate":"2025-03-31"})"},
      // A micro-enterprise whose revenue runs negative owes nothing, never a negative tax.
      {"micro", "-500.00", "0", nullptr, "",
       R"({"taxRegime":"micro","expenseAccount":"698","payableAccount":"4418","amount":"0.00","estimated":true,"posted":false,"entryDate":"2025-03-31"})"},
      {"profit", "10000.00", "0", "-5", "",
       R"({"taxRegime":"profit","expenseAccount":"691","payableAccount":"4411","amount":"0.00","estimated":false,"posted":false,"entryDate":"2025-03-31"})"},
      {"micro", "10000.00", "0", "0", "",
       R"({"taxRegime":"micro","expenseAccount":"698","payableAccount":"4418","amount":"0.00","estimated":false,"posted":false,"entryDate":"2025-03-31"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.regime) + " " + c.revenue + " " + c.amount.dump());
    Books b(c.regime);
    if (!Decimal::parse(c.revenue)->is_zero()) b.post("2025-03-05", {{"4111", c.revenue, "0"}, {"704", "0", c.revenue}});
    if (!Decimal::parse(c.expense)->is_zero()) b.post("2025-03-06", {{"628", c.expense, "0"}, {"401", "0", c.expense}});
    // A tax posted earlier for the period is replaced, and leaves the estimate alone.
    ASSERT_NE(b.call("post_income_tax", {{"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}, {"amount", "777.00"}})
                  .find("\"posted\":true"),
              std::string::npos);
    Json args = {{"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}};
    // The argument is left out for a null case, so these cases test a missing amount; an explicit
    // null is tried in the next test.
    if (!c.amount.is_null()) args["amount"] = c.amount;
    EXPECT_EQ(b.call("post_income_tax", args), c.answer);
    EXPECT_EQ(b.lines("TAX_CLOSE", "2025-03-01_2025-03-31"), c.lines);
    // A case that expects no lines must end with no journal, so the 777.00 posted above has to be
    // removed and not just left unreplaced.
    EXPECT_EQ(b.journals("TAX_CLOSE"), *c.lines ? 1 : 0);
  }
}

TEST(IncomeTax, TheJournalAndTheRefusalsOfItsArguments) {
  Books b;
  b.post("2025-03-05", {{"4111", "250000.00", "0"}, {"704", "0", "250000.00"}});
  const auto entries = b.entries();
  // Only plain decimals with a point are accepted: no comma, no thousands separator and no
  // exponent.
  for (const char* bad : {"abc", "1.234,56", "12,5", "", "1e3"})
    EXPECT_EQ(b.call("post_income_tax", {{"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}, {"amount", bad}}),
              validation(std::string("Suma impozitului invalidă: «") + bad + "»."));
  // A JSON number is turned away by its type before its value is looked at, so the message differs
  // from the one for unreadable text. The answer is a bare JSON string, hence the quotes inside
  // the literal.
  EXPECT_EQ(b.call("post_income_tax", {{"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}, {"amount", 100}}),
            R"("invalid args `amount` for command `post_income_tax`: invalid type: integer `100`, expected a string")");
  EXPECT_EQ(b.call("post_income_tax", {{"periodFrom", "2025-03-01"}, {"periodTo", "2025-02-30"}}),
            bad_date("Data de sfârșit", "2025-02-30"));
  // Goes to t.call directly because Books::call would put the real company id over this one.
  EXPECT_EQ(compact(b.t.call("post_income_tax", {{"companyId", "no-such-company"}, {"periodFrom", "2025-03-01"},
                                                 {"periodTo", "2025-03-31"}})
                        .value),
            fixture::kNotFound);
  EXPECT_EQ(b.entries(), entries);

  // An explicit null amount means the same as none, so the tax is estimated. The spaces around the
  // dates are trimmed before they enter the source id.
  EXPECT_NE(b.call("post_income_tax", {{"periodFrom", "2025-03-01 "}, {"periodTo", " 2025-03-31"}, {"amount", nullptr}})
                .find("\"amount\":\"2500.00\",\"estimated\":true"),
            std::string::npos);
  EXPECT_EQ(b.header("TAX_CLOSE", "2025-03-01_2025-03-31"),
            "DIVERSE TAX_CLOSE IMPOZIT-2025-03-31 2025-03-31 Impozit pe venit 2025-03-01 … 2025-03-31");
  // The statement of the period now shows the posted tax, and a second run
  // estimates as the first did: the tax posted does not count in its own base.
  const auto pnl = b.range_call("profit_and_loss", "2025-03-01", "2025-03-31");
  // 250000.00 - 2500.00 = 247500.00, with the tax taken from the posted journal and no longer
  // estimated.
  EXPECT_NE(pnl.find(R"("incomeTax":"2500.00","incomeTaxEstimated":false,"netResult":"247500.00")"), std::string::npos)
      << pnl;
  EXPECT_NE(b.range_call("post_income_tax", "2025-03-01", "2025-03-31").find("\"amount\":\"2500.00\""),
            std::string::npos);
  EXPECT_EQ(b.journals("TAX_CLOSE"), 1);
}

// ---- carry-forward -----------------------------------------------------------------------

TEST(AnnualClose, CarriesTheYearsResultOn121To117OnTheFirstOfJanuary) {
  Books b;
  // The balance of 121 is posted directly, without running close_period, so the test depends only
  // on what stands on the account.
  b.post("2025-03-31", {{"704", "1500.00", "0"}, {"121", "0", "1500.00"}});
  b.post("2025-06-30", {{"121", "500.00", "0"}, {"601", "0", "500.00"}});
  // Credits less debits of the year on 121: 1500.00 - 500.00 = 1000.00, a profit. The profit is
  // cleared by a debit on 121; a loss swaps the two accounts.
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2025}}),
            R"({"year":2025,"result121":"1000.00","kind":"profit","posted":true,"entryDate":"2026-01-01"})");
  EXPECT_EQ(b.lines("ANNUAL_CLOSE", "2025"), "121 1000.00 0.00 | 117 0.00 1000.00");
  EXPECT_EQ(b.header("ANNUAL_CLOSE", "2025"),
            "DIVERSE ANNUAL_CLOSE REPORTAT-2025 2026-01-01 Închidere anuală 121 → 117 (rezultat 2025)");
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2025}}),
            R"({"year":2025,"result121":"1000.00","kind":"profit","posted":true,"entryDate":"2026-01-01"})");
  EXPECT_EQ(b.journals("ANNUAL_CLOSE"), 1);

  // The next year leaves the carry-forward dated on its first day out.
  b.post("2026-12-31", {{"121", "1000.00", "0"}, {"601", "0", "1000.00"}});
  // The 2025 carry-forward debited 121 with 1000.00 on 2026-01-01. If it counted in 2026, the
  // result would be -2000.00 instead of -1000.00.
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2026}}),
            R"({"year":2026,"result121":"-1000.00","kind":"loss","posted":true,"entryDate":"2027-01-01"})");
  EXPECT_EQ(b.lines("ANNUAL_CLOSE", "2026"), "117 1000.00 0.00 | 121 0.00 1000.00");

  // A year whose 121 nets to zero removes its carry-forward.
  b.post("2026-12-31", {{"704", "1000.00", "0"}, {"121", "0", "1000.00"}});
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2026}}),
            R"({"year":2026,"result121":"0.00","kind":"zero","posted":false,"entryDate":"2027-01-01"})");
  // The one left belongs to 2025; only the journal of the year being closed is removed.
  EXPECT_EQ(b.journals("ANNUAL_CLOSE"), 1);
}

TEST(AnnualClose, RefusesALockedMonthOfTheYearAndALockedJanuaryAfterIt) {
  Books b;
  b.post("2025-03-31", {{"704", "1500.00", "0"}, {"121", "0", "1500.00"}});
  b.lock("2026-02");  // another month of the next year does not stop it
  EXPECT_NE(b.call("post_annual_close", {{"year", 2025}}).find("\"posted\":true"), std::string::npos);
  const auto lines = b.lines("ANNUAL_CLOSE", "2025");
  // January 2026 holds the entry date of the 2025 carry-forward, so its lock refuses the run even
  // though the whole of 2025 is open.
  b.lock("2026-01");
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2025}}),
            validation("Perioada ianuarie 2026 este blocată manual — închiderea anuală 2025 nu poate fi "
                       "(re)postată. Deblocați perioada pentru a continua."));
  // January 2026 is still locked, yet the answer below names July: the months of the year are
  // checked before the January after it, and the earliest locked one is reported.
  b.lock("2025-07");
  b.lock("2025-11");
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2025}}),
            validation("Perioada iulie 2025 este blocată manual — închiderea anuală nu poate fi repostată. "
                       "Deblocați perioada pentru a înregistra o corecție."));
  EXPECT_EQ(b.lines("ANNUAL_CLOSE", "2025"), lines);
  // Compares only the beginning of the message, at position 0, and leaves its wording about the
  // fractional number open.
  EXPECT_EQ(b.call("post_annual_close", {{"year", 2025.5}}).find(R"("invalid args `year` for command `post_annual_close`)"),
            0u);
}

}  // namespace
