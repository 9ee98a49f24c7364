// The backup archive and its restore through the dispatcher: what the archive
// holds and in which order, the round trip back to the same rows and files,
// and the refused archives, each of which leaves the live data as it was.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <deque>
#include <map>
#include <regex>
#include <thread>

#include "db/sqlite.h"
#include "state/app.h"
#include "db/settings.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/crash_reads.h"
#include "support/duk_kit.h"
#include "support/file_hash.h"
#include "support/archive_files.h"
#include "support/zip_reader.h"
#include "support/zip_writer.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::slurp;
using fixture::TestApp;

namespace fs = std::filesystem;

namespace {

const auto file = fixture::put_file;

// Every row of every table, in rowid order, as text: two databases with the
// same dump hold the same books.
std::string dump(db::Connection& c) {
  std::vector<std::string> tables;
  {
    auto st = c.prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> "
        "'_schema_migrations' ORDER BY name");
    while (st.step()) tables.push_back(st.get_text(0));
  }
  std::string out;
  for (const auto& t : tables) {
    out += "## " + t + "\n";
    auto st = c.prepare("SELECT * FROM \"" + t + "\"");
    while (st.step()) {
      for (int i = 0; i < st.column_count(); ++i) {
        const int type = st.column_type(i);
        if (type == SQLITE_NULL) out += "∅";
        else if (type == SQLITE_INTEGER) out += std::to_string(st.get_int(i));
        else if (type == SQLITE_FLOAT) out += std::to_string(st.get_double(i));
        else if (type == SQLITE_BLOB) out += Json(st.get_blob(i)).dump();
        else out += st.get_text(i);
        out += '|';
      }
      out += '\n';
    }
  }
  return out;
}

std::string dump(TestApp& t) {
  auto c = t.pool().acquire();
  return dump(*c);
}

// The path below `root` and the SHA-256 of every file under it.
std::map<std::string, std::string> hashes(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = support::file_sha256(e.path().string())->first;
  return out;
}

std::vector<std::string> entry_names(const fs::path& zip_file) {
  std::vector<std::string> out;
  for (const auto& e : fixture::zip_entries(zip_file)) out.push_back(e.first);
  return out;
}

std::string entry(const fs::path& zip_file, const std::string& name) {
  for (const auto& e : fixture::zip_entries(zip_file))
    if (e.first == name) return e.second;
  return "<none>";
}

// A company's books made through the commands, with a file in each folder a
// backup packs: an invoice validated by the fake ANAF (its XML in the
// archive's sent folder, its PDF in the invoices folder), a supplier's
// invoice from the SPV inbox (the archive's received folder) and a cash
// receipt's PDF (the receipts folder).
struct Books {
  books::Books k;
  TestApp& t = k.t;
  const std::string co = k.co;
  fs::path dir = t.dir();
  // Backups go outside the data folder, as the save dialog's choices do.
  fixture::TempDir elsewhere;
  fs::path out = elsewhere.path();
  const std::string customer = k.partner().name("Ionescu").make();
  const std::string inv = k.invoice().to(customer).make();
  const std::string pdf = k.ok("generate_invoice_pdf", {{"invoiceId", inv}, {"companyId", co}});
  const std::string received = k.received().make();
  const std::string receipt_pdf = k.ok(
      "generate_receipt_pdf",
      {{"id", k.ok("create_receipt", {{"companyId", co},
                                      {"input", {{"amount", "100.00"}, {"issueDate", "2026-12-15"}, {"payerName", "Ion Popescu"}}}})["id"]},
       {"companyId", co}});
  const std::string sent = q_text(t, "SELECT xml_path FROM invoices WHERE id = '" + inv + "'");
  const std::string sent_bytes = slurp(sent);
  Books() { fs::create_directories(dir / "archive/empty/deeper"); }
  // A file of the data folder as a backup names it ("archive/sent/...").
  std::string entry_name(const std::string& path) const { return fs::relative(path, dir).generic_string(); }
  std::string backup(const fs::path& dest) {
    return t.call_text("export_backup", {{"destPath", dest.string()}});
  }
  std::string restore(const fs::path& zip) { return t.call_text("import_backup", {{"path", zip.string()}}); }
};

}  // namespace

