// The ledger generation over rows the commands no longer write but older
// versions and edits outside the program left behind: documents changed
// under their journals and a VAT category stored with a blank. The documents
// are made through the commands; only the change of the old row is SQL.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_text;
using fixture::validation;

namespace {

std::string sq(const std::string& s) { return "'" + s + "'"; }

struct Books : books::Books {
  books::InvoiceBuilder sale(const std::string& date, const std::string& base = "100.00") {
    return invoice().date(date).series("F").line({.name = "Articol", .unit_price = base, .vat_rate = "19",
                                                  .revenue_kind = "goods"});
  }
  std::string run(const std::string& from = "2025-03-01", const std::string& to = "2025-03-31") {
    return t.call_text("generate_gl_entries", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  }
  std::vector<std::string> journal(const std::string& type, const std::string& id) {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
        "WHERE j.company_id = ?1 AND j.source_type = ?2 AND j.source_id = ?3 ORDER BY e.record_id");
    st.bind(1, co).bind(2, type).bind(3, id);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0) + " " + st.get_text(1) + "/" + st.get_text(2));
    return out;
  }
  std::string ledger() {
    return q_text(t, "SELECT group_concat(x, '\n') FROM (SELECT j.source_type || '|' || j.source_id || '|' || "
                     "e.record_id || '|' || e.account_code || '|' || e.debit || '|' || e.credit AS x FROM gl_journal j "
                     "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = " + sq(co) +
                     " ORDER BY j.source_type, j.source_id, e.record_id)");
  }
};

std::string reply(int inserted, int entries, int replaced, const std::vector<std::string>& received = {},
                  int removed = 0) {
  Json j = Json::object();
  j["journalsInserted"] = inserted;
  j["entriesInserted"] = entries;
  j["journalsReplaced"] = replaced;
  j["skippedReceived"] = received.size();
  j["skippedReceivedRefs"] = received;
  j["skippedNoRate"] = 0;
  j["skippedNoRateRefs"] = Json::array();
  j["journalsRemoved"] = removed;
  return compact(j);
}

}  // namespace

TEST(GlGenerationOldRows, AJournalOfALockedMonthIsNotReplacedWhenItsInvoiceMovedOut) {
  Books b;
  const std::string inv1 = b.sale("2025-02-10").make();
  b.sale("2025-03-10").make();
  ASSERT_EQ(b.run("2025-02-01", "2025-03-31"), reply(2, 6, 0));
  const std::string before = b.ledger();
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2025-02"}}).ok);
  // The invoice of February moved into March: its February journal cannot be replaced.
  exec(b.t, "UPDATE invoices SET issue_date = '2025-03-11' WHERE id = " + sq(inv1));
  EXPECT_EQ(b.run(), validation("Perioada februarie 2025 este blocată manual — regenerarea ar modifica cifrele "
                                "declarate. Deblocați perioada sau depuneți o declarație rectificativă."));
  EXPECT_EQ(b.ledger(), before);
}

TEST(GlGenerationOldRows, JournalsOfDocumentsChangedUnderThemAreRemoved) {
  Books b;
  const std::string inv1 = b.sale("2025-03-01").make();
  const std::string inv2 = b.sale("2025-03-02").make();
  const std::string inv3 = b.sale("2025-03-03").make();
  const std::string ri1 = b.received().number("R1").date("2025-03-01").line("Articol", "100.00", "19").make();
  const std::string ri2 = b.received().number("R2").date("2025-03-02").line("Articol", "100.00", "19").make();
  const std::string p = b.payment(inv3, "10.00").date("2025-03-20").make();
  ASSERT_EQ(b.run(), reply(6, 17, 0));
  exec(b.t, "UPDATE invoices SET status = 'DRAFT' WHERE id = " + sq(inv1));
  exec(b.t, "UPDATE invoices SET issue_date = '2025-04-02' WHERE id = " + sq(inv2));
  exec(b.t, "UPDATE received_invoices SET status = 'REJECTED' WHERE id = " + sq(ri1));
  exec(b.t, "DELETE FROM received_invoice_vat_lines WHERE received_invoice_id = " + sq(ri2));
  exec(b.t, "UPDATE payments SET paid_at = '2025-04-01' WHERE id = " + sq(p));
  EXPECT_EQ(b.run(), reply(1, 3, 1, {"R2"}, 5));
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(source_id) FROM gl_journal WHERE company_id = " + sq(b.co)), inv3);
  // A journal outside the range is not looked at.
  EXPECT_EQ(b.run("2025-04-01", "2025-04-30"), reply(2, 5, 0));
}

