// The posting services on a real database: the stored amount form, the exact
// balance, the replacement of a source's journal, the lock check of the new and
// the replaced month inside the transaction, the partner fields, the date check,
// the stock journal, and the program accounts a chart gains when posted to.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "ledger/partner_ids.h"
#include "ledger/posting.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using ledger::Decimal;
using ledger::GlPosting;
using ledger::GlPostingLine;

namespace {

// The text must be one that Decimal::parse accepts, because the optional it returns is
// dereferenced without a check.
Decimal dec(const char* s) { return *Decimal::parse(s); }

// A company's books with the posting services called on them directly.
struct Books : books::Books {
  // Leaves the transaction id, description and partner fields at their defaults, so a test sees
  // what the posting stores for them. The source type and source id name the document: two headers
  // with the same id in one test mean the same document, and the second posting replaces the
  // first.
  GlPosting header(const std::string& source_id, const std::string& date = "2025-03-14") {
    GlPosting h;
    h.company_id = co;
    h.journal_id = "DIVERSE";
    h.journal_type = "TEST";
    h.source_type = "MANUAL";
    h.source_id = source_id;
    h.transaction_date = date;
    return h;
  }
  // Uses the pool form, which needs no open transaction from the caller, unlike the connection
  // form that takes a db::Connection. Returns the id of the gl_journal row just written.
  std::string post(const GlPosting& h, const std::vector<GlPostingLine>& lines) {
    return ledger::post_gl_journal(t.pool(), h, lines);
  }
  // The error text of a refused posting, "" when it went through.
  std::string refusal(const GlPosting& h, const std::vector<GlPostingLine>& lines) {
    // Only AppError is turned into text. An exception of another type leaves the helper and fails
    // the test, so a database error cannot pass for a refusal by the ledger.
    try {
      post(h, lines);
      return "";
    } catch (const AppError& e) {
      return e.text();
    }
  }
  // Counts the rows of the whole database, not those of one source, so a journal left behind by a
  // replacement shows up here even when the source's own lines look right.
  std::int64_t journals() { return q_int(t, "SELECT COUNT(*) FROM gl_journal"); }
  std::int64_t entries() { return q_int(t, "SELECT COUNT(*) FROM gl_entry"); }
  // Renders a source's entries as "record account debit/credit;" in record order, using the stored
  // texts unparsed so that "100" and "100.00" stay different. Gives "" when the source has no
  // journal or its journal has no lines. The filter is the source id alone, so ids must not be
  // shared between source types within one test.
  std::string lines_of(const std::string& source) {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT e.record_id, e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
        "WHERE j.source_id = ?1 ORDER BY e.record_id");
    st.bind(1, source);
    std::string out;
    while (st.step())
      out += std::to_string(st.get_int(0)) + " " + st.get_text(1) + " " + st.get_text(2) + "/" + st.get_text(3) + ";";
    return out;
  }
  // A month is locked with a "YYYY-MM" text. Tests post their starting journals before calling
  // this, since a posting dated in a locked month is refused.
  void lock(const std::string& period) { ok("lock_period", {{"companyId", co}, {"period", period}, {"note", nullptr}}); }
  void unlock(const std::string& period) { ok("unlock_period", {{"companyId", co}, {"period", period}}); }
};

// The two amounts are given separately so that a test can write a pair that does not balance, or
// one that balances only after cutting.
std::vector<GlPostingLine> pair_of(const char* debit, const char* credit) {
  return {{"5121", dec(debit), Decimal{}}, {"411", Decimal{}, dec(credit)}};
}

}  // namespace

