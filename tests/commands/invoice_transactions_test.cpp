// Invoice writes inside a caller's transaction, the period lock read inside
// the write transaction of every invoice writer, and the limit on search
// texts of the list and search commands.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "db/sqlite.h"
#include "invoices/invoices_store.h"
#include "invoices/issued.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_hooks.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace {

// Fixture of one company with one customer, holding the same invoice as JSON for the commands and
// as a decoded struct for direct calls. The base class is constructed before the members, so the
// initializer of client can already call customer(). Each test, and each row of the period lock
// table, builds its own instance and so starts from an empty set of invoices and a counter at 0.
struct Books : books::Books {
  std::string client = customer();
  // Just the issue date varies. The due date stays at 2026-04-15, after both dates used here, 15
  // and 20 March 2026.
  Json input(const std::string& date = "2026-03-15") {
    return {{"companyId", co},
            {"contactId", client},
            {"series", "FACT"},
            {"issueDate", date},
            {"dueDate", "2026-04-15"},
            {"lines", Json::array({{{"name", "Servicii"},
                                    {"quantity", 2},
                                    {"unit", "buc"},
                                    {"unitPrice", 25.5},
                                    {"vatRate", 21},
                                    {"vatCategory", "S"}}})}};
  }
  // Decodes the same JSON the commands receive, so a direct call on a connection writes the same
  // invoice as the command would.
  invoicing::CreateInvoiceInput decoded(const std::string& date = "2026-03-15") {
    return invoicing::CreateInvoiceInput::decode(input(date));
  }
  // Throws instead of using a fatal gtest assertion, since those need a function returning void
  // and this one returns the id.
  std::string draft() {
    auto r = t.call("create_invoice_draft", {{"input", input()}});
    if (!r.ok) throw std::runtime_error(compact(r.value));
    return r.value["id"];
  }
  std::int64_t invoices() { return q_int(t, "SELECT COUNT(*) FROM invoices"); }
  // The last number given, not the next one: 0 for a new company, 1 after its first draft.
  std::int64_t counter() { return q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + co + "'"); }
  void lock(const std::string& period) { ok("lock_period", {{"companyId", co}, {"period", period}}); }
};

// ---- the caller's transaction ----------------------------------------------

TEST(InvoiceCallerTransaction, RollbackStoresNothingAndCommitStoresBothWrites) {
  // Both passes share one company and the rollback runs first. That lets the checks use absolute
  // values: 0 invoices after the rollback, then number 1 for the commit. In the opposite order the
  // rollback pass would already find an invoice.
  Books s;
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    std::string id;
    {
      // The inner block ends the transaction and hands the connection back before the checks read
      // the database. The transaction is declared after the connection, so it is destroyed first,
      // while the connection still exists.
      auto c = s.t.pool().acquire();
      db::Transaction tx(*c);
      // The insert takes part in the transaction of the caller and does not commit by itself. The
      // row, its line, its CREATED event and the number taken all depend on what happens to tx
      // below.
      const db::Invoice inv = invoicing::insert_invoice_draft(*c, s.decoded());
      id = inv.id;
      EXPECT_EQ(inv.status, "DRAFT");
      // A second write of the same caller: the draft goes straight to the queue.
      ASSERT_EQ(db::update_invoice_status(*c, id, s.co, "DRAFT", "QUEUED", fixture::kStartUnix), 1);
      // The status update writes no history row of its own, so the caller adds it. The commit
      // branch therefore counts two events: the one from the insert and this one.
      db::insert_invoice_event(*c, id, "STATUS_QUEUED", "În coadă", fixture::kStartUnix);
      if (commit) tx.commit();
      else tx.rollback();
    }
    const std::string where = " WHERE invoice_id = '" + id + "'";
    if (!commit) {
      EXPECT_EQ(s.invoices(), 0);
      // Lines and events are looked up by the id of the rolled back invoice, so rows left behind
      // without their invoice would be found too.
      EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_line_items" + where), 0);
      EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_events" + where), 0);
      EXPECT_EQ(s.counter(), 0) << "the rollback gives the number back";
    } else {
      EXPECT_EQ(q_text(s.t, "SELECT status FROM invoices WHERE id = '" + id + "'"), "QUEUED");
      // The number handed out in the rolled back pass is given again, so the series has no gap.
      EXPECT_EQ(q_text(s.t, "SELECT full_number FROM invoices WHERE id = '" + id + "'"), "FACT-0001");
      EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_line_items" + where), 1);
      EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM invoice_events" + where), 2);
      EXPECT_EQ(s.counter(), 1);
    }
  }
}

