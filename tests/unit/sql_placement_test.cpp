// SQL lives in the stores: the shared db layer (src/db/) and the files named
// *_store.h / *_store.cpp of each domain. Command families, rules and every
// other file work through a store, so a statement is never written twice and
// a store can put several writes in one transaction. This scan keeps it so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>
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

// ---- the ledger names only its own tables ---------------------------------------

// The ledger owns accounts, journals, locks and balances; the documents and
// their payments are read through their owners' read functions. Its stores may
// name only these tables.
const std::set<std::string>& ledger_tables() {
  static const std::set<std::string> t = {
      "chart_of_accounts",  // the accounts
      "gl_journal",         // the journals
      "gl_entry",           // their lines
      "period_locks",       // the closed months
      "fx_revaluation",     // the month-end rates of the revaluations, read by the cash-VAT split
      "gl_balance",         // the lines' stored monthly sums, per account
      "gl_partner_balance", // the same per partner of a line
      "gl_balance_batch",   // open while a writer of many journals keeps the sums itself
  };
  return t;
}

// Every table the migrations create, under its final name too.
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

// The tables of `tables` that a source's string literals name, other than `own`
// (every literal of a store: a statement may be cut into several).
std::set<std::string> foreign_tables_named(const std::string& source, const std::set<std::string>& tables,
                                           const std::set<std::string>& own) {
  static const std::regex word(R"(\b[A-Za-z_]\w*\b)");
  std::set<std::string> out;
  for (const auto& lit : split_source(source).literals) {
    for (std::sregex_iterator it(lit.begin(), lit.end(), word), end; it != end; ++it) {
      const std::string w = it->str();
      if (tables.count(w) && !own.count(w)) out.insert(w);
    }
  }
  return out;
}

TEST(SqlPlacement, LedgerTableRuleTellsItsOwnTablesFromADomains) {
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
      {R"(log::warn(kTarget, "Plățile facturii nu se pot citi");)", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(foreign_tables_named(c.source, tables, own), c.named) << c.source;
}

TEST(SqlPlacement, LedgerSqlNamesOnlyTheLedgersOwnTables) {
  const fs::path root(TAVORIN_SOURCE_DIR);
  const auto tables = schema_tables(root / "schema");
  EXPECT_GT(tables.size(), 40u) << "the scan found too few tables: wrong schema directory?";
  for (const auto& t : ledger_tables()) EXPECT_TRUE(tables.count(t)) << t << " is not a table of the schema";
  std::vector<std::string> offenders;
  std::size_t scanned = 0;
  for (const auto& e : fs::directory_iterator(root / "src" / "ledger")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if ((ext != ".cpp" && ext != ".h") || !sql_allowed(fs::relative(e.path(), root))) continue;
    ++scanned;
    for (const auto& t : foreign_tables_named(read_file(e.path()), tables, ledger_tables()))
      offenders.push_back(fs::relative(e.path(), root).generic_string() + " names " + t);
  }
  EXPECT_GT(scanned, 8u) << "the scan found too few stores: wrong source directory?";
  std::string list;
  for (const auto& o : offenders) list += "\n  " + o;
  EXPECT_TRUE(offenders.empty()) << "the ledger reads a domain's table: read it through the owner's read "
                                    "functions, or add a table the ledger owns to ledger_tables() in "
                                 << __FILE__ << ":" << list;
}

// ---- each domain names only its own tables -------------------------------------

// A domain reads another's documents through the owner's read functions and
// puts a read that needs two domains together itself. The stores of these
// folders name only their own tables, bar the exceptions listed with their
// reasons (by store file and table).
struct DomainTables {
  const char* folder;
  std::set<std::string> own;
};
const std::vector<DomainTables>& domain_tables() {
  static const std::vector<DomainTables> d = {
      {"advances", {"advance_invoice_settlements", "advance_received_settlements"}},
      {"bank", {"bank_accounts", "bank_statements", "bank_transactions"}},
      {"companies", {"companies"}},
      {"contacts", {"contacts"}},
      {"etransport", {"etransport_declarations"}},
      {"payments", {"payments", "received_invoice_payments", "payment_instruments"}},
      {"stock_documents", {"dezmembrari", "dezmembrare_lines", "avize", "aviz_lines"}},
      {"expenses", {"treasury_advances", "expense_reports", "expense_lines"}},
      {"integrations", {"smartbill_pushes"}},
      {"declarations", {"declaration_filings"}},
      {"dividends", {"dividends"}},
  };
  return d;
}

struct ForeignTableException {
  const char* file;  // under src/
  std::set<std::string> tables;
  const char* reason;
};
const std::vector<ForeignTableException>& foreign_table_exceptions() {
  static const std::vector<ForeignTableException> e = {
      {"advances/advances_store.cpp",
       {"invoices", "received_invoices", "invoice_line_items", "received_invoice_vat_lines"},
       "a settlement's write checks the one final and advance invoice it names, looked up by id inside its "
       "transaction"},
      {"payments/payments_store.cpp", {"invoices", "received_invoices"},
       "a payment's write checks the currency and total of the one invoice it pays, looked up by id inside its "
       "transaction"},
      {"payments/payments_store.cpp", {"companies", "contacts"},
       "the payment order prints the payer's and the payee's names and bank details, looked up by id"},
      {"payments/instruments_store.cpp", {"gl_journal"},
       "an instrument still posts its own journals: the months they stand in are checked for locks"},
      {"contacts/contacts_store.cpp", {"avize"},
       "no domain writes delivery notes yet: the partner's delete check counts them here"},
  };
  return e;
}

TEST(SqlPlacement, DomainSqlNamesOnlyItsOwnTables) {
  const fs::path root(TAVORIN_SOURCE_DIR);
  const auto tables = schema_tables(root / "schema");
  for (const auto& d : domain_tables())
    for (const auto& t : d.own) EXPECT_TRUE(tables.count(t)) << t << " is not a table of the schema";
  std::set<std::string> used_exceptions;
  std::vector<std::string> offenders;
  std::size_t scanned = 0;
  for (const auto& d : domain_tables()) {
    for (const auto& e : fs::directory_iterator(root / "src" / d.folder)) {
      if (!e.is_regular_file()) continue;
      const auto ext = e.path().extension();
      const fs::path rel = fs::relative(e.path(), root);
      if ((ext != ".cpp" && ext != ".h") || !sql_allowed(rel)) continue;
      ++scanned;
      const std::string file = fs::relative(e.path(), root / "src").generic_string();
      for (const auto& t : foreign_tables_named(read_file(e.path()), tables, d.own)) {
        bool excused = false;
        for (const auto& x : foreign_table_exceptions())
          if (file == x.file && x.tables.count(t)) {
            excused = true;
            used_exceptions.insert(std::string(x.file) + " " + t);
          }
        if (!excused) offenders.push_back(rel.generic_string() + " names " + t);
      }
    }
  }
  EXPECT_GT(scanned, 10u) << "the scan found too few stores: wrong source directory?";
  std::string list;
  for (const auto& o : offenders) list += "\n  " + o;
  EXPECT_TRUE(offenders.empty()) << "a domain reads another's table: read it through the owner's read functions "
                                    "(declared in a header that is not its store), or list the exception with its "
                                    "reason in "
                                 << __FILE__ << ":" << list;
  // An exception nothing needs any more goes.
  for (const auto& x : foreign_table_exceptions())
    for (const auto& t : x.tables)
      EXPECT_TRUE(used_exceptions.count(std::string(x.file) + " " + t)) << x.file << " no longer names " << t;
}

}  // namespace
