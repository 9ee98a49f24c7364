// SQL lives in the stores: the shared db layer (src/db/) and the files named
// *_store.h / *_store.cpp of each domain. Command families, rules and every
// other file work through a store, so a statement is never written twice and
// a store can put several writes in one transaction. This scan keeps it so.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include "db/migrate.h"
#include "db/sqlite.h"
#include "support/domain_owns.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The texts of a C++ source that matter here: the contents of its string
// literals (ordinary and raw) and its code without comments.
struct SourceParts {
  std::vector<std::string> literals;
  std::string code;
};

SourceParts split_source(const std::string& s) {
  SourceParts out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < n && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const auto end = s.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const auto open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const auto end = s.find(close, open + 1);
      const std::size_t stop = end == std::string::npos ? n : end;
      out.literals.push_back(s.substr(open + 1, stop - open - 1));
      i = end == std::string::npos ? n : end + close.size();
    } else if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i++];
      std::string lit;
      while (i < n && s[i] != q) {
        if (s[i] == '\\' && i + 1 < n) lit += s[i++];
        lit += s[i++];
      }
      ++i;
      if (q == '"') out.literals.push_back(lit);
    } else {
      out.code += s[i++];
    }
  }
  return out;
}

// What SQL looks like: a statement keyword with its usual company, a
// numbered parameter, or a statement run on a connection.
const std::regex& sql_text() {
  static const std::regex re(
      R"(\b(SELECT\s|INSERT\s+(OR\s+\w+\s+)?INTO\b|UPDATE\s+\w+\s+SET\b|DELETE\s+FROM\b|REPLACE\s+INTO\b|)"
      R"(CREATE\s+(TABLE|INDEX|VIEW|TRIGGER)\b|DROP\s+(TABLE|INDEX|VIEW)\b|ALTER\s+TABLE\b|PRAGMA\s|)"
      R"(SAVEPOINT\b|ROLLBACK\b|COMMIT\b|BEGIN\s+(IMMEDIATE|DEFERRED|EXCLUSIVE|TRANSACTION)?|)"
      R"(WHERE\s|ORDER\s+BY\b|GROUP\s+BY\b|LIMIT\s+\?|COUNT\(\*\)|ON\s+CONFLICT\b))"
      R"(|\?\d)");
  return re;
}
const std::regex& statement_call() {
  static const std::regex re(R"((\.|->)\s*(prepare|cached|exec)\s*\()");
  return re;
}

// The findings of one source text, as "literal: ..." / "call: ...".
std::vector<std::string> sql_findings(const std::string& source) {
  const SourceParts parts = split_source(source);
  std::vector<std::string> out;
  for (const auto& lit : parts.literals)
    if (std::regex_search(lit, sql_text())) out.push_back("literal: " + lit.substr(0, 80));
  std::smatch m;
  if (std::regex_search(parts.code, m, statement_call())) out.push_back("call: " + m.str());
  return out;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// Where SQL may be written.
bool sql_allowed(const fs::path& rel) {
  const std::string p = rel.generic_string();
  if (p.starts_with("src/db/")) return true;
  return rel.stem().string().ends_with("_store");
}

TEST(SqlPlacement, DetectorFindsSqlInLiteralsAndCallsButNotInComments) {
  struct Case {
    const char* source;
    bool flagged;
  };
  const Case cases[] = {
      {R"(auto st = c->prepare("SELECT id FROM invoices WHERE id = ?1");)", true},
      {R"(std::string w = " WHERE company_id = ?1";)", true},
      {R"(const char* q = "UPDATE companies SET is_active = 0";)", true},
      {"auto q = R\"sql(DELETE FROM notifications WHERE is_read = 1)sql\";", true},
      {R"(run(conn.cached(kText));)", true},
      {R"(c.exec(text);)", true},
      {R"(const char* m = "BEGIN IMMEDIATE";)", true},
      {R"(// SELECT id FROM invoices WHERE id = ?1)", false},
      {R"(/* UPDATE invoices SET status = 'DRAFT' */ int x = 1;)", false},
      {R"(throw AppError::validation("Selectați o companie activă.");)", false},
      {R"(log::warn(kTarget, "Factura nu mai este în stare VALIDATED");)", false},
      {R"(auto t = invoicing::prepared_totals(x); char c = '"';)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!sql_findings(c.source).empty(), c.flagged) << c.source;
}

TEST(SqlPlacement, NoSqlOutsideTheStores) {
  const fs::path root(TAVORIN_SOURCE_DIR);
  std::vector<std::string> offenders;
  std::size_t scanned = 0;
  for (const auto& e : fs::recursive_directory_iterator(root / "src")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const fs::path rel = fs::relative(e.path(), root);
    if (sql_allowed(rel)) continue;
    ++scanned;
    for (const auto& f : sql_findings(read_file(e.path()))) offenders.push_back(rel.generic_string() + " — " + f);
  }
  EXPECT_GT(scanned, 50u) << "the scan found too few files: wrong source directory?";
  std::string list;
  for (const auto& o : offenders) list += "\n  " + o;
  EXPECT_TRUE(offenders.empty()) << "SQL outside src/db/ and the *_store files:" << list;
}

// ---- each domain names only its own tables -------------------------------------

// A domain owns its tables: its stores name only them, and another domain reads
// its documents through the owner's read functions and writes them through the
// owner's commands and functions. What each domain owns is declared in its
// folder (src/<domain>/OWNS, read by tests/support/domain_owns.h), with the
// stores that still name another's table and why.

// The shared db layer's tables, reached through db/settings.h and db/audit.h.
const std::set<std::string>& shared_tables() {
  static const std::set<std::string> t = {"settings", "audit_log"};
  return t;
}

// Every table name the migrations write, renamed ones and those of a rebuild
// (t_new) too: a store naming any of them is naming a table.
std::set<std::string> schema_tables(const fs::path& schema_dir) {
  static const std::regex create(R"re((?:CREATE\s+(?:VIRTUAL\s+)?TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?|RENAME\s+TO\s+)"?(\w+))re",
                                 std::regex::icase);
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(schema_dir)) {
    if (e.path().extension() != ".sql") continue;
    const std::string text = read_file(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), create), end; it != end; ++it) out.insert((*it)[1].str());
  }
  return out;
}

