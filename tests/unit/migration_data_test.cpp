// The scripts over files that already hold data: a file is brought to an older
// version, seeded the way the older program wrote it, and then migrated on.
// Also the migrator's refusals of a file whose record disagrees with the
// program's scripts, and the roll-back of a script that fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/migrate.h"
#include "db/sqlite.h"
#include "invoices/purchase_accounts.h"
#include "products/products.h"
#include "support/migration_harness.h"

namespace {

using tavorin::db::Connection;
using tavorin::db::MigrationError;
using tavorin::fixture::MigrationHarness;
using tavorin::fixture::MigrationList;
using Opt = std::optional<std::string>;

// Derives cui and legal name from the id, so two seeded companies differ in both: "co-1" becomes
// "RO-co-1" and "SC co-1 SRL". The tests call this on files from version 3 up to 1190, so it may
// name just columns that exist, under these names, at all of those versions.
void seed_company(Connection& c, const std::string& id) {
  c.prepare("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES (?1, ?2, ?3, 'Str. Lungă 1', "
            "'Cluj-Napoca', 'CJ')")
      .bind(1, id)
      .bind(2, "RO-" + id)
      .bind(3, "SC " + id + " SRL")
      .run();
}

// The company is seeded before its contacts in every test here. The contact type is fixed to
// CUSTOMER, and the name follows the id, so "ct-1" is stored as "Client ct-1".
void seed_contact(Connection& c, const std::string& id, const std::string& company) {
  c.prepare("INSERT INTO contacts (id, company_id, contact_type, legal_name) VALUES (?1, ?2, 'CUSTOMER', ?3)")
      .bind(1, id)
      .bind(2, company)
      .bind(3, "Client " + id)
      .run();
}

// Every row of a query as text (NULL as "<null>"), for before/after comparisons.
std::vector<std::string> dump(Connection& c, const std::string& sql) {
  std::vector<std::string> rows;
  auto st = c.prepare(sql);
  while (st.step()) {
    std::string row;
    for (int i = 0; i < st.column_count(); ++i) {
      row += i ? " | " : "";
      // The branch follows the storage type of the value in this row, not the declared type of the
      // column. That is what lets a comparison tell a number from its text: the REAL 4.9765 prints
      // as 4.976500 without quotes, the text 12.50 as '12.50' with them, and a NULL differs from a
      // text that reads <null>.
      switch (st.column_type(i)) {
        case SQLITE_NULL: row += "<null>"; break;
        case SQLITE_INTEGER: row += std::to_string(st.get_int(i)); break;
        case SQLITE_FLOAT: row += std::to_string(st.get_double(i)); break;
        // A blob is written as its size and then every byte in decimal, so the bytes 1 and 2 give
        // "blob:2:1.2.". A checksum that differs in a single bit therefore changes the row's text.
        case SQLITE_BLOB: {
          auto b = st.get_blob(i);
          row += "blob:" + std::to_string(b.size()) + ":";
          for (auto x : b) row += std::to_string(x) + ".";
          break;
        }
        default: row += "'" + st.get_text(i) + "'";
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Compares the schema by the SQL text SQLite keeps for each object, so an added column or a
// rewritten trigger shows as well as a new table. The ordering by type and name makes two
// snapshots comparable element by element.
std::vector<std::string> schema_snapshot(Connection& c) {
  return dump(c, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
}

// Takes all columns, checksum and execution time included, so a run that rewrites a record shows
// up even if the set of versions stays the same.
std::vector<std::string> bookkeeping_snapshot(Connection& c) {
  return dump(c, "SELECT * FROM _schema_migrations ORDER BY version");
}

// The versions of the program's scripts from `from` to `to`, inclusive.
std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
  // Walks the embedded list instead of counting from one bound to the other, so a number that has
  // no script is left out. The result keeps the order of that list, and the comparisons with
  // applied_versions() depend on it.
  std::vector<std::int64_t> v;
  for (const auto& m : tavorin::db::embedded_migrations())
    if (m.version >= from && m.version <= to) v.push_back(m.version);
  return v;
}

// Takes the last entry, which is the newest just as long as embedded_migrations() is ordered by
// version and not empty; nothing is sorted or checked here.
std::int64_t newest_version() { return tavorin::db::embedded_migrations().back().version; }

// Runs `fn`, which must fail with a migration error; answers its message.
template <class F>
std::string migration_error(F&& fn) {
  // Another type of exception is not caught here and passes on to the test, so an ordinary
  // database error cannot be mistaken for the migrator's own refusal.
  try {
    fn();
  } catch (const MigrationError& e) {
    return e.what();
  }
  // This failure does not end the test: the caller goes on with an empty message, and its searches
  // for a version in that message then fail too.
  ADD_FAILURE() << "the run did not fail";
  return {};
}

// ---- migrations 4 and 6: the table rebuilds --------------------------------

struct LineCase {
  const char* id;
  const char* quantity;    // as the older program stored them (REAL columns)
  const char* unit_price;
  const char* vat_rate;
  const char* amount;      // subtotal, VAT and total of the line
  // The texts expected once migration 6 has run. A quantity gets six decimals, a rate and an
  // amount get two, and a price gets at least two but keeps further digits where the value needs
  // them: 12 becomes 12.00 while 12.345 stays 12.345.
  const char* want_quantity;
  const char* want_price;
  const char* want_rate;
  const char* want_amount;
};

// Each row aims at a different conversion. In l-3 the amount 1234567.891 is brought to two
// decimals; in l-4 the small price must come out as plain digits, fifteen decimals long, and not
// as 1e-05; in l-5 all eight decimals survive and the amount is negative; in l-6 the price 1e15 is
// written out in full.
const LineCase kLines[] = {
    {"l-1", "1", "12.345", "19", "12.5", "1.000000", "12.345", "19.00", "12.50"},
    {"l-2", "2.5", "12", "9", "0.3", "2.500000", "12.00", "9.00", "0.30"},
    {"l-3", "0.125", "12.5", "0", "1234567.891", "0.125000", "12.50", "0.00", "1234567.89"},
    {"l-4", "3", "0.00001", "5", "0", "3.000000", "0.000010000000000", "5.00", "0.00"},
    {"l-5", "1", "1.23456789", "21", "-7.5", "1.000000", "1.23456789", "21.00", "-7.50"},
    {"l-6", "1", "1e15", "19", "100", "1.000000", "1000000000000000.00", "19.00", "100.00"},
};

// Googletest builds a new fixture object for every test, so each one starts from its own file at
// version 3 and chooses how far to take it: to 6, to 801 and then the end, to 4 with a damaged
// row, or straight to the end.
class MigrationRebuilds : public ::testing::Test {
 protected:
  // A file as the program of version 3 left it: invoices with lines, events,
  // payments, a recurring template and received invoices, money as REAL.
  void SetUp() override {
    // The rows have to go in at version 3, while the invoice tables still have their REAL columns;
    // after migration 6 the same inserts would no longer exercise the conversion from numbers to
    // text.
    h.migrate_through(3);
    auto& c = h.db();
    seed_company(c, "co-1");
    seed_contact(c, "ct-1", "co-1");
    seed_contact(c, "ct-2", "co-1");
    // The two invoices differ in what may be NULL: inv-1 has an exchange rate and notes, inv-2 has
    // neither. A rebuild that replaced a missing value by zero or by an empty text would show on
    // inv-2.
    c.exec(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, "
        "exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, payment_means_code, created_at, "
        "updated_at) VALUES "
        "('inv-1', 'co-1', 'ct-1', 'F', 1, 'F-1', '2024-03-01', '2024-03-31', 'EUR', 4.9765, 12.5, 0.3, 12.8, "
        "'VALIDATED', 'prima', '42', 1700000000, 1700000100),"
        "('inv-2', 'co-1', 'ct-1', 'F', 2, 'F-2', '2024-03-02', '2024-04-01', 'RON', NULL, 100, 19, 119, 'DRAFT', NULL, "
        "'30', 1700000200, 1700000300)");
    // The figures are pasted into the SQL without quotes, so SQLite reads them as numeric
    // literals, 1e15 included. The one amount of a case fills subtotal, VAT and total alike, which
    // is why the test later compares three columns with the same text.
    for (auto& l : kLines)
      c.exec(std::string("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, "
                         "vat_rate, vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('") +
             l.id + "', 'inv-1', 1, 'Articol', " + l.quantity + ", 'buc', " + l.unit_price + ", " + l.vat_rate +
             ", 'S', " + l.amount + ", " + l.amount + ", " + l.amount + ")");
    c.exec(
        "INSERT INTO invoice_events (id, invoice_id, event_type, message, created_at) VALUES "
        "('ev-1', 'inv-1', 'CREATED', 'Factură creată', 1700000000),"
        "('ev-2', 'inv-1', 'STATUS_VALIDATED', 'Validată', 1700000500),"
        "('ev-3', 'inv-2', 'CREATED', 'Factură creată', 1700000200)");
    // Payments hold their amount as decimal text already, so the rebuild has to carry 12.80 over
    // unchanged. One payment belongs to each invoice, which lets a later test delete inv-1 and
    // still find the other payment.
    c.exec(
        "INSERT INTO payments (id, invoice_id, company_id, amount, paid_at, method, reference) VALUES "
        "('pay-1', 'inv-1', 'co-1', '12.80', '2024-03-10', 'transfer', 'OP 7'),"
        "('pay-2', 'inv-2', 'co-1', '50.00', '2024-03-11', 'cash', NULL)");
    // The template uses ct-2, a contact no invoice refers to. When a later test is refused the
    // deletion of ct-2, the refusal therefore comes from the template's reference and not from an
    // invoice.
    c.exec(
        "INSERT INTO recurring_invoices (id, company_id, template_name, client_id, frequency, next_issue_date, series, "
        "lines_json) VALUES ('rec-1', 'co-1', 'Abonament', 'ct-2', 'monthly', '2024-04-01', 'F', '[]')");
    // Neither 100.1 nor 0.3 has an exact binary form, so these two show whether the conversion
    // rounds to 100.10 and 0.30 or lets the stray digits of the REAL value through.
    c.exec(
        "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
        "currency, issue_date, xml_path) VALUES "
        "('ri-1', 'co-1', 'dl-1', 'RO123', 'Furnizor', 100.1, 'RON', '2024-02-01', 'a.xml'),"
        "('ri-2', 'co-1', 'dl-2', 'RO124', 'Furnizor 2', 0.3, 'RON', '2024-02-02', 'b.xml')");
  }

  std::int64_t rows(const std::string& table) { return h.count("SELECT count(*) FROM " + table); }

  MigrationHarness h;
};

// Stops at 6, right after the second rebuild, so that the results are those of migrations 4 and 6
// and not of later scripts that touch the same tables.
TEST_F(MigrationRebuilds, KeepEveryRowAndTurnNumbersIntoDecimalText) {
  h.migrate_through(6);
  EXPECT_EQ(h.applied_versions(), range(1, 6));
  auto& c = h.db();

  EXPECT_EQ(rows("invoices"), 2);
  EXPECT_EQ(rows("invoice_line_items"), 6);
  EXPECT_EQ(rows("invoice_events"), 3);
  EXPECT_EQ(rows("payments"), 2);
  EXPECT_EQ(rows("recurring_invoices"), 1);
  EXPECT_EQ(rows("received_invoices"), 2);
  EXPECT_FALSE(c.prepare("PRAGMA foreign_key_check").step());
  // These are the names the rebuilds work under. One that is still there would mean that a copy
  // was neither renamed into place nor dropped.
  for (auto t : {"payments_v2", "recurring_invoices_v2", "invoices_new", "invoice_line_items_new", "received_invoices_new"})
    EXPECT_FALSE(h.has_table(t)) << t;

  for (auto& l : kLines) {
    SCOPED_TRACE(l.id);
    // The typeof columns, at positions 6 to 9, show how a value is stored, whatever get_text makes
    // of it. Without them, a column that still held numbers might pass wherever the printed form
    // happened to match.
    auto st = c.prepare(
        "SELECT quantity, unit_price, vat_rate, subtotal_amount, vat_amount, total_amount, typeof(quantity), "
        "typeof(unit_price), typeof(vat_rate), typeof(total_amount), invoice_id FROM invoice_line_items WHERE id = ?1");
    st.bind(1, l.id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get_text(0), l.want_quantity);
    EXPECT_EQ(st.get_text(1), l.want_price);
    EXPECT_EQ(st.get_text(2), l.want_rate);
    EXPECT_EQ(st.get_text(3), l.want_amount);
    EXPECT_EQ(st.get_text(4), l.want_amount);
    EXPECT_EQ(st.get_text(5), l.want_amount);
    for (int i = 6; i <= 9; ++i) EXPECT_EQ(st.get_text(i), "text");
    EXPECT_EQ(st.get_text(10), "inv-1");
  }

  // The exchange rate is the exception among the figures: it stays REAL, so dump prints 4.9765
  // without quotes and with six decimals, while the three amounts are quoted text. The missing
  // rate and notes of inv-2 must still be NULL, and both timestamps must be the seeded ones.
  EXPECT_EQ(dump(c,
                 "SELECT id, subtotal_amount, vat_amount, total_amount, typeof(exchange_rate), exchange_rate, status, "
                 "notes, payment_means_code, created_at, updated_at FROM invoices ORDER BY id"),
            (std::vector<std::string>{
                "'inv-1' | '12.50' | '0.30' | '12.80' | 'real' | 4.976500 | 'VALIDATED' | 'prima' | '42' | "
                "1700000000 | 1700000100",
                "'inv-2' | '100.00' | '19.00' | '119.00' | 'null' | <null> | 'DRAFT' | <null> | '30' | 1700000200 | "
                "1700000300"}));
  EXPECT_EQ(dump(c, "SELECT id, total_amount, typeof(total_amount) FROM received_invoices ORDER BY id"),
            (std::vector<std::string>{"'ri-1' | '100.10' | 'text'", "'ri-2' | '0.30' | 'text'"}));
  EXPECT_EQ(dump(c, "SELECT id, invoice_id, company_id, amount, method, reference FROM payments ORDER BY id"),
            (std::vector<std::string>{"'pay-1' | 'inv-1' | 'co-1' | '12.80' | 'transfer' | 'OP 7'",
                                      "'pay-2' | 'inv-2' | 'co-1' | '50.00' | 'cash' | <null>"}));
  // The events carry the times they were seeded with, so a rebuild that let a column default fill
  // created_at would be seen here.
  EXPECT_EQ(dump(c, "SELECT id, invoice_id, event_type, created_at FROM invoice_events ORDER BY id"),
            (std::vector<std::string>{"'ev-1' | 'inv-1' | 'CREATED' | 1700000000",
                                      "'ev-2' | 'inv-1' | 'STATUS_VALIDATED' | 1700000500",
                                      "'ev-3' | 'inv-2' | 'CREATED' | 1700000200"}));
}

// Comparing rows cannot show whether a foreign key still points at the right table after its
// target was dropped and built again. This test runs every script and then deletes rows, since a
// reference proves itself by refusing or cascading.
TEST_F(MigrationRebuilds, LeaveReferencesThatStillActOnTheRebuiltTables) {
  h.migrate_all();
  auto& c = h.db();
  EXPECT_EQ(rows("invoices"), 2);
  EXPECT_EQ(rows("invoice_line_items"), 6);
  EXPECT_EQ(rows("invoice_events"), 3);
  EXPECT_EQ(rows("payments"), 2);

  // The template's contact is protected by ON DELETE RESTRICT (migration 4).
  EXPECT_THROW(c.exec("DELETE FROM contacts WHERE id = 'ct-2'"), tavorin::db::Error);
  // A company with invoices cannot be deleted.
  EXPECT_THROW(c.exec("DELETE FROM companies WHERE id = 'co-1'"), tavorin::db::Error);
  // Deleting an invoice takes its lines, events and payments with it.
  c.exec("DELETE FROM invoices WHERE id = 'inv-1'");
  EXPECT_EQ(h.count("SELECT count(*) FROM invoice_line_items WHERE invoice_id = 'inv-1'"), 0);
  EXPECT_EQ(h.count("SELECT count(*) FROM invoice_events WHERE invoice_id = 'inv-1'"), 0);
  EXPECT_EQ(h.count("SELECT count(*) FROM payments WHERE invoice_id = 'inv-1'"), 0);
  // What is left belongs to inv-2: the payment pay-2 and the event ev-3. The cascade must not
  // reach further than the deleted invoice.
  EXPECT_EQ(rows("payments"), 1);
  EXPECT_EQ(rows("invoice_events"), 1);
}

// The lines' and the events' tables are built again without the unique index
// of their ids: every row keeps its row number and each column as it was, and
// each table keeps the index of its invoice.
TEST_F(MigrationRebuilds, LinesAndEventsKeepTheirRowsWithoutTheIdsIndex) {
  // Version 801 is where the snapshots are taken; the remaining scripts then run on the same rows.
  // The fixture's data has already been through migrations 4 and 6 by this point.
  h.migrate_through(801);
  auto& c = h.db();
  // The row number is named beside the star because SQLite leaves rowid out of it for a table like
  // this one. Ordering by it pairs each row with its own copy, and a rebuild that numbered the
  // rows afresh in another order would differ.
  const std::string lines = "SELECT rowid, * FROM invoice_line_items ORDER BY rowid";
  const std::string events = "SELECT rowid, * FROM invoice_events ORDER BY rowid";
  const auto lines_before = dump(c, lines);
  const auto events_before = dump(c, events);
  // Guards the comparisons below: two empty lists would be equal as well, and the test would pass
  // without having looked at a single row.
  ASSERT_EQ(lines_before.size(), 6u);
  ASSERT_EQ(events_before.size(), 3u);
  h.migrate_all();
  // The columns the lines had then (a later migration adds their product, empty).
  EXPECT_EQ(dump(c, "SELECT rowid, id, invoice_id, position, name, description, quantity, unit, unit_price, vat_rate, "
                    "vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind FROM "
                    "invoice_line_items ORDER BY rowid"),
            lines_before);
  // The later product column is left out of the comparison above, so it is checked apart: the
  // migration must not guess a product for old lines.
  EXPECT_EQ(h.count("SELECT count(*) FROM invoice_line_items WHERE product_id IS NOT NULL"), 0);
  EXPECT_EQ(dump(c, events), events_before);
  EXPECT_EQ(dump(c, "SELECT name FROM pragma_index_list('invoice_line_items') ORDER BY name"),
            (std::vector<std::string>{"'idx_lines_invoice'"}));
  EXPECT_EQ(dump(c, "SELECT name FROM pragma_index_list('invoice_events') ORDER BY name"),
            (std::vector<std::string>{"'idx_events_invoice'"}));
  for (auto t : {"invoice_line_items_rebuilt", "invoice_events_rebuilt"}) EXPECT_FALSE(h.has_table(t)) << t;
}

// Enforcement is off during the rebuild, so the migrator checks the
// references before it commits: a file that already held a dangling row is
// not carried forward silently; the script is rolled back whole.
TEST_F(MigrationRebuilds, DanglingReferenceStopsTheRebuildAndKeepsTheOldTables) {
  // At version 4 the first rebuild is done and the second is still to come, so the line items have
  // their REAL columns and the failure falls on migration 6.
  h.migrate_through(4);
  auto& c = h.db();
  // The orphan can be stored just while enforcement is off. It is switched on again before the
  // migrator runs, so the last check of this test compares with a known starting state.
  c.exec("PRAGMA foreign_keys = OFF");
  c.exec(
      "INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
      "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('orphan', 'no-such-invoice', 1, 'X', 1, 'buc', "
      "1, 19, 'S', 1, 0.19, 1.19)");
  c.exec("PRAGMA foreign_keys = ON");

  const auto msg = migration_error([&] { h.migrate_all(); });
  EXPECT_NE(msg.find("migration 6"), std::string::npos) << msg;
  // Migration 6 must not be recorded, or the next start would pass it by and the tables would keep
  // their old form for good.
  EXPECT_EQ(h.applied_versions(), range(1, 4));
  // The declared type of the column tells which table is in place: REAL is the old one, and the
  // rebuilt one stores text.
  EXPECT_EQ(h.text("SELECT type FROM pragma_table_xinfo('invoice_line_items') WHERE name = 'quantity'"), Opt("REAL"));
  // Six lines from the fixture and the orphan. The roll-back brings back the faulty row too; the
  // migrator refuses the file but does not clean it.
  EXPECT_EQ(rows("invoice_line_items"), 7);
  EXPECT_EQ(rows("invoices"), 2);
  EXPECT_FALSE(h.has_table("invoices_new"));
  // The connection's enforcement is back on after the failed rebuild.
  EXPECT_EQ(h.count("PRAGMA foreign_keys"), 1);
}

// ---- migration 8: the credit-note reference --------------------------------

TEST(StornoReference, IsResolvedFromTheNotesMarkerWithinTheCompany) {
  // The older program wrote the number of the credited invoice into the notes. The invoices go in
  // at version 6, before migration 8 turns that marker into a reference, and each case gives the
  // notes and the invoice id that must result.
  MigrationHarness h;
  h.migrate_through(6);
  auto& c = h.db();
  seed_company(c, "co-a");
  seed_company(c, "co-b");
  seed_contact(c, "ct-a", "co-a");
  seed_contact(c, "ct-b", "co-b");
  int number = 0;
  // Picks the contact that belongs to the company and draws the number from one running counter,
  // so no two invoices share a number while their full numbers are free to repeat. Notes without a
  // value are stored as NULL.
  auto invoice = [&](const std::string& id, const std::string& company, const std::string& full_number,
                     const Opt& notes) {
    c.prepare(
         "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "subtotal_amount, vat_amount, total_amount, notes) VALUES (?1, ?2, ?3, 'F', ?4, ?5, '2024-05-01', "
         "'2024-05-31', '1.00', '0.19', '1.19', ?6)")
        .bind(1, id)
        .bind(2, company)
        .bind(3, company == "co-a" ? "ct-a" : "ct-b")
        .bind(4, ++number)
        .bind(5, full_number)
        .bind(6, notes)
        .run();
  };
  // Both companies own an invoice F-12. With a single one, a lookup that forgot to compare the
  // company would still pass; here cn-8 has to find b-12 and the others a-12.
  invoice("a-12", "co-a", "F-12", std::nullopt);
  invoice("b-12", "co-b", "F-12", std::nullopt);

  struct Case {
    const char* id;
    const char* company;
    Opt notes;
    Opt want;
  };
  // The marker is read without regard to case (cn-2), spaces and line ends around or inside the
  // number are dropped (cn-3, cn-4), and the number ends at the first bar, so "F-\n12|x|y" gives
  // F-12. There is no reference when no invoice has that number (cn-5), when the marker is not at
  // the start of the notes (cn-6), when there are no notes (cn-7) or when the number is empty
  // (cn-9).
  const std::vector<Case> cases = {
      {"cn-1", "co-a", "STORNO_OF:F-12|Anulare comandă", "a-12"},
      {"cn-2", "co-a", "storno_of:F-12", "a-12"},
      {"cn-3", "co-a", "STORNO_OF:  F-12 \r\n", "a-12"},
      {"cn-4", "co-a", "STORNO_OF:F-\n12|x|y", "a-12"},
      {"cn-5", "co-a", "STORNO_OF:F-99", std::nullopt},
      {"cn-6", "co-a", "Plată STORNO_OF:F-12", std::nullopt},
      {"cn-7", "co-a", std::nullopt, std::nullopt},
      {"cn-8", "co-b", "STORNO_OF:F-12|b", "b-12"},
      {"cn-9", "co-a", "STORNO_OF:", std::nullopt},
  };
  for (auto& k : cases) invoice(k.id, k.company, std::string("CN-") + k.id, k.notes);

  h.migrate_through(8);
  for (auto& k : cases) {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(h.text("SELECT storno_of_invoice_id FROM invoices WHERE id = '" + std::string(k.id) + "'"), k.want);
    EXPECT_EQ(h.text("SELECT notes FROM invoices WHERE id = '" + std::string(k.id) + "'"), k.notes)
        << "the marker stays in the notes";
  }
  // The reference goes one way, from the credit note to the invoice; the invoice it credits stays
  // without one.
  EXPECT_EQ(h.text("SELECT storno_of_invoice_id FROM invoices WHERE id = 'a-12'"), std::nullopt);
}

// ---- migrations 10 and 11: duplicate notifications -------------------------

TEST(NotificationDedup, KeepsTheFirstInsertedRowOfEachDataAndEveryRowWithoutData) {
  // "First" means first inserted, not lowest id: z-first-7 must win over a-second-7, which sorts
  // before it. A script that kept the smallest id would pass with ids in insertion order, so these
  // are deliberately out of step.
  MigrationHarness h;
  h.migrate_through(9);
  auto& c = h.db();
  // Inserted in this order; the ids do not sort the way they were inserted.
  const std::vector<std::pair<std::string, Opt>> rows = {
      {"z-first-7", "spv_msg_7"}, {"a-second-7", "spv_msg_7"}, {"m-first-8", "spv_msg_8"},
      {"b-second-8", "spv_msg_8"}, {"c-third-8", "spv_msg_8"},  {"null-1", std::nullopt},
      {"null-2", std::nullopt},    {"empty-1", ""},             {"empty-2", ""},
      {"solo-9", "spv_msg_9"},
  };
  for (auto& [id, data] : rows)
    c.prepare("INSERT INTO notifications (id, notification_type, title, body, data) VALUES (?1, 'SPV_MESSAGE', 't', "
              "'b', ?2)")
        .bind(1, id)
        .bind(2, data)
        .run();

  h.migrate_through(10);  // the file now migrates: the duplicates go before the index is made
  // Three of the ten rows go: a-second-7, b-second-8 and c-third-8. NULL and empty data do not
  // count as duplicates, so both rows of either kind stay.
  const std::vector<std::string> kept = {"'empty-1'", "'empty-2'", "'m-first-8'", "'null-1'",
                                         "'null-2'",  "'solo-9'",  "'z-first-7'"};
  EXPECT_EQ(dump(c, "SELECT id FROM notifications ORDER BY id"), kept);
  h.migrate_all();
  // Repeated after the remaining scripts, since migration 11 and those that follow must not remove
  // more rows.
  EXPECT_EQ(dump(c, "SELECT id FROM notifications ORDER BY id"), kept);

  // From now on the same non-empty data cannot be stored twice.
  EXPECT_THROW(c.exec("INSERT INTO notifications (id, notification_type, title, body, data) VALUES ('again', 'SPV_MESSAGE', "
                      "'t', 'b', 'spv_msg_7')"),
               tavorin::db::Error);
  c.exec("INSERT OR IGNORE INTO notifications (id, notification_type, title, body, data) VALUES ('again', "
         "'SPV_MESSAGE', 't', 'b', 'spv_msg_7')");
  // With OR IGNORE the clash is no error, so the number of changed rows is what tells a skipped
  // insert from a stored one.
  EXPECT_EQ(c.changes(), 0);
  c.exec("INSERT INTO notifications (id, notification_type, title, body, data) VALUES ('null-3', 'X', 't', 'b', NULL), "
         "('empty-3', 'X', 't', 'b', '')");
  // The seven rows kept above plus null-3 and empty-3. The unique index has to leave out NULL and
  // empty data, or empty-3 would clash with empty-1.
  EXPECT_EQ(h.count("SELECT count(*) FROM notifications"), 9);
}

// ---- migrations 14, 23 and 30: the VAT rates -------------------------------

TEST(VatRates, FollowEachScriptAndARepeatedRunChangesNothing) {
  using Row = std::tuple<std::string, std::string, std::string, int, int>;  // id, rate, label, active, sort
  // What the table must hold right after one script has run: all rates in display order, and
  // separately the ids a user can still choose, which are the active ones.
  struct Stage {
    std::int64_t version;
    std::vector<Row> rows;  // by sort_order
    std::vector<std::string> picker;
  };
  // The stages build on each other. Migration 14 brings six active rates; 23 reorders them and
  // marks 19 and 5 as historical but leaves them active, so the picker still has six; 30 sets
  // those two inactive, and the picker drops to four while the table keeps all six.
  const std::vector<Stage> stages = {
      {14,
       {{"vat-19", "19", "Standard 19%", 1, 0},
        {"vat-21", "21", "Standard 21%", 1, 1},
        {"vat-9", "9", "Redus 9%", 1, 2},
        {"vat-11", "11", "Redus 11%", 1, 3},
        {"vat-5", "5", "Redus 5%", 1, 4},
        {"vat-0", "0", "Cotă zero 0%", 1, 5}},
       {"vat-19", "vat-21", "vat-9", "vat-11", "vat-5", "vat-0"}},
      {23,
       {{"vat-21", "21", "Standard 21%", 1, 0},
        {"vat-11", "11", "Redus 11%", 1, 1},
        {"vat-9", "9", "Redus 9% (locuințe, până la 31.07.2026)", 1, 2},
        {"vat-0", "0", "Cotă zero 0%", 1, 3},
        {"vat-19", "19", "Standard 19% (istoric)", 1, 8},
        {"vat-5", "5", "Redus 5% (istoric)", 1, 9}},
       {"vat-21", "vat-11", "vat-9", "vat-0", "vat-19", "vat-5"}},
      {30,
       {{"vat-21", "21", "Standard 21%", 1, 0},
        {"vat-11", "11", "Redus 11%", 1, 1},
        {"vat-9", "9", "Redus 9% (locuințe, până la 31.07.2026)", 1, 2},
        {"vat-0", "0", "Cotă zero 0%", 1, 3},
        {"vat-19", "19", "Standard 19% (abrogat 01.08.2025)", 0, 8},
        {"vat-5", "5", "Redus 5% (abrogat 01.08.2025)", 0, 9}},
       {"vat-21", "vat-11", "vat-9", "vat-0"}},
  };
  // One file goes through all the stages, so 23 and 30 work on rows that the earlier scripts left
  // behind, as they would in a real file.
  MigrationHarness h;
  auto& c = h.db();
  for (auto& s : stages) {
    SCOPED_TRACE("after migration " + std::to_string(s.version));
    h.migrate_through(s.version);
    // Ordering by sort_order first makes the position part of the comparison; the id settles ties,
    // so the result does not depend on how SQLite happens to visit the rows.
    auto read = [&] {
      std::vector<Row> got;
      auto st = c.prepare("SELECT id, rate, label, active, sort_order FROM vat_rates ORDER BY sort_order, id");
      while (st.step())
        got.emplace_back(st.get_text(0), st.get_text(1), st.get_text(2), static_cast<int>(st.get_int(3)),
                         static_cast<int>(st.get_int(4)));
      return got;
    };
    EXPECT_EQ(read(), s.rows);
    std::vector<std::string> picker;
    auto st = c.prepare("SELECT id FROM vat_rates WHERE active = 1 ORDER BY sort_order");
    while (st.step()) picker.push_back(st.get_text(0));
    EXPECT_EQ(picker, s.picker);

    const auto before = dump(c, "SELECT * FROM vat_rates ORDER BY id");
    // Runs the script's SQL directly. Going through the migrator would prove nothing, because it
    // passes by a version that is already recorded. The rows must come out the same, so neither a
    // second insert nor a relabelling may take effect.
    c.exec(MigrationList().sql(s.version));
    EXPECT_EQ(dump(c, "SELECT * FROM vat_rates ORDER BY id"), before);
  }
  h.migrate_all();
  EXPECT_EQ(h.count("SELECT count(*) FROM vat_rates"), 6);
}

// ---- the chart-of-accounts backfills ---------------------------------------

struct Account {
  std::string code, name;
  // A backfill gives an account either a class or a parent: those of 79 and 88 name a parent and
  // leave the class NULL, the others do the reverse. Both are therefore optional and both are
  // compared.
  std::optional<std::int64_t> account_class;
  Opt parent;
};

TEST(ChartBackfills, EachAddsItsAccountsToEveryCompanyThatLacksThem) {
  // The accounts each backfill brings, for a company that has none of them.
  const std::vector<std::pair<std::int64_t, std::vector<Account>>> backfills = {
      {28, {{"709", "Reduceri comerciale acordate", 7, {}}}},
      {32,
       {{"117", "Rezultatul reportat", 1, {}},
        {"4411", "Impozitul pe profit", 4, {}},
        {"4418", "Impozitul pe venit", 4, {}},
        {"691", "Cheltuieli cu impozitul pe profit", 6, {}},
        {"698", "Cheltuieli cu impozitul pe venit și cu alte impozite", 6, {}}}},
      {34,
       {{"4315", "Contribuția de asigurări sociale (CAS)", 4, {}},
        {"4316", "Contribuția de asigurări sociale de sănătate (CASS)", 4, {}},
        {"436", "Contribuția asiguratorie pentru muncă (CAM)", 4, {}},
        {"444", "Impozitul pe venituri de natura salariilor", 4, {}},
        {"646", "Cheltuieli privind contribuția asiguratorie pentru muncă", 6, {}}}},
      {35,
       {{"6811", "Cheltuieli de exploatare privind amortizarea imobilizărilor", 6, {}},
        {"2812", "Amortizarea construcțiilor", 2, {}},
        {"2814", "Amortizarea altor imobilizări corporale", 2, {}},
        {"6583", "Cheltuieli privind activele cedate și alte operații de capital", 6, {}}}},
      {38, {{"6458", "Alte cheltuieli privind asigurările și protecția socială", 6, {}}}},
      {48, {{"4373", "Contribuția pentru concedii și indemnizații", 4, {}}}},
      {49, {{"4382", "Alte creanțe privind asigurările sociale", 4, {}}}},  // 4373 came with 48
      {74,
       {{"5112", "Cecuri de încasat", 5, {}},
        {"5113", "Efecte de încasat", 5, {}},
        {"5114", "Efecte remise spre scontare", 5, {}},
        {"413", "Efecte de primit de la clienți", 4, {}},
        {"403", "Efecte de plătit", 4, {}},
        {"405", "Efecte de plătit pentru imobilizări", 4, {}},
        {"667", "Cheltuieli privind sconturile acordate", 6, {}}}},
      {75,
       {{"542", "Avansuri de trezorerie", 5, {}},
        {"6022", "Cheltuieli privind combustibilii", 6, {}},
        {"425", "Avansuri acordate personalului", 4, {}}}},
      {79, {{"4282", "Alte creanțe în legătură cu personalul", {}, "428"}}},
      {88,
       {{"427", "Rețineri din remunerații datorate terților", {}, "42"},
        {"462", "Creditori diverși", {}, "46"}}},
      {94,
       {{"471", "Cheltuieli înregistrate în avans", 4, {}}, {"472", "Venituri înregistrate în avans", 4, {}}}},
      {95,
       {{"1511", "Provizioane pentru litigii", 1, {}},
        {"1512", "Provizioane pentru garanții acordate clienților", 1, {}},
        {"1513", "Provizioane pentru dezafectare imobilizări", 1, {}},
        {"1514", "Provizioane pentru restructurare", 1, {}},
        {"1515", "Provizioane pentru pensii și obligații similare", 1, {}},
        {"1518", "Alte provizioane", 1, {}},
        {"6812", "Cheltuieli de exploatare privind provizioanele", 6, {}},
        {"7812", "Venituri din provizioane", 7, {}}}},
      {96, {{"635", "Cheltuieli cu alte impozite, taxe și vărsăminte asimilate", 6, {}}}},
  };

  MigrationHarness h;
  auto& c = h.db();
  // Version 27 is just before the first backfill in the table, so none of the listed scripts has
  // run when the companies are created.
  h.migrate_through(27);
  // One company keeps a chart already, the other has none.
  seed_company(c, "co-chart");
  seed_company(c, "co-bare");
  // One account of its own is enough for co-chart to count as a company that keeps a chart.
  // Migration 28 makes that distinction; the later backfills serve both companies.
  c.exec("INSERT INTO chart_of_accounts (id, company_id, account_code, account_name, account_class) VALUES "
         "('own-4111', 'co-chart', '4111', 'Clienți', 4)");

  const std::regex random_id("^[0-9a-f]{32}$");
  // Each round moves the same file on to the next listed version. Scripts that lie between two of
  // them run in the same step, so an account that one of those added would appear as an unexpected
  // code.
  for (auto& [version, accounts] : backfills) {
    SCOPED_TRACE("migration " + std::to_string(version));
    if (version == 88)  // a company that has 427 already gets only 462
      c.exec("INSERT INTO chart_of_accounts (id, company_id, account_code, account_name) VALUES "
             "('own-427', 'co-chart', '427', 'Rețineri (cont propriu)')");
    // Read after the account for migration 88 is put in, so that row counts as old and not as one
    // the script added.
    const auto before = h.count("SELECT count(*) FROM chart_of_accounts");
    // SQLite numbers a new row one above the highest row number in the table, so the rows above
    // this mark are the ones this step added. The coalesce gives 0 for an empty table, where max
    // alone would be NULL.
    const auto before_max = h.count("SELECT coalesce(max(rowid), 0) FROM chart_of_accounts");
    h.migrate_through(version);

    std::map<std::string, std::map<std::string, Account>> added;  // company -> code -> account
    auto st = c.prepare(
        "SELECT id, company_id, account_code, account_name, account_class, parent_code, active, created_at, updated_at "
        "FROM chart_of_accounts WHERE rowid > ?1 ORDER BY rowid");
    st.bind(1, before_max);
    while (st.step()) {
      const auto id = st.get_text(0);
      const auto company = st.get_text(1);
      const auto code = st.get_text(2);
      // Migration 28 builds the id from the company, so co-chart gets "co-chart-acc-709". The
      // others make random ids of 32 lower-case hex digits, of which just the form can be checked.
      if (version == 28)
        EXPECT_EQ(id, company + "-acc-709");
      else
        EXPECT_TRUE(std::regex_match(id, random_id)) << id;
      EXPECT_EQ(st.get_int(6), 1) << code;
      EXPECT_FALSE(st.is_null(7));
      EXPECT_FALSE(st.is_null(8));
      // emplace does not overwrite: if the company already got this code in this step, it answers
      // false and the duplicate is reported, instead of the second row silently replacing the
      // first in the map.
      EXPECT_TRUE(added[company].emplace(code, Account{code, st.get_text(3), st.opt_int(4), st.opt_text(5)}).second)
          << "account " << code << " added twice";
    }

    // Compares the sets of codes first, which reports missing and surplus accounts together, and
    // then the fields of those that were found. A company that received nothing has no entry in
    // the map; the lookup then creates an empty one, which is the right answer for co-bare at
    // migration 28.
    auto expect_for = [&](const std::string& company, std::vector<Account> want) {
      SCOPED_TRACE(company);
      std::map<std::string, Account> got = added[company];
      std::set<std::string> want_codes, got_codes;
      for (auto& a : want) want_codes.insert(a.code);
      for (auto& [code, a] : got) got_codes.insert(code);
      EXPECT_EQ(got_codes, want_codes);
      for (auto& a : want) {
        auto it = got.find(a.code);
        // A missing code has been reported by the comparison of the sets already; going on would
        // read past the end of the map.
        if (it == got.end()) continue;
        EXPECT_EQ(it->second.name, a.name) << a.code;
        EXPECT_EQ(it->second.account_class, a.account_class) << a.code;
        EXPECT_EQ(it->second.parent, a.parent) << a.code;
      }
    };
    // Both companies start from the full list, and the two exceptions are then taken out: 709 for
    // co-bare, and the 427 that co-chart already has.
    std::vector<Account> for_chart = accounts, for_bare = accounts;
    if (version == 28) for_bare.clear();  // only companies that keep a chart
    if (version == 88) std::erase_if(for_chart, [](const Account& a) { return a.code == "427"; });
    expect_for("co-chart", for_chart);
    expect_for("co-bare", for_bare);
    // Covers what the row-number filter cannot see, such as an old account that was deleted. At
    // migration 32 the count must grow by ten, five accounts for each company; at 28 by one.
    EXPECT_EQ(h.count("SELECT count(*) FROM chart_of_accounts"),
              before + static_cast<std::int64_t>(for_chart.size() + for_bare.size()));
  }
  EXPECT_EQ(h.text("SELECT account_name FROM chart_of_accounts WHERE id = 'own-427'"), Opt("Rețineri (cont propriu)"));
  h.migrate_all();
  // No later script may make up for migration 28, even though co-bare has had accounts since
  // migration 32.
  EXPECT_EQ(h.count("SELECT count(*) FROM chart_of_accounts WHERE company_id = 'co-bare' AND account_code = '709'"), 0);
}

// ---- migrations 63, 64 and 78: stock and production backfills --------------

TEST(StockBackfills, ProductTypesDefaultLocationsAndFullCost) {
  // Three backfills on one file, with rows added in between: the products and stock entries exist
  // before 63 and 64 run, the production order just before 78, since its table and the default
  // location it names must be there first.
  MigrationHarness h;
  auto& c = h.db();
  h.migrate_through(62);
  seed_company(c, "co-fifo");
  seed_company(c, "co-empty");
  // The service flag decides the type that migration 63 gives: 0 becomes 'marfa' and 1 becomes
  // 'serviciu'. The FIFO method on these products is what migration 64 takes over for the
  // company's default location.
  c.exec(
      "INSERT INTO products (id, company_id, name, valuation_method, is_service) VALUES "
      "('p-goods', 'co-fifo', 'Marfă', 'FIFO', 0), ('p-work', 'co-fifo', 'Manoperă', 'FIFO', 1)");
  c.exec(
      "INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty) VALUES "
      "('sl-1', 'co-fifo', 'p-goods', '2024-01-05', 'IN', '5.000000'),"
      "('sl-2', 'co-fifo', 'p-goods', '2024-01-06', 'OUT', '1.000000')");
  c.exec(
      "INSERT INTO stock_movements (id, company_id, movement_ref, movement_date, posting_date) VALUES "
      "('mv-1', 'co-fifo', 'NIR-001', '2024-01-05', '2024-01-05')");
  // The second line has no product. It must still get a location, so the backfill has to reach the
  // company through the movement and not through the product.
  c.exec("INSERT INTO stock_movement_lines (id, movement_id, product_id, product_code) VALUES "
         "('ml-1', 'mv-1', 'p-goods', 'M1'), ('ml-2', 'mv-1', NULL, 'M2')");

  h.migrate_through(63);
  EXPECT_EQ(dump(c, "SELECT id, product_type FROM products ORDER BY id"),
            (std::vector<std::string>{"'p-goods' | 'marfa'", "'p-work' | 'serviciu'"}));

  h.migrate_through(64);
  // A company without products gets a default location as well, with CMP as its method, while
  // co-fifo gets FIFO from its products. The creation time varies from run to run, so the query
  // asks merely whether it is set.
  EXPECT_EQ(dump(c,
                 "SELECT id, company_id, cod, denumire, tip, metoda_evaluare, cont_stoc, is_default, activ, "
                 "created_at IS NOT NULL FROM gestiune ORDER BY id"),
            (std::vector<std::string>{
                "'gest-default-co-empty' | 'co-empty' | 'PRINCIPALA' | 'Gestiune principală' | "
                "'cantitativ_valorica' | 'CMP' | '371' | 1 | 1 | 1",
                "'gest-default-co-fifo' | 'co-fifo' | 'PRINCIPALA' | 'Gestiune principală' | 'cantitativ_valorica' | "
                "'FIFO' | '371' | 1 | 1 | 1"}));
  EXPECT_EQ(dump(c, "SELECT id, gestiune_id FROM stock_ledger ORDER BY id"),
            (std::vector<std::string>{"'sl-1' | 'gest-default-co-fifo'", "'sl-2' | 'gest-default-co-fifo'"}));
  EXPECT_EQ(dump(c, "SELECT id, gestiune_id FROM stock_movement_lines ORDER BY id"),
            (std::vector<std::string>{"'ml-1' | 'gest-default-co-fifo'", "'ml-2' | 'gest-default-co-fifo'"}));

  h.migrate_through(77);
  c.exec("INSERT INTO bom (id, company_id, product_id, name, created_at) VALUES ('bom-1', 'co-fifo', 'p-goods', 'R', 1)");
  // An order from before full costing: 10 pieces at 15.00 make 150.00 of material. Labour and
  // overhead were not recorded then.
  c.exec(
      "INSERT INTO productie_orders (id, company_id, bom_id, product_id, gestiune_id, qty_produced, production_date, "
      "total_material_cost, unit_cost, created_at) VALUES ('po-1', 'co-fifo', 'bom-1', 'p-goods', "
      "'gest-default-co-fifo', '10', '2024-02-01', '150.00', '15.00', 1)");
  h.migrate_all();
  // The full costs repeat the material costs, because labour and overhead come out as 0. The order
  // was produced already, so it counts as finalized, and no planned date is made up for it.
  EXPECT_EQ(dump(c,
                 "SELECT full_cost, full_unit_cost, labour_cost, overhead_absorbed, status, planned_date FROM "
                 "productie_orders"),
            (std::vector<std::string>{"'150.00' | '15.00' | '0' | '0' | 'finalized' | <null>"}));
}

// ---- the migrator's refusals -----------------------------------------------

class MigratorRefusal : public ::testing::Test {
 protected:
  MigrationHarness h;
};

TEST_F(MigratorRefusal, AnAppliedVersionTheProgramDoesNotCarryStopsBeforeAnything) {
  // Scripts after 50 are still waiting, so a migrator that compared versions while it went along
  // would have changed the file before it met the unknown one.
  h.migrate_through(50);
  h.db().exec(
      "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) VALUES (9001, 'newer', "
      "1, zeroblob(48), 5)");
  // Both snapshots are taken after the foreign record went in, so they must match exactly after
  // the refusal, that record included.
  const auto schema = schema_snapshot(h.db());
  const auto books = bookkeeping_snapshot(h.db());

  const auto msg = migration_error([&] { h.migrate_all(); });
  EXPECT_NE(msg.find("9001"), std::string::npos) << msg;
  EXPECT_EQ(schema_snapshot(h.db()), schema);
  EXPECT_EQ(bookkeeping_snapshot(h.db()), books);
  EXPECT_FALSE(h.has_column("dividends", "beneficiary_cnp")) << "migration 51 ran";
}

TEST_F(MigratorRefusal, APartlyAppliedScriptStopsBeforeAnythingAndNamesTheLowest) {
  h.migrate_through(50);
  // Two records are marked as failed, the higher named first, so reporting the lowest is a matter
  // of looking for it and not of the order in which they were written.
  h.db().exec("UPDATE _schema_migrations SET success = 0 WHERE version IN (30, 20)");
  const auto schema = schema_snapshot(h.db());

  const auto msg = migration_error([&] { h.migrate_all(); });
  // The space after the number is part of the search: without it, a message about migration 200
  // would match as well.
  EXPECT_NE(msg.find("migration 20 "), std::string::npos) << msg;
  EXPECT_EQ(schema_snapshot(h.db()), schema);
  EXPECT_EQ(h.version(), 50);
}

// Makes the smallest edit that SQL does not notice: the first line end loses its carriage return,
// so the script does the same but its checksum changes. It throws when there is nothing to change,
// because an untouched script would let the test run without testing anything.
std::string with_one_line_end_changed(std::string sql) {
  const auto p = sql.find("\r\n");
  if (p == std::string::npos) throw std::logic_error("no CR LF in the script");
  sql.erase(p, 1);  // "\r\n" -> "\n"
  return sql;
}

// A mismatch can come from either side, so the cases change the script the program carries or the
// checksum the file stores. In both the migrator must name the version and leave its records
// alone.
TEST_F(MigratorRefusal, AScriptChangedAfterItWasAppliedStopsAtThatVersion) {
  struct Case {
    std::string name;
    std::int64_t version;
    bool edit_stored;  // else the program carries a changed script
  };
  const std::vector<Case> cases = {
      {"one line end of the carried script", 40, false},
      {"one byte of the stored checksum", 12, true},
      {"the first script", 1, false},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case needs a file of its own: the altered checksum of one would otherwise stop the run
    // of the next at the wrong version.
    MigrationHarness f;
    f.migrate_all();
    MigrationList list;
    if (k.edit_stored) {
      auto st = f.db().prepare("SELECT checksum FROM _schema_migrations WHERE version = ?1");
      st.bind(1, k.version);
      ASSERT_TRUE(st.step());
      auto sum = st.get_blob(0);
      // Flipping the lowest bit of the last byte always gives a different value, whatever was
      // stored, and keeps the length, so it is the content that fails the comparison and not the
      // size.
      sum.back() ^= 0x01;
      f.db().prepare("UPDATE _schema_migrations SET checksum = ?1 WHERE version = ?2")
          .bind_blob(1, sum.data(), sum.size())
          .bind(2, k.version)
          .run();
    } else {
      list.replace(k.version, with_one_line_end_changed(list.sql(k.version)));
    }
    // Taken after the checksum was edited, so what is compared is the effect of the refused run
    // alone.
    const auto books = bookkeeping_snapshot(f.db());
    const auto msg = migration_error([&] { f.run(list.span()); });
    // Again the closing space matters: for the first script, "migration 1" alone would also be
    // found in a message about migration 12.
    EXPECT_NE(msg.find("migration " + std::to_string(k.version) + " "), std::string::npos) << msg;
    EXPECT_NE(msg.find("modified"), std::string::npos) << msg;
    EXPECT_EQ(bookkeeping_snapshot(f.db()), books);
  }
}

TEST_F(MigratorRefusal, ScriptsBelowAChangedOneThatThisRunAppliedStay) {
  // A file that has 12 but not 11 (applied by a list without it).
  h.run(MigrationList().through(12).remove(11).span());
  EXPECT_FALSE(h.has_column("contacts", "currency"));
  MigrationList changed;
  // The file holds the checksum of the true script 12, so the mismatch is met when the run gets
  // there, after it has applied the missing 11.
  changed.replace(12, with_one_line_end_changed(changed.sql(12)));

  const auto msg = migration_error([&] { h.run(changed.span()); });
  EXPECT_NE(msg.find("migration 12 "), std::string::npos) << msg;
  // Version 11 was applied by the run that then failed at 12, and it stays. Each script is
  // committed by itself, so a later refusal does not undo the ones before it.
  EXPECT_EQ(h.applied_versions(), range(1, 12));
  EXPECT_TRUE(h.has_column("contacts", "currency"));
  // The products table comes with migration 13, above the one that stopped the run.
  EXPECT_FALSE(h.has_table("products"));
}

TEST_F(MigratorRefusal, AFailingScriptLeavesNothingOfItselfAndTheNextStartRetriesIt) {
  // The true script 13 runs first, then an added column, and the last statement fails. By then a
  // table, an index and a column exist inside the transaction, so the checks below can tell a full
  // roll-back from one that undoes just the last statement.
  MigrationList list;
  list.through(13).replace(13, list.sql(13) +
                                   "\r\nALTER TABLE contacts ADD COLUMN probe TEXT;\r\n"
                                   "INSERT INTO no_such_table VALUES (1);\r\n");

  const auto msg = migration_error([&] { h.run(list.span()); });
  EXPECT_NE(msg.find("migration 13"), std::string::npos) << msg;
  EXPECT_NE(msg.find("no such table: no_such_table"), std::string::npos) << msg;
  EXPECT_EQ(h.applied_versions(), range(1, 12));
  EXPECT_FALSE(h.has_table("products"));
  EXPECT_FALSE(h.has_column("contacts", "probe"));
  EXPECT_EQ(h.count("SELECT count(*) FROM sqlite_master WHERE name = 'idx_products_company'"), 0);
  // An open transaction left behind would make the next script's BEGIN fail and could lose later
  // writes when the connection closes.
  EXPECT_FALSE(h.db().in_transaction());

  // Stands for the program being started again. The run that follows uses the embedded scripts, in
  // which 13 is whole, so the earlier failure must not have left a record that blocks it.
  h.reopen();
  h.migrate_all();
  EXPECT_EQ(h.applied_versions(), range(1, newest_version()));
  EXPECT_TRUE(h.has_table("products"));
}

TEST_F(MigratorRefusal, AFailedTimingUpdateStopsTheRunButKeepsTheScript) {
  MigrationList list;
  // Script 3 succeeds but leaves a trigger that aborts a change of execution_time. The time is
  // known after the script has run, so the record is written first and the time filled in later;
  // the trigger makes just that second step fail.
  list.through(2).add(3, "timing probe",
                      "CREATE TABLE probe (id TEXT PRIMARY KEY);\r\n"
                      "CREATE TRIGGER refuse_timing BEFORE UPDATE OF execution_time ON _schema_migrations "
                      "BEGIN SELECT RAISE(ABORT, 'timing refused'); END;\r\n");

  const auto msg = migration_error([&] { h.run(list.span()); });
  EXPECT_NE(msg.find("migration 3"), std::string::npos) << msg;
  EXPECT_TRUE(h.has_table("probe"));
  // The record says success, and -1 is the value the execution time holds until the real one is
  // written.
  EXPECT_EQ(dump(h.db(), "SELECT version, success, execution_time FROM _schema_migrations WHERE version = 3"),
            (std::vector<std::string>{"3 | 1 | -1"}));
  // Applied: the next start passes it by.
  h.run(list.span());
  // This run would fail at the trigger again if it touched the record of version 3, and at CREATE
  // TABLE if it repeated the script.
  EXPECT_EQ(h.applied_versions(), range(1, 3));
}

TEST_F(MigratorRefusal, NoneOnAnUpToDateFileWhichASecondStartLeavesAsItIs) {
  h.migrate_all();
  const auto schema = schema_snapshot(h.db());
  const auto books = bookkeeping_snapshot(h.db());
  const auto rates = dump(h.db(), "SELECT * FROM vat_rates ORDER BY id");
  h.reopen();
  h.migrate_all();
  // SQLite counts the rows written since the connection was opened, and reopen() starts a new one.
  // Zero means that the second start wrote no row at all, not even one with the same content.
  // Schema changes are not in that count, so the snapshot below covers them.
  EXPECT_EQ(sqlite3_total_changes64(h.db().raw()), 0);
  EXPECT_EQ(schema_snapshot(h.db()), schema);
  EXPECT_EQ(bookkeeping_snapshot(h.db()), books);
  EXPECT_EQ(dump(h.db(), "SELECT * FROM vat_rates ORDER BY id"), rates);
}

}  // namespace

// ---- migration 440: the e-Transport register follows the upload ------------

TEST(EtransportRegister, RowsSentBeforeTheRebuildStayAsAcceptedDeclarations) {
  MigrationHarness h;
  // At version 370 the register has neither a state, a declarant reference nor a document hash;
  // the row goes in with the columns it had then.
  h.migrate_through(370);
  auto& c = h.db();
  seed_company(c, "c-1");
  c.exec("INSERT INTO etransport_declarations (id, company_id, uit, index_incarcare, cod_tip_operatiune, partner_name, "
         "vehicle, test_mode, submitted_at, expires_at, created_at) VALUES ('e-1', 'c-1', '3V0P0L0P0T3JUW46', '5001', "
         "'30', 'Beta SA', 'B123ABC', 1, 1797328800, 1797760800, 1797328801)");
  h.migrate_all();
  // Joining with || also checks for NULL, since a single NULL would make the whole text NULL. The
  // new columns come out as SUBMITTED and two empty texts, which is why the expected text ends in
  // two bars.
  EXPECT_EQ(dump(c, "SELECT id || '|' || uit || '|' || index_incarcare || '|' || cod_tip_operatiune || '|' || partner_name "
                    "|| '|' || vehicle || '|' || test_mode || '|' || submitted_at || '|' || expires_at || '|' || created_at "
                    "|| '|' || state || '|' || ref_declarant || '|' || xml_sha256 FROM etransport_declarations"),
            std::vector<std::string>{"'e-1|3V0P0L0P0T3JUW46|5001|30|Beta SA|B123ABC|1|1797328800|1797760800|1797328801|"
                                     "SUBMITTED||'"});
  // A row in flight has no submission yet; a state outside the five is refused.
  c.exec("INSERT INTO etransport_declarations (id, company_id, state, xml_sha256) VALUES ('e-2', 'c-1', 'UPLOAD_STARTED', 'h')");
  EXPECT_THROW(c.exec("INSERT INTO etransport_declarations (id, company_id, state) VALUES ('e-3', 'c-1', 'SENT')"),
               tavorin::db::Error);
  // One upload in flight per document and environment.
  EXPECT_THROW(c.exec("INSERT INTO etransport_declarations (id, company_id, state, xml_sha256) VALUES ('e-4', 'c-1', "
                      "'UNCONFIRMED', 'h')"),
               tavorin::db::Error);
}

// ---- migration 520: products take their type's stock account -------------------

TEST(ProductStockAccounts, ProductsWithoutStockTakeTheirTypesAccountAndBookedOnesKeepTheirs) {
  MigrationHarness h;
  // Seeding happens at 519, so the products take whatever account the table gave by default before
  // migration 520 looks at them.
  h.migrate_through(519);
  auto& c = h.db();
  seed_company(c, "c-1");
  seed_company(c, "c-2");
  // The company's own mapping comes before the built-in one: the same product type gives 3451 in
  // c-2 and 345 in c-1, which has no mapping.
  c.exec("INSERT INTO account_mapping (id, company_id, product_type, stock_account, expense_account, income_account, "
         "updated_at) VALUES ('m-1', 'c-2', 'produs_finit', '3451', '7111', '701', 1)");
  c.exec("INSERT INTO products (id, company_id, name, product_type) VALUES "
         "('p-fg', 'c-1', 'Masă', 'produs_finit'), ('p-raw', 'c-1', 'Lemn', 'materie_prima'), "
         "('p-con', 'c-1', 'Adeziv', 'material_consumabil'), ('p-goods', 'c-1', 'Marfă', 'marfa'), "
         "('p-work', 'c-1', 'Manoperă', 'serviciu'), ('p-booked', 'c-1', 'Scaun', 'produs_finit'), "
         "('p-own', 'c-1', 'Ambalaj', 'materie_prima'), ('p-fg2', 'c-2', 'Dulap', 'produs_finit')");
  // An account the user chose differs from the default, and the migration must not overwrite it,
  // even though the type would suggest 301.
  c.exec("UPDATE products SET stock_account = '381' WHERE id = 'p-own'");
  // A single entry is enough to hold the product back. p-booked has the same type as p-fg, yet it
  // stays on 371, because its stock was booked there.
  c.exec("INSERT INTO stock_ledger (id, company_id, product_id, entry_date, direction, qty) VALUES "
         "('sl-1', 'c-1', 'p-booked', '2026-01-05', 'IN', '5.000000')");
  h.migrate_all();
  EXPECT_EQ(dump(c, "SELECT id, stock_account FROM products ORDER BY id"),
            (std::vector<std::string>{"'p-booked' | '371'", "'p-con' | '302'", "'p-fg' | '345'", "'p-fg2' | '3451'",
                                      "'p-goods' | '371'", "'p-own' | '381'", "'p-raw' | '301'",
                                      "'p-work' | '371'"}));
}

// ---- migration 895: each company's sum of plain lei payments ------------------

// The sum starts from the payments already in the file, in whole bani, and
// leaves out every payment that is not a plain lei amount (read with the rest
// when the total is asked); the triggers then follow each insert, change and
// removal, a payment moved to another company included.
TEST(PaymentPlainLeiTotals, TheSumStartsFromThePaymentsInTheFileAndFollowsEachWrite) {
  MigrationHarness h;
  h.migrate_through(894);
  auto& c = h.db();
  // Each company gets one invoice, i-co-a or i-co-b, because the payments need one to hang on. The
  // invoices take no part in the sum.
  for (const char* co : {"co-a", "co-b"}) {
    seed_company(c, co);
    seed_contact(c, std::string("ct-") + co, co);
    c.exec(std::string("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, "
                       "due_date, subtotal_amount, vat_amount, total_amount) VALUES ('i-") +
           co + "', '" + co + "', 'ct-" + co + "', 'F', 1, 'F-1', '2024-05-01', '2024-05-31', '100.00', '21.00', '121.00')");
  }
  struct Row {
    const char* id;
    const char* company;
    const char* amount;
    const char* currency;
  } rows[] = {
      // plain: 3000 + 2050 + 50 - 25 + 705 bani
      {"p-1", "co-a", "30", "RON"}, {"p-2", "co-a", "20.50", "RON"}, {"p-3", "co-a", "0.5", "RON"},
      {"p-4", "co-a", "-0.25", "RON"}, {"p-5", "co-a", "007.05", "RON"},
      // the rest
      {"p-6", "co-a", "0.005", "RON"}, {"p-7", "co-a", " 5.00", "RON"}, {"p-8", "co-a", "5.", "RON"},
      {"p-9", "co-a", "1e3", "RON"}, {"p-10", "co-a", "10.00", "EUR"}, {"p-11", "co-a", "1.00", "ron"},
      {"p-12", "co-a", "--1", "RON"}, {"p-13", "co-a", "12345678901.25", "RON"},
      {"p-14", "co-b", "99.99", "RON"},
  };
  // The amounts are bound as text, so the file keeps their spelling. The spelling is what decides:
  // "0.5" and "007.05" count as plain, while "5." and " 5.00" do not, although they could be read
  // as numbers.
  for (const auto& r : rows)
    c.prepare("INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at) VALUES (?1, ?2, ?3, ?4, ?5, "
              "'2024-05-10')")
        .bind(1, r.id)
        .bind(2, std::string("i-") + r.company)
        .bind(3, r.company)
        .bind(4, r.amount)
        .bind(5, r.currency)
        .run();
  h.migrate_all();
  auto sums = [&] { return dump(c, "SELECT company_id || ':' || bani FROM payment_plain_lei_totals ORDER BY company_id"); };
  EXPECT_EQ(sums(), (std::vector<std::string>{"'co-a:5780'", "'co-b:9999'"}));

  // From here on the triggers do the work. No currency is given, and the payment still counts, so
  // the column's default is lei: 5780 + 101 = 5881.
  c.exec("INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES ('p-20', 'i-co-a', 'co-a', '1.01', "
         "'2024-05-11')");
  EXPECT_EQ(sums(), (std::vector<std::string>{"'co-a:5881'", "'co-b:9999'"}));
  c.exec("UPDATE payments SET amount = '31' WHERE id = 'p-1'");       // +100
  c.exec("UPDATE payments SET currency = 'EUR' WHERE id = 'p-2'");    // -2050
  // Changing the amount moves p-6 from the rest into the plain ones: 0.005 added nothing before,
  // and 0.01 adds one ban. With the other changes this makes 5881 + 100 - 2050 + 1 = 3932.
  c.exec("UPDATE payments SET amount = '0.01' WHERE id = 'p-6'");     // +1
  c.exec("UPDATE payments SET paid_at = '2024-06-01' WHERE id = 'p-3'");  // no change of the sum
  EXPECT_EQ(sums(), (std::vector<std::string>{"'co-a:3932'", "'co-b:9999'"}));
  // A move has to take the amount from one company and give it to the other: 3932 + 9999 = 13931.
  // The row of co-b stays with a sum of 0 instead of disappearing.
  c.exec("UPDATE payments SET company_id = 'co-a' WHERE id = 'p-14'");
  EXPECT_EQ(sums(), (std::vector<std::string>{"'co-a:13931'", "'co-b:0'"}));
  // p-3 takes its 50 bani with it. p-7, with the leading space, was never in the sum, so removing
  // it must subtract nothing.
  c.exec("DELETE FROM payments WHERE id IN ('p-3', 'p-7')");
  EXPECT_EQ(sums(), (std::vector<std::string>{"'co-a:13881'", "'co-b:0'"}));
  c.exec("INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES ('p-21', 'i-co-b', 'co-b', '2', "
         "'2024-05-11')");
  EXPECT_EQ(sums(), (std::vector<std::string>{"'co-a:13881'", "'co-b:200'"}));
}

// A file written before the folded names: the migration gives its products and
// partners theirs and their full-text rows, and the search finds them by both roads.
TEST(MigrationData, AnOlderFilesProductsAndPartnersAreFoundOnceMigrated) {
  MigrationHarness h;
  h.migrate_through(891);
  h.db().exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', 'RO12345674', "
              "'Firma', 'Str. 1', 'Cluj', 'CJ')");
  // No folded name is given, as the older program would have left it. The second product has no
  // code, so the migration must also cope with a NULL there.
  h.db().exec("INSERT INTO products (id, company_id, name, code) VALUES ('p1', 'co', 'Șurub M8', 'SRB-8'), "
              "('p2', 'co', 'Piuliță', NULL)");
  h.db().exec("INSERT INTO contacts (id, company_id, contact_type, cui, legal_name) VALUES ('k1', 'co', 'CUSTOMER', "
              "'RO1234565', 'Ștefan Construct SRL')");
  h.migrate_all();
  // Folding lowers the case and drops the diacritics, so "Șurub M8" becomes "surub m8" and
  // "Piuliță" becomes "piulita".
  EXPECT_EQ(h.text("SELECT group_concat(search_name, '|') FROM (SELECT search_name FROM products ORDER BY id)"),
            "surub m8|piulita");
  EXPECT_EQ(h.text("SELECT search_name FROM contacts"), "stefan construct srl");
  // The searches use part of a folded name, a code in lower case, and a text of just two letters,
  // and each must find exactly one product. The answer carries the name as it was written, not its
  // folded form.
  for (const auto& [text, want] : {std::pair<const char*, const char*>{"surub m", "Șurub M8"},
                                   {"srb-8", "Șurub M8"},
                                   {"pi", "Piuliță"}}) {
    tavorin::db::ProductSearch s;
    s.text = text;
    const auto page = tavorin::db::search_products(h.db(), "co", s);
    ASSERT_EQ(page.items.size(), 1u) << text;
    EXPECT_EQ(page.items[0].name, want) << text;
  }
  // The full-text row is tied to its contact through contact_search_rows, by row number. Joining
  // the two shows that the row exists and that it belongs to k1.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM contact_search s JOIN contact_search_rows r ON r.search_rowid = s.rowid "
                    "WHERE r.contact_id = 'k1' AND s.name LIKE '%stefan cons%' AND s.cui LIKE '%1234565%'"),
            1);
}

// A file written before the products kept their match keys: the migration gives
// every product the keys of its name, code and bar code, and a received line
// then finds it through them.
TEST(MigrationData, AnOlderFilesProductsAreMatchedOnceMigrated) {
  MigrationHarness h;
  h.migrate_through(961);
  h.db().exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', 'RO12345674', "
              "'Firma', 'Str. 1', 'Cluj', 'CJ')");
  // The stray spaces are there on purpose: around the name, inside it and around the code. Each
  // product also lacks one of the two optional keys.
  h.db().exec("INSERT INTO products (id, company_id, name, code, barcode) VALUES "
              "('p1', 'co', '  Șurub   M8 ', ' srb-8 ', NULL), ('p2', 'co', 'Piuliță', NULL, '5941234567890')");
  h.migrate_all();
  // The name key is folded, trimmed and has its runs of spaces reduced to one; the code key is
  // trimmed and in upper case. A dash stands for a missing key, because a NULL would blank the
  // whole row and group_concat would then skip it.
  EXPECT_EQ(h.text("SELECT group_concat(id || ':' || match_name || ':' || COALESCE(match_code, '-') || ':' || "
                   "COALESCE(match_barcode, '-'), '|') FROM (SELECT * FROM products ORDER BY id)"),
            "p1:surub m8:SRB-8:-|p2:piulita:-:5941234567890");
  tavorin::db::ReceivedLine by_code, by_barcode, by_name;
  // "Altceva" is the name of no product, so this line and the next can be matched by their code
  // alone. The second carries the bar code in the seller's code field, where it must be tried as
  // well.
  by_code.name = "Altceva";
  by_code.seller_code = "SRB-8";
  by_barcode.name = "Altceva";
  by_barcode.seller_code = "5941234567890";
  by_name.name = "PIULIŢĂ";
  for (const auto& [line, want] : {std::pair<const tavorin::db::ReceivedLine*, const char*>{&by_code, "p1"},
                                   {&by_barcode, "p2"},
                                   {&by_name, "p2"}}) {
    const auto p = tavorin::invoicing::matched_product(h.db(), "co", *line);
    // Ends the test when nothing matched, since the next line reads through the result.
    ASSERT_TRUE(p) << line->name;
    EXPECT_EQ(p->id, want);
  }
}

