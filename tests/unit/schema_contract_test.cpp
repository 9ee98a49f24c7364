// The schema that a fresh file holds after every script, compared with the
// schema the scripts are meant to produce, written out table by table. A
// script that drifts from its intended definition (a type, a NOT NULL, a
// default, an index condition, an ON DELETE action, a column order) shows up
// here as a readable list of differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/migration_harness.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using tavorin::db::Connection;
using tavorin::fixture::MigrationHarness;

// Rows are filled by position in braces, so the order of these fields is part of the format of the
// expected table. The type is compared as text, so TEXT and text would count as different.
struct ExpectedColumn {
  const char* name;
  const char* type;
  bool not_null;
  // The text keeps its SQL quotes, as in 'buc'. Outer parentheses may be written here, because
  // declared_default() takes them off before the comparison.
  const char* dflt;  // as declared; nullptr when there is none
  int pk;            // position in the primary key, 0 when not part of it
};

// The names and conditions are matched as text against what read_indexes() builds, so spelling,
// letter case and inner blanks have to agree with it.
struct ExpectedIndex {
  const char* name;     // nullptr: the index of a UNIQUE constraint of the table
  bool unique;
  // Columns are parted by a comma and one blank, with " DESC" after a descending one. An indexed
  // expression has to be written as <expression>, the word index_columns() puts in its place.
  const char* columns;  // "a, b DESC"
  const char* where;    // partial condition without "WHERE"; nullptr for a full index
};

// A key over several columns lists them as "a, b" in both from and to. A reference that names no
// parent column has "<primary key>" in to, and one without an ON DELETE clause has "NO ACTION".
struct ExpectedForeignKey {
  const char* from;
  const char* table;
  const char* to;
  const char* on_delete;
};

// The order of columns is checked, while indexes and foreign keys are looked up by key and may be
// listed in any order.
struct ExpectedTable {
  const char* name;
  std::vector<ExpectedColumn> columns;
  std::vector<ExpectedIndex> indexes;
  std::vector<ExpectedForeignKey> foreign_keys;
};

// The included text lands inside the braces of the initializer, so it has to be a comma-separated
// run of ExpectedTable rows. The list is built on the first call and shared by reference
// afterwards.
const std::vector<ExpectedTable>& expected_tables() {
  static const std::vector<ExpectedTable> tables = {
#include "schema_contract_table.inc"
  };
  return tables;
}

// The bookkeeping table, which the migrator creates itself.
const ExpectedTable kBookkeeping = {"_schema_migrations",
                                    {
                                        {"version", "BIGINT", false, nullptr, 1},
                                        {"description", "TEXT", true, nullptr, 0},
                                        {"installed_on", "TIMESTAMP", true, "CURRENT_TIMESTAMP", 0},
                                        {"success", "BOOLEAN", true, nullptr, 0},
                                        {"checksum", "BLOB", true, nullptr, 0},
                                        {"execution_time", "BIGINT", true, nullptr, 0},
                                    },
                                    {},
                                    {}};

// Declared ahead because scripts() needs it before its definition further down.
fs::path schema_dir();

// Version and description of every script of schema/, in order, as their file
// names give them.
const std::vector<std::pair<std::int64_t, std::string>>& scripts() {
  // The folder is read once, on the first call. If a badly named script makes the lambda throw,
  // the static stays uninitialised and the next call tries again.
  static const auto list = [] {
    // Four digits, an underscore, then lower-case words: 0007_some_words.sql gives version 7 and
    // the description "some words".
    const std::regex name(R"(^(\d{4})_([a-z0-9_]+)\.sql$)");
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (auto& e : fs::directory_iterator(schema_dir())) {
      if (e.path().extension() != ".sql") continue;
      // The match results point into this string, so it has to be a named variable that outlives
      // them. A temporary would not do.
      const std::string file = e.path().filename().string();
      std::smatch m;
      // A .sql file with another kind of name stops the tests instead of being skipped, since a
      // skipped script would make the counts compared later wrong.
      if (!std::regex_match(file, m, name)) throw std::logic_error("a script named against the pattern: " + file);
      std::string description = m[2];
      // file_name() turns the blanks back into underscores. The round trip loses nothing, because
      // the pattern allows no blank in a file name.
      std::replace(description.begin(), description.end(), '_', ' ');
      out.emplace_back(std::stoll(m[1]), description);
    }
    // A directory iterator gives no fixed order. Sorting the pairs puts versions in ascending
    // order, which the tests that walk this list by position depend on.
    std::sort(out.begin(), out.end());
    return out;
  }();
  return list;
}

// ---- what the file holds ---------------------------------------------------

struct Column {
  // Filled by position in read_columns(), so these fields must keep the order of the values given
  // there.
  std::string name, type;
  bool not_null = false;
  // No value means that no default is declared. A declared DEFAULT NULL is different: it arrives
  // as the text NULL.
  std::optional<std::string> dflt;
  int pk = 0;
  // As SQLite reports it: 0 for an ordinary column, 1 for a hidden column of a virtual table, 2
  // and 3 for generated columns.
  int hidden = 0;
};

struct Index {
  // compare_table() pairs found and expected indexes by this key, so both sides have to build it
  // in the same way.
  std::string key;  // the name, or "UNIQUE(cols)" for a constraint's index
  bool unique = false;
  std::string columns;
  std::optional<std::string> where;
};

struct ForeignKey {
  std::string from, table, to, on_delete;
};

