// The archive folder through the dispatcher: its move (refusals, the copy
// checked before the switch, setting and paths together), its size over both
// folders, and the integrity check of the files the rows name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "archive/file_verdicts.h"
#include "platform/opener.h"
#include "db/settings.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/archive_files.h"
#include "support/file_hash.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::validation;

namespace fs = std::filesystem;

namespace {

std::string move_archive(TestApp& t, const std::string& to) {
  return t.call_text("change_archive_location", {{"newPath", to}});
}

// The bytes of every file below `root`.
std::uintmax_t bytes_below(const fs::path& root) {
  std::uintmax_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) n += e.file_size();
  return n;
}

std::string path_of(TestApp& t, const std::string& table, const std::string& column, const std::string& id) {
  return q_text(t, "SELECT " + column + " FROM " + table + " WHERE id = '" + id + "'");
}

}  // namespace

TEST(ArchiveLocation, MoveRefusalsLeaveEverythingAsItWas) {
  // An invoice validated by the fake ANAF, its XML in the archive.
  books::Books k;
  struct {
    TestApp& t;
    fs::path archive;
    std::string move(const std::string& to) { return move_archive(t, to); }
  } b{k.t, k.t.dir() / "archive"};
  k.invoice().make();
  ASSERT_NE(q_text(b.t, "SELECT xml_path FROM invoices").find((b.archive / "sent").string()), std::string::npos);
  fs::create_directories(b.t.dir() / "moved");
  ASSERT_EQ(b.move((b.t.dir() / "moved").string()), "null");
  const fs::path root = fs::canonical(b.t.dir() / "moved");

  struct Case {
    std::string path, refusal;
  } cases[] = {
      {"arhiva", "Calea trebuie să fie absolută."},
      {"//server/share/arhiva", "Locațiile de rețea (UNC/SMB) nu sunt permise."},
      {(b.t.dir() / "a" / ".." / "b").string(), "Calea nu poate conține componente '..'."},
      {"/", "Cale invalidă."},
      {(b.t.dir() / "nu" / "exista" / "arhiva").string(), "Calea părinte nu există."},
      {root.string(), "Noua locație nu poate fi în interiorul arhivei curente."},
      {(root / "sent" / "mai-jos").string(), "Noua locație nu poate fi în interiorul arhivei curente."},
      // The application's own folder still holds the files of before the move.
      {(b.archive / "sub").string(), "Noua locație nu poate fi în interiorul arhivei curente."},
  };
  const std::string paths_before = q_text(b.t, "SELECT group_concat(xml_path) FROM invoices");
  for (const auto& c : cases) {
    EXPECT_EQ(b.move(c.path), validation(c.refusal)) << c.path;
    EXPECT_EQ(db::read_setting(b.t.pool(), "archive_path_override").value_or("NULL"), root.string());
    EXPECT_EQ(q_text(b.t, "SELECT group_concat(xml_path) FROM invoices"), paths_before);
  }
  EXPECT_FALSE(fs::exists(b.t.dir() / "nu"));
  EXPECT_FALSE(fs::exists(root / "sent" / "mai-jos"));
}