TEST(LedgerPosting, StoresTwoDecimalsCutNotRoundedAndRefusesWhatWouldNotBalanceAsStored) {
  Books b;
  struct Case {
    const char* debit;
    const char* credit;
    const char* stored;  // the lines as stored, or the refusal
  };
  // Cutting goes towards zero and is done before the comparison. 12.345 and 12.349 both become
  // 12.34 and balance; -12.349 becomes -12.34, not -12.35; -0.00 loses its sign. The refusal text
  // quotes the cut amounts too, so 99.995 is reported as 99.99 with a difference of 0.01.
  const Case cases[] = {
      {"12.345", "12.349", "1 5121 12.34/0.00;2 411 0.00/12.34;"},
      {"-12.349", "-12.34", "1 5121 -12.34/0.00;2 411 0.00/-12.34;"},
      {"100", "100.00", "1 5121 100.00/0.00;2 411 0.00/100.00;"},
      {"-0.00", "0", "1 5121 0.00/0.00;2 411 0.00/0.00;"},
      // 99.995 is stored as 99.99: a journal that looked balanced within half a
      // ban would be stored one ban short.
      {"100.00", "99.995", "GL dezechilibrat pentru s: Σdebit=100.00 Σcredit=99.99 diferenta=0.01"},
      {"100.00", "99.99", "GL dezechilibrat pentru s: Σdebit=100.00 Σcredit=99.99 diferenta=0.01"},
      {"0.5", "1.25", "GL dezechilibrat pentru s: Σdebit=0.50 Σcredit=1.25 diferenta=0.75"},
  };
  for (const auto& c : cases) {
    // The cases share the source "s", so an accepted case replaces the journal of the one before
    // it. The posting has to run before lines_of reads the result in the next statement.
    const std::string err = b.refusal(b.header("s"), pair_of(c.debit, c.credit));
    EXPECT_EQ(err.empty() ? b.lines_of("s") : err, c.stored) << c.debit << " / " << c.credit;
  }
  // Calls the balance check directly on built entries, without a database, to pin the error's kind
  // and its display text; the cases above compare text() only.
  try {
    ledger::ensure_journal_balanced({ledger::plain_gl_entry(1, "x", dec("100.00"), {}),
                                     ledger::plain_gl_entry(2, "y", {}, dec("99.99"))},
                                    "abc");
    ADD_FAILURE() << "balanced";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    EXPECT_EQ(e.display(), "GL dezechilibrat pentru abc: Σdebit=100.00 Σcredit=99.99 diferenta=0.01");
  }
  // Both sums of an empty list are zero, so it counts as balanced.
  EXPECT_NO_THROW(ledger::ensure_journal_balanced({}, "empty"));
}

TEST(LedgerPosting, PostingASourceAgainReplacesItsJournalWhole) {
  Books b;
  const std::string first = b.post(b.header("doc-1"), pair_of("10", "10"));
  b.post(b.header("doc-2"), pair_of("1", "1"));
  // Three lines replace two, on other accounts, so a line kept from the first posting or a wrong
  // numbering would be visible in lines_of.
  const std::string second = b.post(b.header("doc-1"), {{"371", dec("7"), {}}, {"401", {}, dec("3")}, {"404", {}, dec("4")}});
  // A replacement gets a new journal id: a caller that kept the old one no longer points at a row.
  EXPECT_NE(first, second);
  EXPECT_EQ(b.journals(), 2);
  // Three lines of the new doc-1 and two of the untouched doc-2; if the old lines stayed there
  // would be seven.
  EXPECT_EQ(b.entries(), 5);
  EXPECT_EQ(b.lines_of("doc-1"), "1 371 7.00/0.00;2 401 0.00/3.00;3 404 0.00/4.00;");
  EXPECT_EQ(q_text(b.t, "SELECT id FROM gl_journal WHERE source_id = 'doc-1'"), second);
  // With no transaction id in the header the source id is stored in its place. The description
  // must be stored as an empty text, because in SQL a NULL there would make the whole
  // concatenation NULL.
  EXPECT_EQ(q_text(b.t, "SELECT transaction_id || '|' || description || '|' || COALESCE(customer_id, 'NULL') "
                        "FROM gl_journal WHERE source_id = 'doc-1'"),
            "doc-1||NULL");
  // An empty list balances and leaves a header without lines.
  b.post(b.header("doc-1"), {});
  // Only the two lines of doc-2 remain, while both headers are still there.
  EXPECT_EQ(b.entries(), 2);
  EXPECT_EQ(b.journals(), 2);
}