// Makes conditions comparable however the script breaks its lines: " a  IS\n  NOT NULL " becomes
// "a IS NOT NULL".
std::string collapse_blanks(std::string s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    // The cast is needed because isspace() is undefined for negative values, and the bytes of
    // non-ASCII letters are negative where char is signed.
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    // A blank is written just before the next visible character, and not while the result is
    // empty. That is how leading and trailing blanks disappear without a separate trim.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// The condition of a partial index, from its CREATE INDEX text.
std::optional<std::string> partial_condition(const std::string& sql) {
  // A blank is required on both sides, so a column called somewhere or where_used does not count
  // as the keyword. The first match is taken, in any letter case.
  static const std::regex where_re(R"(\swhere\s)", std::regex::icase);
  std::smatch m;
  // An index without a condition has no match and returns no value, which describe() later shows
  // by leaving out the WHERE part.
  if (!std::regex_search(sql, m, where_re)) return std::nullopt;
  // The suffix is everything after the keyword and its blank. What is left to strip is a closing
  // semicolon with any blanks around it.
  std::string cond = collapse_blanks(m.suffix().str());
  while (!cond.empty() && (cond.back() == ';' || cond.back() == ' ')) cond.pop_back();
  return cond;
}

std::vector<Column> read_columns(Connection& c, const std::string& table) {
  std::vector<Column> out;
  // "notnull" is quoted because it is a keyword in SQLite. Parameters are numbered from 1, result
  // columns from 0, so hidden is column 5 below.
  auto st = c.prepare("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1) ORDER BY cid");
  st.bind(1, table);
  while (st.step()) {
    // A virtual table's hidden columns (a full-text table's own name and rank)
    // are its module's, not the schema's.
    if (st.get_int(5) == 1) continue;
    out.push_back({st.get_text(0), st.get_text(1), st.get_int(2) != 0, st.opt_text(3), static_cast<int>(st.get_int(4)),
                   static_cast<int>(st.get_int(5))});
  }
  return out;
}

// Writes the columns as the expected rows do: an index on a and on b descending gives "a, b DESC".
std::string index_columns(Connection& c, const std::string& index) {
  std::string cols;
  auto st = c.prepare("SELECT name, \"desc\" FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
  st.bind(1, index);
  while (st.step()) {
    if (!cols.empty()) cols += ", ";
    cols += st.is_null(0) ? std::string("<expression>") : st.get_text(0);
    if (st.get_int(1) != 0) cols += " DESC";
  }
  return cols;
}

// Works in two passes: the list of indexes is read to its end and its statement closed by the
// inner block, then each index is looked up with further queries.
std::vector<Index> read_indexes(Connection& c, const std::string& table) {
  // The fields are in the order name, origin, unique, while the query gives unique before origin.
  // That is why the values are taken from columns 0, 2 and 1.
  struct Raw {
    std::string name, origin;
    bool unique;
  };
  std::vector<Raw> raws;
  {
    // Origin is "c" for a CREATE INDEX, "u" for a UNIQUE constraint and "pk" for a primary key.
    auto st = c.prepare("SELECT name, \"unique\", origin FROM pragma_index_list(?1)");
    st.bind(1, table);
    while (st.step()) raws.push_back({st.get_text(0), st.get_text(2), st.get_int(1) != 0});
  }
  std::vector<Index> out;
  for (auto& r : raws) {
    if (r.origin == "pk") continue;  // the primary key, checked with the columns
    Index ix;
    ix.unique = r.unique;
    ix.columns = index_columns(c, r.name);
    // SQLite numbers the names of constraint indexes itself (sqlite_autoindex_...), so such a name
    // would change with the order of the constraints. The column list is the steadier key.
    if (r.origin == "u") {
      ix.key = "UNIQUE(" + ix.columns + ")";
    } else {
      ix.key = r.name;
      auto st = c.prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
      st.bind(1, r.name);
      if (st.step() && !st.is_null(0)) ix.where = partial_condition(st.get_text(0));
    }
    out.push_back(std::move(ix));
  }
  return out;
}

std::vector<ForeignKey> read_foreign_keys(Connection& c, const std::string& table) {
  std::map<std::int64_t, ForeignKey> by_id;
  auto st = c.prepare("SELECT id, \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1) ORDER BY id, seq");
  st.bind(1, table);
  while (st.step()) {
    // The first row of an id creates an empty entry and later rows add to it. The table and the
    // action are the same in each row of a key, so assigning them again changes nothing.
    auto& fk = by_id[st.get_int(0)];
    auto join = [](std::string& into, const std::string& part) { into += (into.empty() ? "" : ", ") + part; };
    join(fk.from, st.get_text(1));
    fk.table = st.get_text(2);
    // The parent column is NULL when REFERENCES names the table alone. The fixed word keeps that
    // apart from a reference that spells the column out.
    join(fk.to, st.opt_text(3).value_or("<primary key>"));
    fk.on_delete = st.get_text(4);
  }
  std::vector<ForeignKey> out;
  for (auto& [id, fk] : by_id) out.push_back(fk);
  return out;
}

// ---- the comparison --------------------------------------------------------

// SQLite reports a default written as "(expression)" without its parentheses.
std::optional<std::string> declared_default(const char* dflt) {
  // Puts the expected text in the form SQLite reports: "(1 + 2)" becomes "1 + 2", and
  // CURRENT_TIMESTAMP stays as it is.
  if (!dflt) return std::nullopt;
  std::string d = dflt;
  // The size is tested first because front() and back() are undefined on an empty string.
  if (d.size() >= 2 && d.front() == '(' && d.back() == ')') d = d.substr(1, d.size() - 2);
  return d;
}

// Expected and found columns pass through this same function and are compared as text, so a
// property left out here would not be compared at all. A NOT NULL text column with a default reads
// "TEXT NOT NULL DEFAULT 'buc'".
std::string describe(const std::string& type, bool not_null, const std::optional<std::string>& dflt, int pk) {
  std::string s = type.empty() ? "(no type)" : type;
  if (pk) s += " PRIMARY KEY";
  // The position is shown from the second key column on: the first reads "PRIMARY KEY", the next
  // "PRIMARY KEY#2". Swapped key columns therefore differ.
  if (pk > 1) s += "#" + std::to_string(pk);
  if (not_null) s += " NOT NULL";
  if (dflt) s += " DEFAULT " + *dflt;
  return s;
}

// The key is left out because callers put it in front themselves. A partial unique index on a
// reads "unique (a) WHERE a IS NOT NULL".
std::string describe(const Index& ix) {
  std::string s = ix.unique ? "unique (" : "(";
  s += ix.columns + ")";
  if (ix.where) s += " WHERE " + *ix.where;
  return s;
}

// The self-check further down looks for this exact wording, for instance "company_id ->
// companies(id) ON DELETE NO ACTION".
std::string describe(const ForeignKey& fk) { return fk.from + " -> " + fk.table + "(" + fk.to + ") ON DELETE " + fk.on_delete; }

std::string join_names(const std::vector<std::string>& v) {
  std::string s;
  for (auto& n : v) s += (s.empty() ? "" : ", ") + n;
  return s;
}

void compare_table(Connection& c, const ExpectedTable& want, std::vector<std::string>& diffs) {
  const std::string t = want.name;

  // Columns: order first, then each column's declaration.
  const auto have_cols = read_columns(c, t);
  std::vector<std::string> want_names, have_names;
  for (auto& w : want.columns) want_names.push_back(w.name);
  for (auto& h : have_cols) have_names.push_back(h.name);
  // The vectors are compared in order. A missing column gives two entries, its own and the order
  // line, while two swapped columns give the order line alone.
  if (want_names != have_names) {
    for (auto& n : want_names)
      if (std::find(have_names.begin(), have_names.end(), n) == have_names.end())
        diffs.push_back(t + "." + n + ": column missing");
    for (auto& n : have_names)
      if (std::find(want_names.begin(), want_names.end(), n) == want_names.end())
        diffs.push_back(t + "." + n + ": column not expected");
    diffs.push_back(t + ": column order\n      expected " + join_names(want_names) + "\n      found    " +
                    join_names(have_names));
  }
  for (auto& w : want.columns) {
    auto h = std::find_if(have_cols.begin(), have_cols.end(), [&](const Column& x) { return x.name == w.name; });
    // Already reported as missing above, and there is no found column to describe.
    if (h == have_cols.end()) continue;
    const auto wd = declared_default(w.dflt);
    const auto want_s = describe(w.type, w.not_null, wd, w.pk);
    const auto have_s = describe(h->type, h->not_null, h->dflt, h->pk);
    if (want_s != have_s) diffs.push_back(t + "." + w.name + ":\n      expected " + want_s + "\n      found    " + have_s);
    // read_columns() has dropped the value 1, so what gets here is a generated column. It is
    // reported even when its type, default and key agree.
    if (h->hidden != 0) diffs.push_back(t + "." + w.name + ": is a hidden or generated column");
  }

  // Indexes, by name (constraint indexes by their columns).
  const auto have_ix = read_indexes(c, t);
  // Keyed like Index::key, so a table can list an index name, or the columns of a constraint, just
  // once: a second row with the same key would replace the first.
  std::map<std::string, Index> want_ix;
  for (auto& w : want.indexes) {
    Index ix;
    ix.unique = w.unique;
    ix.columns = w.columns;
    if (w.where) ix.where = std::string(w.where);
    // Has to give the same text as read_indexes() does for a constraint's index, or the two would
    // be reported as one unexpected and one missing.
    ix.key = w.name ? std::string(w.name) : "UNIQUE(" + ix.columns + ")";
    want_ix[ix.key] = ix;
  }
  // Remembers the keys found, so that the loop after this one can name the expected indexes that
  // never turned up.
  std::set<std::string> seen;
  for (auto& h : have_ix) {
    seen.insert(h.key);
    auto it = want_ix.find(h.key);
    if (it == want_ix.end()) {
      diffs.push_back(t + ": index " + h.key + " " + describe(h) + " not expected");
      // Without this the code below would dereference the end iterator.
      continue;
    }
    if (describe(it->second) != describe(h))
      diffs.push_back(t + ": index " + h.key + "\n      expected " + describe(it->second) + "\n      found    " +
                      describe(h));
  }
  for (auto& [key, w] : want_ix)
    if (!seen.count(key)) diffs.push_back(t + ": index " + key + " " + describe(w) + " missing");

  // Foreign keys, by referring column.
  const auto have_fk = read_foreign_keys(c, t);
  // The referring columns are the key because SQLite's numbering of foreign keys depends on their
  // order in the table. An expected table can thus hold one foreign key for each list of referring
  // columns.
  std::map<std::string, ForeignKey> want_fk;
  for (auto& w : want.foreign_keys) want_fk[w.from] = {w.from, w.table, w.to, w.on_delete};
  std::set<std::string> seen_fk;
  for (auto& h : have_fk) {
    seen_fk.insert(h.from);
    auto it = want_fk.find(h.from);
    if (it == want_fk.end()) {
      diffs.push_back(t + ": foreign key " + describe(h) + " not expected");
      continue;
    }
    if (describe(it->second) != describe(h))
      diffs.push_back(t + ": foreign key\n      expected " + describe(it->second) + "\n      found    " + describe(h));
  }
  // Whatever is expected but was not met in the loop above is missing. The map makes the order of
  // these lines the same on each run.
  for (auto& [from, w] : want_fk)
    if (!seen_fk.count(from)) diffs.push_back(t + ": foreign key " + describe(w) + " missing");
}

// A file that cannot be opened gives an empty string rather than an error, so a caller that needs
// the file has to check for that.
std::string read_file(const fs::path& p) {
  // Binary mode matters: a text stream may translate CR LF on some platforms, and then neither the
  // checksums nor the line-end check would see the file's real bytes.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path schema_dir() { return fs::path(TAVORIN_SOURCE_DIR) / "schema"; }

// The inverse of the parsing in scripts(): version 7 with "some words" gives 0007_some_words.sql.
std::string file_name(std::int64_t version, const std::string& description) {
  // Room for seven characters and the terminator. Versions from scripts() have four digits at
  // most, and snprintf would cut a longer one rather than write past the end.
  char num[8];
  std::snprintf(num, sizeof num, "%04lld", static_cast<long long>(version));
  std::string stem = description;
  std::replace(stem.begin(), stem.end(), ' ', '_');
  return std::string(num) + "_" + stem + ".sql";
}

// One migrated database serves all tests of this suite, since running every script for each test
// would be repeated work. These tests must only read from it: a row or table left behind would be
// seen by the tests that follow. Tests that write make a harness of their own.
class SchemaContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    h_ = new MigrationHarness();
    h_->migrate_all();
  }
  static void TearDownTestSuite() {
    delete h_;
    h_ = nullptr;
  }
  static MigrationHarness* h_;
};
MigrationHarness* SchemaContract::h_ = nullptr;

// Compares in three steps: the names of the tables, the content of each table, then the views and
// triggers. Differences are gathered and reported in a single failure at the end, so one run shows
// them all.
TEST_F(SchemaContract, EveryTableHasItsDeclaredColumnsIndexesAndForeignKeys) {
  auto& c = h_->db();
  std::vector<std::string> diffs;

  std::set<std::string> want_names;
  for (auto& t : expected_tables()) want_names.insert(t.name);
  // A set drops repeated names, so a smaller size means a table was listed twice. The bookkeeping
  // table is added after this check, because it is not in expected_tables() and would upset the
  // count.
  ASSERT_EQ(want_names.size(), expected_tables().size()) << "the expected schema itself lists a table twice";
  want_names.insert(kBookkeeping.name);

  std::set<std::string> have_names;
  {
    // An underscore matches any character in LIKE, so it is escaped to leave out just the names
    // that start with sqlite_, which SQLite keeps for itself. Tables that a virtual table creates
    // for its own storage are not left out and need an expected entry.
    auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    while (st.step()) have_names.insert(st.get_text(0));
  }
  for (auto& n : want_names)
    if (!have_names.count(n)) diffs.push_back(n + ": table missing");
  for (auto& n : have_names)
    if (!want_names.count(n)) diffs.push_back(n + ": table not expected");

  // A table that is absent already has its "table missing" line, and comparing it would add a line
  // for each of its columns and indexes.
  for (auto& t : expected_tables())
    if (have_names.count(t.name)) compare_table(c, t, diffs);
  compare_table(c, kBookkeeping, diffs);

  // Besides tables and indexes only the ledger's stored balances (the view
  // that reads a line's amounts and the triggers that keep the sums, monthly and yearly) and the
  // triggers that keep the invoices', products' and partners' search tables
  // (and the folded names these are made of), the products' match keys, and what each issued and
  // received invoice keeps of its payments for the ageing (the views that sum
  // them and the triggers), and the triggers that keep each company's sum of
  // plain lei payments, and the stock card's sums (the view that reads a row's
  // figures and the triggers that keep them).
  const std::set<std::pair<std::string, std::string>> others = {
      {"view", "gl_entry_amounts"},
      {"view", "payment_plain_amounts"},
      {"view", "invoice_paid_state"},
      {"trigger", "invoice_paid_payment_insert"},
      {"trigger", "invoice_paid_payment_delete"},
      {"trigger", "invoice_paid_payment_update"},
      {"trigger", "invoice_paid_total_update"},
      {"view", "received_payment_plain_amounts"},
      {"view", "received_invoice_paid_state"},
      {"trigger", "received_paid_payment_insert"},
      {"trigger", "received_paid_payment_delete"},
      {"trigger", "received_paid_payment_update"},
      {"trigger", "received_paid_total_update"},
      {"trigger", "gl_balance_line_insert"},
      {"trigger", "gl_balance_line_delete"},
      {"trigger", "gl_balance_journal_delete"},
      {"trigger", "gl_balance_line_update_out"},
      {"trigger", "gl_balance_line_update_in"},
      {"trigger", "gl_balance_journal_move_out"},
      {"trigger", "gl_balance_journal_move_in"},
      {"trigger", "gl_balance_company_delete"},
      {"trigger", "gl_balance_year_insert"},
      {"trigger", "gl_balance_year_update"},
      {"trigger", "gl_balance_year_delete"},
      {"trigger", "gl_balance_year_company_delete"},
      {"trigger", "gl_journal_changes_insert"},
      {"trigger", "gl_journal_changes_delete"},
      {"trigger", "gl_journal_changes_move"},
      {"trigger", "gl_journal_changes_company_delete"},
      {"trigger", "invoice_search_insert"},
      {"trigger", "invoice_search_update"},
      {"trigger", "invoice_search_delete"},
      {"trigger", "product_search_insert"},
      {"trigger", "product_search_name_insert"},
      {"trigger", "product_search_update"},
      {"trigger", "product_search_delete"},
      {"trigger", "product_match_keys_insert"},
      {"trigger", "product_match_keys_update"},
      {"trigger", "contact_search_insert"},
      {"trigger", "contact_search_name_insert"},
      {"trigger", "contact_search_update"},
      {"trigger", "contact_search_delete"},
      {"trigger", "payments_plain_lei_insert"},
      {"trigger", "payments_plain_lei_delete"},
      {"trigger", "payments_plain_lei_update"},
      {"view", "stock_ledger_amounts"},
      {"trigger", "stock_card_sums_insert"},
      {"trigger", "stock_card_sums_delete"},
      {"trigger", "stock_card_sums_update"},
      {"view", "invoice_open_unpaid_rows"},
      {"trigger", "invoice_open_unpaid_insert"},
      {"trigger", "invoice_open_unpaid_update_out"},
      {"trigger", "invoice_open_unpaid_update_in"},
      {"trigger", "invoice_open_unpaid_delete"},
  };
  // Pairs of type and name, so a view that has become a trigger of the same name shows up both as
  // unexpected and as missing.
  std::set<std::pair<std::string, std::string>> have_others;
  // Indexes are left out here because compare_table() checks them with their tables. For views and
  // triggers the name is checked, not the body.
  auto st = c.prepare("SELECT type, name FROM sqlite_master WHERE type NOT IN ('table', 'index')");
  while (st.step()) have_others.insert({st.get_text(0), st.get_text(1)});
  for (const auto& [type, name] : have_others)
    if (!others.count({type, name})) diffs.push_back(name + ": " + type + " not expected");
  for (const auto& [type, name] : others)
    if (!have_others.count({type, name})) diffs.push_back(name + ": " + type + " missing");

  std::string report;
  for (auto& d : diffs) report += "  " + d + "\n";
  EXPECT_TRUE(diffs.empty()) << diffs.size() << " difference(s) between the migrated schema and the expected one:\n"
                             << report;
}

TEST_F(SchemaContract, FreshFileHasNoDanglingReference) {
  auto st = h_->db().prepare("PRAGMA foreign_key_check");
  EXPECT_FALSE(st.step()) << "table " << st.get_text(0);
}

// Walks the rows and scripts() side by side, both in ascending order of version. Too many rows
// stop the loop, and too few are caught by the count at the end.
TEST_F(SchemaContract, BookkeepingHoldsOneSuccessfulRowPerScript) {
  auto st = h_->db().prepare(
      "SELECT version, description, installed_on, success, checksum, execution_time FROM _schema_migrations ORDER BY "
      "version");
  // regex_match has to cover the whole text, so 2025-01-01 12:00:00 passes, but the same with
  // fractions of a second or a time zone does not.
  const std::regex instant(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  std::size_t i = 0;
  while (st.step()) {
    // Has to come before scripts()[i++], which would otherwise read past the end of the list.
    ASSERT_LT(i, scripts().size()) << "more rows than scripts";
    const auto& [version, description] = scripts()[i++];
    SCOPED_TRACE("version " + std::to_string(version));
    EXPECT_EQ(st.get_int(0), version);
    EXPECT_EQ(st.get_text(1), description);
    EXPECT_TRUE(std::regex_match(st.get_text(2), instant)) << st.get_text(2);
    EXPECT_EQ(st.get_int(3), 1);
    const auto sum = st.get_blob(4);
    // SHA-384 gives 384 / 8 = 48 bytes. This is an ASSERT because std::equal below takes its
    // length from sum alone, and a longer blob would make it read past the end of want.
    ASSERT_EQ(sum.size(), 48u);
    // The checksum is that of the script's file, byte for byte.
    const auto bytes = read_file(schema_dir() / file_name(version, description));
    // read_file() returns an empty string for a file it cannot open. Stopping here names the file
    // instead of showing a puzzling checksum difference.
    ASSERT_FALSE(bytes.empty()) << file_name(version, description);
    const auto want = tavorin::fixture::sha384(bytes);
    EXPECT_TRUE(std::equal(sum.begin(), sum.end(), want.begin()));
    // Zero is allowed, since a short script can take less than one unit of the clock.
    EXPECT_GE(st.get_int(5), 0);
  }
  EXPECT_EQ(i, scripts().size());
}

// Needs no database: it compares the list built into the program with the files on disk, position
// by position, so the embedded list has to be in ascending order of version too.
TEST(EmbeddedScripts, AreTheSchemaFilesExactly) {
  const auto list = tavorin::db::embedded_migrations();
  // An ASSERT, because the loop uses one index for both lists.
  ASSERT_EQ(list.size(), scripts().size());
  std::set<std::string> files;
  for (auto& e : fs::directory_iterator(schema_dir()))
    if (e.path().extension() == ".sql") files.insert(e.path().filename().string());
  EXPECT_EQ(files.size(), scripts().size());

  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& m = list[i];
    const auto& [version, description] = scripts()[i];
    SCOPED_TRACE("version " + std::to_string(version));
    EXPECT_EQ(m.version, version);
    EXPECT_EQ(m.description, description);
    // Each embedded script is expected to leave this flag unset, so setting it on a new script
    // means changing this line as well.
    EXPECT_FALSE(m.no_transaction);
    const auto name = file_name(version, description);
    EXPECT_TRUE(files.count(name)) << name;
    const auto bytes = read_file(schema_dir() / name);
    EXPECT_EQ(m.sql, bytes);
    // Taken over the file's bytes and not over m.sql, so a wrong stored checksum shows up even
    // when the embedded text is right.
    EXPECT_EQ(m.checksum, tavorin::fixture::sha384(bytes));
    // CR LF line ends throughout: a lone LF would be a different script.
    for (std::size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1)) {
      // The test for p == 0 comes first because a line feed at the very start has no byte before
      // it to look at.
      if (p == 0 || bytes[p - 1] != '\r') {
        ADD_FAILURE() << name << ": line feed without carriage return at byte " << p;
        // One report for each file is enough, as a file saved with plain line feeds would
        // otherwise fail on every line.
        break;
      }
    }
  }
}

