/*
 * Reads and writes settings that live in three places: the database table, the machine's settings
 * file and the data folder's file. The pool forms look at the key first and go to a file for a
 * machine key; for the rest they borrow a connection and call the connection form, which holds the
 * SQL and the refusals. Listing merges the three places, and the move at start-up carries machine
 * keys left in the table over to the files.
 */
#include "db/settings.h"

#include <map>
#include <stdexcept>

#include "db/machine_settings.h"
#include "error/app_error.h"
#include "support/clock.h"

namespace tavorin::db {

namespace {
// Both is_protected_setting_key and refuse_protected test these prefixes, each with its own
// conditions: a further token family has to be added to both.
constexpr std::string_view kSmartbillTokenPrefix = "smartbill_token_";
constexpr std::string_view kAnafTokenPrefix = "anaf_token_";
}  // namespace

bool is_protected_setting_key(std::string_view key) {
  return key.starts_with(kAnafTokenPrefix) || key.starts_with(kSmartbillTokenPrefix);
}

namespace {

void refuse_on_connection(std::string_view key) {
  if (is_machine_setting_key(key))
    throw std::logic_error("the machine setting '" + std::string(key) + "' is not kept in the database");
}

// The file that keeps a key: the data folder's own for its places, this
// machine's for the rest.
std::shared_ptr<MachineSettings> file_of(Pool& pool, std::string_view key) {
  return is_data_folder_setting_key(key) ? pool.folder_settings() : pool.machine_settings();
}

// For writes, which need a file to go to: one that is not attached is an error here, while
// read_setting takes it as a key without a value. The reference stays good after the local pointer
// goes only because the pool holds the settings too.
MachineSettings& machine_of(Pool& pool, std::string_view key) {
  auto m = file_of(pool, key);
  if (!m)
    throw AppError::other(is_data_folder_setting_key(key) ? "Setările dosarului de date nu sunt disponibile."
                                                           : "Setările acestui calculator nu sunt disponibile.");
  return *m;
}

}  // namespace

// The text is copied out before the cached statement is reset at the end of the scope, so the
// answer does not depend on the connection.
std::optional<std::string> read_setting(Connection& conn, std::string_view key) {
  refuse_on_connection(key);
  auto st = conn.cached("SELECT value FROM settings WHERE key = ?1");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  // The column is TEXT NOT NULL; anything else is a damaged row, reported as such.
  return st.get_text(0);
}

std::optional<std::string> read_setting(Pool& pool, std::string_view key) {
  // Decided before a connection is borrowed: a machine key never waits for the pool.
  if (is_machine_setting_key(key)) {
    const auto m = file_of(pool, key);
    return m ? m->read(key) : std::nullopt;
  }
  auto c = pool.acquire();
  return read_setting(*c, key);
}

std::optional<std::string> get_setting_value(Pool& pool, std::string_view key) { return read_setting(pool, key); }

// The default stands for a missing value only: with dflt true, a stored "", "TRUE" or "yes" still
// gives false.
bool get_bool_setting(Pool& pool, std::string_view key, bool dflt) {
  const auto v = read_setting(pool, key);
  if (!v) return dflt;
  return *v == "1" || *v == "true";
}

namespace {

// Tests the families one by one so that the message names the prefix that was met.
void refuse_protected(std::string_view key) {
  if (key.starts_with(kSmartbillTokenPrefix))
    throw AppError::validation("Cheile cu prefixul 'smartbill_token_' sunt protejate.");
  if (key.starts_with(kAnafTokenPrefix))
    throw AppError::validation("Cheile cu prefixul 'anaf_token_' sunt protejate.");
}

}  // namespace

// Both refusals come before the statement is prepared, so a refused key touches no row. An
// existing row takes the new time as well: written at 100 and again at 200, it shows 200.
void put_setting(Connection& conn, std::string_view key, std::string_view value) {
  refuse_protected(key);
  refuse_on_connection(key);
  conn.prepare(
          "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
      .bind(1, key)
      .bind(2, value)
      .bind(3, now_unix())
      .run();
}

void put_setting(Pool& pool, std::string_view key, std::string_view value) {
  if (is_machine_setting_key(key)) return machine_of(pool, key).write(key, std::string(value));
  auto c = pool.acquire();
  put_setting(*c, key, value);
}

// The time bound as ?3 counts only when the row is inserted, since the conflict branch sets the
// value alone: a row written at 100 and again at 200 still shows 100.
void put_setting_value(Connection& conn, std::string_view key, std::string_view value) {
  refuse_protected(key);
  refuse_on_connection(key);
  conn.prepare(
          "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
      .bind(1, key)
      .bind(2, value)
      .bind(3, now_unix())
      .run();
}

void put_setting_value(Pool& pool, std::string_view key, std::string_view value) {
  if (is_machine_setting_key(key)) return machine_of(pool, key).write(key, std::string(value));
  auto c = pool.acquire();
  put_setting_value(*c, key, value);
}

std::vector<std::pair<std::string, std::string>> list_settings(Pool& pool) {
  // The map puts the keys of the three sources into one byte order, and emplace keeps the first
  // value of a key. The filters below give each key a single source, so no value hides another.
  std::map<std::string, std::string> all;
  {
    // This block ends the statement and gives the connection back before the settings files are
    // read.
    auto c = pool.acquire();
    auto st = c->prepare("SELECT key, value FROM settings ORDER BY key");
    while (st.step()) {
      std::string k = st.get_text(0);
      if (!is_machine_setting_key(k)) all.emplace(std::move(k), st.get_text(1));
    }
  }
  // Each file is filtered by the same split file_of makes, so a key lying in the wrong file is
  // left out of the list, as a read would not find it there either.
  if (const auto m = pool.machine_settings())
    for (auto& [k, v] : m->all())
      if (is_machine_setting_key(k) && !is_data_folder_setting_key(k)) all.emplace(k, v);
  if (const auto f = pool.folder_settings())
    for (auto& [k, v] : f->all())
      if (is_data_folder_setting_key(k)) all.emplace(k, v);
  return {all.begin(), all.end()};
}

// Collects first and deletes afterwards: the SELECT is finished by the end of its block, so no row
// is deleted under a running read of the same table. It opens no transaction; a caller that needs
// all the deletes or none must hold one.
std::vector<std::pair<std::string, std::string>> remove_machine_setting_rows(Connection& conn) {
  std::vector<std::pair<std::string, std::string>> found;
  {
    auto st = conn.prepare("SELECT key, value FROM settings ORDER BY key");
    while (st.step()) {
      std::string k = st.get_text(0);
      // A NULL value is taken as empty, because get_text would throw on it and the row could then
      // not be removed.
      if (is_machine_setting_key(k)) found.emplace_back(std::move(k), st.is_null(1) ? "" : st.get_text(1));
    }
  }
  for (const auto& [k, v] : found) conn.prepare("DELETE FROM settings WHERE key = ?1").bind(1, k).run();
  return found;
}

std::size_t move_machine_settings_out(Pool& pool) {
  auto c = pool.acquire_for_write();
  // A throw from machine_of or add_missing leaves this transaction uncommitted, and its rollback
  // brings the deleted rows back.
  return with_transaction(*c, [&](Connection& tx) -> std::size_t {
    const auto rows = remove_machine_setting_rows(tx);
    if (rows.empty()) return 0;
    std::map<std::string, std::string> machine, folder;
    // An empty value said "not set"; it is not worth a line of the file.
    // The database is this data folder's: its places go to the folder's file.
    for (const auto& [k, v] : rows)
      if (!v.empty()) (is_data_folder_setting_key(k) ? folder : machine).emplace(k, v);
    // The files first: should the commit fail, the rows are still there and
    // the next start moves them again (the files keep what they took).
    if (!machine.empty()) machine_of(pool, "").add_missing(machine);
    // The key given here only picks the file through file_of; nothing is stored under it by this
    // call.
    if (!folder.empty()) machine_of(pool, "archive_path_override").add_missing(folder);
    // Counts the rows that left the table, empty ones included: of three rows with one empty, two
    // are offered to the files and the answer is 3.
    return rows.size();
  });
}

}  // namespace tavorin::db
