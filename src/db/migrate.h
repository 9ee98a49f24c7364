#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tavorin::db {

struct EmbeddedMigration {
  std::int64_t version;
  std::string_view description;
  std::string_view sql;
  std::array<unsigned char, 48> checksum;  // SHA-384 of the exact bytes
  bool no_transaction;
};

// The scripts of schema/, compiled in at build time, ascending by version.
std::span<const EmbeddedMigration> embedded_migrations();

class MigrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Brings the database to the newest schema: applies every script the file has
// not seen, each in its own transaction, and refuses a file whose record of
// applied scripts disagrees with the program's.
void run_schema_migrations(Pool& pool);
void run_migrations(Connection& conn, std::span<const EmbeddedMigration> migrations);

}  // namespace tavorin::db