TEST(InvoiceCallerTransaction, WriteFormsRefuseAConnectionOutsideATransaction) {
  Books s;
  // A real draft exists, so the forms that change an invoice have a row to work on and their
  // refusal cannot come from a missing one.
  const std::string id = s.draft();
  auto c = s.t.pool().acquire();
  // The lambdas capture the connection, the id and the fixture by reference, and these outlive the
  // loop. Each entry is a write that must refuse to run when no transaction is open on the
  // connection it is given.
  const std::function<void()> writes[] = {
      [&] { invoicing::insert_invoice_draft(*c, s.decoded()); },
      [&] { invoicing::update_invoice_draft(*c, id, s.co, s.decoded()); },
      [&] { invoicing::devalidate_invoice(*c, id, s.co); },
      [&] { db::update_invoice_status(*c, id, s.co, "DRAFT", "QUEUED", 0); },
      [&] { db::take_invoice_number(*c, s.co); },
  };
  for (const auto& write : writes) {
    try {
      write();
      // Not a fatal failure, so the remaining forms are still tried after one that wrongly ran.
      ADD_FAILURE() << "a write form ran outside a transaction";
    } catch (const db::Error& e) {
      EXPECT_EQ(e.code(), SQLITE_MISUSE);
      // SQLite uses the same code for other misuse of its interface, so the text is checked as
      // well to pin the refusal to the missing transaction.
      EXPECT_NE(std::string(e.what()).find("outside"), std::string::npos) << e.what();
    }
  }
  // The refusals left nothing half done: there is still the one draft, the counter stands at 1 and
  // the status has not moved.
  EXPECT_EQ(s.invoices(), 1);
  EXPECT_EQ(s.counter(), 1);
  EXPECT_EQ(q_text(s.t, "SELECT status FROM invoices WHERE id = '" + id + "'"), "DRAFT");
}

// ---- the period lock inside the write transaction --------------------------