// The tables of a database brought to the newest schema (a full-text
// table's own tables for its index are its own, not a domain's).
std::set<std::string> migrated_tables() {
  auto c = tavorin::db::Connection::open(":memory:");
  tavorin::db::run_migrations(c, tavorin::db::embedded_migrations());
  auto st = c.prepare("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'virtual') "
                      "AND name NOT LIKE 'sqlite_%' AND name <> '_schema_migrations'");
  std::set<std::string> out;
  while (st.step()) out.insert(st.get_text(0));
  return out;
}

// A source without its preprocessor lines: an include's path ("db/period_locks.h")
// names no table.
std::string without_directives(const std::string& source) {
  std::istringstream lines(source);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const auto b = line.find_first_not_of(" \t");
    if (b != std::string::npos && line[b] == '#') continue;
    out += line + "\n";
  }
  return out;
}

// The tables of `tables` that a source's string literals name, other than `own`
// (every literal of a store: a statement may be cut into several).
std::set<std::string> foreign_tables_named(const std::string& source, const std::set<std::string>& tables,
                                           const std::set<std::string>& own) {
  static const std::regex word(R"(\b[A-Za-z_]\w*\b)");
  std::set<std::string> out;
  for (const auto& lit : split_source(without_directives(source)).literals) {
    for (std::sregex_iterator it(lit.begin(), lit.end(), word), end; it != end; ++it) {
      const std::string w = it->str();
      if (tables.count(w) && !own.count(w)) out.insert(w);
    }
  }
  return out;
}

// The findings of the ownership scan over the stores of every declared
// domain, recursively: "<folder>/<file> names <table>" for a foreign table no
// `uses` line excuses, "<folder>/OWNS: uses ... no longer names <table>" for
// an excuse nothing needs.
struct OwnershipScan {
  std::vector<std::string> offenders, stale;
  std::size_t scanned = 0;
};
OwnershipScan scan_ownership(const fs::path& src, const std::map<std::string, tavorin::owns::DomainOwns>& owns,
                             const std::set<std::string>& tables) {
  OwnershipScan out;
  for (const auto& [folder, d] : owns) {
    std::set<std::string> used;
    for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
      if (!e.is_regular_file()) continue;
      const auto ext = e.path().extension();
      if ((ext != ".cpp" && ext != ".h") || !e.path().stem().string().ends_with("_store")) continue;
      ++out.scanned;
      const std::string file = fs::relative(e.path(), src / folder).generic_string();
      for (const auto& t : foreign_tables_named(read_file(e.path()), tables, d.tables)) {
        bool excused = false;
        for (const auto& u : d.uses)
          if (u.file == file && u.tables.count(t)) {
            excused = true;
            used.insert(u.file + " " + t);
          }
        if (!excused) out.offenders.push_back(folder + "/" + file + " names " + t);
      }
    }
    for (const auto& u : d.uses)
      for (const auto& t : u.tables)
        if (!used.count(u.file + " " + t))
          out.stale.push_back(folder + "/OWNS: uses " + u.file + " no longer names " + t);
  }
  return out;
}