// The comparison itself must see a drift: a file made with a changed script
// for products is reported on exactly the changed points.
TEST(SchemaContractSelfCheck, ReportsAScriptThatDriftsFromItsDefinition) {
  // Throws when the text is not found. Otherwise a reworded script would go through unchanged, and
  // the test would fail later on a count that does not tell why.
  auto replace_once = [](std::string s, const std::string& from, const std::string& to) {
    const auto p = s.find(from);
    if (p == std::string::npos) throw std::logic_error("not in the script: " + from);
    return s.replace(p, from.size(), to);
  };
  tavorin::fixture::MigrationList list;
  // Drops NOT NULL and changes the default together. Both belong to one column's description, so
  // they make one difference, not two.
  auto s13 = replace_once(list.sql(13), "unit TEXT NOT NULL DEFAULT 'buc'", "unit TEXT DEFAULT 'pcs'");
  // Without an ON DELETE clause SQLite reports the action as NO ACTION, which is what the last
  // expectation looks for.
  s13 = replace_once(s13, "REFERENCES companies(id) ON DELETE CASCADE", "REFERENCES companies(id)");
  const auto s57 = replace_once(list.sql(57), "WHERE barcode IS NOT NULL", "WHERE barcode IS NOT NULL AND barcode != ''");
  // Both scripts are put in the list before anything runs, so the database is made by the altered
  // scripts from the start.
  list.replace(13, s13).replace(57, s57);
  MigrationHarness h;
  h.run(list.span());

  const auto& tables = expected_tables();
  auto products = std::find_if(tables.begin(), tables.end(), [](auto& t) { return std::string(t.name) == "products"; });
  // Guards the dereference below, should the expected schema no longer list products.
  ASSERT_NE(products, tables.end());
  std::vector<std::string> diffs;
  compare_table(h.db(), *products, diffs);
  // One entry each for the column, the index and the foreign key, in the order compare_table()
  // works. It is an ASSERT because the lines below read diffs[0] to diffs[2].
  ASSERT_EQ(diffs.size(), 3u);
  EXPECT_NE(diffs[0].find("products.unit:"), std::string::npos) << diffs[0];
  EXPECT_NE(diffs[0].find("found    TEXT DEFAULT 'pcs'"), std::string::npos) << diffs[0];
  EXPECT_NE(diffs[1].find("index idx_products_barcode"), std::string::npos) << diffs[1];
  EXPECT_NE(diffs[2].find("company_id -> companies(id) ON DELETE NO ACTION"), std::string::npos) << diffs[2];
}

