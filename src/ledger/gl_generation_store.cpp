/*
 * Reads, compares, stages and deletes ledger journals in SQLite for the generation run. Built and
 * stored journals are both turned into one delimited text, so that equality of content is equality
 * of strings. New journals go through StagedJournals into temporary tables, are committed there by
 * close, and are then copied into the books by insert_staged on the write transaction. Deleting
 * and copying demand an open transaction; the look-ups run on whatever the connection has open.
 */
#include "ledger/gl_generation_store.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/row.h"
#include "ledger/posting.h"

namespace tavorin::ledger::glstore {

namespace {

// Each field ends with kField, so "ab" then "c" differs from "a" then "bc". kNull marks an absent
// value, which keeps NULL apart from an empty text.
constexpr char kField = '\x1f';
constexpr char kNull = '\x1e';

void field(std::string& out, std::string_view v) {
  out.append(v);
  out.push_back(kField);
}
void opt_field(std::string& out, const std::optional<std::string>& v) {
  if (v)
    field(out, *v);
  else
    out.append({kNull, kField});
}
// A stored column as the same text: NULL as its mark, a number as its digits.
void column(std::string& out, const db::Statement& st, int col) {
  switch (st.column_type(col)) {
    case SQLITE_NULL:
      out.append({kNull, kField});
      return;
    case SQLITE_INTEGER:
      // A line number stored as the integer 3 gives "3", the same as std::to_string gives for the
      // built line.
      field(out, std::to_string(st.get_int(col)));
      return;
    case SQLITE_TEXT:
      field(out, *st.opt_text_view(col));
      return;
    default:
      out.append({'\x1d', kField});  // never equal to what a journal is built with
  }
}

// The text of a journal and its lines as insert_gl_journal and insert_gl_entry
// write them, the lines by number.
std::string text_of_built(const BuiltJournal& b) {
  // The order of fields here is a contract with kStoredColumns: the header matches its columns 4
  // to 10 and each line its columns 12 to 25. A field added, dropped or moved on one side alone
  // makes every journal look changed.
  const auto& j = b.journal;
  std::string out;
  field(out, j.journal_id);
  field(out, j.journal_type);
  field(out, j.transaction_id);
  field(out, j.transaction_date);
  opt_field(out, j.description);
  opt_field(out, j.customer_id);
  opt_field(out, j.supplier_id);
  std::vector<const GlEntry*> lines;
  for (const auto& e : b.entries) lines.push_back(&e);
  // Lines with equal numbers keep the order they were built in; the stored side breaks the same
  // tie by rowid.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const GlEntry* a, const GlEntry* b) { return a->record_id < b->record_id; });
  for (const GlEntry* e : lines) {
    out.push_back('\n');
    field(out, std::to_string(e->record_id));
    field(out, e->account_code);
    // Amounts are compared as text, not as numbers, so "1.5" and "1.50" would count as different.
    // They therefore go through gl_amount_text here.
    field(out, gl_amount_text(e->debit));
    field(out, gl_amount_text(e->credit));
    opt_field(out, e->partner_cui);
    opt_field(out, e->customer_id);
    opt_field(out, e->supplier_id);
    field(out, e->tax_type);
    field(out, e->tax_code);
    opt_field(out, e->tax_percentage);
    opt_field(out, e->tax_base);
    opt_field(out, e->tax_amount);
    opt_field(out, e->amount_fx_foreign ? std::optional<std::string>(gl_amount_text(*e->amount_fx_foreign)) : std::nullopt);
    opt_field(out, e->currency_code);
  }
  return out;
}

}  // namespace



namespace {

// This order is also the order of the parameters ?1 to ?11 in the staging insert, and both sides
// of the copy into the books use the list, so a column cannot slip into its neighbour.
constexpr const char* kJournalColumns =
    "id, company_id, journal_id, journal_type, transaction_id, transaction_date, description, source_type, "
    "source_id, customer_id, supplier_id";
constexpr const char* kLineColumns =
    "id, journal_pk, record_id, account_code, debit, credit, partner_cui, customer_id, supplier_id, tax_type, "
    "tax_code, tax_percentage, tax_base, tax_amount, amount_fx_foreign, currency_code";

}  // namespace

// The connection must have no transaction open, since SQLite refuses a BEGIN inside another one.
// From here until close the connection is inside the staging transaction.
StagedJournals::StagedJournals(db::Connection& c) : c_(c) {
  // The declared types of the books' own columns, so that each value is
  // stored as the row-by-row write stores it.
  db::fresh_temp_table(c_, "gl_generation_journal",
      "(id TEXT, company_id TEXT, journal_id TEXT, "
      "journal_type TEXT, transaction_id TEXT, transaction_date TEXT, description TEXT, source_type TEXT, source_id "
      "TEXT, customer_id TEXT, supplier_id TEXT)");
  db::fresh_temp_table(c_, "gl_generation_entry",
      "(id TEXT, journal_pk TEXT, record_id INTEGER, "
      "account_code TEXT, debit TEXT, credit TEXT, partner_cui TEXT, customer_id TEXT, supplier_id TEXT, tax_type "
      "TEXT, tax_code TEXT, tax_percentage TEXT, tax_base TEXT, tax_amount TEXT, amount_fx_foreign TEXT, "
      "currency_code TEXT)");
  // One transaction for the copy: it touches only the temporary tables, so
  // it takes no lock of the books.
  c_.exec("BEGIN");
  // Tells the destructor that the staging transaction is still this object's to roll back.
  open_ = true;
  journal_.emplace(c_.prepare(std::string("INSERT INTO temp.gl_generation_journal (") + kJournalColumns +
                              ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)"));
  line_.emplace(c_.prepare(std::string("INSERT INTO temp.gl_generation_entry (") + kLineColumns +
                           ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)"));
}

// Also the way out when a run fails half way: rows not yet committed by close are rolled back.
// Errors are swallowed, because an exception leaving a destructor would end the program.
StagedJournals::~StagedJournals() {
  try {
    journal_.reset();
    line_.reset();
    if (open_ && c_.in_transaction()) c_.exec("ROLLBACK");
    // If a transaction is still open on the connection, the rows stay where they are, and the next
    // StagedJournals starts from fresh tables anyway.
    if (!c_.in_transaction()) {
      // Emptied, not dropped: the connection keeps the tables (fresh_temp_table).
      db::empty_temp_table(c_, "gl_generation_journal");
      db::empty_temp_table(c_, "gl_generation_entry");
    }
  } catch (...) {
  }
}

// Must be called before close, which lets the two statements go. texts runs parallel to entries
// and needs at least as many elements; each line is tied to its journal by j.id.
void StagedJournals::add(const GlJournal& j, const std::vector<GlEntry>& entries,
                         const std::vector<GlEntryTexts>& texts) {
  auto& js = *journal_;
  bind_journal_row(js, j);
  js.run();
  js.reset();
  auto& ls = *line_;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bind_line_row(ls, j.id, entries[i], texts[i]);
    ls.run();
    ls.reset();
  }
}

// Ending this transaction frees the connection to begin the write on the books, which then reads
// the committed rows. The flag is cleared only after COMMIT, so if that throws the destructor
// still rolls back.
void StagedJournals::close() {
  journal_.reset();
  line_.reset();
  c_.exec("COMMIT");
  open_ = false;
}

// Journals go in before the lines that refer to them, which foreign keys need when a smaller run
// keeps them on. Copying by rowid preserves the order of the add calls, on which the tie-break
// between lines of equal number rests.
void insert_staged(db::Connection& tx) {
  db::require_transaction(tx, "insert_staged");
  tx.exec(std::string("INSERT INTO main.gl_journal (") + kJournalColumns + ") SELECT " + kJournalColumns +
          " FROM temp.gl_generation_journal ORDER BY rowid");
  tx.exec(std::string("INSERT INTO main.gl_entry (") + kLineColumns + ") SELECT " + kLineColumns +
          " FROM temp.gl_generation_entry ORDER BY rowid");
}

// Read as a whole set, so that plan_run can hand it to the JournalRun once and the check of a
// month needs no further query.
std::set<std::string> locked_months(db::Connection& tx, std::string_view company_id) {
  auto st = tx.cached("SELECT period FROM period_locks WHERE company_id = ?1");
  st.bind(1, company_id);
  std::set<std::string> out;
  while (st.step()) out.insert(db::text_or_empty(st, 0));
  return out;
}

// Gives back the date of the removed journal, or nothing when the source had none, so the caller
// can tell the two apart and knows which month was touched. Should several journals match, all are
// deleted and the date is that of the last row returned.
std::optional<std::string> delete_journal(db::Connection& tx, std::string_view company_id,
                                          std::string_view source_type, std::string_view source_id) {
  db::require_transaction(tx, "delete_journal");
  // The lines first: the run writes with its foreign keys set aside, so no
  // cascade takes them with their journal.
  auto lines = tx.cached(
      "DELETE FROM gl_entry WHERE journal_pk IN (SELECT id FROM gl_journal WHERE company_id=?1 AND source_type=?2 "
      "AND source_id=?3)");
  lines.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  lines.run();
  auto st = tx.cached(
      "DELETE FROM gl_journal WHERE company_id=?1 AND source_type=?2 AND source_id=?3 RETURNING transaction_date");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  std::optional<std::string> date;
  while (st.step()) date = db::text_or_empty(st, 0);
  return date;
}

std::vector<std::string> journals_in_range(db::Connection& tx, std::string_view company_id,
                                           std::string_view source_type, std::string_view from, std::string_view to) {
  // The days are compared on their first ten characters, but found through
  // the date index (db::past_the_day). The source type only filters (`+`):
  // its own index would walk every year of the books.
  const std::string past_last = db::past_the_day(to);
  // A day may be stored with a time behind it: "2024-01-31T10:00" sorts after "2024-01-31", so a
  // plain upper bound would lose it. The open bound ?5 lets the index reach it, and the substr
  // tests then decide exactly on the day.
  auto st = tx.cached(
      "SELECT source_id FROM gl_journal WHERE company_id = ?1 AND +source_type = ?2 AND transaction_date >= ?3 AND "
      "transaction_date < ?5 AND substr(transaction_date,1,10) >= ?3 AND substr(transaction_date,1,10) <= ?4");
  st.bind(1, company_id).bind(2, source_type).bind(3, from).bind(4, to).bind(5, past_last);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::text_or_empty(st, 0));
  return out;
}

// Looks for a row of any company. The generation asks this just before its commit and gives up the
// write if one is left.
bool balance_batch_open(db::Connection& tx) {
  auto st = tx.cached("SELECT EXISTS (SELECT 1 FROM gl_balance_batch)");
  return st.step() && st.get_int(0) != 0;
}

// A company with no chart at all lacks nothing: the answer is true only when it has some accounts
// and this code is not among them.
bool chart_lacks(db::Connection& c, std::string_view company_id, std::string_view account_code) {
  auto st = c.cached(
      "SELECT EXISTS (SELECT 1 FROM chart_of_accounts WHERE company_id = ?1) AND NOT EXISTS (SELECT 1 FROM "
      "chart_of_accounts WHERE company_id = ?1 AND account_code = ?2)");
  st.bind(1, company_id).bind(2, account_code);
  return st.step() && st.get_int(0) != 0;
}

// An id not stored as text is treated as no journal.
std::optional<std::string> journal_pk(db::Connection& tx, std::string_view company_id, std::string_view source_type,
                                      std::string_view source_id) {
  auto st = tx.cached("SELECT id FROM gl_journal WHERE company_id = ?1 AND source_type = ?2 AND source_id = ?3");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  if (st.step() && st.column_type(0) == SQLITE_TEXT) return st.get_text(0);
  return std::nullopt;
}

// Like journal_pk, but with the journal's date, read in the same query so that both belong to one
// row.
std::optional<std::pair<std::string, std::string>> journal_of(db::Connection& c, std::string_view company_id,
                                                              std::string_view source_type,
                                                              std::string_view source_id) {
  auto st = c.cached(
      "SELECT id, transaction_date FROM gl_journal WHERE company_id = ?1 AND source_type = ?2 AND source_id = ?3");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  if (st.step() && st.column_type(0) == SQLITE_TEXT) return std::make_pair(st.get_text(0), db::text_or_empty(st, 1));
  return std::nullopt;
}

namespace {

// The columns of a journal and of its lines that a journal is written with,
// the lines of each journal one after the other by number.
constexpr std::string_view kStoredColumns =
    "SELECT j.id, j.source_type, j.source_id, j.transaction_date, j.journal_id, j.journal_type, j.transaction_id, "
    "j.transaction_date, j.description, j.customer_id, j.supplier_id, e.rowid, e.record_id, e.account_code, "
    "e.debit, e.credit, e.partner_cui, e.customer_id, e.supplier_id, e.tax_type, e.tax_code, e.tax_percentage, "
    "e.tax_base, e.tax_amount, e.amount_fx_foreign, e.currency_code FROM gl_journal j "
    "LEFT JOIN gl_entry e ON e.journal_pk = j.id ";

// Folds joined rows into one StoredJournal per source. The rows of a journal must come one after
// the other with its lines by number, which the ORDER BY of both callers ensures; interleaved rows
// would be taken for a second journal of the same source.
void read_stored(db::Statement& st, std::map<std::pair<std::string, std::string>, StoredJournal>& out) {
  StoredJournal* current = nullptr;
  // A copy of its own, because the text view of a column is no longer valid after the next step.
  std::string current_id;
  while (st.step()) {
    if (st.column_type(0) != SQLITE_TEXT || st.column_type(1) != SQLITE_TEXT || st.column_type(2) != SQLITE_TEXT)
      continue;
    const std::string_view id = *st.opt_text_view(0);
    if (!current || id != current_id) {
      current_id = std::string(id);
      auto [it, fresh] = out.try_emplace({std::string(*st.opt_text_view(1)), std::string(*st.opt_text_view(2))});
      current = &it->second;
      if (!fresh) {  // two journals of one source: never left as they are
        // No built text can equal this lone mark, since a built one ends its first field with
        // kField. The id and date stay those of the first journal.
        current->text = std::string(1, '\x1d');
        continue;
      }
      current->id = current_id;
      current->date = *st.opt_text_view(3);
      // The id, source and first date column (0 to 3) stay out of the text: they identify the
      // journal and are not compared as content.
      for (int c = 4; c <= 10; ++c) column(current->text, st, c);
    }
    // A journal without lines still yields one row from the LEFT JOIN, with a NULL rowid, and its
    // text ends after the header. A journal already marked as doubled takes no lines, so its mark
    // stays intact.
    if (current->text == std::string(1, '\x1d') || st.column_type(11) == SQLITE_NULL) continue;
    current->text.push_back('\n');
    for (int c = 12; c <= 25; ++c) column(current->text, st, c);
  }
}

}  // namespace

// The result is keyed by source type and source id. An empty list of types returns early, before
// an IN list with nothing in it is built.
std::map<std::pair<std::string, std::string>, StoredJournal> stored_journals(
    db::Connection& tx, std::string_view company_id, std::string_view from, std::string_view to,
    const std::vector<std::string>& source_types) {
  std::map<std::pair<std::string, std::string>, StoredJournal> out;
  if (source_types.empty()) return out;
  // The month's journals by the date index, in its order (a journal's lines
  // sorted alone, not the month's); the source type filters the rows the
  // index finds and never chooses the index (`+`), since the type's own
  // index would walk every year of the books.
  std::string sql(kStoredColumns);
  sql += "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 AND +j.source_type IN (";
  // The types take the parameters after the three fixed ones: two types give "?4, ?5", bound in
  // the same order below.
  for (std::size_t i = 0; i < source_types.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 4);
  sql += ") ORDER BY j.transaction_date, j.id, e.record_id, e.rowid";
  auto st = tx.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  for (std::size_t i = 0; i < source_types.size(); ++i) st.bind(static_cast<int>(i + 4), source_types[i]);
  read_stored(st, out);
  return out;
}

// Finds the journal by its source whatever its date, so it also reaches one dated outside the
// range of the run.
std::optional<StoredJournal> stored_journal(db::Connection& tx, std::string_view company_id,
                                            std::string_view source_type, std::string_view source_id) {
  std::map<std::pair<std::string, std::string>, StoredJournal> out;
  auto st = tx.cached(std::string(kStoredColumns) +
                      "WHERE j.company_id = ?1 AND j.source_type = ?2 AND j.source_id = ?3 "
                      "ORDER BY j.id, e.record_id, e.rowid");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  read_stored(st, out);
  if (out.empty()) return std::nullopt;
  // The query fixes both parts of the key, so the map holds at most this one element, even when
  // two journals share the source.
  return std::move(out.begin()->second);
}

// Equals StoredJournal::text when the stored journal and its lines carry the same content as the
// built one.
std::string journal_text(const BuiltJournal& b) { return text_of_built(b); }

}  // namespace tavorin::ledger::glstore
