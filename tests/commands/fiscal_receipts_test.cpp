// Z reports under concurrency: posts, VAT-line replacements, storno and card
// settlements of one report that overlap; the regeneration of a posted
// report's journal; the SAF-T tax code table the postings write.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "receipts_fiscal/fiscal_receipt_posting.h"
#include "ledger/saft_tax_codes.h"
#include "support/app_fixture.h"
#include "support/test_hooks.h"

namespace tavorin {
namespace {

using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;
using support::Decimal;

// Runs the receipt commands against a fresh application with one company, then reads the ledger
// tables with SQL, so a test judges what was stored as well as what was answered. A report starts
// as a draft with VAT lines, is posted, and can then be settled or cancelled. Overlapping commands
// either start together on an atomic flag, where either order may win, or one is stopped at a
// named hook while the other starts behind it, which fixes the order. Table reads without a WHERE
// rely on each test having its own books. The tax code test calls the lookup directly.
struct Books {
  TestApp t;
  std::string co;
  Books() {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
  }
  // Throws with the command's name and answer, so a failed setup step stops the test where it
  // happened. Worker threads use t.call or status() instead, because an exception that leaves a
  // std::thread terminates the process.
  Json ok(const std::string& name, const Json& args) {
    auto r = t.call(name, args);
    if (!r.ok) throw std::runtime_error(name + ": " + compact(r.value));
    return r.value;
  }
  // A draft report of 1210.00 (600 cash, 400 card, 210 vouchers) at 21 % and 11 %.
  std::string report() {
    const Json r = ok("create_fiscal_receipt", {{"companyId", co},
                                                {"input",
                                                 {{"serieCasa", "AB123"},
                                                  {"nrZ", 15},
                                                  {"reportDate", "2025-08-31"},
                                                  {"total", "1210.00"},
                                                  {"numerar", "600.00"},
                                                  {"card", "400.00"},
                                                  {"tichete", "210.00"}}}});
    // The lines add up to the report's total: 800.00 + 168.00 + 218.02 + 23.98 = 1210.00, the same
    // as 600 + 400 + 210 by means of payment.
    ok("set_fiscal_receipt_vat_lines", {{"receiptId", r["id"]}, {"companyId", co}, {"lines", two_rates()}});
    return r["id"];
  }
  static Json two_rates() {
    return Json::array({{{"rate", "21"}, {"baza", "800.00"}, {"tva", "168.00"}},
                        {{"rate", "11"}, {"baza", "218.02"}, {"tva", "23.98"}}});
  }
  // Same gross as two_rates(), 1210.00, but a net of 1000.00 instead of 1018.02. The difference in
  // net is what lets revenue() tell which set of lines was posted.
  static Json one_rate() { return Json::array({{{"rate", "21"}, {"baza", "1000.00"}, {"tva", "210.00"}}}); }
  // Hands back the reply unchecked, since several tests expect a refusal here.
  cmd::Reply status(const std::string& id, const char* s) {
    return t.call("set_fiscal_receipt_status", {{"id", id}, {"companyId", co}, {"status", s}});
  }
  // The sales journal and the settlement journal share the report's id as source_id, so the source
  // type is what tells them apart.
  std::int64_t journals(const std::string& id, const char* source) {
    return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + id + "' AND source_type = '" + source + "'");
  }
  // The Σ of the 707 credits of the report's sales journal, as stored.
  std::string revenue(const std::string& id) {
    // Amounts are stored as text, hence the cast; printf brings the floating sum back to two
    // decimals. With no matching entry SUM is NULL and SQLite prints 0.00.
    return q_text(t, "SELECT printf('%.2f', SUM(CAST(e.credit AS REAL))) FROM gl_entry e JOIN gl_journal j ON "
                     "j.id = e.journal_pk WHERE j.source_id = '" + id + "' AND e.account_code = '707'");
  }
};

TEST(FiscalReceiptsConcurrency, TenPostsOfOneReportWriteOneJournal) {
  Books b;
  const std::string id = b.report();
  // The workers spin on this flag, so thread start-up time does not spread the posts out and they
  // compete for the same draft.
  std::atomic<bool> go{false};
  // Sized before the threads start: each worker writes its own element and the vector never
  // reallocates, so no lock is needed. The replies are read after the joins.
  std::vector<cmd::Reply> replies(10);
  std::vector<std::thread> workers;
  for (int i = 0; i < 10; ++i)
    workers.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      replies[i] = b.status(id, "POSTED");
    });
  go = true;
  for (auto& w : workers) w.join();
  int posted = 0;
  for (const auto& r : replies) {
    if (r.ok) {
      ++posted;
      continue;
    }
    // A loser must get exactly this refusal. Any other failure, such as a database lock error,
    // does not count as having lost properly.
    EXPECT_EQ(compact(r.value), validation("Raportul Z este deja în starea „Contabilizat”."));
  }
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(b.journals(id, "FISCAL_RECEIPT"), 1);
  // One posting of this report writes 18 entries. The count covers the whole table, so a second
  // set of lines would show even if it hung on the same journal.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry"), 18);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM fiscal_receipts"), "POSTED");
}