TEST(LedgerPosting, LockedMonthsOfTheNewAndOfTheReplacedJournalRefuseAndWriteNothing) {
  Books b;
  const std::string kLocked =
      "Perioada martie 2025 este blocată manual — nota contabilă nu poate fi postată. Deblocați perioada "
      "pentru a înregistra o corecție.";
  // Posted while March is still open; this is the journal that the refused replacements below must
  // leave as it is.
  b.post(b.header("doc", "2025-03-10"), pair_of("50", "50"));
  b.lock("2025-03");
  EXPECT_EQ(b.refusal(b.header("doc", "2025-03-20"), pair_of("60", "60")), kLocked);
  // Moving the document out of the locked month would change that month too.
  EXPECT_EQ(b.refusal(b.header("doc", "2025-04-02"), pair_of("60", "60")), kLocked);
  // This source has no earlier journal, so the refusal can come only from the new date, here the
  // last day of the locked month.
  EXPECT_EQ(b.refusal(b.header("new", "2025-03-31"), pair_of("1", "1")), kLocked);
  // A replacement removes the old journal as well as writing the new one, so the check has to come
  // before the removal or be undone with it. The old lines still being there proves that nothing
  // was lost in the three refusals.
  EXPECT_EQ(b.lines_of("doc"), "1 5121 50.00/0.00;2 411 0.00/50.00;");
  EXPECT_EQ(b.journals(), 1);
  // The lock check reads on the posting's own transaction.
  {
    // The inner block returns the connection and ends the uncommitted transaction before the month
    // is unlocked through the application.
    auto c = b.t.pool().acquire();
    db::Transaction tx(*c);
    EXPECT_THROW(ledger::post_gl_journal(*c, b.header("x", "2025-03-01"), pair_of("1", "1")), AppError);
  }
  b.unlock("2025-03");
  // With March open again the same move to April goes through, which shows that the earlier
  // refusal came from the replaced journal's month and not from April.
  EXPECT_EQ(b.refusal(b.header("doc", "2025-04-02"), pair_of("60", "60")), "");
  EXPECT_EQ(q_text(b.t, "SELECT transaction_date FROM gl_journal WHERE source_id = 'doc'"), "2025-04-02");
}