TEST(ArchiveLocation, MoveCopiesChecksAndRepointsBothTablesInOneStep) {
  books::Books b;
  const fs::path archive = b.t.dir() / "archive";
  // An invoice validated by the fake ANAF, its XML in the archive and its PDF
  // in the application's invoices folder, outside it.
  const std::string inv = b.invoice().make();
  const std::string outside = b.ok("generate_invoice_pdf", {{"invoiceId", inv}, {"companyId", b.co}});
  ASSERT_EQ(outside.rfind((b.t.dir() / "invoices").string(), 0), 0u) << outside;
  const std::string sent = path_of(b.t, "invoices", "xml_path", inv);
  ASSERT_EQ(sent, (archive / "sent/RO12345674/2026/FACT-0001/invoice.xml").string());
  // A supplier's invoice from the SPV inbox, its path stored with backslashes
  // as a Windows installation wrote it.
  const std::string rec = b.received().make();
  const std::string recv = path_of(b.t, "received_invoices", "xml_path", rec);
  ASSERT_EQ(recv.rfind((archive / "received/RO12345674/").string(), 0), 0u) << recv;
  std::string back = recv;
  for (auto& ch : back)
    if (ch == '/') ch = '\\';
  exec(b.t, "UPDATE received_invoices SET xml_path = '" + back + "' WHERE id = '" + rec + "'");
  // A supplier's invoice brought over from another program names no file.
  books::ImportBuilder(b).received("77", "2026-03-03").make();
  const std::string imported = q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id <> '" + rec + "'");
  ASSERT_EQ(imported.rfind("import:", 0), 0u) << imported;
  const std::uintmax_t archived = bytes_below(archive);

  const fs::path to = b.t.dir() / "Arhiva noua";
  ASSERT_EQ(move_archive(b.t, to.string()), "null");
  const fs::path root = fs::canonical(to);
  const std::string below = recv.substr(archive.string().size());
  EXPECT_EQ(db::read_setting(b.t.pool(), "archive_path_override").value_or("NULL"), root.string());
  EXPECT_EQ(path_of(b.t, "invoices", "xml_path", inv), root.generic_string() + "/sent/RO12345674/2026/FACT-0001/invoice.xml");
  EXPECT_EQ(path_of(b.t, "invoices", "pdf_path", inv), outside);
  EXPECT_EQ(path_of(b.t, "received_invoices", "xml_path", rec), root.generic_string() + below);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id <> '" + rec + "'"), imported);
  // The copies are byte for byte the originals, which stay where they were.
  EXPECT_EQ(support::file_sha256((root / "sent/RO12345674/2026/FACT-0001/invoice.xml").string()), support::file_sha256(sent));
  EXPECT_EQ(support::file_sha256(root.string() + below), support::file_sha256(recv));
  EXPECT_TRUE(fs::exists(sent));
  EXPECT_EQ(fixture::mode_of(root.string() + below), 0600);

  // The size counts the new folder once, though the old one still holds copies.
  EXPECT_EQ(b.t.call_text("get_archive_size"), std::to_string(archived));
  // A file left in the application's folder only (written there by an
  // earlier version after the move) is still counted.
  fixture::put_file(archive / "sent" / "RO12345674" / "2026" / "F-9" / "invoice.xml", "12345");
  EXPECT_EQ(b.t.call_text("get_archive_size"), std::to_string(archived + 5));
  // An invoice sent now is written under the new folder.
  const std::string after = b.invoice().make();
  EXPECT_EQ(path_of(b.t, "invoices", "xml_path", after), (root / "sent/RO12345674/2026/FACT-0002/invoice.xml").string());
  auto opener = std::make_shared<platform::RecordingOpener>();
  b.t.app().set_opener(opener);
  EXPECT_EQ(b.t.call_text("open_archive_folder"), "null");
  ASSERT_EQ(opener->opened().size(), 1u);
  EXPECT_EQ(opener->opened()[0], root.string());
}

TEST(ArchiveLocation, SizeOfAMissingArchiveIsZero) {
  books::Books b;
  EXPECT_EQ(b.t.call_text("get_archive_size"), "0");
}