TEST(SqlPlacement, TableRuleTellsAStoresOwnTablesFromAnotherDomains) {
  const std::set<std::string> tables = {"gl_entry", "gl_journal", "invoices", "payments", "contacts"};
  const std::set<std::string> own = {"gl_entry", "gl_journal"};
  struct Case {
    const char* source;
    std::set<std::string> named;
  };
  const Case cases[] = {
      {R"(c.cached("SELECT e.debit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.id = ?1");)", {}},
      {R"(c.prepare("SELECT amount FROM payments WHERE invoice_id = ?1");)", {"payments"}},
      {R"x(std::string s = "SELECT 1 FROM gl_journal j, invoices i WHERE " "i.id IN (SELECT 1 FROM contacts)";)x",
       {"invoices", "contacts"}},
      {R"(// SELECT 1 FROM invoices WHERE id = ?1)", {}},                  // a comment
      {"#include \"payments/payments.h\"\nint x;", {}},                   // an include's path
      {R"(log::warn(kTarget, "Plățile facturii nu se pot citi");)", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(foreign_tables_named(c.source, tables, own), c.named) << c.source;
}

// The scan on a small tree of its own: a foreign table added to a store (in a
// subfolder too) is found, a `uses` line excuses it, an excuse nothing needs is
// reported, and a declaration that cannot be read says where.
TEST(SqlPlacement, OwnershipScanFindsAForeignTableAddedToAStore) {
  const fs::path src = fs::temp_directory_path() / ("tavorin_owns_" + std::to_string(::getpid()));
  fs::remove_all(src);
  fs::create_directories(src / "alpha" / "deep");
  fs::create_directories(src / "beta");
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  const std::set<std::string> tables = {"alpha_rows", "beta_rows"};
  write(src / "beta" / "OWNS", "table beta_rows\nread beta.h\n");
  write(src / "beta" / "beta_store.cpp", R"(auto st = c.prepare("SELECT id FROM beta_rows");)");
  write(src / "alpha" / "alpha_store.cpp", R"(auto st = c.prepare("SELECT id FROM alpha_rows");)");
  write(src / "alpha" / "alpha.cpp", R"(const char* n = "beta_rows";)");  // not a store
  auto scan = [&](const std::string& alpha_owns) {
    std::vector<std::string> errors;
    write(src / "alpha" / "OWNS", alpha_owns);
    auto owns = tavorin::owns::read_all_owns(src, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return scan_ownership(src, owns, tables);
  };

  auto clean = scan("table alpha_rows\n");
  EXPECT_EQ(clean.scanned, 2u);
  EXPECT_TRUE(clean.offenders.empty());

  write(src / "alpha" / "deep" / "sums_store.cpp",
        R"(auto st = c.prepare("SELECT a.id FROM alpha_rows a JOIN beta_rows b ON b.id = a.beta_id");)");
  EXPECT_EQ(scan("table alpha_rows\n").offenders, (std::vector<std::string>{"alpha/deep/sums_store.cpp names beta_rows"}));
  auto excused = scan("table alpha_rows\nuses deep/sums_store.cpp beta_rows: the sums read both in one statement\n");
  EXPECT_TRUE(excused.offenders.empty());
  EXPECT_TRUE(excused.stale.empty());
  auto stale = scan("table alpha_rows\nuses deep/sums_store.cpp beta_rows: why\nuses alpha_store.cpp beta_rows: why\n");
  EXPECT_EQ(stale.stale, (std::vector<std::string>{"alpha/OWNS: uses alpha_store.cpp no longer names beta_rows"}));

  std::vector<std::string> errors;
  tavorin::owns::parse_owns("alpha", "table a\nuses x_store.cpp beta_rows\nread alpha_store.h\nown b\n", errors);
  EXPECT_EQ(errors.size(), 3u);  // a use without its reason, a store as a read, an unknown word
  fs::remove_all(src);
}

TEST(SqlPlacement, DomainSqlNamesOnlyItsOwnTables) {
  const fs::path root(TAVORIN_SOURCE_DIR);
  const auto tables = schema_tables(root / "schema");
  std::vector<std::string> errors;
  const auto owns = tavorin::owns::read_all_owns(root / "src", errors);
  for (const auto& e : errors) ADD_FAILURE() << e;
  EXPECT_GT(owns.size(), 30u) << "too few declarations: wrong source directory?";

  // Each table of the schema has one owner, and a declared table is one.
  std::map<std::string, std::string> owner;
  for (const auto& t : shared_tables()) owner.emplace(t, "db");
  for (const auto& [folder, d] : owns)
    for (const auto& t : d.tables) {
      EXPECT_TRUE(tables.count(t)) << "src/" << folder << "/OWNS: " << t << " is not a table of the schema";
      const auto [it, fresh] = owner.emplace(t, folder);
      EXPECT_TRUE(fresh) << t << " is declared by " << it->second << " and " << folder;
    }
  for (const auto& t : migrated_tables())
    EXPECT_TRUE(owner.count(t)) << t << " has no owner: declare it (table " << t << ") in its domain's OWNS";

  const auto scan = scan_ownership(root / "src", owns, tables);
  EXPECT_GT(scan.scanned, 100u) << "the scan found too few stores: wrong source directory?";
  std::string list;
  for (const auto& o : scan.offenders) list += "\n  " + o;
  EXPECT_TRUE(scan.offenders.empty())
      << "a store names another domain's table: read it through the owner's read functions (a header its OWNS "
         "declares with `read`), write it through the owner's functions, or add a `uses` line with the reason to "
         "the domain's OWNS:"
      << list;
  // An excuse nothing needs any more goes.
  for (const auto& s : scan.stale) ADD_FAILURE() << s;
}

}  // namespace