// An engine writing its own journal with the raw inserts cannot get past the
// date and the lock either.
TEST(LedgerPosting, TheRawInsertsStillGuardDateAndLock) {
  // The old journal is written first and its month locked afterwards, so that the deletion below
  // has a row in a locked month to refuse.
  Books b;
  b.post(b.header("old", "2025-03-10"), pair_of("5", "5"));
  b.lock("2025-03");
  auto c = b.t.pool().acquire();
  db::Transaction tx(*c);
  ledger::GlJournal j{"j1", b.co, "DIVERSE", "X", "n", "2025-03-31", std::nullopt, "STOCK", "s", std::nullopt, std::nullopt};
  // Returns "written" on success, which cannot be mistaken for an error text. The writes run one
  // after another on the same transaction, and the refused ones leave it usable for the last.
  auto refusal = [&](auto&& write) {
    try {
      write();
      return std::string("written");
    } catch (const AppError& e) {
      return e.text();
    }
  };
  EXPECT_EQ(refusal([&] { ledger::insert_gl_journal(*c, j); }),
            "Perioada martie 2025 este blocată manual — nota contabilă nu poate fi postată. Deblocați "
            "perioada pentru a înregistra o corecție.");
  // Deleting is checked against the date of the stored journal, and its message says the note
  // cannot be deleted where the insert says it cannot be posted.
  EXPECT_EQ(refusal([&] { ledger::delete_source_journal(*c, b.co, "MANUAL", "old"); }),
            "Perioada martie 2025 este blocată manual — nota contabilă nu poate fi ștearsă. Deblocați "
            "perioada pentru a înregistra o corecție.");
  // The raw insert does not trim: a leading blank is refused here, whereas post_gl_journal trims
  // the date first and accepts it.
  j.transaction_date = " 2025-04-01";
  EXPECT_EQ(refusal([&] { ledger::insert_gl_journal(*c, j); }),
            "Data documentului invalidă: ' 2025-04-01' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  j.transaction_date = "2025-04-01";
  EXPECT_EQ(refusal([&] { ledger::insert_gl_journal(*c, j); }), "written");
}

TEST(LedgerPosting, DatesMustBeRealCalendarDaysAndAreStoredTrimmed) {
  Books b;
  // The texts cover a month without its leading zero, a day that does not exist, an empty text, a
  // month alone and the day-first order. The message quotes the input unchanged, so the empty one
  // shows as ''.
  for (const char* bad : {"2025-3-05", "2025-02-30", "", "2025-03", "14.03.2025"})
    EXPECT_EQ(b.refusal(b.header("d", bad), pair_of("1", "1")),
              std::string("Data documentului invalidă: '") + bad +
                  "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  EXPECT_EQ(b.journals(), 0);
  b.lock("2026-03");
  // Blanks around the date no longer slip past the lock check.
  EXPECT_NE(b.refusal(b.header("d", " 2026-03-12"), pair_of("1", "1")), "");
  // April is open, so the date passes once the blank and the tab are trimmed; the next check reads
  // the trimmed form back from the row.
  EXPECT_EQ(b.refusal(b.header("d", " 2026-04-12\t"), pair_of("1", "1")), "");
  EXPECT_EQ(q_text(b.t, "SELECT transaction_date FROM gl_journal"), "2026-04-12");
}

TEST(LedgerPosting, ConnectionFormsRefuseOutsideATransactionAndRollBackWithTheCaller) {
  Books b;
  {
    // The connection form needs the caller's transaction and throws db::Error without one. That is
    // a mistake of the calling code, so it is not an AppError meant for the user.
    auto c = b.t.pool().acquire();
    EXPECT_THROW(ledger::post_gl_journal(*c, b.header("a"), pair_of("1", "1")), db::Error);
  }
  {
    auto c = b.t.pool().acquire();
    // Both services write on this one transaction and neither commits it, so letting it go out of
    // scope takes back both journals.
    db::Transaction tx(*c);
    ledger::post_gl_journal(*c, b.header("a"), pair_of("1", "1"));
    ledger::post_stock_movement(*c, b.co, "D", "2025-03-01", "371", dec("5"), true, false);
    // dropped without commit
  }
  EXPECT_EQ(b.journals(), 0);
}

TEST(LedgerPosting, PartnerLinesCarryTheTaxCodeAndTheirSide) {
  Books b;
  auto h = b.header("p");
  h.partner_cui = "RO 123";
  // One line for each outcome: 4111 gets the customer id, 401 the supplier id, and 4426 neither id
  // nor tax code although the header has a partner. The tax code is stored as typed, "RO 123",
  // while the ids carry the normalised 00123.
  b.post(h, {{"4111", dec("119"), {}}, {"401", {}, dec("19")}, {"4426", {}, dec("100")}});
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(account_code || ':' || COALESCE(partner_cui,'-') || ':' || "
                        "COALESCE(customer_id,'-') || ':' || COALESCE(supplier_id,'-') || ':' || tax_type || ':' || "
                        "tax_code, ' ') FROM (SELECT * FROM gl_entry ORDER BY record_id)"),
            "4111:RO 123:00123:-:000:000000 401:RO 123:-:00123:000:000000 4426:-:-:-:000:000000");
  // A blank tax code is still stored as it came, but no customer id is made from it.
  h.partner_cui = "  ";
  b.post(h, {{"4111", dec("1"), {}}, {"708", {}, dec("1")}});
  EXPECT_EQ(q_text(b.t, "SELECT '[' || partner_cui || ']' || COALESCE(customer_id, 'NULL') FROM gl_entry "
                        "WHERE account_code = '4111'"),
            "[  ]NULL");

  struct Case {
    const char* code;
    bool partner;
  };
  // The match is by prefix: 4011 and 4621 follow 401 and 462, while 41 is too short to match and
  // 4426 belongs to no partner prefix.
  for (auto c : {Case{"401", true}, Case{"4011", true}, Case{"4621", true}, Case{"4118", true}, Case{"419", true},
                 Case{"41", false}, Case{"4426", false}, Case{"5121", false}, Case{"", false}})
    EXPECT_EQ(ledger::is_partner_account(c.code), c.partner) << c.code;
  // The pair is customer id first, supplier id second. The side is decided apart from
  // is_partner_account: 41 still yields a customer id here though it is not a partner account.
  EXPECT_EQ(ledger::partner_side_ids("462", std::string("123")).second, "00123");
  EXPECT_EQ(ledger::partner_side_ids("41", std::string("123")).first, "00123");
  EXPECT_FALSE(ledger::partner_side_ids("401", std::nullopt).second);
}

TEST(LedgerPosting, SaftPartnerIdForms) {
  struct Case {
    const char* primary;
    const char* fallback;
    const char* id;
  };
  // A primary that is digits after an optional RO in either case gives "00" plus the digits.
  // Anything else gives "04" plus its letters and digits, so "Ro-123" becomes 04123. When the
  // primary leaves nothing the fallback is used, always with "04" and with its RO kept; when both
  // leave nothing the id is "0". The last case keeps 33 of 40 characters, 35 with the prefix.
  const Case cases[] = {
      {" ro 123 ", "", "00123"}, {"RO123", "", "00123"},     {"123", "", "00123"},
      {"RO", "", "0"},           {"RO  ", "x-1", "04x1"},   {"R", "", "04R"},
      {"Ro-123", "", "04123"},   {"de 811 234", "", "04de811234"},
      {"--", "...", "0"},        {"", "123", "04123"},      {"", "RO123", "04RO123"},
      {"", "  ", "0"},
      {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ", "", "04ABCDEFGHIJABCDEFGHIJABCDEFGHIJABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(ledger::saft_partner_id(c.primary, c.fallback), c.id) << c.primary;
}

TEST(LedgerPosting, ParseGlAmountReadsStoredTextsExactly) {
  EXPECT_EQ(ledger::parse_gl_amount(" 12.50 ").to_string(), "12.50");
  // Empty text and a decimal comma both read as zero rather than throwing, so a caller cannot tell
  // an unreadable amount from a real zero.
  EXPECT_EQ(ledger::parse_gl_amount("").to_string(), "0");
  EXPECT_EQ(ledger::parse_gl_amount("12,50").to_string(), "0");
  EXPECT_EQ(ledger::gl_amount_text(dec("-0.001")), "0.00");
  EXPECT_EQ(ledger::gl_amount_text(dec("1234.5")), "1234.50");
}

TEST(LedgerPosting, StockMovementJournals) {
  Books b;
  // Joins the header's fields and the entries in one text, so a single comparison covers the whole
  // stock journal of a reference.
  auto lines = [&](const std::string& ref) {
    return q_text(b.t, "SELECT journal_id || '/' || journal_type || '/' || transaction_id || '/' || description "
                       "FROM gl_journal WHERE source_type = 'STOCK' AND source_id = '" + ref + "'") +
           " " + b.lines_of(ref);
  };
  // The first flag is the direction: true debits the stock account and credits its counter
  // account, false does the reverse. The second flag asks for deletion only.
  ledger::post_stock_movement(b.t.pool(), b.co, "D", "2025-03-05", "371", dec("1000.00"), true, false);
  EXPECT_EQ(lines("D"), "STOCURI/STOCK/STK-D/Recepție stoc 1 371 1000.00/0.00;2 607 0.00/1000.00;");
  ledger::post_stock_movement(b.t.pool(), b.co, "E", "2025-03-05", "301", dec("250.00"), false, false);
  EXPECT_EQ(lines("E"), "STOCURI/STOCK/STK-E/Descărcare gestiune 1 601 250.00/0.00;2 301 0.00/250.00;");
  // The same reference on another day replaces the journal of the first day instead of adding a
  // second one.
  ledger::post_stock_movement(b.t.pool(), b.co, "D", "2025-03-06", "371", dec("400"), true, false);
  EXPECT_EQ(lines("D"), "STOCURI/STOCK/STK-D/Recepție stoc 1 371 400.00/0.00;2 607 0.00/400.00;");
  // A zero amount removes the reference's journal and writes none. The next call deletes with an
  // empty date, which is accepted because nothing new is dated. Together they bring the count back
  // to zero.
  ledger::post_stock_movement(b.t.pool(), b.co, "E", "2025-03-05", "301", dec("0"), false, false);
  ledger::post_stock_movement(b.t.pool(), b.co, "D", "", "371", dec("9"), true, true);
  EXPECT_EQ(b.journals(), 0);

  struct Case {
    const char* stock;
    const char* counter;
  };
  // Matching is by prefix, as 3021 shows for 302, and an account with no rule of its own, such as
  // 4428 or the short 37, falls back to 607.
  for (auto c : {Case{"301", "601"}, Case{"3021", "602"}, Case{"303", "603"}, Case{"345", "711"}, Case{"348", "711"},
                 Case{"381", "608"}, Case{"371", "607"}, Case{"4428", "607"}, Case{"37", "607"}})
    EXPECT_EQ(ledger::stock_expense_account(c.stock), c.counter) << c.stock;

  ledger::post_stock_movement(b.t.pool(), b.co, "F", "2025-04-01", "345", dec("10"), true, false);
  b.lock("2025-04");
  const std::string kLocked =
      "Perioada aprilie 2025 este blocată manual — mișcarea de stoc nu poate fi postată. Deblocați perioada "
      "pentru a înregistra o corecție.";
  // The new date lies in an open month, so both rounds are refused because of the April journal
  // that would be replaced or deleted.
  for (bool delete_only : {false, true}) {
    try {
      ledger::post_stock_movement(b.t.pool(), b.co, "F", "2025-05-01", "345", dec("12"), true, delete_only);
      ADD_FAILURE() << "posted";
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), kLocked);
    }
  }
  EXPECT_EQ(lines("F"), "STOCURI/STOCK/STK-F/Recepție stoc 1 345 10.00/0.00;2 711 0.00/10.00;");
}

TEST(LedgerPosting, AChartGainsTheProgramAccountsItLacksWhenPostedTo) {
  Books b;
  // An empty chart stays empty, so it can still be seeded whole.
  ledger::post_stock_movement(b.t.pool(), b.co, "A", "2025-03-05", "345", dec("10"), true, false);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM chart_of_accounts"), 0);
  // One account is enough for the chart to count as started, and from then on a posting adds the
  // program account it needs.
  b.ok("create_account", {{"companyId", b.co}, {"input", {{"accountCode", "345"}, {"accountName", "Produse finite"}}}});
  ledger::post_stock_movement(b.t.pool(), b.co, "A", "2025-03-05", "345", dec("10"), true, false);
  // A second posting to the same counter account must not add it again; the query below would then
  // list 711 twice.
  ledger::post_stock_movement(b.t.pool(), b.co, "B", "2025-03-05", "345", dec("11"), true, false);
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(account_code || ':' || account_name || ':' || account_class, '|') FROM "
                        "chart_of_accounts WHERE account_code <> '345'"),
            "711:Venituri aferente costurilor stocurilor de produse:7");
}