// A lock committed after the command was called but before its transaction
// began: read before the transaction (as a check outside it would be), it was
// not there yet; read inside, it is, and the write is refused.
TEST(InvoicePeriodLock, ALockTakenBeforeTheWriteTransactionIsHonouredByEveryWriter) {
  const std::string kLocked =
      "Perioada martie 2026 este blocată manual — factura datată în ea nu poate fi modificată. Deblocați "
      "perioada pentru a continua.";
  const std::string kDevalidationLocked =
      "Perioada martie 2026 este blocată manual — devalidarea este interzisă. Corectați prin "
      "storno/rectificativă sau deblocați perioada mai întâi.";
  // One row of the table: where the command is held, how its invoice is prepared, the call itself,
  // and what must be true once the lock has been taken meanwhile. A row that leaves out the last
  // field gets March 2026, the month of input().
  struct Writer {
    const char* pause;
    std::function<std::string(Books&)> prepare;  // answers the invoice written to, if any
    std::function<cmd::Reply(Books&, const std::string&)> call;
    std::string refusal;
    std::string status_after;  // of the prepared invoice
    std::string period = "2026-03";  // the month locked meanwhile
  };
  const std::string kTodayLocked =
      "Perioada decembrie 2026 este blocată manual — factura datată în ea nu poate fi modificată. Deblocați "
      "perioada pentru a continua.";
  // Devalidation and the credit note need a VALIDATED invoice. On a draft they would be refused
  // for its status, and the lock would not be tested.
  const auto validated = [](Books& s) {
    const std::string id = s.draft();
    s.mark_validated(id);
    return id;
  };
  const Writer writers[] = {
      {"invoice.create.before_transaction", [](Books&) { return std::string(); },
       [](Books& s, const std::string&) { return s.t.call("create_invoice_draft", {{"input", s.input()}}); },
       kLocked, ""},
      {"invoice.edit.before_transaction", [](Books& s) { return s.draft(); },
       [](Books& s, const std::string& id) {
         // The new date stays in March, so the old and the new date both fall in the locked month.
         // It differs from the stored 15 March so that an edit let through would show in the issue
         // date compared at the end.
         auto in = s.input("2026-03-20");
         return s.t.call("update_invoice_draft", {{"id", id}, {"companyId", s.co}, {"input", in}});
       },
       kLocked, "DRAFT"},
      {"invoice.devalidate.before_transaction",
       validated,
       [](Books& s, const std::string& id) {
         return s.t.call("devalidate_invoice", {{"invoiceId", id}, {"companyId", s.co}});
       },
       kDevalidationLocked, "VALIDATED"},
      {"invoice.status.before_transaction", [](Books& s) { return s.draft(); },
       [](Books& s, const std::string& id) {
         return s.t.call("set_invoice_status", {{"id", id}, {"companyId", s.co}, {"status", "QUEUED"}});
       },
       kLocked, "DRAFT"},
      {"invoice.delete.before_transaction", [](Books& s) { return s.draft(); },
       [](Books& s, const std::string& id) {
         return s.t.call("delete_invoice", {{"id", id}, {"companyId", s.co}});
       },
       kLocked, "DRAFT"},
      // The credit note and the copy are dated today, in the month locked.
      {"invoice.storno.before_transaction", validated,
       [](Books& s, const std::string& id) {
         // The source invoice is dated March 2026, which stays open in this row. With December
         // alone locked, the refusal must come from the date of the new document.
         return s.t.call("storno_invoice", {{"invoiceId", id}, {"companyId", s.co}, {"reason", "Retur"}});
       },
       kTodayLocked, "VALIDATED", "2026-12"},
      {"invoice.duplicate.before_transaction", [](Books& s) { return s.draft(); },
       [](Books& s, const std::string& id) {
         return s.t.call("duplicate_invoice", {{"invoiceId", id}, {"companyId", s.co}});
       },
       kTodayLocked, "DRAFT", "2026-12"},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.pause);
    Books s;
    const std::string id = w.prepare(s);
    // Taken after the preparation, so a draft made there is already included: 1 and 1 for the
    // edit, 0 and 0 for the creation.
    const std::int64_t invoices = s.invoices(), counter = s.counter();
    const std::string stored_date =
        id.empty() ? "" : q_text(s.t, "SELECT issue_date FROM invoices WHERE id = '" + id + "'");
    // Armed before the thread starts, otherwise the command could run past the pause point before
    // anything holds it.
    test_hooks::arm(w.pause);
    cmd::Reply reply;
    // The command runs in its own thread because it stops at the pause while this thread takes the
    // lock. The reply is read after the join, when the writer can no longer be changing it.
    std::thread writer([&] { reply = w.call(s, id); });
    const bool reached = test_hooks::wait_reached(w.pause, std::chrono::seconds(10));
    if (reached) s.lock(w.period);
    // Released and joined even when the pause was not reached. Destroying a thread that is still
    // joinable ends the whole program, so the assertions that may leave the test come after the
    // join.
    test_hooks::release(w.pause);
    writer.join();
    ASSERT_TRUE(reached);
    ASSERT_FALSE(reply.ok) << compact(reply.value);
    EXPECT_EQ(compact(reply.value), validation(w.refusal));
    EXPECT_EQ(s.invoices(), invoices);
    EXPECT_EQ(s.counter(), counter);
    if (!id.empty()) {
      EXPECT_EQ(q_text(s.t, "SELECT status FROM invoices WHERE id = '" + id + "'"), w.status_after);
      EXPECT_EQ(q_text(s.t, "SELECT issue_date FROM invoices WHERE id = '" + id + "'"), stored_date);
    }
  }
}