// ---- CHECK constraints -------------------------------------------------------

// The tables that declare CHECK constraints; every other table leaves its
// value sets to the application.
const std::set<std::string> kTablesWithChecks = {
    "fx_revaluation", "users",           "quotes",   "quote_lines",
    "orders",         "contracts",       "payment_instruments", "treasury_advances",
    "expense_reports", "expense_lines",  "fx_treasury_revaluation", "accruals",
    "provisions",     "capital_goods", "etransport_declarations", "smartbill_pushes",
};

// The sets are compared whole, so a table that gains its first CHECK fails here just as one that
// loses its last does.
TEST_F(SchemaContract, OnlyTheTablesThatListTheirValuesHaveChecks) {
  std::set<std::string> found;
  auto st = h_->db().prepare("SELECT name, sql FROM sqlite_master WHERE type = 'table'");
  // The word boundary keeps a name that merely ends in "check" from matching. The search runs on
  // the stored CREATE TABLE text.
  static const std::regex check_re(R"(\bCHECK\s*\()", std::regex::icase);
  while (st.step())
    if (std::regex_search(st.get_text(1), check_re)) found.insert(st.get_text(0));
  EXPECT_EQ(found, kTablesWithChecks);
}

// The values are pieces of SQL put into the statement as they stand, so strings carry their own
// quotes, NULL has none, and one piece may fill two columns, as "'CEC', NULL" does.
struct CheckCase {
  const char* what;
  const char* insert;  // {id}: a fresh id, {n}: a fresh number, {v}: the value under test
  std::vector<const char*> accepted;
  std::vector<const char*> refused;
};