// A file whose chart was seeded before the chart held the fixed assets' 2131,
// 605 and 891: the migration gives that company the three and no second copy
// of one it made itself; a company without a chart is left to its seeding.
TEST(MigrationData, ASeededChartGetsTheAccountsTheProgramPostsToAndAnEmptyOneStaysEmpty) {
  MigrationHarness h;
  h.migrate_through(939);
  h.db().exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', 'RO12345674', "
              "'Firma', 'Str. 1', 'Cluj', 'CJ'), ('bare', 'RO16341004', 'Alta', 'Str. 2', 'Cluj', 'CJ')");
  // Makes sure that this company has no accounts at all, whatever was there after its insertion.
  h.db().exec("DELETE FROM chart_of_accounts WHERE company_id = 'bare'");
  // The company has 213, which 2131 goes under, and a 605 it named itself. The latter shows
  // whether the migration goes by the code: a second 605 or a changed name would both show in the
  // result.
  h.db().exec("INSERT OR IGNORE INTO chart_of_accounts (id, company_id, account_code, account_name, account_class) "
              "VALUES ('a1', 'co', '213', 'Instalații tehnice', 2), ('a2', 'co', '605', 'Energie (numele meu)', 6)");
  h.migrate_all();
  EXPECT_EQ(h.text("SELECT group_concat(account_code || ':' || account_name || ':' || account_class || ':' || "
                   "COALESCE(parent_code, '-'), '|') FROM (SELECT * FROM chart_of_accounts WHERE company_id = 'co' "
                   "AND account_code IN ('2131', '605', '891') ORDER BY account_code)"),
            "2131:Echipamente tehnologice (mașini, utilaje și instalații de lucru):2:213|605:Energie (numele "
            "meu):6:-|891:Bilanț de deschidere:8:-");
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM chart_of_accounts WHERE company_id = 'bare'"), 0);
}

