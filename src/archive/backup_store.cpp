/*
 * Copies a live SQLite database into a file for a backup, and decides whether a database taken
 * from a backup may replace the live one. The reference for that decision is the program's own
 * migrations: refuse_backup_database passes the versions recorded in the candidate to
 * expected_schema, which replays them in memory, and schema_difference compares the result with
 * the candidate's sqlite_master. A refusal comes back as Romanian text, while a failed copy throws
 * db::Error. Schemas already replayed are shared by the whole process behind a mutex.
 */
#include "archive/backup_store.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include <sqlite3.h>

#include "db/migrate.h"
#include "db/settings.h"
#include "db/sqlite.h"

namespace tavorin::archive {

namespace {

// A database error counts as absence, so an unreadable file ends in a refusal instead of an
// exception. A view of that name does not count as the table.
bool table_exists(db::Connection& c, const char* name) {
  try {
    auto st = c.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?1");
    st.bind(1, name);
    return st.step() && st.get_int(0) > 0;
  } catch (const db::Error&) {
    return false;
  }
}

std::string not_ours(const std::string& table) {
  return "Backup invalid: tabelul '" + table + "' lipsește. Acest fișier nu pare să fie un backup Tavorin valid.";
}

}  // namespace

void backup_into(db::Connection& c, const std::string& path) {
  sqlite3* dest = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite usually hands back a handle even when the open fails, so the message is read from it
  // and it is closed here too. A null handle means it could not be allocated, and closing null
  // does nothing.
  if (rc != SQLITE_OK) {
    const std::string m = dest ? sqlite3_errmsg(dest) : "out of memory";
    sqlite3_close_v2(dest);
    throw db::Error("backup copy: " + m, rc);
  }
  // The backup API leaves its errors in the destination connection, so message and code are taken
  // from `dest` before it is closed.
  sqlite3_backup* b = sqlite3_backup_init(dest, "main", c.raw(), "main");
  if (!b) {
    const std::string m = sqlite3_errmsg(dest);
    rc = sqlite3_errcode(dest);
    sqlite3_close_v2(dest);
    throw db::Error("backup copy: " + m, rc);
  }
  // Every page in one step: the copy is of one moment of the books.
  rc = sqlite3_backup_step(b, -1);
  // Finish must run after a failed step as well, since it releases the backup's hold on both
  // connections. The message is copied out before the close, because the handle that owns it goes
  // away.
  sqlite3_backup_finish(b);
  const std::string m = sqlite3_errmsg(dest);
  const int closed = sqlite3_close_v2(dest);
  // A complete copy ends in SQLITE_DONE. SQLITE_OK would mean that pages remain, a state without
  // an error text of its own, hence the fixed word.
  if (rc != SQLITE_DONE) throw db::Error("backup copy: " + (rc == SQLITE_OK ? std::string("incomplete") : m), rc);
  if (closed != SQLITE_OK) throw db::Error("backup copy: the copy could not be closed", closed);
}

void checkpoint_truncate(db::Connection& c) { c.checkpoint_truncate(); }

std::optional<std::string> refuse_backup_database(db::Connection& c) {
  // A file from anywhere: read as SQLite advises for such files.
  sqlite3_db_config(c.raw(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(c.raw(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  try {
    c.exec("PRAGMA mmap_size = 0");
    c.exec("PRAGMA cell_size_check = ON");
  } catch (const db::Error&) {
  }
  const auto known = db::embedded_migrations();
  // Only noted here. A missing record is refused after the integrity, table and column checks, so
  // a damaged file is reported as damaged first.
  const bool has_record = table_exists(c, "_schema_migrations");
  struct Applied {
    std::int64_t version;
    bool success;
    std::vector<unsigned char> checksum;
  };
  std::vector<Applied> applied;
  if (has_record) {
    try {
      auto st = c.prepare("SELECT version, success, checksum FROM _schema_migrations ORDER BY version");
      while (st.step())
        applied.push_back({st.get_int(0), st.get_int(1) != 0, st.is_null(2) ? std::vector<unsigned char>{} : st.get_blob(2)});
    } catch (const db::Error&) {
      return not_ours("_schema_migrations");
    }
    // A newer program's database: this one's migrator would refuse to start on it.
    for (const auto& a : applied) {
      const bool ours = std::any_of(known.begin(), known.end(), [&](const auto& m) { return m.version == a.version; });
      if (!ours)
        return "Backup-ul provine dintr-o versiune mai nouă a programului (migrarea " + std::to_string(a.version) +
               ") — actualizați aplicația înainte de restaurare.";
    }
  }

  std::string check = "error";
  try {
    auto st = c.prepare("PRAGMA integrity_check");
    if (st.step()) check = st.is_null(0) ? "error" : st.get_text(0);
  } catch (const db::Error&) {
    check = "error";
  }
  if (check != "ok") return "Backup corupt: PRAGMA integrity_check a returnat: " + check;

  // Asked before the full schema comparison, so that some unrelated database is told it is not a
  // Tavorin backup rather than shown a schema difference.
  for (const char* t : {"companies", "invoices", "invoice_line_items", "contacts", "settings", "received_invoices"})
    if (!table_exists(c, t)) return not_ours(t);
  std::vector<std::string> columns;
  try {
    auto st = c.prepare("SELECT name FROM pragma_table_info('invoices')");
    while (st.step()) columns.push_back(st.get_text(0));
  } catch (const db::Error&) {
    // A list cut short by an error is dropped whole, and the first required column, id, is then
    // reported as missing.
    columns.clear();
  }
  for (const char* col : {"id", "company_id", "series", "number", "status", "issue_date"})
    if (std::find(columns.begin(), columns.end(), col) == columns.end())
      return std::string("Backup invalid: coloana '") + col + "' lipsește din tabelul invoices.";

  if (!has_record) return not_ours("_schema_migrations");
  for (const auto& a : applied) {
    // Always finds an entry: versions without a known migration were refused above, which is why
    // `m` is used without comparing it to end().
    const auto m = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.version == a.version; });
    if (!a.success) return "Backup invalid: migrarea " + std::to_string(a.version) + " a fost aplicată parțial.";
    // The sizes go first because memcmp reads the embedded checksum's length from both buffers.
    if (a.checksum.size() != m->checksum.size() ||
        std::memcmp(a.checksum.data(), m->checksum.data(), m->checksum.size()) != 0)
      return "Backup invalid: migrarea " + std::to_string(a.version) +
             " diferă de cea a acestei versiuni a programului.";
  }

  {
    // In ascending order from the query above, so the same set of migrations gives the same cache
    // key in expected_schema.
    std::vector<std::int64_t> versions;
    for (const auto& a : applied) versions.push_back(a.version);
    std::vector<SchemaObject> found;
    try {
      found = schema_objects(c);
    } catch (const db::Error& e) {
      return std::string("Backup corupt: schema bazei de date nu poate fi citită: ") + e.what();
    }
    if (auto why = schema_difference(found, expected_schema(versions))) return why;
  }

  try {
    auto st = c.prepare("PRAGMA foreign_key_check");
    if (st.step()) return "Backup invalid: tabelul '" + st.get_text(0) + "' are referințe către rânduri inexistente.";
  } catch (const db::Error& e) {
    return std::string("Backup corupt: PRAGMA foreign_key_check a eșuat: ") + e.what();
  }
  return std::nullopt;
}

std::vector<SchemaObject> schema_objects(db::Connection& c) {
  std::vector<SchemaObject> out;
  auto st = c.prepare("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
  while (st.step()) {
    SchemaObject o;
    o.type = st.is_null(0) ? "" : st.get_text(0);
    o.name = st.is_null(1) ? "" : st.get_text(1);
    o.table = st.is_null(2) ? "" : st.get_text(2);
    if (!st.is_null(3)) o.sql = st.get_text(3);
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<SchemaObject> expected_schema(const std::vector<std::int64_t>& versions) {
  // A restore is rare and a fuzzing run asks for few sets: a handful is kept.
  static std::mutex mu;
  static std::map<std::vector<std::int64_t>, std::vector<SchemaObject>> kept;
  // Held during the replay as well: a second caller asking for the same set waits and then finds
  // it kept.
  std::lock_guard lk(mu);
  if (const auto it = kept.find(versions); it != kept.end()) return it->second;
  std::vector<db::EmbeddedMigration> chosen;
  // The embedded list sets the order in which the scripts are applied; `versions` only selects
  // from it.
  for (const auto& m : db::embedded_migrations())
    if (std::find(versions.begin(), versions.end(), m.version) != versions.end()) chosen.push_back(m);
  auto mem = db::Connection::open(":memory:");
  db::run_migrations(mem, chosen);
  // The first set in key order goes, not the oldest. Lists compare element by element, so {1,2}
  // goes before {1,2,3}, whichever was asked for last.
  if (kept.size() >= 8) kept.erase(kept.begin());
  return kept[versions] = schema_objects(mem);
}

namespace {

std::string kind_text(const std::string& type) {
  if (type == "table") return "tabel";
  if (type == "index") return "index";
  if (type == "trigger") return "trigger";
  if (type == "view") return "vedere";
  return type;
}

}  // namespace

bool sqlite_statistics(const SchemaObject& o) {
  // The tables ANALYZE (and PRAGMA optimize) makes, exactly as SQLite makes
  // them: numbers its query planner reads, no code. Any other shape under
  // their names is still an object the program does not create.
  if (o.type != "table" || o.table != o.name || !o.sql) return false;
  return (o.name == "sqlite_stat1" && *o.sql == "CREATE TABLE sqlite_stat1(tbl,idx,stat)") ||
         (o.name == "sqlite_stat4" && *o.sql == "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)");
}

std::optional<std::string> schema_difference(const std::vector<SchemaObject>& found,
                                             const std::vector<SchemaObject>& expected) {
  auto same_object = [](const SchemaObject& a, const SchemaObject& b) { return a.type == b.type && a.name == b.name; };
  // An expected object can be paired once, so a second found object of the same type and name
  // matches nothing and is refused as unknown.
  std::vector<bool> matched(expected.size(), false);
  for (const auto& f : found) {
    if (sqlite_statistics(f)) continue;
    std::size_t i = 0;
    while (i < expected.size() && (matched[i] || !same_object(f, expected[i]))) ++i;
    if (i == expected.size())
      return "Backup invalid: baza de date conține obiectul '" + f.name + "' (" + kind_text(f.type) +
             ") pe care programul nu îl creează.";
    matched[i] = true;
    // The SQL is compared as text, so even different spacing refuses the backup. Two absent texts
    // are equal; an absent one and a present one are not.
    if (f.table != expected[i].table || f.sql != expected[i].sql)
      return "Backup invalid: obiectul '" + f.name + "' (" + kind_text(f.type) +
             ") al bazei de date diferă de cel creat de program.";
  }
  // Whatever is still unpaired is missing from the backup.
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (!matched[i] && !sqlite_statistics(expected[i]))
      return "Backup invalid: obiectul '" + expected[i].name + "' (" + kind_text(expected[i].type) +
             ") lipsește din baza de date.";
  return std::nullopt;
}

std::vector<std::string> strip_machine_settings(db::Connection& c) {
  std::vector<std::string> keys;
  // The values of the deleted rows are dropped here; the caller learns only the keys.
  for (auto& [k, v] : db::remove_machine_setting_rows(c)) keys.push_back(std::move(k));
  return keys;
}

}  // namespace tavorin::archive