// Each statement gives valid values for the other columns it names, so the value under test is the
// one thing that can be refused. Parent rows are referred to as co, q0 and er, which the test
// below inserts first. A new case that needs another parent has to add it there.
const std::vector<CheckCase> kChecks = {
    {"users.role",
     "INSERT INTO users (id, username, password_hash, role, created_at) VALUES ('{id}', '{id}', 'h', {v}, 1)",
     {"'admin'", "'contabil'", "'operator'", "'viewer'"},
     {"'Admin'", "'root'", "''"}},
    {"quotes.kind",
     "INSERT INTO quotes (id, company_id, number, issue_date, subtotal_amount, vat_amount, total_amount, kind) VALUES "
     "('{id}', 'co', {n}, '2025-01-01', '0', '0', '0', {v})",
     {"'quote'", "'deviz'"},
     {"'Quote'", "'offer'"}},
    {"quotes.status",
     "INSERT INTO quotes (id, company_id, number, issue_date, subtotal_amount, vat_amount, total_amount, status) "
     "VALUES ('{id}', 'co', {n}, '2025-01-01', '0', '0', '0', {v})",
     {"'draft'", "'sent'", "'accepted'", "'invoiced'", "'cancelled'", "'expired'"},
     {"'invoicing'", "'DRAFT'"}},
    {"quote_lines.cost_section",
     "INSERT INTO quote_lines (id, quote_id, position, name, quantity, unit_price, vat_rate, subtotal_amount, "
     "vat_amount, total_amount, cost_section) VALUES ('{id}', 'q0', {n}, 'x', '1', '1', '21', '1', '0.21', '1.21', "
     "{v})",
     {"NULL", "'material'", "'manopera'", "'utilaj'", "'transport'"},
     {"'labour'", "''"}},
    {"orders.status",
     "INSERT INTO orders (id, company_id, number, order_date, subtotal_amount, vat_amount, total_amount, status) "
     "VALUES ('{id}', 'co', {n}, '2025-01-01', '0', '0', '0', {v})",
     {"'draft'", "'sent'", "'accepted'", "'invoiced'", "'cancelled'"},
     {"'expired'", "'invoicing'"}},
    {"contracts.status",
     "INSERT INTO contracts (id, company_id, title, start_date, created_at, updated_at, status) VALUES ('{id}', 'co', "
     "'Contract', '2025-01-01', 1, 1, {v})",
     {"'draft'", "'active'", "'expired'", "'terminated'"},
     {"'cancelled'", "'Active'"}},
    {"payment_instruments.kind and due date",
     "INSERT INTO payment_instruments (id, company_id, direction, amount, issue_date, created_at, updated_at, kind, "
     "scadenta) VALUES ('{id}', 'co', 'received', '10.00', '2025-01-01', 1, 1, {v})",
     {"'CEC', NULL", "'BO', '2025-03-01'"},
     {"'CEC', '2025-03-01'", "'BO', NULL", "'cec', NULL", "'CHEQUE', NULL"}},
    {"payment_instruments.direction",
     "INSERT INTO payment_instruments (id, company_id, kind, amount, issue_date, created_at, updated_at, direction) "
     "VALUES ('{id}', 'co', 'CEC', '10.00', '2025-01-01', 1, 1, {v})",
     {"'received'", "'issued'"},
     {"'in'", "'Issued'"}},
    {"payment_instruments.status",
     "INSERT INTO payment_instruments (id, company_id, kind, direction, amount, issue_date, created_at, updated_at, "
     "status) VALUES ('{id}', 'co', 'CEC', 'issued', '10.00', '2025-01-01', 1, 1, {v})",
     {"'registered'", "'deposited'", "'discounted'", "'collected'", "'paid'", "'dishonored'"},
     {"'cashed'", "'dishonoured'"}},
    {"treasury_advances.method",
     "INSERT INTO treasury_advances (id, company_id, amount, granted_date, created_at, updated_at, method) VALUES "
     "('{id}', 'co', '100.00', '2025-01-01', 1, 1, {v})",
     {"'cash'", "'bank'"},
     {"'card'"}},
    {"treasury_advances.status",
     "INSERT INTO treasury_advances (id, company_id, amount, granted_date, created_at, updated_at, status) VALUES "
     "('{id}', 'co', '100.00', '2025-01-01', 1, 1, {v})",
     {"'granted'", "'settled'", "'returned'"},
     {"'open'"}},
    {"expense_reports.status",
     "INSERT INTO expense_reports (id, company_id, report_date, created_at, updated_at, status) VALUES ('{id}', 'co', "
     "'2025-01-01', 1, 1, {v})",
     {"'draft'", "'approved'"},
     {"'rejected'"}},
    {"expense_lines.category",
     "INSERT INTO expense_lines (id, report_id, amount, account_code, category) VALUES ('{id}', 'er', '10.00', '625', "
     "{v})",
     {"'diurna'", "'transport'", "'cazare'", "'combustibil'", "'alte'"},
     {"'masa'", "'Diurna'"}},
    {"fx_revaluation.invoice_kind",
     "INSERT INTO fx_revaluation (id, company_id, period, invoice_id, currency, foreign_outstanding, month_end_rate, "
     "prior_rate, revalued_lei, prior_lei, diff_lei, invoice_kind) VALUES ('{id}', 'co', '2025-01', '{id}', 'EUR', "
     "'1', '5', '5', '5', '5', '0', {v})",
     {"'ISSUED'", "'RECEIVED'"},
     {"'issued'", "'BOTH'"}},
    {"fx_treasury_revaluation.treasury_kind",
     "INSERT INTO fx_treasury_revaluation (id, company_id, period, account_ref, gl_account, currency, foreign_balance, "
     "month_end_rate, prior_lei, revalued_lei, diff_lei, treasury_kind) VALUES ('{id}', 'co', '2025-01', '{id}', "
     "'5124', 'EUR', '1', '5', '5', '5', '0', {v})",
     {"'BANK'", "'CASH'"},
     {"'bank'", "'CARD'"}},
    {"accruals.kind",
     "INSERT INTO accruals (id, company_id, description, counter_acct, total_amount, start_period, months, kind) "
     "VALUES ('{id}', 'co', 'Asigurare', '613', '1200.00', '2025-01', 12, {v})",
     {"'prepaid'", "'deferred'"},
     {"'accrued'"}},
    {"accruals.months",
     "INSERT INTO accruals (id, company_id, kind, description, counter_acct, total_amount, start_period, months) "
     "VALUES ('{id}', 'co', 'prepaid', 'Asigurare', '613', '1200.00', '2025-01', {v})",
     {"1", "12"},
     {"0", "-1"}},
    {"provisions.status",
     "INSERT INTO provisions (id, company_id, account_15x, description, amount, created_period, status) VALUES "
     "('{id}', 'co', '1511', 'Litigiu', '500.00', '2025-01', {v})",
     {"'active'", "'reversed'"},
     {"'used'"}},
    {"capital_goods.kind",
     "INSERT INTO capital_goods (id, company_id, description, acquisition_date, base_value, vat_deducted, "
     "adjustment_years, kind) VALUES ('{id}', 'co', 'Clădire', '2025-01-01', '1000', '210', 20, {v})",
     {"'movable'", "'immovable'"},
     {"'vehicle'"}},
    {"capital_goods.adjustment_years",
     "INSERT INTO capital_goods (id, company_id, kind, description, acquisition_date, base_value, vat_deducted, "
     "adjustment_years) VALUES ('{id}', 'co', 'movable', 'Utilaj', '2025-01-01', '1000', '210', {v})",
     {"5", "20"},
     {"10", "0"}},
    {"capital_goods.status",
     "INSERT INTO capital_goods (id, company_id, kind, description, acquisition_date, base_value, vat_deducted, "
     "adjustment_years, status) VALUES ('{id}', 'co', 'movable', 'Utilaj', '2025-01-01', '1000', '210', 5, {v})",
     {"'active'", "'disposed'"},
     {"'sold'"}},
};

