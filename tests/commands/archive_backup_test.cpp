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
#include <thread>

#include "db/sqlite.h"
#include "state/app.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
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

struct Books {
  TestApp t;
  fs::path dir = t.dir();
  // Backups go outside the data folder, as the save dialog's choices do.
  fixture::TempDir elsewhere;
  fs::path out = elsewhere.path();
  Books() {
    t.sign_in("admin");
    exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('c1', 'RO1', 'F', 'a', 'b', 'c')");
    exec(t, "INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES ('k1', 'c1', 'CUSTOMER', 'Ionescu')");
    const std::string xml = file(dir / "archive/sent/2026/x.xml", "<Invoice/>");
    const std::string pdf = file(dir / "invoices/F-1.pdf", "%PDF-1");
    file(dir / "receipts/2025/r.pdf", "%PDF-r");
    file(dir / "archive/received/RO2/m1/invoice.xml", "<recv/>");
    fs::create_directories(dir / "archive/empty/deeper");
    invoice("i1", 1, xml, pdf);
  }
  void invoice(const std::string& id, int number, const std::string& xml, const std::string& pdf) {
    auto c = t.pool().acquire();
    c->prepare(
         "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "subtotal_amount, vat_amount, total_amount, xml_path, pdf_path) "
         "VALUES (?1, 'c1', 'k1', 'F', ?2, 'F-' || ?2, '2026-03-01', '2026-03-31', '100', '21', '121', ?3, ?4)")
        .bind(1, id)
        .bind(2, number)
        .bind(3, xml)
        .bind(4, pdf)
        .run();
  }
  std::string backup(const fs::path& dest) {
    return t.call_text("export_backup", {{"destPath", dest.string()}});
  }
  std::string restore(const fs::path& zip) { return t.call_text("import_backup", {{"path", zip.string()}}); }
};

}  // namespace

