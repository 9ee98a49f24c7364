#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

// The installation-wide settings: text values under text keys (compared
// exactly), in the global table `settings`. No cache: a value written is seen
// by the next read. Failures of the database throw db::Error.
//
// The keys of this machine (is_machine_setting_key: the validator's folder
// and Java, the feeds' and services' addresses, the archive folder) are
// answered and written by the pool forms from the machine's own settings file
// attached to the pool (db/machine_settings.h), never from the table: the
// table may come from a backup made anywhere. The connection forms refuse
// them (std::logic_error): they belong to no transaction.

// The stored text of a key; none when the key has no row. An empty text is a
// value like any other.
std::optional<std::string> read_setting(Pool& pool, std::string_view key);
std::optional<std::string> read_setting(Connection& conn, std::string_view key);

// Exactly "1" or "true" give true, any other stored value false, no row the
// default. Errors of the read are passed on.
bool get_bool_setting(Pool& pool, std::string_view key, bool dflt);

// Inserts or replaces the value; updated_at takes the current time of the
// program's clock. Keys of the OAuth and SmartBill token families are refused
// with AppError Validation and nothing is written: tokens live only in the OS
// credential store.
void put_setting(Pool& pool, std::string_view key, std::string_view value);
void put_setting(Connection& conn, std::string_view key, std::string_view value);

// Writes the value and leaves the time of an existing row as it was; a new row
// takes the current time of the program's clock. For the records whose rows
// note only the last choice (launch at login, the last synchronisation). The
// token keys are refused as by put_setting.
void put_setting_value(Pool& pool, std::string_view key, std::string_view value);
void put_setting_value(Connection& conn, std::string_view key, std::string_view value);

// Every row as (key, value), by the bytes of the key: the table's (its rows
// of machine keys left out) and the machine's settings together.
std::vector<std::pair<std::string, std::string>> list_settings(Pool& pool);

// Deletes the table's rows of machine keys and answers their (key, value):
// a restored database is made to carry none before it goes live.
std::vector<std::pair<std::string, std::string>> remove_machine_setting_rows(Connection& conn);

// At start-up: rows of machine keys that a database from before the machine's
// settings file still holds move there (a key the file already holds keeps
// the file's value) and leave the table. Answers how many rows left. Throws
// db::Error, and AppError when the file cannot take them (the rows then stay).
std::size_t move_machine_settings_out(Pool& pool);

// True for keys that begin with "anaf_token_" or "smartbill_token_" (exact
// bytes, case matters; the prefix alone is protected).
bool is_protected_setting_key(std::string_view key);

// Older name of read_setting, kept for its callers.
std::optional<std::string> get_setting_value(Pool& pool, std::string_view key);

}  // namespace tavorin::db
