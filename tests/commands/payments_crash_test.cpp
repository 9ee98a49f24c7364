// The program killed while a discounting stands between its journals: the
// next start finds the note as it was before, with no journal of the
// discounting, and the discounting can be made again in full.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::Json;
using tavorin::fixture::Serve;

namespace {

// Reads the database file through a connection of its own, without the server. A missing row and a
// null value both give "NULL".
std::string one_text(const std::filesystem::path& db, const std::string& sql) {
  auto c = tavorin::db::Connection::open(db.string());
  auto st = c.prepare(sql);
  if (!st.step() || st.is_null(0)) return "NULL";
  return st.get_text(0);
}

}  // namespace

TEST(PaymentsCrash, KilledBetweenTheJournalsOfADiscountingLeavesNothingOfIt) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  std::string note, company;
  const std::string point = "payment_instruments.discount.between_journals";
  {
    // The first server lives only in this block; the second is started on the same data folder
    // after the file has been examined.
    Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    auto co = s.post("/ipc/create_company",
                     R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
    ASSERT_EQ(co.first, 200) << co.second;
    company = Json::parse(co.second)["id"];
    auto bo = s.post("/ipc/create_payment_instrument",
                     R"({"args":{"companyId":")" + company +
                         R"(","kind":"BO","direction":"received","amount":"10000.00","issueDate":"2026-03-01","scadenta":"2026-06-30"}})");
    ASSERT_EQ(bo.first, 200) << bo.second;
    note = Json::parse(bo.second)["id"];
    auto dep = s.post("/ipc/deposit_payment_instrument",
                      R"({"id":")" + note + R"(","companyId":")" + company + R"(","date":"2026-04-01"})");
    ASSERT_EQ(dep.first, 200) << dep.second;
    // The pause is armed before the request is sent, or the discounting could run past the point.
    ASSERT_EQ(s.post("/test/pause", R"({"name":")" + point + R"("})").first, 200);
    // The request gets no answer while the server is paused, so it needs its own thread. Its 30
    // seconds outlast the 20 allowed for reaching the point.
    std::thread discount([&] {
      s.post("/ipc/discount_payment_instrument",
             R"({"args":{"id":")" + note + R"(","companyId":")" + company +
                 R"(","date":"2026-05-20","discountAmount":"150.00","commissionAmount":"25.00"}})",
             std::chrono::seconds(30));
    });
    auto reached = s.post("/test/pause/wait", R"({"name":")" + point + R"(","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":")" + point + R"(","reached":true})");
    // SIGKILL cannot be caught, so the process has no chance to roll back or close the database
    // itself.
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    // Joined inside the block because the thread uses the server object by reference.
    discount.join();
  }
  const auto db = data / "data.db";
  EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
  // The note is still deposited and has no discount amount: the journals and the row must be
  // written in one transaction for this to hold.
  EXPECT_EQ(one_text(db, "SELECT status || '|' || COALESCE(discount_amount, '-') FROM payment_instruments"),
            "deposited|-");
  // Character 38 is the first after a 36-character id and its underscore.
  EXPECT_EQ(one_text(db, "SELECT group_concat(substr(source_id, 38), ' ') FROM (SELECT source_id FROM gl_journal "
                         "ORDER BY rowid)"),
            "receive deposit");

  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  // The same request as the one cut short. A leftover state or journal of the first attempt would
  // show here or in the list of steps below.
  auto r = s.post("/ipc/discount_payment_instrument",
                  R"({"args":{"id":")" + note + R"(","companyId":")" + company +
                      R"(","date":"2026-05-20","discountAmount":"150.00","commissionAmount":"25.00"}})");
  ASSERT_EQ(r.first, 200) << r.second;
  EXPECT_EQ(Json::parse(r.second)["status"], "discounted");
  s.post("/ipc/get_app_info", "{}");
  kill(s.pid, SIGKILL);
  s.wait_exit();
  // All five steps stand once and in order, read from the file after a second kill, so the
  // answered discounting had really been stored.
  EXPECT_EQ(one_text(db, "SELECT group_concat(substr(source_id, 38), ' ') FROM (SELECT source_id FROM gl_journal "
                         "ORDER BY rowid)"),
            "receive deposit deposit_reverse discount_remit collect");
}