TEST(ArchiveBackup, TheArchiveHoldsTheBooksInOrderWithItsReadme) {
  Books b;
  // Files the program is still writing (whole under ".part", then renamed
  // into place) are no documents yet: packed, they would make the backup one
  // the restore refuses.
  file(b.dir / "archive/sent/RO12345674/2026/FACT-0002/invoice.xml.part", "<Inv");
  file(fs::path(b.pdf).concat(".part"), "%PD");
  const fs::path dest = b.out / "copie.zip";
  EXPECT_EQ(b.backup(dest), Json(dest.string()).dump());

  const auto names = entry_names(dest);
  ASSERT_EQ(names.size(), 7u) << Json(names).dump();
  EXPECT_EQ(names.front(), "data.db");
  EXPECT_EQ(names.back(), "README.txt");
  const std::vector<std::string> docs(names.begin() + 1, names.end() - 1);
  // Folders walked in the file system's order; archive first, then invoices, receipts.
  // The received invoice's folder keeps the archive ANAF sent beside its XML.
  std::vector<std::string> archive_part(docs.begin(), docs.begin() + 3);
  std::sort(archive_part.begin(), archive_part.end());
  const std::string received_xml =
      b.entry_name(q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id = '" + b.received + "'"));
  const std::string received_zip = fs::path(received_xml).parent_path().generic_string() + "/original.zip";
  EXPECT_EQ(archive_part, (std::vector<std::string>{received_xml, received_zip, b.entry_name(b.sent)}));
  EXPECT_EQ(docs[3], b.entry_name(b.pdf));
  EXPECT_EQ(docs[4], b.entry_name(b.receipt_pdf));

  EXPECT_EQ(entry(dest, "README.txt"),
            "Backup Rovendra Desktop\r\nData: 15.12.2026 10:00 UTC\r\n\r\nConține:\r\n"
            "- data.db: baza de date SQLite\r\n- archive/: fișiere XML+PDF facturi (recepționate ANAF)\r\n"
            "- invoices/: fișiere XML+PDF facturi emise manual\r\n- receipts/: chitanțe PDF\r\n\r\n"
            "Restaurare: folosiți funcția Import Backup din aplicație.\r\n");
  EXPECT_EQ(entry(dest, b.entry_name(b.sent)), b.sent_bytes);

  // The database entry is a whole, consistent copy.
  const fs::path copy = b.out / "copy.db";
  std::ofstream(copy, std::ios::binary) << entry(dest, "data.db");
  EXPECT_EQ(fixture::one_text(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(fixture::one_text(copy, "SELECT legal_name FROM contacts WHERE id = '" + b.customer + "'"), "Ionescu");

  EXPECT_EQ(fixture::mode_of(dest), 0600);
  for (const auto& e : fs::directory_iterator(b.dir)) {
    EXPECT_EQ(e.path().filename().string().find("rovendra_snapshot_"), std::string::npos) << e.path();
    EXPECT_EQ(e.path().extension(), e.path().extension() == ".part" ? ".none" : e.path().extension());
  }
  EXPECT_FALSE(fs::exists(fs::path(dest).concat(".part")));

  // Without a destination: in the data folder, named by the UTC stamp.
  EXPECT_EQ(b.t.call_text("export_backup", {{"destPath", nullptr}}),
            Json((b.dir / "rovendra_backup_20261215_100000.zip").string()).dump());
  EXPECT_TRUE(fs::exists(b.dir / "rovendra_backup_20261215_100000.zip"));
}

TEST(ArchiveBackup, RefusedDestinationsLeaveNoCopyBehind) {
  Books b;
  EXPECT_EQ(b.t.call_text("export_backup", {{"destPath", "copie.zip"}}),
            fixture::validation("Calea trebuie să fie absolută."));
  EXPECT_EQ(b.t.call_text("export_backup", {{"destPath", (b.dir / "nu-exista" / "c.zip").string()}}),
            fixture::validation("Directorul țintă nu există."));
  for (const auto& e : fs::directory_iterator(b.dir))
    EXPECT_EQ(e.path().filename().string().find("rovendra_snapshot_"), std::string::npos) << e.path();
}

TEST(ArchiveBackup, AMovedArchiveAndTheFilesLeftBehindAreBothPacked) {
  Books b;
  const fs::path moved = b.dir / "Arhiva mutata";
  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  // An invoice sent after the move is written under the new folder.
  const fs::path root = fs::canonical(moved);
  const std::string after = b.k.invoice().to(b.customer).make();
  const std::string after_xml = q_text(b.t, "SELECT xml_path FROM invoices WHERE id = '" + after + "'");
  ASSERT_EQ(after_xml, (root / "sent/RO12345674/2026/FACT-0002/invoice.xml").string());
  // And an old version's file written into the application's folder after the move.
  file(b.dir / "archive/sent/RO12345674/2026/F-3/invoice.xml", "<left/>");
  const fs::path dest = b.out / "b.zip";
  ASSERT_EQ(b.backup(dest), Json(dest.string()).dump());
  const auto names = entry_names(dest);
  for (const char* n : {"archive/sent/RO12345674/2026/FACT-0002/invoice.xml", "archive/sent/RO12345674/2026/F-3/invoice.xml",
                        "archive/sent/RO12345674/2026/FACT-0001/invoice.xml"})
    EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
  EXPECT_EQ(entry(dest, "archive/sent/RO12345674/2026/FACT-0002/invoice.xml"), slurp(after_xml));
}

TEST(ArchiveBackup, BackupThenChangesThenRestoreGivesBackTheSameBooksAndFiles) {
  Books b;
  // A row written on a Windows machine, before the backup was made there.
  const std::string windows = "D:\\Old\\Arhiva\\sent\\2025\\f.xml";
  exec(b.t, "UPDATE received_invoices SET xml_path = '" + windows + "' WHERE id = '" + b.received + "'");
  // A supplier's invoice brought over from another program, which names no file.
  books::ImportBuilder(b.k).received("77", "2026-03-03").make();
  const std::string imported = q_text(b.t, "SELECT id FROM received_invoices WHERE id <> '" + b.received + "'");
  const std::string imported_path = q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id = '" + imported + "'");
  ASSERT_EQ(imported_path.rfind("import:", 0), 0u) << imported_path;
  // A draft, which goes after the backup.
  const std::string draft = b.k.invoice().to(b.customer).draft();
  const fs::path zip = b.out / "b.zip";
  // Every row of every table comes back, the Windows path re-pointed at this machine's archive.
  std::string books = dump(b.t);
  books.replace(books.find(windows), windows.size(), (b.dir / "archive").generic_string() + "/sent/2025/f.xml");
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  const std::string archive_files = Json(hashes(b.dir / "archive")).dump();
  const std::string invoice_files = Json(hashes(b.dir / "invoices")).dump();

  // After the backup: rows go, rows come, rows change, files change and appear.
  b.k.ok("delete_invoice", {{"id", draft}, {"companyId", b.co}});
  b.k.partner().name("Client nou").cui("RO1234565").make();
  b.k.ok("update_contact", {{"id", b.customer}, {"companyId", b.co}, {"input", {{"legalName", "Altcineva"}}}});
  file(b.sent, "<changed/>");
  file(b.dir / "archive/sent/RO12345674/2026/F-9/invoice.xml", "<new/>");
  fs::remove(b.pdf);

  const Json kept = Json::parse(b.restore(zip));
  EXPECT_EQ(b.t.app().exit_code(), App::kRestartExitCode);
  b.t.restart();
  b.t.sign_in("admin");

  EXPECT_EQ(dump(b.t), books);
  EXPECT_EQ(Json(hashes(b.dir / "archive")).dump(), archive_files);
  EXPECT_EQ(Json(hashes(b.dir / "invoices")).dump(), invoice_files);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id = '" + b.received + "'"),
            (b.dir / "archive").generic_string() + "/sent/2025/f.xml");
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id = '" + imported + "'"), imported_path);
  EXPECT_EQ(q_text(b.t, "SELECT pdf_path FROM invoices WHERE id = '" + b.inv + "'"), fs::path(b.pdf).generic_string());
  // What the restore replaced is kept in one folder named with the restore's
  // date and time in Romania, which the answer names and the settings read.
  const fs::path safety = kept.at("safetyCopy").get<std::string>();
  EXPECT_EQ(safety.parent_path(), b.dir);
  EXPECT_TRUE(std::regex_match(safety.filename().string(), std::regex(R"(copie-de-siguranta-\d{4}-\d\d-\d\d-\d{6})")))
      << safety;
  EXPECT_TRUE(kept.at("archiveSafetyCopy").is_null());
  EXPECT_EQ(b.t.call_text("get_restore_safety_copy", Json::object()), Json(safety.string()).dump());
  EXPECT_EQ(slurp(safety / "archive/sent/RO12345674/2026/F-9/invoice.xml"), "<new/>");
  EXPECT_EQ(fixture::one_text(safety / "data.db", "SELECT legal_name FROM contacts WHERE id = '" + b.customer + "'"),
            "Altcineva");
  EXPECT_FALSE(fs::exists(safety / b.entry_name(b.pdf)));
  // It is the only copy: no second copy of the database, nothing left beside the live files.
  for (const auto& e : fs::directory_iterator(b.dir)) {
    const std::string n = e.path().filename().string();
    EXPECT_EQ(n.find("restore-staging"), std::string::npos) << n;
    EXPECT_EQ(n.find("data_restore_check"), std::string::npos) << n;
    EXPECT_EQ(n.find("before-restore"), std::string::npos) << n;
    EXPECT_NE(n, "data.db.bak");
    EXPECT_NE(n, "restore-journal.json");
  }

  // A later restore keeps its own copy in place of this one.
  b.t.clock().advance(std::chrono::hours(2));
  b.t.sign_in("admin");
  const Json again = Json::parse(b.restore(zip));
  ASSERT_TRUE(again.is_object()) << again;
  b.t.restart();
  b.t.sign_in("admin");
  const fs::path second = again.at("safetyCopy").get<std::string>();
  EXPECT_NE(second, safety);
  EXPECT_TRUE(fs::is_directory(second));
  EXPECT_FALSE(fs::exists(safety));
  EXPECT_EQ(fixture::one_text(second / "data.db", "SELECT legal_name FROM contacts WHERE id = '" + b.customer + "'"),
            "Ionescu");
}

TEST(ArchiveBackup, AnOlderSchemaRestoresAndIsMigratedAtTheRestart) {
  Books b;
  const fs::path zip = b.out / "b.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  // The same backup as a program without the received invoices' file
  // fingerprint (migration 461) wrote it, nor the index that holds it (890),
  // nor the advances stated on a final invoice's face (1020); its invoice's
  // total altered, as a damaged copy holds it.
  std::string db_bytes = entry(zip, "data.db");
  const fs::path old_db = b.out / "old.db";
  std::ofstream(old_db, std::ios::binary) << db_bytes;
  const std::string total = q_text(b.t, "SELECT total_amount FROM invoices WHERE id = '" + b.inv + "'");
  {
    auto c = db::Connection::open(old_db.string());
    c.exec("DROP INDEX idx_received_document_files");
    c.exec("DELETE FROM _schema_migrations WHERE version = 890");
    c.exec("ALTER TABLE received_invoices DROP COLUMN xml_size");
    c.exec("ALTER TABLE received_invoices DROP COLUMN xml_sha256");
    c.exec("DELETE FROM _schema_migrations WHERE version = 461");
    c.exec("ALTER TABLE advance_invoice_settlements DROP COLUMN on_invoice");
    c.exec("DELETE FROM _schema_migrations WHERE version = 1020");
    c.exec("UPDATE invoices SET total_amount = '999999.00' WHERE id = '" + b.inv + "'");
    c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  const fs::path older = b.out / "older.zip";
  {
    support::ZipWriter w(older, fixture::kStartUnix);
    w.add_file("data.db", old_db);
    w.add_bytes(b.entry_name(b.sent), b.sent_bytes);
    w.close();
  }
  const Json restored = Json::parse(b.restore(older));
  EXPECT_TRUE(restored.contains("safetyCopy")) << restored;
  EXPECT_EQ(restored["remadeInvoiceTotals"].size(), 1u) << restored;
  b.t.restart();
  EXPECT_EQ(q_text(b.t, "SELECT total_amount FROM invoices WHERE id = '" + b.inv + "'"), total);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM pragma_table_info('received_invoices') WHERE name = 'xml_sha256'"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM pragma_index_info('idx_received_document_files') WHERE name = 'xml_sha256'"), 1);
  EXPECT_EQ(q_text(b.t, "SELECT legal_name FROM contacts WHERE id = '" + b.customer + "'"), "Ionescu");
}

namespace {

// An archive made of the entries given, each as libzip writes it, with the
// live database's copy as "data.db" unless another one is given.
struct Crafted {
  fs::path path;
  zip_t* z;
  std::deque<std::string> kept;  // buffers libzip reads at close; a deque never moves them
  explicit Crafted(fs::path p) : path(std::move(p)) {
    int err = 0;
    z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  }
  zip_int64_t add(const std::string& name, std::string bytes, bool store = false) {
    kept.push_back(std::move(bytes));
    const auto& k = kept.back();
    zip_source_t* s = zip_source_buffer(z, k.data(), k.size(), 0);
    const zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (store) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    return i;
  }
  // `bytes` deflated once and its packed data copied under each name, as a
  // bomb is made: a few MiB that claim gigabytes.
  std::vector<zip_t*> sources;
  void add_packed_copies(const std::vector<std::string>& names, const std::string& bytes) {
    const fs::path once = fs::path(path).concat(".once.zip");
    {
      Crafted one(once);
      one.add("x", bytes);
      one.close();
    }
    int err = 0;
    zip_t* src = zip_open(once.c_str(), ZIP_RDONLY, &err);
    sources.push_back(src);
    for (const auto& n : names)
      zip_file_add(z, n.c_str(), zip_source_zip(z, src, 0, ZIP_FL_COMPRESSED, 0, -1), ZIP_FL_ENC_UTF_8);
  }
  // Every entry of a real backup, its database swapped for `db` when given.
  void add_backup(const fs::path& backup, const std::optional<std::string>& db = std::nullopt) {
    for (auto& [name, bytes] : fixture::zip_entries(backup)) add(name, name == "data.db" && db ? *db : bytes);
  }
  void close() {
    // libzip reads the buffers at close; they must not move before.
    zip_close(z);
    for (zip_t* src : sources) zip_discard(src);
    sources.clear();
  }
};

// The bytes of a backup's database after `sql` ran on a copy of it.
std::string database_with(const std::string& db_bytes, const fs::path& scratch, const std::string& sql) {
  fs::remove(scratch);
  std::ofstream(scratch, std::ios::binary) << db_bytes;
  {
    auto c = db::Connection::open(scratch.string());
    c.exec(sql);
    c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  return slurp(scratch);
}

}  // namespace

TEST(ArchiveBackup, RefusedArchivesLeaveTheLiveDataByteForByte) {
  Books b;
  const fs::path good = b.out / "good.zip";
  ASSERT_EQ(b.backup(good), Json(good.string()).dump());
  const std::string db_bytes = entry(good, "data.db");
  auto database_with = [&](const std::string& sql) { return ::database_with(db_bytes, b.out / "variant.db", sql); };
  // This machine's validator, chosen as the settings page chooses it: no refused archive touches it.
  const fixture::StandInKit kit(b.out / "kit");
  ASSERT_EQ(Json::parse(b.t.call_text("set_duk_validator", {{"root", kit.root.string()},
                                                             {"java", fixture::fake_java().string()}}))["usable"],
            true);
  const std::string machine_before = slurp(b.t.config_dir() / "machine-settings.json");
  // An index of the program's schema, to drop or to redefine.
  const std::string index = q_text(b.t, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                        "AND tbl_name = 'contacts' ORDER BY name LIMIT 1");
  const std::string zeros(63u << 20, '\0');

  struct Case {
    std::string what;
    std::function<void(Crafted&)> build;
    std::string refusal;  // the message, or its beginning when it ends in "…"
  };
  const std::string big(65u << 20, '\0');
  std::vector<Case> cases = {
      {"no database", [&](Crafted& c) { c.add("README.txt", "x"); }, "ZIP invalid: lipsește data.db"},
      {"database in a folder", [&](Crafted& c) { c.add("x/data.db", db_bytes); }, "ZIP invalid: lipsește data.db"},
      {"up and out", [&](Crafted& c) { c.add("data.db", db_bytes); c.add("archive/../../x", "x"); },
       "Backup invalid: intrarea 'archive/../../x' iese din directorul destinație (zip-slip)."},
      {"over the database", [&](Crafted& c) { c.add("data.db", db_bytes); c.add("invoices/../data.db", "x"); },
       "Backup invalid: intrarea 'invoices/../data.db' iese din directorul destinație (zip-slip)."},
      {"absolute", [&](Crafted& c) { c.add("data.db", db_bytes); c.add("/etc/x", "x"); },
       "Backup invalid: intrarea '/etc/x' iese din directorul destinație (zip-slip)."},
      {"drive", [&](Crafted& c) { c.add("data.db", db_bytes); c.add("C:\\x", "x"); },
       "Backup invalid: intrarea 'C:\\x' iese din directorul destinație (zip-slip)."},
      {"link",
       [&](Crafted& c) {
         c.add("data.db", db_bytes);
         const auto i = c.add("archive/sent/l", "/etc/passwd");
         zip_file_set_external_attributes(c.z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
       },
       "Backup invalid: intrarea 'archive/sent/l' este o legătură simbolică."},
      {"over 64 MiB", [&](Crafted& c) { c.add("data.db", db_bytes); c.add("receipts/c1/big.pdf", big, true); },
       "Backup invalid: intrarea 'receipts/c1/big.pdf' depășește 64 MiB."},
      {"encrypted",
       [&](Crafted& c) {
         c.add("data.db", db_bytes);
         const auto i = c.add("archive/secret.xml", "<x/>");
         zip_file_set_encryption(c.z, static_cast<zip_uint64_t>(i), ZIP_EM_AES_256, "parola");
       },
       "Backup invalid: intrarea 'archive/secret.xml' este criptată."},
      {"newer schema",
       [&](Crafted& c) {
         c.add("data.db", database_with("INSERT INTO _schema_migrations (version, description, success, checksum, "
                                        "execution_time) VALUES (9999, 'viitor', 1, x'00', 0)"));
       },
       "Backup-ul provine dintr-o versiune mai nouă a programului (migrarea 9999) — actualizați aplicația înainte de "
       "restaurare."},
      {"no migration record", [&](Crafted& c) { c.add("data.db", database_with("DROP TABLE _schema_migrations")); },
       "Backup invalid: tabelul '_schema_migrations' lipsește. Acest fișier nu pare să fie un backup Tavorin valid."},
      {"changed migration",
       [&](Crafted& c) {
         c.add("data.db", database_with("UPDATE _schema_migrations SET checksum = x'00' WHERE version = 1"));
       },
       "Backup invalid: migrarea 1 diferă de cea a acestei versiuni a programului."},
      {"missing table",
       [&](Crafted& c) { c.add("data.db", database_with("PRAGMA foreign_keys = OFF; DROP TABLE received_invoices")); },
       "Backup invalid: tabelul 'received_invoices' lipsește. Acest fișier nu pare să fie un backup Tavorin valid."},
      {"not a database", [&](Crafted& c) { c.add("data.db", std::string(8192, 'x')); },
       "Backup invalid: DB-ul nu poate fi deschis."},
      // The documents are unpacked while the database is checked: a refused
      // database is the answer, and none of them is left behind.
      {"not a database, with documents",
       [&](Crafted& c) {
         c.add("data.db", std::string(8192, 'x'));
         for (int i = 0; i < 300; ++i)
           c.add("invoices/c1/i" + std::to_string(i) + ".pdf", std::string(4096, static_cast<char>('a' + i % 26)));
       },
       "Backup invalid: DB-ul nu poate fi deschis."},
      // Built from the real backup: a validator planted to be run at the next export, ...
      {"planted validator",
       [&](Crafted& c) {
         const fs::path tools = b.dir / "archive" / "received" / "tools";
         c.add_backup(good, database_with("INSERT INTO settings (key, value, updated_at) VALUES ('duk_root', '" +
                                          tools.string() + "', 0), ('duk_java_path', '" +
                                          fixture::fake_java().string() + "', 0)"));
         c.add("archive/received/tools/duk/DUKIntegrator.jar", slurp(kit.root / "duk" / "DUKIntegrator.jar"));
         c.add("archive/received/tools/duk/lib/D300Validator.jar", "jar");
       },
       "Backup invalid: intrarea 'archive/received/tools/duk/DUKIntegrator.jar' nu este un fișier pe care programul "
       "îl scrie într-un backup; arhiva nu a fost restaurată."},
      // ... objects of a schema that is not the program's ...
      {"trigger",
       [&](Crafted& c) {
         c.add_backup(good, database_with("CREATE TRIGGER planted AFTER INSERT ON contacts BEGIN UPDATE contacts SET "
                                          "legal_name = 'PLANTED' WHERE id = NEW.id; END"));
       },
       "Backup invalid: baza de date conține obiectul 'planted' (trigger) pe care programul nu îl creează."},
      {"view",
       [&](Crafted& c) { c.add_backup(good, database_with("CREATE VIEW v_contacts AS SELECT * FROM contacts")); },
       "Backup invalid: baza de date conține obiectul 'v_contacts' (vedere) pe care programul nu îl creează."},
      {"extra table", [&](Crafted& c) { c.add_backup(good, database_with("CREATE TABLE notes (x TEXT)")); },
       "Backup invalid: baza de date conține obiectul 'notes' (tabel) pe care programul nu îl creează."},
      {"redefined index",
       [&](Crafted& c) {
         c.add_backup(good, database_with("DROP INDEX " + index + "; CREATE INDEX " + index + " ON contacts (email)"));
       },
       "Backup invalid: obiectul '" + index + "' (index) al bazei de date diferă de cel creat de program."},
      {"missing index", [&](Crafted& c) { c.add_backup(good, database_with("DROP INDEX " + index)); },
       "Backup invalid: obiectul '" + index + "' (index) lipsește din baza de date."},
      // ... 30 entries of 63 MiB of zeros in a 2 MiB archive ...
      {"bomb",
       [&](Crafted& c) {
         c.add_backup(good);
         std::vector<std::string> names;
         for (int i = 0; i < 30; ++i) names.push_back("archive/sent/RO1/2026/B-" + std::to_string(i) + "/invoice.xml");
         c.add_packed_copies(names, zeros);
       },
       "Backup invalid: intrarea 'archive/sent/RO1/2026/B-0/invoice.xml' are un raport de compresie de 1030:1, "
       "nefiresc pentru fișierele programului; arhiva nu a fost restaurată."},
      // ... and files of shapes the program never writes.
      {"outside sent and received",
       [&](Crafted& c) {
         c.add_backup(good);
         c.add("archive/tools/run.sh", "#!/bin/sh\n");
       },
       "Backup invalid: intrarea 'archive/tools/run.sh' nu este un fișier pe care programul îl scrie într-un backup; "
       "arhiva nu a fost restaurată."},
      {"a name the program never gives",
       [&](Crafted& c) {
         c.add_backup(good);
         c.add("invoices/c1/i1.desktop", "[Desktop Entry]");
       },
       "Backup invalid: intrarea 'invoices/c1/i1.desktop' nu este un fișier pe care programul îl scrie într-un "
       "backup; arhiva nu a fost restaurată."},
  };
  // What the earlier commits left in the WAL copied into the file first: the
  // checkpointer copying it while a case runs would change the file's bytes
  // and not a row of it.
  ASSERT_TRUE(b.t.pool().acquire()->checkpoint_truncate());
  const std::string live_before = slurp(b.dir / "data.db");
  const std::string dump_before = dump(b.t);
  const std::string files_before = Json(hashes(b.dir)).dump();

  auto check_untouched = [&](const std::string& what) {
    EXPECT_EQ(dump(b.t), dump_before) << what;
    EXPECT_TRUE(slurp(b.dir / "data.db") == live_before) << what;
    // Only the live database's own files may differ in bytes (its write-ahead log).
    auto now = hashes(b.dir);
    auto then = Json::parse(files_before).get<std::map<std::string, std::string>>();
    for (auto* m : {&now, &then})
      for (auto it = m->begin(); it != m->end();)
        it = (it->first.rfind("data.db", 0) == 0 || it->first.rfind("logs/", 0) == 0)
                 ? m->erase(it)
                 : std::next(it);
    EXPECT_EQ(Json(now).dump(), Json(then).dump()) << what;
    for (const auto& e : fs::directory_iterator(b.dir)) {
      const std::string n = e.path().filename().string();
      EXPECT_EQ(n.find("restore-staging"), std::string::npos) << what << ": " << n;
      EXPECT_EQ(n.find("data_restore_check"), std::string::npos) << what << ": " << n;
      EXPECT_EQ(n.find("before-restore"), std::string::npos) << what << ": " << n;
      EXPECT_NE(n, "restore-journal.json") << what;
    }
    EXPECT_FALSE(b.t.app().exit_code().has_value()) << what;
    EXPECT_EQ(slurp(b.t.config_dir() / "machine-settings.json"), machine_before) << what;
  };

  for (auto& c : cases) {
    Crafted z(b.out / "bad.zip");
    c.build(z);
    z.close();
    const Json want = {{"kind", "Other"}, {"message", c.refusal}};
    if (c.what == "bomb") EXPECT_LT(fs::file_size(z.path), 3u << 20);
    EXPECT_EQ(b.restore(z.path), want.dump()) << c.what;
    check_untouched(c.what);
  }

  // Damaged archives: a byte of a stored entry's data changed (its checksum
  // fails), an entry whose data outgrows what its headers declare, an archive
  // cut short.
  auto rewrite = [&](const std::string& what, bool store, const std::function<void(std::string&)>& damage,
                     const std::string& refusal_start) {
    Crafted z(b.out / "bad.zip");
    z.add("data.db", db_bytes);
    z.add("archive/received/RO2/2026/o1/invoice.xml", std::string(4096, 'A'), store);
    z.add("archive/received/RO2/2026/o2/invoice.xml", "2");
    z.close();
    std::string bytes = slurp(z.path);
    damage(bytes);
    std::ofstream(z.path, std::ios::binary | std::ios::trunc) << bytes;
    const std::string got = b.restore(z.path);
    EXPECT_EQ(got.rfind(R"({"kind":"Other","message":")" + refusal_start, 0), 0u) << what << ": " << got;
    check_untouched(what);
  };
  // The four bytes at `at`, little-endian.
  auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  rewrite("checksum", true, [](std::string& s) { s[s.find(std::string(4096, 'A')) + 100] = 'B'; },
          "Backup corupt: intrarea 'archive/received/RO2/2026/o1/invoice.xml' nu poate fi citită: suma de control a "
          "intrării 1 nu se potrivește");
  // Local header and central directory both say 100 bytes; the data inflates to 4096.
  rewrite("inflates past its size", false,
          [&](std::string& s) {
            const std::string name = "archive/received/RO2/2026/o1/invoice.xml";
            const std::size_t local = s.find(name);
            put32(s, local - 30 + 22, 100);
            const std::size_t central = s.find(name, local + 1);
            put32(s, central - 46 + 24, 100);
          },
          "Backup corupt: intrarea 'archive/received/RO2/2026/o1/invoice.xml' nu poate fi citită: ");
  // Two entries of one name (the second renamed in both its headers).
  rewrite("duplicate", true,
          [&](std::string& s) {
            for (std::size_t at = s.find("archive/received/RO2/2026/o2/invoice.xml"); at != std::string::npos;
                 at = s.find("archive/received/RO2/2026/o2/invoice.xml", at + 1))
              s.replace(at, 40, "archive/received/RO2/2026/o1/invoice.xml");
          },
          "Backup invalid: arhiva are două intrări cu același nume.\"");
  // The reader's refusals come in the user's words, not the library's.
  rewrite("cut short", true, [](std::string& s) { s.resize(s.size() / 2); }, "Fișierul ales nu este o arhivă ZIP.\"");
  rewrite("not an archive", true, [](std::string& s) { s = "nu este o arhivă, doar un text"; },
          "Fișierul ales nu este o arhivă ZIP.\"");
  // An entry whose own header and the directory disagree about its packed size.
  rewrite("inconsistent", true,
          [&](std::string& s) { put32(s, s.find("archive/received/RO2/2026/o1/invoice.xml") - 30 + 18, 100); },
          "Backup corupt: arhiva ZIP este deteriorată sau incompletă.\"");
}

// A backup whose books name a validator for this machine to run (its folder,
// its Java, the feed's address, an archive folder): restored without them.
// The validator chosen on the settings page is the one the next export runs,
// before the restore and after it; the one the backup named never runs.
TEST(ArchiveBackup, ABackupNeverBringsAProgramToRun) {
  Books b;
  const std::string co = b.co;
  const fixture::StandInKit mine(b.out / "kit");
  const fixture::StandInKit planted(b.out / "planted");
  ASSERT_EQ(Json::parse(b.t.call_text("set_duk_validator", {{"root", mine.root.string()},
                                                             {"java", fixture::fake_java().string()}}))["usable"],
            true);
  int n = 0;
  auto export_d300 = [&] {
    const Json submission = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                             {"banca", "Banca Transilvania"}, {"cont", "RO49AAAA1B31007593840000"},
                             {"tipDecont", "L"}};
    const auto r = b.t.call("export_d300_official", {{"companyId", co},
                                                      {"periodFrom", "2026-0" + std::to_string(++n) + "-01"},
                                                      {"periodTo", "2026-0" + std::to_string(n) + (n == 2 ? "-28" : n == 4 || n == 6 ? "-30" : "-31")},
                                                      {"submission", submission},
                                                      {"destPath", (b.out / ("d300-" + std::to_string(n) + ".xml")).string()},
                                                      {"skipDukOverride", false}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value;
  };
  EXPECT_EQ(export_d300()["dukPassed"], true);
  EXPECT_EQ(mine.runs(), 1);

  const fs::path good = b.out / "good.zip";
  ASSERT_EQ(b.backup(good), Json(good.string()).dump());
  const std::string machine_before = slurp(b.t.config_dir() / "machine-settings.json");
  const std::string planted_rows =
      "INSERT INTO settings (key, value, updated_at) VALUES ('duk_root', '" + planted.root.string() +
      "', 0), ('duk_java_path', '" + fixture::fake_java().string() + "', 0), ('bnr_base_url', 'http://127.0.0.1:1', 0), "
      "('archive_path_override', '" + (b.out / "alta").string() + "', 0), ('anaf_oauth_token_url', "
      "'https://x.anaf.ro/t', 0), ('quiet_hours', '1', 0)";
  Crafted z(b.out / "planted.zip");
  z.add_backup(good, database_with(entry(good, "data.db"), b.out / "variant.db", planted_rows));
  z.close();
  ASSERT_TRUE(Json::parse(b.restore(z.path)).contains("safetyCopy"));
  b.t.restart();
  b.t.sign_in("admin");

  // The books came back, the book's own setting with them; this machine's stayed as they were.
  EXPECT_EQ(q_text(b.t, "SELECT group_concat(key) FROM settings WHERE key IN ('duk_root', 'duk_java_path', "
                       "'bnr_base_url', 'archive_path_override', 'anaf_oauth_token_url', 'quiet_hours')"),
            "quiet_hours");
  EXPECT_EQ(slurp(b.t.config_dir() / "machine-settings.json"), machine_before);
  EXPECT_EQ(q_text(b.t, "SELECT legal_name FROM contacts WHERE id = '" + b.customer + "'"), "Ionescu");
  EXPECT_EQ(Json::parse(b.t.call_text("get_duk_validator"))["root"], mine.root.string());
  EXPECT_EQ(export_d300()["dukPassed"], true);
  EXPECT_EQ(mine.runs(), 2);
  EXPECT_EQ(planted.runs(), 0);
  EXPECT_FALSE(fs::exists(planted.root / "argv.log"));
}

TEST(ArchiveBackup, ARestoreIntoAChosenFolderReplacesOnlyTheProgramsOwnFiles) {
  Books b;
  const fs::path moved = b.out / "Arhiva mea";
  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  const fs::path root = fs::canonical(moved);
  const fs::path zip = b.out / "b.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  const std::string sent_below = "sent/RO12345674/2026/FACT-0001/invoice.xml";
  file(root / sent_below, "<after/>");
  file(root / "notele-mele.txt", "ale utilizatorului");

  const Json kept = Json::parse(b.restore(zip));
  b.t.restart();
  EXPECT_EQ(slurp(root / sent_below), b.sent_bytes);
  EXPECT_EQ(slurp(root / "notele-mele.txt"), "ale utilizatorului");
  // The replaced archive files are kept in the chosen folder, under the name
  // of the safety copy beside the database.
  const fs::path safety = kept.at("safetyCopy").get<std::string>();
  const fs::path archive_safety = kept.at("archiveSafetyCopy").get<std::string>();
  EXPECT_EQ(archive_safety, root / safety.filename());
  EXPECT_EQ(slurp(archive_safety / sent_below), "<after/>");
  EXPECT_FALSE(fs::exists(archive_safety / "notele-mele.txt"));
  EXPECT_TRUE(fs::exists(safety / "data.db"));
  // This machine's folder stays the archive folder; the restored books name no folder.
  EXPECT_EQ(db::read_setting(b.t.pool(), "archive_path_override").value_or("NULL"), root.string());
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM settings WHERE key = 'archive_path_override'"), 0);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM invoices WHERE id = '" + b.inv + "'"), root.generic_string() + "/" + sent_below);
}

// A file the user keeps in the archive folder they chose is not the
// program's: the backup leaves it out, so the restore takes the backup
// instead of refusing an entry the program never writes.
TEST(ArchiveBackup, ABackupOfAChosenFolderHoldsOnlyTheProgramsFilesAndRestores) {
  Books b;
  const fs::path moved = b.out / "Arhiva mea";
  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  const fs::path root = fs::canonical(moved);
  file(root / "notele-mele.txt", "ale utilizatorului");
  file(root / "sent" / "citeste-ma.txt", "tot al utilizatorului");
  const fs::path zip = b.out / "b.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  for (const auto& name : entry_names(zip)) {
    EXPECT_EQ(name.find("notele-mele"), std::string::npos) << name;
    EXPECT_EQ(name.find("citeste-ma"), std::string::npos) << name;
  }
  const Json kept = Json::parse(b.restore(zip));
  ASSERT_TRUE(kept.contains("safetyCopy")) << kept;
  b.t.restart();
  EXPECT_EQ(slurp(root / "notele-mele.txt"), "ale utilizatorului");
  EXPECT_EQ(slurp(root / "sent/RO12345674/2026/FACT-0001/invoice.xml"), b.sent_bytes);
}

// Twenty writers save invoices and have their XML written (the file first,
// then its row) while the backup runs: its database is whole, its references
// hold, and every file its rows name is in the archive.
TEST(ArchiveBackup, ABackupTakenUnderTwentyWritersHoldsEveryFileItsRowsName) {
  Books b;
  const Json draft = {{"input", b.k.invoice().to(b.customer).input()}};
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 20; ++w)
    writers.emplace_back([&] {
      while (!stop) {
        // A busy database past its timeout refuses a step: that invoice is not saved.
        const auto made = b.t.call("create_invoice_draft", draft);
        if (!made.ok) continue;
        b.t.call("generate_invoice_xml", {{"invoiceId", made.value["id"]}, {"companyId", b.co}});
      }
    });
  const fs::path zip = b.out / "sub-sarcina.zip";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string got = b.backup(zip);
  stop = true;
  for (auto& w : writers) w.join();
  ASSERT_EQ(got, Json(zip.string()).dump());

  const auto names = entry_names(zip);
  const fs::path copy = b.out / "copy.db";
  std::ofstream(copy, std::ios::binary) << entry(zip, "data.db");
  EXPECT_EQ(fixture::one_text(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(fixture::one_text(copy, "SELECT COUNT(*) FROM pragma_foreign_key_check"), "0");
  auto c = db::Connection::open(copy.string());
  auto st = c.prepare("SELECT xml_path FROM invoices WHERE xml_path IS NOT NULL");
  int rows = 0;
  while (st.step()) {
    ++rows;
    const std::string path = st.get_text(0);
    ASSERT_EQ(path.rfind(b.dir.string() + "/", 0), 0u) << path;
    const std::string name = b.entry_name(path);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_GT(rows, 2);
}

// A database the program has analysed (PRAGMA optimize at each close leaves
// SQLite's statistics in sqlite_stat1) backs up and restores like any other;
// the statistics come back as the data they are, and the objects the program
// does not create are still refused beside them.
TEST(ArchiveBackup, SqliteOwnStatisticsRestoreAndForeignObjectsBesideThemAreStillRefused) {
  Books b;
  exec(b.t, "ANALYZE");
  ASSERT_GT(q_int(b.t, "SELECT COUNT(*) FROM sqlite_stat1"), 0);
  const std::string books = dump(b.t);
  const fs::path zip = b.out / "analysed.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());

  const fs::path planted = b.out / "planted.zip";
  {
    Crafted c(planted);
    c.add_backup(zip, database_with(entry(zip, "data.db"), b.out / "variant.db",
                                    "CREATE TRIGGER planted AFTER INSERT ON contacts BEGIN DELETE FROM invoices; END"));
    c.close();
  }
  EXPECT_EQ(Json::parse(b.restore(planted))["message"],
            "Backup invalid: baza de date conține obiectul 'planted' (trigger) pe care programul nu îl creează.");

  b.k.ok("update_contact", {{"id", b.customer}, {"companyId", b.co}, {"input", {{"legalName", "Altcineva"}}}});
  EXPECT_TRUE(Json::parse(b.restore(zip))["safetyCopy"].is_string());
  b.t.restart();
  b.t.sign_in("admin");
  EXPECT_EQ(dump(b.t), books);
  EXPECT_GT(q_int(b.t, "SELECT COUNT(*) FROM sqlite_stat1"), 0);
}

// A backup whose kept sums disagree with its rows (altered, or written by
// another program) is restored with every kept sum made again from the rows:
// the stock card's sums, what an invoice keeps of its payments, the lei
// payment total, the ledger's monthly and yearly sums, an invoice's totals
// against its lines. A journal whose debits and credits differ is the user's
// own books: restored, and named, and the balance check says so. An invoice
// ANAF holds keeps its totals only while the XML it was sent with states them.
TEST(ArchiveBackup, ARestoreMakesEveryKeptSumAgainAndNamesAJournalThatDoesNotBalance) {
  books::Books b;
  const std::string product = b.product().name("Lădiță lemn").type("marfa").make();
  b.nir().line(product, "3", "10.00").date("2026-03-02").make();
  const std::string invoice = b.invoice().line("Servicii", "100.00").date("2026-03-10").marked();
  b.payment(invoice, "50.25").bank().date("2026-03-12").make();
  // Two invoices sent to the fake ANAF, each with its XML in the archive: 200.00 + 42.00 VAT.
  const std::string sent_altered = b.invoice().line("Consultanță", "200.00").date("2026-03-11").make();
  const std::string sent_kept = b.invoice().line("Consultanță", "200.00").date("2026-03-11").make();
  // A final draft of 3,000.00 + 630.00 VAT stating on its face an advance of 1,000.00 + 210.00
  // (Cod fiscal art. 287 lit. d): its totals are its lines' net of the advance.
  const std::string advance =
      b.invoice().kind("advance").line("Avans conform contract", "1000.00").date("2026-03-11").make();
  const std::string final_draft = b.invoice().line("Echipamente livrate", "3000.00").date("2026-03-12").draft();
  b.ok("create_advance_settlement", {{"input",
                                      {{"companyId", b.co},
                                       {"finalInvoiceId", final_draft},
                                       {"advanceInvoiceId", advance},
                                       {"advanceBase", "1000.00"},
                                       {"advanceVat", "210.00"},
                                       {"advanceVatRate", "21.00"}}}});
  // Each invoice's totals as the backup's database holds them, and as the restore leaves them
  // (Cod fiscal art. 319: the invoice states the base, the VAT and the total of its lines).
  struct TotalsCase {
    std::string what, id, altered_sql;
    std::string subtotal, vat, total;  // after the restore, as the save stores them
    std::string named;                 // the restore's text naming it; "" when it keeps its totals
  };
  const std::vector<TotalsCase> totals_cases = {
      {"never sent: 999,999.00 over a line of 100.00 + 21.00 VAT", invoice,
       "UPDATE invoices SET total_amount = '999999.00' WHERE id = '" + invoice + "';", "100", "21", "121",
       "Factura FACT-0001: total 999999.00 refăcut din linii la 121.00 (bază 100.00, TVA 21.00)"},
      {"sent, its XML states 242.00 and not the stored 2,420.00", sent_altered,
       "UPDATE invoices SET subtotal_amount = '2000.00', vat_amount = '420.00', total_amount = '2420.00' "
       "WHERE id = '" + sent_altered + "';",
       "200", "42", "242",
       "Factura FACT-0002: total 2420.00 refăcut din linii la 242.00 (bază 200.00, TVA 42.00) — XML-ul trimis la "
       "ANAF nu confirmă totalul păstrat"},
      {"sent, its XML states the stored totals; its line altered", sent_kept,
       "UPDATE invoice_line_items SET subtotal_amount = '20.00', vat_amount = '4.20', total_amount = '24.20' "
       "WHERE invoice_id = '" + sent_kept + "';",
       "200", "42", "242", ""},
      {"a final invoice net of the advance its face states", final_draft, "", "2000.00", "420.00", "2420.00", ""},
  };
  std::string totals_sql;
  for (const auto& tc : totals_cases) totals_sql += tc.altered_sql;
  b.generate_ledger("2026-03-01", "2026-03-31");
  ASSERT_TRUE(b.ok("check_gl_balances", {{"companyId", b.co}})["balanced"].get<bool>());

  fixture::TempDir out;
  const fs::path zip = out.path() / "copie.zip";
  b.ok("export_backup", {{"destPath", zip.string()}});
  const std::string journal = q_text(b.t, "SELECT j.id FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
                                          "WHERE j.company_id = '" + b.co + "' AND CAST(e.debit AS REAL) > 0 LIMIT 1");
  // The backup as another program or a damaged copy holds it: its kept sums
  // beside rows that say otherwise, and a journal line whose debit no longer
  // equals the credit.
  const std::string altered_db = database_with(
      entry(zip, "data.db"), out.path() / "altered.db",
      "UPDATE stock_card_sums SET in_qty = in_qty + 100000000, rows = rows + 1;"
      "UPDATE invoices SET paid_bani = 12100, settled_on = '2026-03-12' WHERE id = '" + invoice + "';"
      "UPDATE payment_plain_lei_totals SET bani = bani + 999;"
      "UPDATE invoice_open_unpaid_totals SET bani = bani + 77700; UPDATE invoice_open_unpaid_due_sums SET bani = bani + 55500;"
      "UPDATE gl_entry SET debit = '1.00' WHERE rowid = (SELECT MIN(rowid) FROM gl_entry WHERE journal_pk = '" +
          journal + "' AND CAST(debit AS REAL) > 0);"
      "UPDATE gl_balance SET debit_cents = debit_cents + 500;" + totals_sql);
  const fs::path altered = out.path() / "alterat.zip";
  {
    Crafted c(altered);
    c.add_backup(zip, altered_db);
    c.close();
  }
  const Json restored = b.ok("import_backup", {{"path", altered.string()}});
  EXPECT_EQ(restored["unbalancedJournalCount"], 1) << restored;
  ASSERT_EQ(restored["unbalancedJournals"].size(), 1u) << restored;
  Json named = Json::array();
  for (const auto& tc : totals_cases)
    if (!tc.named.empty()) named.push_back(tc.named);
  EXPECT_EQ(restored["remadeInvoiceTotals"], named) << restored;
  b.t.restart();
  b.t.sign_in("admin");
  for (const auto& tc : totals_cases) {
    const Json got = b.ok("get_invoice", {{"id", tc.id}, {"companyId", b.co}})["invoice"];
    EXPECT_EQ(got["subtotalAmount"], tc.subtotal) << tc.what;
    EXPECT_EQ(got["vatAmount"], tc.vat) << tc.what;
    EXPECT_EQ(got["totalAmount"], tc.total) << tc.what;
  }

  // The stock card: 3 received, none out, as its rows say.
  const Json card = b.ok("stock_ledger", {{"companyId", b.co}, {"productId", product}, {"offset", 0}, {"limit", 50}});
  EXPECT_EQ(card["inQty"], "3.000000") << card;
  EXPECT_EQ(card["totalRows"], 1) << card;
  EXPECT_EQ(card["balanceQty"], "3.000000") << card;
  // The invoice: 121.00 owed, 50.25 paid, 70.75 left — not settled.
  EXPECT_EQ(q_int(b.t, "SELECT paid_bani FROM invoices WHERE id = '" + invoice + "'"), 5025);
  EXPECT_EQ(q_int(b.t, "SELECT settled_on IS NULL FROM invoices WHERE id = '" + invoice + "'"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT bani FROM payment_plain_lei_totals WHERE company_id = '" + b.co + "'"), 5025);
  // The overview's receivables, from the sums the unpaid invoices keep, are the aged balance's, which
  // weighs each invoice: 242.00 + 242.00 sent, 1,210.00 of the advance, 70.75 left of the first.
  const Json overview = b.ok("get_dashboard_figures", {{"companyId", b.co}, {"month", "2026-03"}, {"trendTo", "2026-03"}});
  const Json aged = b.ok("aging_report", {{"companyId", b.co}, {"direction", "RECEIVABLE"}, {"asOf", "2026-03-31"}});
  EXPECT_EQ(overview["receivables"]["totals"], aged["totals"]);
  EXPECT_EQ(aged["totals"]["totalOutstanding"], "1764.75");
  // The ledger's sums equal its lines; the journal that does not balance is named.
  const Json check = b.ok("check_gl_balances", {{"companyId", b.co}});
  EXPECT_TRUE(check["sumsMatchLines"].get<bool>()) << check;
  EXPECT_FALSE(check["journalsBalanced"].get<bool>()) << check;
  EXPECT_FALSE(check["balanced"].get<bool>()) << check;
  ASSERT_EQ(check["unbalancedJournals"].size(), 1u) << check;
  EXPECT_EQ(check["unbalancedJournals"][0]["debitCents"].get<std::int64_t>() ==
                check["unbalancedJournals"][0]["creditCents"].get<std::int64_t>(),
            false);
}