TEST(GlGenerationOldRows, OverSeveralMonthsADocumentMovedToALaterMonthKeepsAJournalBetweenTheMonthsWrites) {
  Books b;
  const std::string moved = b.sale("2025-02-10").make();
  const std::string undone = b.sale("2025-02-12").make();
  const std::string march = b.sale("2025-03-10").make();
  ASSERT_EQ(b.run("2025-02-01", "2025-03-31"), reply(3, 9, 0));
  // Rows no command writes under a posted journal (a validated invoice keeps
  // its date and status; a deleted payment or a stornoed Z report
  // takes its journal with it), as older versions and edits outside the
  // program left them: the only road to a journal the generation finds stale.
  exec(b.t, "UPDATE invoices SET issue_date = '2025-03-11' WHERE id = " + sq(moved));
  exec(b.t, "UPDATE invoices SET status = 'DRAFT' WHERE id = " + sq(undone));
  auto journal_date = [&](const std::string& id) {
    return q_text(b.t, "SELECT coalesce(group_concat(transaction_date), 'none') FROM gl_journal WHERE source_id = " +
                           sq(id));
  };

  test_hooks::arm("ledger.generate.month_written");
  std::string answer;
  std::thread run([&] { answer = b.run("2025-02-01", "2025-03-31"); });
  ASSERT_TRUE(test_hooks::wait_reached("ledger.generate.month_written", std::chrono::seconds(20)));
  // February is done, March not begun: the moved invoice still has its
  // February journal, and the one no longer in the books keeps its own
  // until the range's last write.
  EXPECT_EQ(journal_date(moved), "2025-02-10");
  EXPECT_EQ(journal_date(undone), "2025-02-12");
  test_hooks::release("ledger.generate.month_written");
  run.join();
  EXPECT_EQ(answer, reply(2, 6, 2, {}, 1));
  EXPECT_EQ(journal_date(moved), "2025-03-11");
  EXPECT_EQ(journal_date(undone), "none");
  EXPECT_EQ(journal_date(march), "2025-03-10");
  // Run again, nothing changes.
  const std::string books = b.ledger();
  EXPECT_EQ(b.run("2025-02-01", "2025-03-31"), reply(2, 6, 2));
  EXPECT_EQ(b.ledger(), books);
}

TEST(GlGenerationOldRows, AnUnbalancedJournalStopsTheRunAndNothingOfItIsStored) {
  Books b;
  b.ok("update_company", {{"id", b.co}, {"input", {{"cashVat", true}}}});
  const std::string inv_c = b.sale("2025-02-10").line({.name = "Articol", .unit_price = "100.00", .vat_rate = "19",
                                                       .revenue_kind = "goods"}).make();
  // A category stored with a blank before it, as older versions kept it.
  exec(b.t, "UPDATE invoice_line_items SET vat_category = ' S' WHERE invoice_id = " + sq(inv_c) + " AND position = 2");
  ASSERT_NE(b.run("2025-02-01", "2025-02-28").find("\"journalsInserted\":1"), std::string::npos);
  const std::string inv1 = b.sale("2025-03-01").make();
  // The split reads " S" as standard-rated; the journal posts it on its own VAT line as well.
  b.on("2025-03-10");
  const std::string inv_d = b.storno(inv_c, "Retur", false);
  const std::string before = b.ledger();
  EXPECT_EQ(b.run(), R"({"kind":"Other","message":"GL dezechilibrat pentru )" + inv_d +
                         R"(: Σdebit=257.00 Σcredit=238.00 diferenta=19.00"})");
  EXPECT_EQ(b.ledger(), before);
  EXPECT_TRUE(b.journal("INVOICE", inv1).empty());
}