// Random journals with amounts of zero to four decimals: each one is either
// stored with Σdebit = Σcredit on its stored texts, or refused and not stored
// at all, exactly when its amounts cut to two decimals do not balance.
TEST(LedgerPosting, EveryStoredJournalBalancesOnItsStoredTexts) {
  Books b;
  // A fixed seed makes each run produce the same journals, so a failure can be repeated.
  std::mt19937 rng(20251231);
  // Divides an integer below 2,000,000 by ten up to four times: 1234567 with scale 4 gives
  // 123.4567. Decimal division keeps this exact, which the expected sums rely on.
  auto amount = [&] {
    const int scale = static_cast<int>(rng() % 5);
    std::int64_t v = static_cast<std::int64_t>(rng() % 2000000);
    Decimal d = Decimal::from_int(v);
    for (int i = 0; i < scale; ++i) d = d / Decimal::from_int(10);
    return d;
  };
  int stored = 0, refused = 0;
  for (int n = 0; n < 1500; ++n) {
    std::vector<GlPostingLine> lines;
    Decimal debit_total;
    const int debits = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < debits; ++i) {
      Decimal a = amount();
      debit_total += a;
      lines.push_back({"6" + std::to_string(i), a, {}});
    }
    // Usually credits that match the debits exactly, as engines write them;
    // sometimes split so that cutting each part loses a ban.
    if (rng() % 2) {
      // An exact total can still be refused, because the cut is made line by line: debits of 0.005
      // and 0.005 are stored as 0.00 each, while their credit of 0.01 stays 0.01.
      lines.push_back({"401", {}, debit_total});
    } else {
      // The part is drawn without regard to the total, so the remainder can be negative. With a
      // total of 1.00, parts of 0.335 and 0.665 are cut to 0.33 and 0.66 and lose 0.01.
      Decimal part = amount();
      lines.push_back({"401", {}, part});
      lines.push_back({"4426", {}, debit_total - part});
    }
    Decimal want_d, want_c;
    // Works out the expected outcome apart from the service, cutting each line before adding,
    // since adding first would hide the lost ban.
    for (const auto& l : lines) {
      want_d += l.debit.truncate_dp(2);
      want_c += l.credit.truncate_dp(2);
    }
    // A source of its own for each round keeps any journal from replacing another, so the stored
    // ones can be counted at the end.
    const std::string source = "r" + std::to_string(n);
    const std::string err = b.refusal(b.header(source), lines);
    if (err.empty()) {
      ++stored;
      EXPECT_EQ(want_d, want_c) << source;
    } else {
      ++refused;
      EXPECT_NE(want_d, want_c) << source;
      EXPECT_TRUE(err.starts_with("GL dezechilibrat pentru " + source + ": ")) << err;
    }
  }
  // The stored texts, read back exactly, balance journal by journal.
  auto c = b.t.pool().acquire();
  auto st = c->prepare(
      "SELECT j.source_id, group_concat(e.debit, ' '), group_concat(e.credit, ' ') FROM gl_entry e JOIN gl_journal j "
      "ON j.id = e.journal_pk GROUP BY j.id");
  int journals = 0;
  while (st.step()) {
    ++journals;
    Decimal d, cr;
    std::istringstream ds(st.get_text(1)), cs(st.get_text(2));
    for (std::string t; ds >> t;) {
      // Parsed strictly first, because parse_gl_amount turns unreadable text into zero and could
      // make a damaged journal seem to balance.
      EXPECT_EQ(Decimal::parse(t).value_or(Decimal::from_int(-1)).scale(), 2) << t;
      d += ledger::parse_gl_amount(t);
    }
    for (std::string t; cs >> t;) cr += ledger::parse_gl_amount(t);
    EXPECT_EQ(d, cr) << st.get_text(0);
  }
  // Equal counts show that no refused journal left rows behind. The two checks after it make sure
  // that the random amounts reached both outcomes.
  EXPECT_EQ(journals, stored);
  EXPECT_GT(stored, 0);
  EXPECT_GT(refused, 0);
}
