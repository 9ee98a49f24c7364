// What one SPV synchronisation writes, row by row and column by column, for
// messages of every kind the intake meets: invoices with and without lines, a
// credit note, a reverse-charge line, a euro invoice, one issued in a declared
// month, the same invoice brought by a second message, an archive without an
// invoice, a broken archive, an unreadable total (kept apart) and the company's own upload.
// Every table's rows before and after the synchronisation are compared, so a
// row or a column the intake writes differently (or a row it writes
// elsewhere) shows, whatever road the intake takes to write it. The expected
// rows are in tests/fixtures/spv/intake_rows.txt; TAVORIN_WRITE_FIXTURES=1
// writes them anew from what the program writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "db/sqlite.h"
#include "fakes/anaf_fake.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/file_hash.h"

namespace tavorin {
namespace {

namespace fs = std::filesystem;
using fixture::q_int;
using fixture::q_text;

using Rows = std::map<std::string, std::multiset<std::string>>;  // by table

// Every table's rows, each as "column=value" pairs; generated ids are named
// by what they stand for (a received invoice by its message, a notification
// by its data or title) or masked, and the data folder is "<data>".
Rows snapshot(books::Books& b) {
  auto c = b.t.pool().acquire();
  static const std::regex kId("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const std::string data_dir = b.t.dir().string();
  std::map<std::string, std::string> names;  // an id, and what it stands for
  auto text_of = [&](std::string v) {
    if (auto it = names.find(v); it != names.end()) return it->second;
    for (const auto& [id, name] : names)
      for (std::size_t at; (at = v.find(id)) != std::string::npos;) v.replace(at, id.size(), name);
    for (std::size_t at; (at = v.find(data_dir)) != std::string::npos;) v.replace(at, data_dir.size(), "<data>");
    return std::regex_replace(v, kId, "<id>");
  };
  {
    auto st = c->prepare("SELECT id, anaf_download_id FROM received_invoices");
    while (st.step()) names[st.get_text(0)] = "<received " + st.get_text(1) + ">";
  }
  {
    std::map<std::string, std::string> more;
    auto st = c->prepare("SELECT id, COALESCE(data, title) FROM notifications");
    while (st.step()) more[st.get_text(0)] = "<notification " + text_of(st.get_text(1)) + ">";
    names.merge(more);
  }
  Rows out;
  std::vector<std::string> tables;
  {
    auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (st.step()) tables.push_back(st.get_text(0));
  }
  for (const auto& table : tables) {
    auto st = c->prepare("SELECT * FROM \"" + table + "\"");
    auto& rows = out[table];
    while (st.step()) {
      std::string row;
      for (int i = 0; i < st.column_count(); ++i) {
        if (i) row += " | ";
        row += st.column_name(i);
        row += '=';
        switch (st.column_type(i)) {
          case SQLITE_NULL: row += "NULL"; break;
          case SQLITE_INTEGER: row += std::to_string(st.get_int(i)); break;
          case SQLITE_FLOAT: row += "f:" + std::to_string(st.get_double(i)); break;
          case SQLITE_BLOB: row += "<blob>"; break;
          default:
            // A ZIP the fake writes carries the time it was made: its fingerprint is masked.
            if (std::string_view(st.column_name(i)) == "archive_sha256") row += "'<archive sha256>'";
            else row += "'" + text_of(st.get_text(i)) + "'";
        }
      }
      rows.insert(std::move(row));
    }
  }
  return out;
}

// The rows added ("+ table: row") and removed ("- table: row") between two
// snapshots, in a fixed order.
std::string changes(const Rows& before, const Rows& after) {
  std::ostringstream out;
  std::set<std::string> tables;
  for (const auto& [t, _] : before) tables.insert(t);
  for (const auto& [t, _] : after) tables.insert(t);
  static const std::multiset<std::string> kNone;
  for (const auto& t : tables) {
    const auto& a = before.count(t) ? before.at(t) : kNone;
    const auto& b = after.count(t) ? after.at(t) : kNone;
    std::multiset<std::string> gone, added;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(gone, gone.end()));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::inserter(added, added.end()));
    for (const auto& r : gone) out << "- " << t << ": " << r << "\n";
    for (const auto& r : added) out << "+ " << t << ": " << r << "\n";
  }
  return out.str();
}

TEST(SpvIntakeRows, ASynchronisationWritesTheseRowsColumnForColumnAndTheseFiles) {
  books::Books b;
  b.ok("lock_period", {{"companyId", b.co}, {"period", "2026-02"}, {"note", "D300 depus"}});
  auto& anaf = b.anaf();
  std::string digits;
  for (char ch : b.company_options.cui)
    if (ch >= '0' && ch <= '9') digits += ch;

  b.received().from("RO16341004", "Furnizor SRL").number("FZ-1").date("2026-03-05").due("2026-04-04")
      .line("Marfă", "500.00", "21").line("Montaj", "200.00", "21", "AE").send();
  b.received().from("RO16341004", "Furnizor SRL").number("FZ-2").date("2026-03-06").totals_only()
      .line("Carte", "100.00", "11").send();
  b.received().from("RO18547290", "Alt Furnizor SRL").number("AF-3").date("2026-03-07").credit_note()
      .line("Retur marfă", "50.00", "21").send();
  // The first invoice again, in a second message.
  b.received().from("RO16341004", "Furnizor SRL").number("FZ-1").date("2026-03-05").due("2026-04-04")
      .line("Marfă", "500.00", "21").line("Montaj", "200.00", "21", "AE").send();
  // Issued in February, declared already: booked on the first of March.
  b.received().from("RO16341004", "Furnizor SRL").number("FZ-5").date("2026-02-10").line("Marfă", "80.00", "21").send();
  anaf.add_message(digits, "FACTURA PRIMITA", {{"semnatura_77.xml", "<sig/>"}}, std::nullopt, std::string("fără factură"));
  b.received().from("DE811907980", "Lieferant GmbH").number("EU-7").date("2026-03-09").currency("EUR", "4.9750")
      .line("Software", "100.00", "0", "AE").send();
  anaf.add_raw_message(digits, "FACTURA PRIMITA", "nu este o arhivă");
  anaf.add_message(digits, "FACTURA TRIMISA", {{"1.xml", "<Invoice/>"}}, std::string("5001"));
  {
    // A total that is no number: no 0.00 invoice, the file kept apart with its archive.
    const std::string doc = b.received().from("RO16341004", "Furnizor SRL").number("FZ-10").date("2026-03-10")
                                .line("Marfă", "10.00", "21").xml();
    anaf.add_received(digits, std::regex_replace(doc, std::regex("(<cbc:PayableAmount[^>]*>)[^<]*"), "$1zece lei"));
  }
  b.received().from("RO16341004", "Furnizor SRL").number("FZ-11").date("2026-03-11").no_lines().no_breakdown()
      .line("Marfă", "30.00", "21").send();

  const Rows before = snapshot(b);
  EXPECT_EQ(b.sync_received(), 9) << "every message but the company's own upload";
  const Rows after = snapshot(b);
  const std::string got = changes(before, after);

  const fs::path expected_file = fs::path(TAVORIN_SOURCE_DIR) / "tests/fixtures/spv/intake_rows.txt";
  if (const char* w = std::getenv("TAVORIN_WRITE_FIXTURES"); w && std::string(w) == "1") {
    fs::create_directories(expected_file.parent_path());
    std::ofstream(expected_file, std::ios::binary) << got;
  }
  std::ifstream in(expected_file, std::ios::binary);
  ASSERT_TRUE(in) << expected_file;
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, expected);

