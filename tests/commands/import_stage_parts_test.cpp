// A large import's stage writes its batch in parts, each a write transaction
// of its own: another client's save goes in between two of them instead of
// waiting for the whole file, and the batch answers as a stage in one piece.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/test_hooks.h"

using namespace tavorin;
using namespace tavorin::fixture;
using namespace std::chrono_literals;

// A file of 5,200 invoices of one line (10,400 rows) is staged in parts: while the stage waits between
// two of them another client saves a partner at once (it used to wait for the
// whole stage, written in one transaction), the batch then answers the same
// counts as a stage in one piece would, and the commit takes every invoice.
TEST(ImportStageParts, ALargeStageLetsASaveInBetweenItsPartsAndAnswersTheWholeBatch) {
  books::Books b;
  books::ImportBuilder file(b);
  for (int i = 1; i <= 5200; ++i) file.issued("SG " + std::to_string(i), "2026-03-05");
  const auto path = b.t.dir() / "saga.xml";
  std::ofstream(path, std::ios::binary) << file.xml();

  // A save that had to wait for the whole stage would be refused after a second.
  b.t.shorten_busy_timeout(1000ms);
  test_hooks::arm("import.stage.between_parts");
  cmd::Reply staged;
  std::thread stage([&] {
    staged = b.t.call("import_wave_c_stage",
                      {{"companyId", b.co}, {"source", "SAGA_XML"}, {"filePaths", Json::array({path.string()})}});
  });
  if (!test_hooks::wait_reached("import.stage.between_parts", 60s)) {
    test_hooks::release("import.stage.between_parts");
    stage.join();
    FAIL() << "the stage never waited between two parts: " << compact(staged.value);
  }
  const auto saved = b.t.call("create_contact", {{"input", {{"companyId", b.co},
                                                             {"contactType", "CUSTOMER"},
                                                             {"legalName", "Client în timpul importului SRL"},
                                                             {"country", "RO"},
                                                             {"address", "Str. Lungă 1"},
                                                             {"city", "Cluj-Napoca"}}}});
  test_hooks::release("import.stage.between_parts");
  stage.join();
  EXPECT_TRUE(saved.ok) << compact(saved.value);
  ASSERT_TRUE(staged.ok) << compact(staged.value);
  EXPECT_EQ(staged.value["counts"]["invoices"]["new"], 5200) << compact(staged.value["counts"]);
  const auto done = b.t.call("import_wave_c_commit", {{"companyId", b.co}, {"batchId", staged.value["batchId"]}});
  ASSERT_TRUE(done.ok) << compact(done.value);
  EXPECT_EQ(done.value["invoices"]["created"], 5200);
}
