/*
 * Runs chosen stretches of migration scripts against one database file and answers questions about
 * the result. The migrate calls and a test's own MigrationList all end in run, which hands its
 * span to db::run_migrations on the open connection. An edited list keeps its new texts itself, so
 * it must outlive any span taken from it. The queries read the same connection, so they see what
 * the last run left.
 */
#include "support/migration_harness.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tavorin::fixture {

std::array<unsigned char, 48> sha384(std::string_view bytes) {
  std::array<unsigned char, 48> out{};
  unsigned int n = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // The short circuit keeps the order: a null context stops before it is used, and each step runs
  // only after the one before returned 1.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha384(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out.data(), &n) != 1 || n != out.size())
    throw std::runtime_error("SHA-384 failed");
  return out;
}

// Finds the first version above `last` and returns what precedes it, so the embedded list has to
// be in ascending order. With versions 1, 2 and 4, a `last` of 3 gives 1 and 2. Nothing is copied.
std::span<const db::EmbeddedMigration> migrations_through(std::int64_t last) {
  auto all = db::embedded_migrations();
  auto end = std::find_if(all.begin(), all.end(), [&](const db::EmbeddedMigration& m) { return m.version > last; });
  return all.subspan(0, static_cast<std::size_t>(end - all.begin()));
}

MigrationList::MigrationList(std::span<const db::EmbeddedMigration> base) : list_(base.begin(), base.end()) {}

MigrationList& MigrationList::replace(std::int64_t version, std::string sql) {
  auto it = std::find_if(list_.begin(), list_.end(), [&](const auto& m) { return m.version == version; });
  if (it == list_.end()) throw std::logic_error("no script " + std::to_string(version) + " to replace");
  // The text is stored before the entry refers to it, and the checksum is taken from that stored
  // copy, so the two agree.
  texts_.push_back(std::move(sql));
  it->sql = texts_.back();
  it->checksum = sha384(texts_.back());
  return *this;
}

MigrationList& MigrationList::add(std::int64_t version, std::string description, std::string sql) {
  texts_.push_back(std::move(description));
  // This view stays good through the next push_back because a deque leaves its elements in place;
  // in a vector, a short string would move along with its characters.
  const std::string_view desc = texts_.back();
  texts_.push_back(std::move(sql));
  const std::string_view text = texts_.back();
  // The first version not below the new one is both the duplicate check and the insertion point,
  // which keeps the list ascending: 3 added to 1, 2, 5 lands before 5, and 9 goes to the end.
  auto it = std::find_if(list_.begin(), list_.end(), [&](const auto& m) { return m.version >= version; });
  if (it != list_.end() && it->version == version) throw std::logic_error("script exists already");
  list_.insert(it, db::EmbeddedMigration{version, desc, text, sha384(text), false});
  return *this;
}

// Unlike replace, a version the list does not have is no error here.
MigrationList& MigrationList::remove(std::int64_t version) {
  std::erase_if(list_, [&](const auto& m) { return m.version == version; });
  return *this;
}

MigrationList& MigrationList::through(std::int64_t last) {
  std::erase_if(list_, [&](const auto& m) { return m.version > last; });
  return *this;
}

std::string MigrationList::sql(std::int64_t version) const {
  for (auto& m : list_)
    if (m.version == version) return std::string(m.sql);
  throw std::logic_error("no script " + std::to_string(version));
}

// file_ is built from dir_, so dir_ has to stay declared before it; conn_, declared last, is
// destroyed first.
MigrationHarness::MigrationHarness() : file_(dir_.path() / "data.db") { conn_.emplace(db::Connection::open(file_.string())); }

void MigrationHarness::migrate_through(std::int64_t version) { run(migrations_through(version)); }

void MigrationHarness::migrate_all() { run(db::embedded_migrations()); }

void MigrationHarness::run(std::span<const db::EmbeddedMigration> list) { db::run_migrations(*conn_, list); }

std::int64_t MigrationHarness::version() {
  // Before the first run the bookkeeping table may not exist, and a query naming it could not be
  // prepared.
  if (!has_table("_schema_migrations")) return 0;
  // max over an empty table is NULL, which coalesce turns into 0.
  return count("SELECT coalesce(max(version), 0) FROM _schema_migrations");
}

std::vector<std::int64_t> MigrationHarness::applied_versions() {
  std::vector<std::int64_t> out;
  if (!has_table("_schema_migrations")) return out;
  auto st = conn_->prepare("SELECT version FROM _schema_migrations ORDER BY version");
  while (st.step()) out.push_back(st.get_int(0));
  return out;
}

std::int64_t MigrationHarness::count(std::string_view sql) {
  auto st = conn_->prepare(sql);
  if (!st.step()) throw std::runtime_error("no row: " + std::string(sql));
  return st.get_int(0);
}

std::optional<std::string> MigrationHarness::text(std::string_view sql) {
  auto st = conn_->prepare(sql);
  if (!st.step()) return std::nullopt;
  return st.opt_text(0);
}

bool MigrationHarness::has_table(std::string_view name) {
  // The type filter leaves out views and indexes of the same name. count(*) yields exactly one row
  // even when nothing matches, so the result of step is not looked at.
  auto st = conn_->prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
  st.bind(1, name);
  st.step();
  return st.get_int(0) > 0;
}

bool MigrationHarness::has_column(std::string_view table, std::string_view column) {
  // table_xinfo also lists generated and hidden columns, which table_info leaves out. An unknown
  // table gives no rows, hence false.
  auto st = conn_->prepare("SELECT count(*) FROM pragma_table_xinfo(?1) WHERE name = ?2");
  st.bind(1, table).bind(2, column);
  st.step();
  return st.get_int(0) > 0;
}

void MigrationHarness::reopen() {
  // The old connection has to go first: emplace alone would evaluate open while it was still
  // there, and the two would overlap on the file.
  conn_.reset();
  conn_.emplace(db::Connection::open(file_.string()));
}

}  // namespace tavorin::fixture