  // The files: each stored invoice's XML as fingerprinted and its archive
  // beside it, in a folder of its message; nothing half-written, no folder
  // for a message that stored nothing.
  std::set<std::string> stored, folders;
  {
    auto c = b.t.pool().acquire();
    auto st = c->prepare("SELECT anaf_download_id, xml_path, xml_sha256, xml_size FROM received_invoices");
    while (st.step()) {
      stored.insert(st.get_text(0));
      const fs::path xml = st.get_text(1);
      const auto fp = support::file_sha256(xml.string());
      ASSERT_TRUE(fp) << xml;
      EXPECT_EQ(fp->first, st.get_text(2));
      EXPECT_EQ(static_cast<std::int64_t>(fp->second), st.get_int(3));
      EXPECT_TRUE(fs::is_regular_file(xml.parent_path() / "original.zip")) << xml;
      EXPECT_EQ(xml.parent_path().filename().string(), st.get_text(0));
    }
    auto kept = c->prepare("SELECT anaf_download_id, archive_path FROM unreadable_received_files");
    while (kept.step()) {
      stored.insert(kept.get_text(0));
      EXPECT_TRUE(fs::is_regular_file(kept.get_text(1))) << kept.get_text(1);
    }
  }
  const fs::path received = b.t.dir() / "archive" / "received";
  for (const auto& e : fs::recursive_directory_iterator(received)) {
    EXPECT_NE(e.path().extension(), ".part") << e.path();
    if (e.is_directory() && e.path().parent_path().parent_path().parent_path() == received)
      folders.insert(e.path().filename().string());
  }
  EXPECT_EQ(folders, stored);

  // A second pass finds nothing new and writes nothing.
  EXPECT_EQ(b.sync_received(), 0);
  EXPECT_EQ(changes(after, snapshot(b)), "");
}

}  // namespace
}  // namespace tavorin