// A replacement of the VAT lines holding the write lock: the post waits and
// posts the lines that were kept.
TEST(FiscalReceiptsConcurrency, PostBehindAVatReplacementPostsTheNewLines) {
  Books b;
  const std::string id = b.report();
  // Armed before the thread exists, otherwise the command could run past the hook before anyone
  // asked it to stop there.
  test_hooks::arm("fiscal.vat_lines.before_write");
  cmd::Reply replaced, posted;
  std::thread vat([&] {
    replaced = b.t.call("set_fiscal_receipt_vat_lines", {{"receiptId", id}, {"companyId", b.co}, {"lines", Books::one_rate()}});
  });
  // Returns once the replacement stands at the hook, so the post below starts behind it.
  ASSERT_TRUE(test_hooks::wait_reached("fiscal.vat_lines.before_write", std::chrono::seconds(10)));
  std::thread post([&] { posted = b.status(id, "POSTED"); });
  // Gives the post time to run into the lock. The expected result does not hang on the length: a
  // post that starts late still comes after the replacement.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test_hooks::release("fiscal.vat_lines.before_write");
  vat.join();
  post.join();
  ASSERT_TRUE(replaced.ok) << compact(replaced.value);
  ASSERT_TRUE(posted.ok) << compact(posted.value);
  // 1000.00 is the net of one_rate(); 1018.02 would mean the post had used the lines it found
  // before the replacement was finished.
  EXPECT_EQ(b.revenue(id), "1000.00");
}

