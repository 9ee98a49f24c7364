#include "db/settings.h"

#include "error/app_error.h"
#include "support/clock.h"

namespace tavorin::db {

namespace {
constexpr std::string_view kSmartbillTokenPrefix = "smartbill_token_";
constexpr std::string_view kAnafTokenPrefix = "anaf_token_";
}  // namespace

bool is_protected_setting_key(std::string_view key) {
  return key.starts_with(kAnafTokenPrefix) || key.starts_with(kSmartbillTokenPrefix);
}

std::optional<std::string> read_setting(Connection& conn, std::string_view key) {
  auto st = conn.cached("SELECT value FROM settings WHERE key = ?1");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  // The column is TEXT NOT NULL; anything else is a damaged row, reported as such.
  return st.get_text(0);
}

std::optional<std::string> read_setting(Pool& pool, std::string_view key) {
  auto c = pool.acquire();
  return read_setting(*c, key);
}

std::optional<std::string> get_setting_value(Pool& pool, std::string_view key) { return read_setting(pool, key); }

bool get_bool_setting(Pool& pool, std::string_view key, bool dflt) {
  const auto v = read_setting(pool, key);
  if (!v) return dflt;
  return *v == "1" || *v == "true";
}

namespace {

void refuse_protected(std::string_view key) {
  if (key.starts_with(kSmartbillTokenPrefix))
    throw AppError::validation("Cheile cu prefixul 'smartbill_token_' sunt protejate.");
  if (key.starts_with(kAnafTokenPrefix))
    throw AppError::validation("Cheile cu prefixul 'anaf_token_' sunt protejate.");
}

}  // namespace

void put_setting(Connection& conn, std::string_view key, std::string_view value) {
  refuse_protected(key);
  conn.prepare(
          "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
      .bind(1, key)
      .bind(2, value)
      .bind(3, now_unix())
      .run();
}

void put_setting(Pool& pool, std::string_view key, std::string_view value) {
  auto c = pool.acquire();
  put_setting(*c, key, value);
}

void put_setting_value(Connection& conn, std::string_view key, std::string_view value) {
  refuse_protected(key);
  conn.prepare(
          "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
      .bind(1, key)
      .bind(2, value)
      .bind(3, now_unix())
      .run();
}

void put_setting_value(Pool& pool, std::string_view key, std::string_view value) {
  auto c = pool.acquire();
  put_setting_value(*c, key, value);
}

std::vector<std::pair<std::string, std::string>> list_settings(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT key, value FROM settings ORDER BY key");
  std::vector<std::pair<std::string, std::string>> out;
  while (st.step()) out.emplace_back(st.get_text(0), st.get_text(1));
  return out;
}

}  // namespace tavorin::db
