// The SPV messages still to act on: each received invoice that came through
// the SPV inbox is announced by an unread message, and processing the invoice
// (reviewed, approved into the books, rejected, archived) reads its message,
// so the unread count shown beside "Mesaje SPV" is what is left to process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;

namespace {

std::int64_t unread(books::Books& b) { return b.ok("unread_notification_count", Json::object()).get<std::int64_t>(); }

cmd::Reply move(books::Books& b, const std::string& id, const std::string& status) {
  return b.t.call("update_received_status", {{"id", id}, {"companyId", b.co}, {"status", status}});
}

}  // namespace

TEST(ReceivedProcessed, ProcessingAnInvoiceReadsTheSpvMessageThatBroughtIt) {
  books::Books b;
  std::vector<std::string> ids;
  for (const char* number : {"F-1", "F-2", "F-3", "F-4"})
    ids.push_back(b.received().number(number).line("Făină 000", "500.00", "11").date("2026-12-05").make());
  const std::int64_t before = unread(b);
  ASSERT_GE(before, 4) << "each invoice is announced by its SPV message";

  struct Case {
    std::size_t invoice;
    const char* status;
    std::int64_t read;  // messages read by this move, in all
  } cases[] = {
      {0, "NEW", 0},       // left to process: its message stays unread
      {0, "REVIEWED", 1},  // reviewed: processed
      {1, "APPROVED", 2},  // taken into the books
      {2, "REJECTED", 3},
      {0, "APPROVED", 3},  // a message is read once
      {0, "NEW", 3},       // taken back to new: the message read stays read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " of invoice " + std::to_string(c.invoice + 1));
    const auto r = move(b, ids[c.invoice], c.status);
    ASSERT_TRUE(r.ok) << r.value;
    EXPECT_EQ(unread(b), before - c.read);
  }
  // The fourth invoice, not processed, still counts; archived, it no longer does.
  ASSERT_TRUE(move(b, ids[3], "ARCHIVED").ok);
  EXPECT_EQ(unread(b), before - 4);
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM notifications WHERE notification_type = 'SPV_MESSAGE' AND "
                                "is_read = 0"),
            0);
}

// Another company's invoice of the same id is not this one: a move refused as
// not found reads nothing.
TEST(ReceivedProcessed, ARefusedMoveReadsNothing) {
  books::Books b;
  const std::string id = b.received().number("F-9").line("Drojdie", "120.00", "11").date("2026-12-05").make();
  const std::int64_t before = unread(b);
  const auto r = b.t.call("update_received_status", {{"id", id}, {"companyId", "another"}, {"status", "REVIEWED"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(unread(b), before);
}