// A post holding the write lock: the replacement behind it finds the report
// posted and is refused, so the journal keeps matching the stored lines.
TEST(FiscalReceiptsConcurrency, VatReplacementBehindAPostIsRefused) {
  Books b;
  const std::string id = b.report();
  // The mirror of the previous case: here the post is stopped before it writes the new status, and
  // the replacement arrives while the report still looks like a draft to other readers.
  test_hooks::arm("fiscal.post.before_status");
  cmd::Reply replaced, posted;
  std::thread post([&] { posted = b.status(id, "POSTED"); });
  ASSERT_TRUE(test_hooks::wait_reached("fiscal.post.before_status", std::chrono::seconds(10)));
  std::thread vat([&] {
    replaced = b.t.call("set_fiscal_receipt_vat_lines", {{"receiptId", id}, {"companyId", b.co}, {"lines", Books::one_rate()}});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test_hooks::release("fiscal.post.before_status");
  post.join();
  vat.join();
  ASSERT_TRUE(posted.ok) << compact(posted.value);
  EXPECT_EQ(compact(replaced.value), validation("Liniile TVA pot fi modificate doar pe bonurile în ciornă."));
  // 800.00 + 218.02, the net of the original two lines.
  EXPECT_EQ(b.revenue(id), "1018.02");
  // one_rate() has a single line, so two rows show that the refused command neither deleted the
  // old lines nor inserted its own.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM fiscal_receipt_vat_lines"), 2);
}

// A settlement that read the report as posted and a storno behind it: the
// storno removes what the settlement wrote, and no settlement outlives it.
TEST(FiscalReceiptsConcurrency, StornoRacingASettlementLeavesNoSettlement) {
  Books b;
  const std::string id = b.report();
  // A settlement is accepted for a posted report and refused otherwise, so the report has to be
  // posted before the hook can be reached.
  ASSERT_TRUE(b.status(id, "POSTED").ok);
  test_hooks::arm("fiscal.settle.before_write");
  cmd::Reply settled, storno;
  std::thread settle([&] {
    settled = b.t.call("settle_fiscal_receipt_pos", {{"id", id}, {"companyId", b.co}, {"commission", "5"}});
  });
  ASSERT_TRUE(test_hooks::wait_reached("fiscal.settle.before_write", std::chrono::seconds(10)));
  std::thread cancel([&] { storno = b.status(id, "STORNAT"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test_hooks::release("fiscal.settle.before_write");
  settle.join();
  cancel.join();
  // Both commands succeed in this order: the settlement finishes first and the storno then works
  // on a report that has one.
  ASSERT_TRUE(settled.ok) << compact(settled.value);
  ASSERT_TRUE(storno.ok) << compact(storno.value);
  EXPECT_EQ(q_text(b.t, "SELECT status FROM fiscal_receipts"), "STORNAT");
  // The storno takes journals out of the table instead of adding reversing ones, so zero covers
  // both the sales journal and the settlement's.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);

  // And the other way round: a settlement after the storno is refused.
  ASSERT_TRUE(b.status(id, "DRAFT").ok);
  // Through DRAFT back to POSTED, the same report can be used for a second race that starts with a
  // sales journal in the books.
  ASSERT_TRUE(b.status(id, "POSTED").ok);
  // No hook this time, so either command may come first and the checks below have to hold for both
  // orders.
  std::atomic<bool> go{false};
  std::thread s2([&] {
    while (!go) std::this_thread::yield();
    settled = b.t.call("settle_fiscal_receipt_pos", {{"id", id}, {"companyId", b.co}, {"commission", nullptr}});
  });
  std::thread c2([&] {
    while (!go) std::this_thread::yield();
    storno = b.status(id, "STORNAT");
  });
  go = true;
  s2.join();
  c2.join();
  ASSERT_TRUE(storno.ok) << compact(storno.value);
  // If the settlement came first it succeeded and the storno removed its journal; if it came
  // second it must have been refused for the report's status. The storno succeeds in both orders.
  if (!settled.ok) {
    EXPECT_EQ(compact(settled.value), validation("Decontul POS se poate posta doar pe un bon contabilizat."));
  }
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
}

// The regeneration of a period re-posts a posted report: one sales journal
// with fresh lines, the settlement kept.
TEST(FiscalReceiptsPosting, RepostingReplacesTheSalesJournalAndKeepsTheSettlement) {
  Books b;
  const std::string id = b.report();
  ASSERT_TRUE(b.status(id, "POSTED").ok);
  b.ok("settle_fiscal_receipt_pos", {{"id", id}, {"companyId", b.co}, {"commission", "2.00"}});
  // Remembers one entry of the first posting. Its absence later proves that the lines were written
  // anew, which a count alone could not show.
  const std::string first = q_text(b.t, "SELECT MIN(e.id) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
                                        "WHERE j.source_type = 'FISCAL_RECEIPT'");
  // Called directly because the status command refuses a report that is already POSTED. This is
  // the path that replaces a journal without a change of status.
  fiscal::post_fiscal_receipt(b.t.pool(), b.co, id);
  EXPECT_EQ(b.journals(id, "FISCAL_RECEIPT"), 1);
  EXPECT_EQ(b.journals(id, "FISCAL_RECEIPT_SETTLE"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry WHERE id = '" + first + "'"), 0);
  // 18 sales entries plus 4 of the settlement. Adding a second sales journal instead of replacing
  // the first would give 40.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry"), 18 + 4);
  ASSERT_TRUE(b.status(id, "STORNAT").ok);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
}

// A third of a key's rest: a share that does not end rounds to bani before the
// split, so every stored line is whole bani and the journal balances exactly.
TEST(FiscalReceiptsPosting, AShareThatDoesNotEndStillStoresWholeBani) {
  Books b;
  const Json r = b.ok("create_fiscal_receipt", {{"companyId", b.co},
                                                {"input",
                                                 {{"serieCasa", "C1"},
                                                  {"nrZ", 1},
                                                  {"reportDate", "2025-09-30"},
                                                  {"total", "121.00"},
                                                  {"numerar", "121.00"},
                                                  {"card", "0"}}}});
  const std::string id = r["id"];
  b.ok("set_fiscal_receipt_vat_lines", {{"receiptId", id}, {"companyId", b.co},
                                        {"lines", Json::array({{{"rate", "21"}, {"baza", "100.00"}, {"tva", "21.00"}}})}});
  b.ok("create_contact", {{"input", {{"companyId", b.co}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"}}}});
  // The contact just created is the one row in the table, so no filter is needed.
  const std::string client = q_text(b.t, "SELECT id FROM contacts");
  const Json inv = b.ok("create_invoice_draft",
                        {{"input",
                          {{"companyId", b.co},
                           {"contactId", client},
                           {"series", "FACT"},
                           {"issueDate", "2025-09-30"},
                           {"dueDate", "2025-10-31"},
                           {"lines", Json::array({{{"name", "A"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 100},
                                                   {"vatRate", 21}, {"vatCategory", "S"}}})}}}});
  // The draft invoice is taken through QUEUED to VALIDATED, one status at a time, before it is
  // linked to the report.
  for (const char* status : {"QUEUED", "VALIDATED"})
    b.ok("set_invoice_status", {{"id", inv["id"]}, {"companyId", b.co}, {"status", status}, {"message", nullptr}});
  // 40.33 is about a third of 121.00, and its net share, 40.33 × 100/121 = 33.3305…, has no finite
  // decimal form.
  b.ok("add_fiscal_receipt_invoice_link",
       {{"receiptId", id}, {"companyId", b.co}, {"input", {{"invoiceId", inv["id"]}, {"amount", "40.33"}, {"payMeans", "CASH"}}}});
  ASSERT_TRUE(b.status(id, "POSTED").ok);
  // Compares text with text: a stored 66.6694 would differ from its two-decimal form 66.67 and be
  // counted.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry WHERE debit <> printf('%.2f', CAST(debit AS REAL)) OR "
                       "credit <> printf('%.2f', CAST(credit AS REAL))"),
            0);
  // The rounded parts still meet the cash left after the link: 66.67 + 14.00 = 80.67 = 121.00 −
  // 40.33.
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(debit AS REAL)) - SUM(CAST(credit AS REAL))) FROM gl_entry"),
            "0.00");
  // 100 − 40.33 × 100/121 = 66.6694… → 66.67; 21 − 40.33 × 21/121 = 14.0005… → 14.00.
  EXPECT_EQ(b.revenue(id), "66.67");
  // No vouchers, so no voucher line made of rounding crumbs: the links and one cash part.
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry WHERE account_code = '5328'"), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry"), 5);
}

TEST(SaftTaxCodes, SalesAndPurchaseCodesByCategoryAndRate) {
  // The rate is kept as text and parsed in the loop, so the lookup gets an exact decimal and
  // spellings such as 19.00 can be tried.
  struct Case {
    const char* category;
    const char* rate;
    bool purchase;
    const char* code;
  };
  // Besides the plain pairs, the rows pin the fallbacks. 19.00 counts as 19; 19.5 gets the code of
  // 21; zero and negative S rates share one code. The category is case-sensitive: s at 11 gives
  // 310344 where S gives 310351. An unknown X follows S for a sale at 9, but differs from it for a
  // purchase at 11.
  const Case cases[] = {
      {"S", "21", false, "310344"},  {"S", "11", false, "310351"},   {"S", "9", false, "310310"},
      {"S", "19.00", false, "310309"}, {"AA", "5", false, "310311"}, {"S", "19.5", false, "310344"},
      {"S", "0", false, "310324"},   {"S", "-19", false, "310324"},  {"AE", "21", false, "310312"},
      {"E", "0", false, "310326"},   {"G", "0", false, "310324"},    {"K", "0", false, "310301"},
      {"Z", "0", false, "310313"},   {"s", "11", false, "310344"},   {"X", "9", false, "310310"},
      {"S", "11", true, "301105"},   {"S", "0", true, "308302"},     {"AE", "21", true, "300901"},
      {"K", "0", true, "300201"},    {"Z", "0", true, "308302"},     {"X", "11", true, "301104"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(ledger::saft_tax_code(c.category, *Decimal::parse(c.rate), c.purchase), c.code)
        << c.category << " " << c.rate << " " << c.purchase;
}

}  // namespace
}  // namespace tavorin