// Uses its own harness because it writes rows, which the suite that shares a database must not
// see.
TEST(SchemaChecks, RefuseTheValuesOutsideEachListAndAcceptTheListedOnes) {
  MigrationHarness h;
  h.migrate_all();
  auto& c = h.db();
  // The parents that the cases refer to. The quote takes number 0, which stays clear of the {n}
  // values, as these start at 1.
  c.exec(
      "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', 'RO1', 'SC Co SRL', 'Str. 1', "
      "'Iași', 'IS');"
      "INSERT INTO quotes (id, company_id, number, issue_date, subtotal_amount, vat_amount, total_amount) VALUES "
      "('q0', 'co', 0, '2025-01-01', '0', '0', '0');"
      "INSERT INTO expense_reports (id, company_id, report_date, created_at, updated_at) VALUES ('er', 'co', "
      "'2025-01-01', 1, 1);");
  // Counts through all cases and is raised for refused statements too, so neither an id nor a
  // number comes up twice in this test.
  int serial = 0;
  auto statement = [&](const std::string& tmpl, const std::string& value) {
    ++serial;
    std::string sql = tmpl;
    // Replaces each occurrence, so a statement that has {id} twice gets the same id in both
    // places. The search goes on behind the inserted text, which keeps a value that contains its
    // own key from looping forever.
    auto put = [&](const std::string& key, const std::string& v) {
      for (auto p = sql.find(key); p != std::string::npos; p = sql.find(key, p + v.size())) sql.replace(p, key.size(), v);
    };
    put("{id}", "ck-" + std::to_string(serial));
    put("{n}", std::to_string(serial));
    // Put in last, so that nothing in the value under test is taken for one of the other two
    // marks.
    put("{v}", value);
    return sql;
  };
  for (auto& k : kChecks) {
    SCOPED_TRACE(k.what);
    // Accepted rows stay in the database for the rest of the test, which is why each statement
    // needs a fresh id and number.
    for (auto v : k.accepted) EXPECT_NO_THROW(c.exec(statement(k.insert, v))) << v;
    for (auto v : k.refused) {
      // Catches by hand instead of using EXPECT_THROW because the message matters: a missing NOT
      // NULL value or a repeated key raises an error as well, and would pass for a refusal by the
      // CHECK.
      try {
        c.exec(statement(k.insert, v));
        // Reached only when exec() did not throw. The failure is not fatal, so the remaining
        // values are still tried.
        ADD_FAILURE() << v << " was accepted";
      } catch (const tavorin::db::Error& e) {
        // This is the start of SQLite's own message for a broken CHECK. Any other database error
        // fails here and shows its text.
        EXPECT_NE(std::string(e.what()).find("CHECK constraint failed"), std::string::npos) << v << ": " << e.what();
      }
    }
  }
}

}  // namespace