TEST(ArchiveBackup, TheArchiveHoldsTheBooksInOrderWithItsReadme) {
  Books b;
  const fs::path dest = b.out / "copie.zip";
  EXPECT_EQ(b.backup(dest), Json(dest.string()).dump());

  const auto names = entry_names(dest);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names.front(), "data.db");
  EXPECT_EQ(names.back(), "README.txt");
  const std::vector<std::string> docs(names.begin() + 1, names.end() - 1);
  // Folders walked in the file system's order; archive first, then invoices, receipts.
  std::vector<std::string> archive_part(docs.begin(), docs.begin() + 2);
  std::sort(archive_part.begin(), archive_part.end());
  EXPECT_EQ(archive_part, (std::vector<std::string>{"archive/received/RO2/m1/invoice.xml", "archive/sent/2026/x.xml"}));
  EXPECT_EQ(docs[2], "invoices/F-1.pdf");
  EXPECT_EQ(docs[3], "receipts/2025/r.pdf");

  EXPECT_EQ(entry(dest, "README.txt"),
            "Backup Rovendra Desktop\r\nData: 15.12.2026 10:00 UTC\r\n\r\nConține:\r\n"
            "- data.db: baza de date SQLite\r\n- archive/: fișiere XML+PDF facturi (recepționate ANAF)\r\n"
            "- invoices/: fișiere XML+PDF facturi emise manual\r\n- receipts/: chitanțe PDF\r\n\r\n"
            "Restaurare: folosiți funcția Import Backup din aplicație.\r\n");
  EXPECT_EQ(entry(dest, "archive/sent/2026/x.xml"), "<Invoice/>");

  // The database entry is a whole, consistent copy.
  const fs::path copy = b.out / "copy.db";
  std::ofstream(copy, std::ios::binary) << entry(dest, "data.db");
  EXPECT_EQ(fixture::one_text(copy, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(fixture::one_text(copy, "SELECT legal_name FROM contacts"), "Ionescu");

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
  file(root / "sent/2026/dupa.xml", "<after/>");
  // And an old version's file written into the application's folder after the move.
  file(b.dir / "archive/sent/2026/ramas.xml", "<left/>");
  const fs::path dest = b.out / "b.zip";
  ASSERT_EQ(b.backup(dest), Json(dest.string()).dump());
  const auto names = entry_names(dest);
  for (const char* n : {"archive/sent/2026/dupa.xml", "archive/sent/2026/ramas.xml", "archive/sent/2026/x.xml"})
    EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
  EXPECT_EQ(entry(dest, "archive/sent/2026/dupa.xml"), "<after/>");
}

TEST(ArchiveBackup, BackupThenChangesThenRestoreGivesBackTheSameBooksAndFiles) {
  Books b;
  // A row written on a Windows machine, before the backup was made there.
  exec(b.t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
            "currency, issue_date, xml_path) VALUES ('r1', 'c1', 'd1', 'RO2', 'S', '1', 'RON', '2025-01-01', 'D:\\Old\\Arhiva\\sent\\2025\\f.xml')");
  exec(b.t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
            "currency, issue_date, xml_path) VALUES ('r2', 'c1', 'd2', 'RO2', 'S', '1', 'RON', '2025-01-01', 'import:abc')");
  const fs::path zip = b.out / "b.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  const std::string archive_files = Json(hashes(b.dir / "archive")).dump();
  const std::string invoice_files = Json(hashes(b.dir / "invoices")).dump();

  // After the backup: rows go, rows come, files change and appear.
  exec(b.t, "DELETE FROM received_invoices");
  exec(b.t, "UPDATE contacts SET legal_name = 'Altcineva'");
  file(b.dir / "archive/sent/2026/x.xml", "<changed/>");
  file(b.dir / "archive/sent/2026/new.xml", "<new/>");
  fs::remove(b.dir / "invoices/F-1.pdf");

  EXPECT_EQ(b.restore(zip), "null");
  EXPECT_EQ(b.t.app().exit_code(), App::kRestartExitCode);
  b.t.restart();
  b.t.sign_in("admin");

  EXPECT_EQ(q_text(b.t, "SELECT legal_name FROM contacts"), "Ionescu");
  EXPECT_EQ(Json(hashes(b.dir / "archive")).dump(), archive_files);
  EXPECT_EQ(Json(hashes(b.dir / "invoices")).dump(), invoice_files);
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id = 'r1'"),
            (b.dir / "archive").generic_string() + "/sent/2025/f.xml");
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM received_invoices WHERE id = 'r2'"), "import:abc");
  EXPECT_EQ(q_text(b.t, "SELECT pdf_path FROM invoices"), (b.dir / "invoices/F-1.pdf").generic_string());
  // The previous state is kept beside: the safety copy and the folders as they were.
  EXPECT_TRUE(fs::exists(b.dir / "data.db.bak"));
  EXPECT_EQ(slurp(b.dir / "archive.before-restore/sent/2026/new.xml"), "<new/>");
  EXPECT_EQ(fixture::one_text(b.dir / "data.db.before-restore", "SELECT legal_name FROM contacts"), "Altcineva");
  for (const auto& e : fs::directory_iterator(b.dir)) {
    const std::string n = e.path().filename().string();
    EXPECT_EQ(n.find("restore-staging"), std::string::npos) << n;
    EXPECT_EQ(n.find("data_restore_check"), std::string::npos) << n;
    EXPECT_NE(n, "restore-journal.json");
  }
}

TEST(ArchiveBackup, AnOlderSchemaRestoresAndIsMigratedAtTheRestart) {
  Books b;
  const fs::path zip = b.out / "b.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  // The same backup as a program without the received invoices' file
  // fingerprint (migration 461) wrote it.
  std::string db_bytes = entry(zip, "data.db");
  const fs::path old_db = b.out / "old.db";
  std::ofstream(old_db, std::ios::binary) << db_bytes;
  {
    auto c = db::Connection::open(old_db.string());
    c.exec("ALTER TABLE received_invoices DROP COLUMN xml_size");
    c.exec("ALTER TABLE received_invoices DROP COLUMN xml_sha256");
    c.exec("DELETE FROM _schema_migrations WHERE version = 461");
    c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  const fs::path older = b.out / "older.zip";
  {
    support::ZipWriter w(older, fixture::kStartUnix);
    w.add_file("data.db", old_db);
    w.add_bytes("archive/sent/2026/x.xml", "<Invoice/>");
    w.close();
  }
  EXPECT_EQ(b.restore(older), "null");
  b.t.restart();
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM pragma_table_info('received_invoices') WHERE name = 'xml_sha256'"), 1);
  EXPECT_EQ(q_text(b.t, "SELECT legal_name FROM contacts"), "Ionescu");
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
  void close() {
    // libzip reads the buffers at close; they must not move before.
    zip_close(z);
  }
};

}  // namespace

