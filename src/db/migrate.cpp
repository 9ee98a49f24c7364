/*
 * Compares the scripts given with the record kept in _schema_migrations, then runs the ones not
 * recorded, in the order of the span. All checks for failed or unknown versions come before the
 * first script runs, while a checksum is compared when its script's turn comes. Each script
 * commits by itself, so when a later one fails the earlier ones stay applied and the next run goes
 * on from there.
 */
#include "db/migrate.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "support/text.h"

namespace tavorin::db {

namespace {

// Scripts that rebuild tables (copy, drop, rename) must run with foreign-key
// enforcement off, or the drop would cascade into the rows that refer to the old
// table. The pragma is ignored inside a transaction, so it is switched on the
// connection around the script's transaction.
bool rebuilds_tables(const EmbeddedMigration& m) {
  if (m.version == 4 || m.version == 6) return true;
  // The script's text is searched whatever its letter case, but only with these two spacings
  // around the equals sign; a rebuild script written otherwise would run with enforcement on.
  const std::string lower = text::ascii_lower(m.sql);
  return lower.find("pragma foreign_keys = off") != std::string::npos ||
         lower.find("pragma foreign_keys=off") != std::string::npos;
}

std::string label(const EmbeddedMigration& m) { return "migration " + std::to_string(m.version); }

void apply(Connection& c, const EmbeddedMigration& m) {
  const bool rebuild = rebuilds_tables(m);
  if (rebuild) c.exec("PRAGMA foreign_keys = OFF");
  struct Restore {
    Connection& c;
    bool on;
    ~Restore() {
      if (on) {
        try {
          c.exec("PRAGMA foreign_keys = ON");
        } catch (...) {
        }
      }
    }
  } restore{c, rebuild};

  const auto start = std::chrono::steady_clock::now();
  try {
    std::unique_ptr<Transaction> tx;
    // Without a transaction, tx stays null and nothing here undoes the statements that ran before
    // a failure.
    if (!m.no_transaction) tx = std::make_unique<Transaction>(c, Transaction::Mode::Immediate);
    c.exec(m.sql);
    if (rebuild) {
      // With enforcement off nothing checked the copied rows: any dangling
      // reference now would be corruption carried forward.
      auto chk = c.prepare("PRAGMA foreign_key_check");
      if (chk.step())
        throw Error("foreign key check failed after rebuild: table " + chk.get_text(0) + " row " +
                    std::to_string(chk.is_null(1) ? -1 : chk.get_int(1)) + " refers to missing " + chk.get_text(2));
    }
    // Recorded in the script's own transaction, so neither the schema change nor its record can be
    // committed alone. The time is -1 until the update below.
    auto ins = c.prepare(
        "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
        "VALUES (?1, ?2, 1, ?3, -1)");
    ins.bind(1, m.version).bind(2, m.description).bind_blob(3, m.checksum.data(), m.checksum.size()).run();
    if (tx) tx->commit();
  } catch (const Error& e) {
    throw MigrationError(label(m) + " failed: " + e.what());
  }
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  // The script is already committed here. A failure is still reported, but the next run finds the
  // version recorded and skips it.
  try {
    c.prepare("UPDATE _schema_migrations SET execution_time = ?1 WHERE version = ?2")
        .bind(1, static_cast<std::int64_t>(ns))
        .bind(2, m.version)
        .run();
  } catch (const Error& e) {
    throw MigrationError(label(m) + ": recording the execution time failed: " + e.what());
  }
}

}  // namespace

void run_migrations(Connection& c, std::span<const EmbeddedMigration> migrations) {
  try {
    c.exec(
        "CREATE TABLE IF NOT EXISTS _schema_migrations ("
        "version BIGINT PRIMARY KEY, "
        "description TEXT NOT NULL, "
        "installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
        "success BOOLEAN NOT NULL, "
        "checksum BLOB NOT NULL, "
        "execution_time BIGINT NOT NULL)");

    {
      auto st = c.prepare("SELECT version FROM _schema_migrations WHERE success = false ORDER BY version LIMIT 1");
      if (st.step())
        throw MigrationError("migration " + std::to_string(st.get_int(0)) +
                             " was partially applied; the database needs repair");
    }

    struct Applied {
      std::int64_t version;
      std::vector<unsigned char> checksum;
    };
    std::vector<Applied> applied;
    {
      auto st = c.prepare("SELECT version, checksum FROM _schema_migrations ORDER BY version");
      while (st.step()) applied.push_back({st.get_int(0), st.get_blob(1)});
    }
    // A version the program does not know, as when an older program opens a newer database, stops
    // everything before any script runs.
    for (auto& a : applied) {
      bool known = std::any_of(migrations.begin(), migrations.end(),
                               [&](const EmbeddedMigration& m) { return m.version == a.version; });
      if (!known)
        throw MigrationError("migration " + std::to_string(a.version) +
                             " was previously applied but is missing in the resolved migrations");
    }

    // Versions are matched one by one, not against the highest applied: with 1 and 3 recorded, a
    // script 2 still runs, after them.
    for (const auto& m : migrations) {
      auto it = std::find_if(applied.begin(), applied.end(), [&](const Applied& a) { return a.version == m.version; });
      if (it != applied.end()) {
        // The sizes are compared first, so memcmp never reads past a shorter stored blob.
        if (it->checksum.size() != m.checksum.size() ||
            std::memcmp(it->checksum.data(), m.checksum.data(), m.checksum.size()) != 0)
          throw MigrationError("migration " + std::to_string(m.version) +
                               " was previously applied but has been modified");
        continue;
      }
      apply(c, m);
    }
  } catch (const Error& e) {
    throw MigrationError(e.what());
  }
}

void run_schema_migrations(Pool& pool) {
  auto c = pool.acquire();
  run_migrations(*c, embedded_migrations());
  // A changed schema plans better with fresh statistics.
  c->optimize();
}

}  // namespace tavorin::db
