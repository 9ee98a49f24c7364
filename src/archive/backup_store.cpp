#include "archive/backup_store.h"

#include <algorithm>
#include <cstring>

#include "db/migrate.h"
#include "db/settings.h"
#include "db/sqlite.h"

namespace tavorin::archive {

namespace {

std::string quoted_literal(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    out += ch;
    if (ch == '\'') out += '\'';
  }
  return out + "'";
}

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

void vacuum_into(db::Connection& c, const std::string& path) { c.exec("VACUUM INTO " + quoted_literal(path)); }

void checkpoint_truncate(db::Connection& c) {
  auto st = c.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
  while (st.step()) {
  }
}

std::optional<std::string> refuse_backup_database(db::Connection& c) {
  const auto known = db::embedded_migrations();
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

  for (const char* t : {"companies", "invoices", "invoice_line_items", "contacts", "settings", "received_invoices"})
    if (!table_exists(c, t)) return not_ours(t);
  std::vector<std::string> columns;
  try {
    auto st = c.prepare("SELECT name FROM pragma_table_info('invoices')");
    while (st.step()) columns.push_back(st.get_text(0));
  } catch (const db::Error&) {
    columns.clear();
  }
  for (const char* col : {"id", "company_id", "series", "number", "status", "issue_date"})
    if (std::find(columns.begin(), columns.end(), col) == columns.end())
      return std::string("Backup invalid: coloana '") + col + "' lipsește din tabelul invoices.";

  if (!has_record) return not_ours("_schema_migrations");
  for (const auto& a : applied) {
    const auto m = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.version == a.version; });
    if (!a.success) return "Backup invalid: migrarea " + std::to_string(a.version) + " a fost aplicată parțial.";
    if (a.checksum.size() != m->checksum.size() ||
        std::memcmp(a.checksum.data(), m->checksum.data(), m->checksum.size()) != 0)
      return "Backup invalid: migrarea " + std::to_string(a.version) +
             " diferă de cea a acestei versiuni a programului.";
  }

  try {
    auto st = c.prepare("PRAGMA foreign_key_check");
    if (st.step()) return "Backup invalid: tabelul '" + st.get_text(0) + "' are referințe către rânduri inexistente.";
  } catch (const db::Error& e) {
    return std::string("Backup corupt: PRAGMA foreign_key_check a eșuat: ") + e.what();
  }
  return std::nullopt;
}

void set_restored_archive_override(db::Connection& c, const std::optional<std::string>& archive_override) {
  if (archive_override) {
    db::put_setting(c, "archive_path_override", *archive_override);
  } else {
    c.prepare("DELETE FROM settings WHERE key = 'archive_path_override'").run();
  }
}

}  // namespace tavorin::archive
