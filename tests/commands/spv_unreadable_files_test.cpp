// Supplier files of the SPV inbox that cannot be read as invoices, and
// invoices whose payable total disagrees with their lines, through the fake
// ANAF's inbox and the synchronisation: the first are kept apart each with
// its raw archive and never booked, the second kept, flagged and booked only
// once reviewed.
#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::q_int;
using fixture::q_text;
using fixture::slurp;

namespace fs = std::filesystem;

namespace {

Json notices(books::Books& b) { return b.ok("list_received_file_notices", {{"companyId", b.co}}); }

}  // namespace

TEST(SpvUnreadableFiles, EachUnreadableFileIsKeptApartWithItsArchiveAndNeverBookedOrTakenForAnother) {
  books::Books b;
  // Two documents that name no supplier's code, of two numbers, and one that
  // is not whole XML: three files, none an invoice that can be read.
  const std::string first = b.received().number("X-1").from("", "Furnizor SRL").line("Marfă", "200.00").send();
  const std::string second = b.received().number("X-2").from("", "Alt Furnizor SRL").line("Servicii", "50.00").send();
  const std::string third = b.anaf().add_message("12345674", "FACTURA PRIMITA", {{"77.xml", "<Invoice><cbc:ID"}});
  EXPECT_EQ(b.sync_received(), 3);

  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM received_invoices"), 0);  // no 0.00 invoice "from Necunoscut"
  const Json kept = notices(b);
  ASSERT_EQ(kept["unreadable"].size(), 3u) << compact(kept);
  std::set<std::string> messages;
  for (const auto& f : kept["unreadable"]) {
    messages.insert(f["anafDownloadId"].get<std::string>());
    // The raw archive as the authority sent it, and the XML it held.
    const fs::path archive = f["archivePath"].get<std::string>();
    ASSERT_TRUE(fs::exists(archive)) << archive;
    EXPECT_EQ(static_cast<std::int64_t>(slurp(archive).size()), f["archiveSize"].get<std::int64_t>());
    EXPECT_TRUE(fs::exists(f["xmlPath"].get<std::string>()));
  }
  EXPECT_EQ(messages, (std::set<std::string>{first, second, third}));
  EXPECT_EQ(kept["unreadable"][0]["reason"].get<std::string>().empty(), false);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM unreadable_received_files WHERE reason = "
                       "'fișierul nu are codul fiscal al furnizorului'"),
            2);
  // Each with its notice, none "already in the system".
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM notifications WHERE title = "
                       "'Fișier de la furnizor care nu poate fi citit'"),
            3);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM notifications WHERE title = 'Factură primită deja'"), 0);

  // A second synchronisation keeps nothing twice, and the ledger books none of them.
  EXPECT_EQ(b.sync_received(), 0);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM unreadable_received_files"), 3);
  b.generate_ledger("2026-01-01", "2026-12-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal"), 0);
}

TEST(SpvUnreadableFiles, APayableTotalAtOddsWithItsLinesIsFlaggedAndBookedOnlyOnceReviewed) {
  books::Books b;
  // 200.00 + 21% VAT = 242.00 on its lines, 999,999.00 payable.
  const std::string odd = b.received().number("FZ-1").line("Marfă", "200.00").payable("999999.00").make();
  const std::string sound = b.received().number("FZ-2").line("Marfă", "200.00").make();

  const Json kept = notices(b);
  ASSERT_EQ(kept["totalsToReview"].size(), 1u) << compact(kept);
  EXPECT_EQ(kept["totalsToReview"][0]["id"], odd);
  EXPECT_EQ(kept["totalsToReview"][0]["reason"],
            "totalul de plată 999.999,00 RON depășește valoarea liniilor cu TVA, 242,00 RON");
  EXPECT_TRUE(kept["unreadable"].empty());

  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + sound + "'"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + odd + "'"), 0);

  // Reviewed by the user: it is booked with the next generation and leaves the list.
  b.ok("update_received_status", {{"id", odd}, {"companyId", b.co}, {"status", "REVIEWED"}});
  b.generate_ledger("2026-03-01", "2026-03-31");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_id = '" + odd + "'"), 1);
  EXPECT_TRUE(notices(b)["totalsToReview"].empty());
}