// A lock asked for while the write transaction is open waits for its commit:
// the invoice was written under the lock check that saw no lock, and the lock
// lands after it.
TEST(InvoicePeriodLock, ALockTakenDuringTheWriteWaitsForItsCommit) {
  Books s;
  // This pause lies inside the write transaction, once the number is taken, unlike the
  // before_transaction pauses above.
  test_hooks::arm("invoice.create.after_number");
  cmd::Reply reply;
  std::thread writer([&] { reply = s.t.call("create_invoice_draft", {{"input", s.input()}}); });
  ASSERT_TRUE(test_hooks::wait_reached("invoice.create.after_number", std::chrono::seconds(10)));
  // The lock needs a thread of its own, since it has to wait until the held writer commits, and
  // this thread is the one that lets the writer go on.
  std::thread locker([&] { s.lock("2026-03"); });
  // Time for the locker to ask for its write while the invoice is still uncommitted.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM period_locks"), 0) << "the lock got in while the write was open";
  test_hooks::release("invoice.create.after_number");
  writer.join();
  locker.join();
  EXPECT_TRUE(reply.ok) << compact(reply.value);
  EXPECT_EQ(s.invoices(), 1);
  EXPECT_EQ(q_int(s.t, "SELECT COUNT(*) FROM period_locks"), 1);
  // From now on the month is closed to the next writer.
  EXPECT_FALSE(s.t.call("create_invoice_draft", {{"input", s.input()}}).ok);
}

// ---- search texts ----------------------------------------------------------

TEST(SearchTexts, EveryListAndSearchCommandRefusesATextOverTwoHundredCharacters) {
  Books s;
  const std::string kTooLong = "Textul căutat este prea lung (cel mult 200 de caractere).";
  // The commands take the text in different places: two of them inside a filter object, the others
  // beside the company id. Each entry builds the arguments its command expects.
  struct Command {
    const char* name;
    std::function<Json(const std::string&)> args;
  };
  const Command commands[] = {
      {"list_contacts", [&](const std::string& q) { return Json{{"filter", {{"companyId", s.co}, {"query", q}}}}; }},
      {"search_contacts", [&](const std::string& q) { return Json{{"query", q}, {"companyId", s.co}}; }},
      {"list_products", [&](const std::string& q) { return Json{{"companyId", s.co}, {"query", q}}; }},
      {"search_products", [&](const std::string& q) { return Json{{"companyId", s.co}, {"query", q}}; }},
      {"list_invoices", [&](const std::string& q) { return Json{{"filter", {{"companyId", s.co}, {"query", q}}}}; }},
  };
  std::string letters200;  // 200 characters, 400 bytes
  for (int i = 0; i < 200; ++i) letters200 += "ă";
  struct Text {
    const char* what;
    std::string text;
    bool refused;
  };
  // The pair around the limit shows that characters are counted, not bytes: 200 letters of two
  // bytes pass with 400 bytes, and one more letter is refused. The last text must get the same
  // plain refusal and not an error from the database.
  const Text texts[] = {
      {"200 two-byte letters", letters200, false},
      {"200 ASCII letters", std::string(200, 'a'), false},
      {"201 letters", letters200 + "a", true},
      {"60,000 bytes (over SQLite's pattern limit)", std::string(60000, '%'), true},
  };
  for (const auto& c : commands) {
    for (const auto& x : texts) {
      SCOPED_TRACE(std::string(c.name) + ", " + x.what);
      auto r = s.t.call(c.name, c.args(x.text));
      if (x.refused) {
        EXPECT_EQ(compact(r.value), validation(kTooLong));
      } else {
        // Accepted means that the command succeeds. Whether anything matches is of no interest
        // here.
        EXPECT_TRUE(r.ok) << compact(r.value);
      }
    }
  }
}

}  // namespace