TEST(ArchiveLocation, IntegrityRehashesAndCountsRetention) {
  books::Books b;
  // Today is 2026-12-15: 2020 is kept until 2026-07-01 (gone), 2021 until 2027-07-01.
  auto issued = [&](const std::string& date) { return b.invoice().line("Servicii", "100.00", "19").date(date).make(); };
  const std::string gone_2020 = issued("2020-12-31");
  const std::string good = issued("2021-01-10");
  const std::string good_pdf = b.ok("generate_invoice_pdf", {{"invoiceId", good}, {"companyId", b.co}});
  const std::string damaged = issued("2021-01-11");
  const std::string legacy = issued("2021-01-12");
  const std::string gone_2021 = issued("2021-12-31");
  const std::string gone_received = b.received().date("2022-05-05").line("Marfă", "100.00", "19").make();
  books::ImportBuilder(b).received("15", "2026-01-05").make();  // names no file: not checked

  auto xml = [&](const std::string& id) { return path_of(b.t, "invoices", "xml_path", id); };
  {
    // One byte changed, the size the same: only the fingerprint tells.
    std::string bytes = fixture::slurp(xml(damaged));
    bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    std::ofstream(xml(damaged), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Written by an earlier version, which kept no fingerprint.
  exec(b.t, "UPDATE invoices SET xml_sha256 = NULL, xml_size = NULL WHERE id = '" + legacy + "'");
  for (const auto& f : {xml(gone_2020), xml(gone_2021), path_of(b.t, "received_invoices", "xml_path", gone_received)})
    ASSERT_TRUE(fs::remove(f)) << f;
  ASSERT_TRUE(fs::exists(good_pdf));

  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", b.co}}),
            R"({"checked":7,"missing":[")" + xml(gone_2020) + R"(",")" + xml(gone_2021) + R"(",")" +
                path_of(b.t, "received_invoices", "xml_path", gone_received) +
                R"("],"ok":false,"missingUnderRetention":2,"corrupted":[")" + xml(damaged) +
                R"("],"notFingerprinted":1})");
  // The form a screen asks: the same check, a path or none of each kind, and their counts.
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", b.co}, {"pathsLimit", 1}}),
            R"({"checked":7,"missing":[")" + xml(gone_2020) + R"("],"ok":false,"missingUnderRetention":2,"corrupted":[")" +
                xml(damaged) + R"("],"notFingerprinted":1,"missingCount":3,"corruptedCount":1})");
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", b.co}, {"pathsLimit", 0}}),
            R"({"checked":7,"missing":[],"ok":false,"missingUnderRetention":2,"corrupted":[],"notFingerprinted":1,)"
            R"("missingCount":3,"corruptedCount":1})");
}

namespace {

std::int64_t ns_of(const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// The kernel stamps a file's times from its coarse clock: once that clock is
// past them, a write to the file gives it later ones, and the check may
// remember the file. A file written in the clock's current tick is read
// again each time.
void wait_past_times_of(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  const std::int64_t latest = std::max(ns_of(st.st_mtim), ns_of(st.st_ctim));
  for (struct timespec now {}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now), ns_of(now) <= latest;)
    std::this_thread::yield();
}

}  // namespace

TEST(ArchiveLocation, IntegrityReadsAFileAgainOnlyWhenItChangedOrTheCheckIsFull) {
  books::Books b;
  const std::string a = path_of(b.t, "invoices", "xml_path", b.invoice().make());
  const std::string c = path_of(b.t, "invoices", "xml_path", b.invoice().make());
  wait_past_times_of(a);
  wait_past_times_of(c);
  // The answer, and how many files the check read.
  auto check = [&](bool full) {
    const auto before = archive::FileVerdicts::files_read();
    Json args = {{"companyId", b.co}};
    if (full) args["full"] = true;
    const std::string answer = b.t.call_text("verify_archive_integrity", args);
    return std::make_pair(answer, archive::FileVerdicts::files_read() - before);
  };
  const std::string intact =
      R"({"checked":2,"missing":[],"ok":true,"missingUnderRetention":0,"corrupted":[],"notFingerprinted":0})";
  EXPECT_EQ(check(false), std::make_pair(intact, std::uint64_t{2}));
  EXPECT_EQ(check(false), std::make_pair(intact, std::uint64_t{0}));
  // The user's own asking reads every file.
  EXPECT_EQ(check(true), std::make_pair(intact, std::uint64_t{2}));
  EXPECT_EQ(check(false), std::make_pair(intact, std::uint64_t{0}));

  {
    // Written again, one byte changed, the size the same.
    std::string bytes = fixture::slurp(a);
    bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    std::ofstream(a, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::string damaged = R"({"checked":2,"missing":[],"ok":false,"missingUnderRetention":0,"corrupted":[")" + a +
                              R"("],"notFingerprinted":0})";
  EXPECT_EQ(check(false), std::make_pair(damaged, std::uint64_t{1}));
  // A corrupted file is not remembered.
  EXPECT_EQ(check(false), std::make_pair(damaged, std::uint64_t{1}));
  // A file remembered intact is still looked for.
  ASSERT_TRUE(fs::remove(c));
  EXPECT_EQ(check(false), std::make_pair(R"({"checked":2,"missing":[")" + c +
                                             R"("],"ok":false,"missingUnderRetention":1,"corrupted":[")" + a +
                                             R"("],"notFingerprinted":0})",
                                         std::uint64_t{1}));
}

