// The archive folder through the dispatcher: its move (refusals, the copy
// checked before the switch, setting and paths together), its size over both
// folders, and the integrity check of the files the rows name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

struct Books {
  TestApp t;
  fs::path archive = t.dir() / "archive";
  int number = 0;
  Books() {
    t.sign_in("admin");
    exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('c1', 'RO1', 'F', 'a', 'b', 'c')");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k1', 'c1', 'CUSTOMER', 'K')");
  }
  std::string file(const fs::path& p, const std::string& bytes) { return fixture::put_file(p, bytes); }
  // An issued invoice naming `xml` (fingerprinted when `sha` is set) and `pdf`.
  void invoice(const std::string& date, std::optional<std::string> xml, bool fingerprint,
               std::optional<std::string> pdf = std::nullopt) {
    std::optional<std::string> sha;
    std::optional<std::int64_t> size;
    if (fingerprint && xml) {
      const auto h = support::file_sha256(*xml);
      sha = h ? h->first : std::string(64, '0');
      size = h ? static_cast<std::int64_t>(h->second) : 0;
    }
    auto c = t.pool().acquire();
    c->prepare(
         "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "subtotal_amount, vat_amount, total_amount, xml_path, xml_sha256, xml_size, pdf_path) "
         "VALUES ('i' || ?1, 'c1', 'k1', 'F', ?1, 'F-' || ?1, ?2, ?2, '100', '21', '121', ?3, ?4, ?5, ?6)")
        .bind(1, static_cast<std::int64_t>(++number))
        .bind(2, date)
        .bind(3, xml)
        .bind(4, sha)
        .bind(5, size)
        .bind(6, pdf)
        .run();
  }
  void received(const std::string& date, const std::string& xml, std::optional<std::string> sha = std::nullopt) {
    auto c = t.pool().acquire();
    c->prepare(
         "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
         "currency, xml_path, issue_date, xml_sha256, xml_size) "
         "VALUES ('r' || ?1, 'c1', 'd' || ?1, 'RO2', 'S', '1', 'RON', ?2, ?3, ?4, ?5)")
        .bind(1, static_cast<std::int64_t>(++number))
        .bind(2, xml)
        .bind(3, date)
        .bind(4, sha)
        .bind(5, sha ? std::optional<std::int64_t>(3) : std::nullopt)
        .run();
  }
  std::string move(const std::string& to) { return t.call_text("change_archive_location", {{"newPath", to}}); }
};

}  // namespace

TEST(ArchiveLocation, MoveRefusalsLeaveEverythingAsItWas) {
  // An invoice validated by the fake ANAF, its XML in the archive.
  books::Books k;
  struct {
    TestApp& t;
    fs::path archive;
    std::string move(const std::string& to) { return t.call_text("change_archive_location", {{"newPath", to}}); }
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
  Books b;
  const std::string sent = b.file(b.archive / "sent" / "RO1" / "2026" / "F-1" / "invoice.xml", "<sent/>");
  const std::string recv = b.file(b.archive / "received" / "RO1" / "2026" / "m1" / "invoice.xml", "<recv/>");
  const std::string outside = b.file(b.t.dir() / "invoices" / "F-2.pdf", "%PDF");
  b.invoice("2026-03-01", sent, true, outside);
  // Stored with backslashes, as a Windows installation wrote it.
  std::string back = recv;
  for (auto& ch : back)
    if (ch == '/') ch = '\\';
  b.received("2026-03-02", back);
  b.invoice("2026-03-03", std::string("import:abc"), false);

  const fs::path to = b.t.dir() / "Arhiva noua";
  ASSERT_EQ(b.move(to.string()), "null");
  const fs::path root = fs::canonical(to);
  EXPECT_EQ(db::read_setting(b.t.pool(), "archive_path_override").value_or("NULL"), root.string());
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM invoices WHERE id = 'i1'"),
            root.generic_string() + "/sent/RO1/2026/F-1/invoice.xml");
  EXPECT_EQ(q_text(b.t, "SELECT pdf_path FROM invoices WHERE id = 'i1'"), outside);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM received_invoices"),
            root.generic_string() + "/received/RO1/2026/m1/invoice.xml");
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM invoices WHERE id = 'i3'"), "import:abc");
  // The copies are byte for byte the originals, which stay where they were.
  EXPECT_EQ(support::file_sha256((root / "sent/RO1/2026/F-1/invoice.xml").string()), support::file_sha256(sent));
  EXPECT_TRUE(fs::exists(sent));
  EXPECT_EQ(fixture::mode_of(root / "received/RO1/2026/m1/invoice.xml"), 0600);

  // The size counts the new folder once, though the old one still holds copies.
  EXPECT_EQ(b.t.call_text("get_archive_size"), std::to_string(std::string("<sent/><recv/>").size()));
  // A file left in the application's folder only (written there by an
  // earlier version after the move) is still counted.
  b.file(b.archive / "sent" / "RO1" / "2026" / "F-9" / "invoice.xml", "12345");
  EXPECT_EQ(b.t.call_text("get_archive_size"), std::to_string(std::string("<sent/><recv/>12345").size()));
  // An invoice sent now is written under the new folder.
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
  Books b;
  // Today is 2026-12-15: 2020 is kept until 2026-07-01 (gone), 2021 until 2027-07-01.
  const std::string good = b.file(b.archive / "sent/a.xml", "abc");
  const std::string damaged = b.file(b.archive / "sent/b.xml", "abc");
  const std::string legacy = b.file(b.archive / "sent/c.xml", "old");
  b.invoice("2021-01-10", good, true, b.file(b.archive / "sent/a.pdf", "%PDF"));
  b.invoice("2021-01-11", damaged, true);
  std::ofstream(damaged, std::ios::binary) << "abd";
  b.invoice("2021-01-12", legacy, false);
  b.invoice("2021-12-31", (b.archive / "sent/gone-2021.xml").string(), true);
  b.invoice("2020-12-31", (b.archive / "sent/gone-2020.xml").string(), true);
  b.invoice("2026-01-05", std::string("import:k1"), false);
  b.received("2022-05-05", (b.archive / "received/gone.xml").string(),
             std::string("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

  const std::string a = b.archive.string();
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", "c1"}}),
            R"({"checked":7,"missing":[")" + a + R"(/sent/gone-2021.xml",")" + a + R"(/sent/gone-2020.xml",")" + a +
                R"(/received/gone.xml"],"ok":false,"missingUnderRetention":2,"corrupted":[")" + a +
                R"(/sent/b.xml"],"notFingerprinted":2})");
}

TEST(ArchiveLocation, IntegrityOfACleanOrEmptyCompany) {
  books::Books b;
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", b.co}}),
            R"({"checked":0,"missing":[],"ok":true,"missingUnderRetention":0,"corrupted":[],"notFingerprinted":0})");
  EXPECT_EQ(b.t.call_text("verify_archive_integrity", {{"companyId", ""}}), validation("Selectați o companie activă."));
}