TEST(ArchiveBackup, RefusedArchivesLeaveTheLiveDataByteForByte) {
  Books b;
  const fs::path good = b.out / "good.zip";
  ASSERT_EQ(b.backup(good), Json(good.string()).dump());
  const std::string db_bytes = entry(good, "data.db");
  auto database_with = [&](const std::string& sql) {
    const fs::path p = b.out / "variant.db";
    fs::remove(p);
    std::ofstream(p, std::ios::binary) << db_bytes;
    {
      auto c = db::Connection::open(p.string());
      c.exec(sql);
      c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    return slurp(p);
  };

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
      {"over 64 MiB", [&](Crafted& c) { c.add("data.db", db_bytes); c.add("receipts/big.pdf", big); },
       "Backup invalid: intrarea 'receipts/big.pdf' depășește 64 MiB."},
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
  };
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
  };

  for (auto& c : cases) {
    Crafted z(b.out / "bad.zip");
    c.build(z);
    z.close();
    const Json want = {{"kind", "Other"}, {"message", c.refusal}};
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
    z.add("archive/sent/ok.xml", std::string(4096, 'A'), store);
    z.add("archive/sent/ok.xmm", "2");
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
          "Backup corupt: intrarea 'archive/sent/ok.xml' nu poate fi citită: ");
  // Local header and central directory both say 100 bytes; the data inflates to 4096.
  rewrite("inflates past its size", false,
          [&](std::string& s) {
            const std::string name = "archive/sent/ok.xml";
            const std::size_t local = s.find(name);
            put32(s, local - 30 + 22, 100);
            const std::size_t central = s.find(name, local + 1);
            put32(s, central - 46 + 24, 100);
          },
          "Backup corupt: intrarea 'archive/sent/ok.xml' nu poate fi citită: ");
  // Two entries of one name (the second renamed in both its headers).
  rewrite("duplicate", true,
          [&](std::string& s) {
            for (std::size_t at = s.find("archive/sent/ok.xmm"); at != std::string::npos;
                 at = s.find("archive/sent/ok.xmm", at + 1))
              s.replace(at, 19, "archive/sent/ok.xml");
          },
          "");
  rewrite("cut short", true, [](std::string& s) { s.resize(s.size() / 2); }, "");
}

TEST(ArchiveBackup, ARestoreIntoAChosenFolderReplacesOnlyTheProgramsOwnFiles) {
  Books b;
  const fs::path moved = b.out / "Arhiva mea";
  ASSERT_EQ(b.t.call_text("change_archive_location", {{"newPath", moved.string()}}), "null");
  const fs::path root = fs::canonical(moved);
  const fs::path zip = b.out / "b.zip";
  ASSERT_EQ(b.backup(zip), Json(zip.string()).dump());
  file(root / "sent/2026/x.xml", "<after/>");
  file(root / "notele-mele.txt", "ale utilizatorului");

  ASSERT_EQ(b.restore(zip), "null");
  b.t.restart();
  EXPECT_EQ(slurp(root / "sent/2026/x.xml"), "<Invoice/>");
  EXPECT_EQ(slurp(root / "notele-mele.txt"), "ale utilizatorului");
  // The restored books name this installation's folder.
  EXPECT_EQ(q_text(b.t, "SELECT value FROM settings WHERE key = 'archive_path_override'"), root.string());
  EXPECT_EQ(q_text(b.t, "SELECT xml_path FROM invoices"), root.generic_string() + "/sent/2026/x.xml");
}

// Twenty writers save invoices (file first, then its row) while the backup
// runs: its database is whole, its references hold, and every file its rows
// name is in the archive.
TEST(ArchiveBackup, ABackupTakenUnderTwentyWritersHoldsEveryFileItsRowsName) {
  Books b;
  std::atomic<bool> stop{false};
  std::atomic<int> next{100};
  std::vector<std::thread> writers;
  for (int w = 0; w < 20; ++w)
    writers.emplace_back([&] {
      while (!stop) {
        const int n = next++;
        const std::string xml = file(b.dir / "archive/sent/2026" / (std::to_string(n) + ".xml"), "<Invoice/>");
        try {
          b.invoice("w" + std::to_string(n), n, xml, std::string());
        } catch (const std::exception&) {
          // A busy database past its timeout: that invoice is not saved.
        }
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
  auto st = c.prepare("SELECT xml_path FROM invoices");
  int rows = 0;
  const std::string prefix = (b.dir / "archive").string() + "/";
  while (st.step()) {
    ++rows;
    const std::string path = st.get_text(0);
    ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
    const std::string name = "archive/" + path.substr(prefix.size());
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_GT(rows, 1);
}