// A file written while processing a received invoice left the SPV message that
// brought it unread: once migrated, the messages of the invoices reviewed,
// approved, rejected or archived are read, those of the invoices still new and
// every other notification stay as they were.
TEST(MigrationData, TheSpvMessagesOfProcessedInvoicesAreRead) {
  MigrationHarness h;
  h.migrate_through(1110);
  h.db().exec("INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('co', 'RO12345674', "
              "'Brutăria Spicul SRL', 'Str. Morii 3', 'Sibiu', 'SB')");
  // One invoice for each status. The download id is what links it to its message: dl-2 belongs to
  // the notification whose data is spv_msg_dl-2.
  h.db().exec(
      "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, total_amount, "
      "currency, issue_date, xml_path, status) VALUES "
      "('ri-new', 'co', 'dl-1', 'RO44556610', 'Moara Făinii SRL', '1332.00', 'RON', '2026-12-02', 'a.xml', 'NEW'),"
      "('ri-rev', 'co', 'dl-2', 'RO44556610', 'Moara Făinii SRL', '222.00', 'RON', '2026-12-03', 'b.xml', 'REVIEWED'),"
      "('ri-app', 'co', 'dl-3', 'RO16341004', 'Drojdieria SRL', '242.00', 'RON', '2026-12-04', 'c.xml', 'APPROVED'),"
      "('ri-rej', 'co', 'dl-4', 'RO16341004', 'Drojdieria SRL', '10.00', 'RON', '2026-12-05', 'd.xml', 'REJECTED'),"
      "('ri-arh', 'co', 'dl-5', 'RO16341004', 'Drojdieria SRL', '11.00', 'RON', '2026-12-06', 'e.xml', 'ARCHIVED')");
  // n6 is an SPV message with no invoice behind it, and n7 names dl-3 without the prefix and under
  // another type. Both guard against a match that is too wide, n7 in particular because dl-3
  // itself is approved.
  h.db().exec(
      "INSERT INTO notifications (id, notification_type, title, body, data, is_read, read_at, created_at) VALUES "
      "('n1', 'SPV_MESSAGE', 'Mesaj SPV nou: FACTURA PRIMITA', '', 'spv_msg_dl-1', 0, NULL, 1798000000),"
      "('n2', 'SPV_MESSAGE', 'Mesaj SPV nou: FACTURA PRIMITA', '', 'spv_msg_dl-2', 0, NULL, 1798000000),"
      "('n3', 'SPV_MESSAGE', 'Mesaj SPV nou: FACTURA PRIMITA', '', 'spv_msg_dl-3', 0, NULL, 1798000000),"
      "('n4', 'SPV_MESSAGE', 'Mesaj SPV nou: FACTURA PRIMITA', '', 'spv_msg_dl-4', 0, NULL, 1798000000),"
      "('n5', 'SPV_MESSAGE', 'Mesaj SPV nou: FACTURA PRIMITA', '', 'spv_msg_dl-5', 1, 1798000100, 1798000000),"
      "('n6', 'SPV_MESSAGE', 'Mesaj SPV nou: ERORI FACTURA', '', 'spv_msg_dl-9', 0, NULL, 1798000000),"
      "('n7', 'etransport', 'e-Transport', '', 'dl-3', 0, NULL, 1798000000)");
  h.migrate_all();
  EXPECT_EQ(h.text("SELECT group_concat(id || ':' || is_read, ' ') FROM (SELECT id, is_read FROM notifications "
                   "ORDER BY id)"),
            "n1:0 n2:1 n3:1 n4:1 n5:1 n6:0 n7:0");
  // A message read before keeps the time it was read.
  EXPECT_EQ(h.count("SELECT read_at FROM notifications WHERE id = 'n5'"), 1798000100);
  // A message that the migration marks as read also gets a time, so it does not differ in form
  // from one the user has read.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM notifications WHERE id IN ('n2', 'n3', 'n4') AND read_at IS NOT NULL"), 3);
}