// Ten years of files are looked at stretch by stretch, by several threads,
// while the rows are still read, and the rows come by their paths' index: the
// answer is the one of a single thread, its names in the rows' order (issued
// invoices by rowid, a row's XML before its PDF, then the received ones), and
// what one check found intact the next keeps, whichever thread looks.
TEST(ArchiveLocation, IntegrityOnSeveralThreadsAnswersAsOneAndNamesFilesInTheRowsOrder) {
  books::Books b;
  // By rowid ZZ then AA: by path AA comes first.
  const std::string zz = b.invoice().series("ZZ").make(), aa = b.invoice().series("AA").make();
  const std::string zz_pdf = b.ok("generate_invoice_pdf", {{"invoiceId", zz}, {"companyId", b.co}});
  const std::string zz_xml = path_of(b.t, "invoices", "xml_path", zz), aa_xml = path_of(b.t, "invoices", "xml_path", aa);
  const std::string first = path_of(b.t, "received_invoices", "xml_path", b.received().date("2026-03-01").make());
  const std::string second = path_of(b.t, "received_invoices", "xml_path", b.received().date("2026-03-02").make());
  books::ImportBuilder(b).received("15", "2026-01-05").make();  // names no file: not checked
  for (const auto& f : {zz_xml, zz_pdf, aa_xml, first, second}) wait_past_times_of(f);

  struct Reset {
    ~Reset() { archive::FileVerdicts::set_stretch_for_tests(0); }
  } reset;
  // The answer with `stretch` files a stretch, the files read and whether
  // threads looked side by side.
  auto check = [&](std::size_t stretch, std::optional<int> limit = std::nullopt) {
    archive::FileVerdicts::set_stretch_for_tests(stretch);
    const auto read = archive::FileVerdicts::files_read();
    const auto threads = archive::FileVerdicts::checks_side_by_side();
    Json args = {{"companyId", b.co}};
    if (limit) args["pathsLimit"] = *limit;
    const std::string answer = b.t.call_text("verify_archive_integrity", args);
    return std::make_tuple(answer, archive::FileVerdicts::files_read() - read,
                           archive::FileVerdicts::checks_side_by_side() > threads);
  };
  const std::string intact =
      R"({"checked":5,"missing":[],"ok":true,"missingUnderRetention":0,"corrupted":[],"notFingerprinted":0})";
  EXPECT_EQ(check(0), std::make_tuple(intact, std::uint64_t{5}, false));
  EXPECT_EQ(check(1), std::make_tuple(intact, std::uint64_t{0}, true));
  EXPECT_EQ(check(2), std::make_tuple(intact, std::uint64_t{0}, true));

  for (const auto& f : {aa_xml, zz_pdf, zz_xml, second}) ASSERT_TRUE(fs::remove(f)) << f;
  {
    std::string bytes = fixture::slurp(first);
    bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'x' ? 'y' : 'x';
    std::ofstream(first, std::ios::binary | std::ios::trunc) << bytes;
  }
  const std::string all = R"({"checked":5,"missing":[")" + zz_xml + R"(",")" + zz_pdf + R"(",")" + aa_xml + R"(",")" +
                          second + R"("],"ok":false,"missingUnderRetention":4,"corrupted":[")" + first +
                          R"("],"notFingerprinted":0})";
  const std::string two = R"({"checked":5,"missing":[")" + zz_xml + R"(",")" + zz_pdf +
                          R"("],"ok":false,"missingUnderRetention":4,"corrupted":[")" + first +
                          R"("],"notFingerprinted":0,"missingCount":4,"corruptedCount":1})";
  EXPECT_EQ(check(1), std::make_tuple(all, std::uint64_t{1}, true));
  EXPECT_EQ(check(0), std::make_tuple(all, std::uint64_t{1}, false));
  EXPECT_EQ(check(1, 2), std::make_tuple(two, std::uint64_t{1}, true));
  EXPECT_EQ(check(3, 2), std::make_tuple(two, std::uint64_t{1}, true));
}

TEST(ArchiveLocation, IntegrityOfACleanOrEmptyCompany) {
  books::Books b;
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", b.co}}),
            R"({"checked":0,"missing":[],"ok":true,"missingUnderRetention":0,"corrupted":[],"notFingerprinted":0})");
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", ""}}), validation("Selectați o companie activă."));
}