// A file's unpaid invoices are summed by due day and by company when it is
// migrated: those owed (queued, submitted, validated) in lei, paid nothing,
// their total a plain amount of more than one ban and their due date a real
// day; a draft, an invoice in euro, a total or a due date of another form, a
// ban's invoice and one paid in part are left to be weighed one by one.
TEST(MigrationData, TheUnpaidInvoicesOfAFileAreSummedByDueDayAndCompany) {
  MigrationHarness h;
  h.migrate_through(1190);
  auto& c = h.db();
  for (const char* co : {"co-a", "co-b"}) {
    seed_company(c, co);
    seed_contact(c, std::string("ct-") + co, co);
  }
  struct Row {
    const char *id, *company, *status, *due, *total, *currency;
  } rows[] = {
      {"a1", "co-a", "VALIDATED", "2026-01-20", "121.00", "RON"}, {"a2", "co-a", "SUBMITTED", "2026-01-20", "50.5", "RON"},
      {"a3", "co-a", "QUEUED", "2026-02-10", "10", "RON"},        {"a4", "co-a", "DRAFT", "2026-01-20", "999.00", "RON"},
      {"a5", "co-a", "VALIDATED", "2026-01-20", "100.00", "EUR"}, {"a6", "co-a", "VALIDATED", "2026-01-20", "1e3", "RON"},
      {"a7", "co-a", "VALIDATED", "20.01.2026", "70.00", "RON"},  {"a8", "co-a", "VALIDATED", "2026-01-20", "0.01", "RON"},
      {"a9", "co-a", "VALIDATED", "2026-01-20", "200.00", "RON"}, {"b1", "co-b", "VALIDATED", "2026-01-20", "30.00", "RON"},
  };
  // The numbers run on across both companies, so none repeats. The contact is found from the
  // company's id inside the SQL, which relies on the "ct-" names given in the loop above.
  int number = 0;
  for (const auto& r : rows)
    c.prepare("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
              "subtotal_amount, vat_amount, total_amount, currency, status) VALUES (?1, ?2, 'ct-' || ?2, 'F', ?3, "
              "'F-' || ?3, '2026-01-05', ?4, '0', '0', ?5, ?6, ?7)")
        .bind(1, r.id)
        .bind(2, r.company)
        .bind(3, ++number)
        .bind(4, r.due)
        .bind(5, r.total)
        .bind(6, r.currency)
        .bind(7, r.status)
        .run();
  // Part of a9 is paid before the migration, so its 200.00 must stay out of the sums entirely, not
  // go in with the remaining 190.00.
  c.exec("INSERT INTO payments (id, invoice_id, company_id, amount, paid_at) VALUES ('p1', 'a9', 'co-a', '10.00', "
         "'2026-01-25')");
  h.migrate_all();
  // For 2026-01-20, a1 and a2 give 12100 + 5050 = 17150 bani from two invoices; a3 stands alone
  // with 1000 on its own day. The spelling "50.5" counts as a plain amount here, while "1e3" does
  // not.
  EXPECT_EQ(h.text("SELECT group_concat(company_id || ':' || due_date || ':' || bani || ':' || invoice_count, ' ') "
                   "FROM (SELECT * FROM invoice_open_unpaid_due_sums ORDER BY company_id, due_date)"),
            "co-a:2026-01-20:17150:2 co-a:2026-02-10:1000:1 co-b:2026-01-20:3000:1");
  // The totals by company must agree with the sums by day: 17150 + 1000 = 18150 from three
  // invoices for co-a, and 3000 from one for co-b.
  EXPECT_EQ(h.text("SELECT group_concat(company_id || ':' || bani || ':' || invoice_count, ' ') "
                   "FROM (SELECT * FROM invoice_open_unpaid_totals ORDER BY company_id)"),
            "co-a:18150:3 co-b:3000:1");
}
