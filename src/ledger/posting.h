#pragma once
// The posting services of the general ledger: every part of the program that
// writes ledger journals goes through these.
//
// Invariants (kept by every function below, relied on by every reader):
//
// - Amounts are support::Decimal. They are stored in gl_entry as text with
//   exactly two decimals, a point, a leading "-" when negative and no
//   grouping; digits beyond the second decimal are cut off, not rounded
//   (12.345 is stored "12.34", -12.349 "-12.34"), and a zero, a negative zero
//   included, is "0.00". Engines round half away from zero once, where their
//   rules say, before they hand amounts in; nothing here re-rounds.
// - A stored journal balances exactly: ensure_journal_balanced compares the
//   sums of the amounts as they will be stored (cut to two decimals) and
//   requires Σdebit = Σcredit to the ban. No tolerance.
// - The lock check of every month a write touches runs inside the write's own
//   transaction, before its first write: the month of the new journal and the
//   month of the journal it replaces. A lock committed before the transaction
//   began therefore always stops the write, and one committed after it waits
//   for the write's commit (BEGIN IMMEDIATE serialises writers).
// - Dates that drive a posting are real calendar dates "YYYY-MM-DD", checked
//   by validate_iso_date and stored trimmed.
// - One journal per (company, source type, source id): a posting replaces the
//   source's previous journal whole, in the same transaction.
//
// Every write has a Connection& form that runs on the caller's open
// transaction (db::require_transaction refuses a connection outside one), so a
// document, its journal and its status change commit or roll back together.
// Where a Pool form exists it opens its own BEGIN IMMEDIATE transaction and
// runs the connection form inside it.
//
// Refusals are AppError: Validation for a locked month, a bad date or a bad
// amount; Other for an unbalanced journal; db::Error (answered as Database)
// for failures of the database.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::ledger {

using support::Decimal;

// One gl_journal row to insert. Empty optionals are stored as NULL.
struct GlJournal {
  std::string id;
  std::string company_id;
  std::string journal_id;    // journal book: "VANZARI", "NC", "DIVERSE", "STOCURI", ...
  std::string journal_type;  // the engine's kind word: "SALES", "MANUAL", "STOCK", ...
  std::string transaction_id;
  std::string transaction_date;  // "YYYY-MM-DD"
  std::optional<std::string> description;
  std::string source_type;
  std::string source_id;
  std::optional<std::string> customer_id;
  std::optional<std::string> supplier_id;
};

// One gl_entry row to insert, without its journal link (given at insert time).
// A plain entry carries tax type "000", tax code "000000" and nothing else.
struct GlEntry {
  std::string id;
  std::int64_t record_id = 0;
  std::string account_code;
  Decimal debit;
  Decimal credit;
  std::optional<std::string> partner_cui;
  std::optional<std::string> customer_id;
  std::optional<std::string> supplier_id;
  std::string tax_type = "000";
  std::string tax_code = "000000";
  std::optional<std::string> tax_percentage;
  std::optional<std::string> tax_base;
  std::optional<std::string> tax_amount;
  std::optional<Decimal> amount_fx_foreign;
  std::optional<std::string> currency_code;
};

// The header of post_gl_journal.
struct GlPosting {
  std::string company_id;
  std::string journal_id;
  std::string journal_type;
  std::string source_type;
  std::string source_id;  // also the note's number (transaction_id)
  std::string transaction_date;
  std::string description;  // stored as text, also when empty
  std::optional<std::string> partner_cui;
};

struct GlPostingLine {
  std::string account_code;
  Decimal debit;
  Decimal credit;
};

// ---- amounts -------------------------------------------------------------------

// The stored text form of an amount (see the invariants), also the form of the
// ledger's answers: two decimals, further digits cut off, "0.00" for any zero
// ("1234.50", "-12.30"; 12.345 -> "12.34", -0.001 -> "0.00").
std::string gl_amount_text(const Decimal& amount);
// The amount as it will be stored: cut to two decimals.
Decimal gl_stored_amount(const Decimal& amount);

// A stored amount text read back: trimmed and read exactly (scale kept). A
// blank text is 0; any other text that is not a plain decimal is 0 and logs
// the warning "GL: valoare monetară invalidă — se folosește 0". Never fails.
Decimal parse_gl_amount(std::string_view text);
// A stored amount column read back the same way; a column that is not text
// (NULL included) is 0. The readers of document amounts in every domain use it.
Decimal gl_amount_column(const db::Statement& st, int col);

// Nothing when the entries balance exactly on their stored amounts (an empty
// list balances); otherwise AppError Other "GL dezechilibrat pentru {label}:
// Σdebit={} Σcredit={} diferenta={}" with the stored sums and the absolute
// difference, two decimals each.
void ensure_journal_balanced(const std::vector<GlEntry>& entries, std::string_view label);

// ---- partners ------------------------------------------------------------------

// Codes beginning with 401, 403, 404, 408, 409, 411, 413, 419, 461 or 462.
bool is_partner_account(std::string_view account_code);
// (customer id, supplier id) of a line: none without a partner code (or a
// blank one); the partner's SAF-T id on the supplier side for codes beginning
// 401, 403, 404, 408, 409 or 462, on the customer side for every other code.
std::pair<std::optional<std::string>, std::optional<std::string>> partner_side_ids(
    std::string_view account_code, const std::optional<std::string>& partner_cui);

// A plain line: new id, the line number, code and amounts, no partner or tax data.
GlEntry plain_gl_entry(std::int64_t record_id, std::string_view account_code, const Decimal& debit,
                       const Decimal& credit);

// ---- dates and period locks ----------------------------------------------------

// The value with surrounding white space removed, when it is a real calendar
// date "YYYY-MM-DD"; otherwise AppError Validation "{label} invalidă: '{value}'
// — folosiți o dată calendaristică reală (AAAA-LL-ZZ)." with the value as received.
std::string validate_iso_date(std::string_view label, std::string_view value);
// The refusal text of validate_iso_date.
std::string invalid_date_text(std::string_view label, std::string_view value);

// The opening of every refusal on a locked month, saying why it is locked:
// "Perioada decembrie 2026 este blocată manual" for a lock set by hand,
// "Perioada decembrie 2026 este blocată de declarația D300 depusă" for one a
// filed declaration set; `source` as stored with the lock.
std::string locked_period_lead(std::string_view period, std::string_view source);
// The same, with the lock's source read from the company's locks.
std::string locked_period_lead(db::Connection& conn, std::string_view company_id, std::string_view period);

// "{lead} — {what}. Deblocați perioada pentru a înregistra o corecție."
std::string locked_period_text(db::Connection& conn, std::string_view company_id, std::string_view period,
                               std::string_view what);

// AppError Validation locked_period_text(month, what) when the month of the
// date (its first seven characters) is locked; nothing for a shorter text.
void ensure_period_unlocked(db::Connection& conn, std::string_view company_id, std::string_view date,
                            std::string_view what);

// The locked months of the company from the month of `from` to the month of
// `to` (first seven characters of each), both included, ascending.
std::vector<std::string> locked_periods_between(db::Connection& conn, std::string_view company_id,
                                                std::string_view from, std::string_view to);
std::vector<std::string> locked_periods_between(db::Pool& pool, std::string_view company_id,
                                                std::string_view from, std::string_view to);

// AppError Validation locked_period_text(earliest locked month, what) when
// any month from that of `from` to that of `to` is locked: the check of a run
// over a range (closings, settlements), made inside the run's transaction.
void ensure_periods_unlocked(db::Connection& conn, std::string_view company_id, std::string_view from,
                             std::string_view to, std::string_view what);

// Locks the month unless it is locked already (the first lock of a month
// wins, with its source, time and note). The time is the program clock's.
void insert_period_lock(db::Connection& conn, std::string_view company_id, std::string_view period,
                        std::string_view source, const std::optional<std::string>& locked_by,
                        const std::optional<std::string>& note);
void insert_period_lock(db::Pool& pool, std::string_view company_id, std::string_view period,
                        std::string_view source, const std::optional<std::string>& locked_by,
                        const std::optional<std::string>& note);

// Locks the month for `source` as insert_period_lock does, for the filing
// `held_for` whose export is under way, and answers whether it did; false
// when the month was locked already (that lock stays as it is).
bool take_period_lock(db::Connection& conn, std::string_view company_id, std::string_view period,
                      std::string_view source, std::string_view held_for);
// The locks taken for that filing become its own (the filing is recorded).
void settle_held_period_locks(db::Connection& conn, std::string_view held_for);
// Removes the locks taken for that filing (its export ended without it).
void release_held_period_locks(db::Connection& conn, std::string_view held_for);
// The filings some lock is still taken for.
std::vector<std::string> period_lock_holders(db::Connection& conn);

// ---- writing journals ----------------------------------------------------------

// The raw inserts of an engine that runs a transaction of its own: the journal
// first, then its lines in record_id order. The caller has made its lock check
// and its balance check and removed the source's previous journal. As a last
// guard the journal insert still refuses a date that is not a real day
// ("Data documentului") and a locked month, and the delete a locked month. Writing a
// line on one of the accounts the program itself posts to (program_accounts())
// adds that account to the company's chart when the chart lacks it.
void insert_gl_journal(db::Connection& conn, const GlJournal& journal);
void insert_gl_entry(db::Connection& conn, std::string_view journal_pk, const GlEntry& entry);

// A line's amount texts as they are stored (gl_amount_text): the debit, the
// credit and the foreign amount (none for lei), made once per line.
struct GlEntryTexts {
  std::string debit, credit;
  std::optional<std::string> fx;
};
GlEntryTexts gl_entry_texts(const GlEntry& entry);

// The writer of many journals on one write transaction (the month's
// generation): its two inserts prepared once and reset after each row, and
// every text bound where it lies, so the journals, lines and texts handed to
// it stay as they are while it writes them. It checks nothing and adds nothing
// to the chart: the caller has validated the dates, balanced the journals,
// checked their months open and removed the journals they replace, and adds
// the program's accounts of all the lines once (add_program_accounts).
// The parameters of a journal's row and of a line's row bound in place, in the
// order of the journal and line inserts (?1 to ?11 and ?1 to ?16): the
// values must stay as they are until the statement has run.
void bind_journal_row(db::Statement& st, const GlJournal& j);
void bind_line_row(db::Statement& st, const std::string& journal_pk, const GlEntry& e, const GlEntryTexts& t);

class GlJournalWriter {
 public:
  explicit GlJournalWriter(db::Connection& tx);
  // The journal and its lines, `texts` one for each line.
  void insert(const GlJournal& journal, const std::vector<GlEntry>& entries, const std::vector<GlEntryTexts>& texts);

 private:
  db::Statement journal_, line_;
};
// What insert_gl_entry adds to the chart for these lines (the program's own
// accounts it lacks), for a journal kept as it is stored.
void add_program_accounts(db::Connection& conn, std::string_view journal_pk, const std::vector<GlEntry>& entries);

// Removes the source's journal (its lines go with it) and answers the date it
// had, none when there was none. No lock check: callers check the month first.
std::optional<std::string> delete_source_journal(db::Connection& conn, std::string_view company_id,
                                                 std::string_view source_type, std::string_view source_id);
// The count of writes to the company's journals of the months from
// `first_month` to `last_month` ("YYYY-MM", both included) and of the removals
// that found no journal, as one text: a long reader takes it in its snapshot
// and again in its write transaction, and another text means some writer
// touched those journals meanwhile. `extra_months` are counted as well.
std::string journal_changes(db::Connection& conn, std::string_view company_id, std::string_view first_month,
                            std::string_view last_month, const std::set<std::string>& extra_months = {});

// The date of the source's journal, none when it has none.
std::optional<std::string> source_journal_date(db::Connection& conn, std::string_view company_id,
                                               std::string_view source_type, std::string_view source_id);

// The whole replacement of a source's journal on the caller's transaction:
// the date checked ("Data documentului") and trimmed, the lock check of the
// new month and of the month of the journal being replaced (`what` completes
// the refusal text), the balance check labelled with the source id, the delete
// of the previous journal, the inserts. The journal's date is replaced by the
// trimmed one. Answers the new journal's id.
std::string replace_gl_journal(db::Connection& conn, GlJournal journal, std::vector<GlEntry> entries,
                               std::string_view what);

// The posting of one journal from a header and its lines, on the caller's
// transaction or in one of its own. The entries are numbered from 1 in the
// given order; the header's partner code goes on the partner-account lines
// with their SAF-T side ids. Refuses a locked month with "Perioada {} este
// blocată (declarație depusă) — nota contabilă nu poate fi postată. Deblocați
// perioada pentru a înregistra o corecție." and writes nothing on any refusal.
// Answers the new journal's id.
std::string post_gl_journal(db::Connection& conn, const GlPosting& header, const std::vector<GlPostingLine>& lines);
std::string post_gl_journal(db::Pool& pool, const GlPosting& header, const std::vector<GlPostingLine>& lines);

// ---- reading for the closings --------------------------------------------------

struct NetDebitRow {
  std::string account_code;
  std::string account_name;  // the code itself when the chart has no row for it
  Decimal net_debit;         // exact sum of the stored amounts; never zero
};
// The net debit (Σdebit − Σcredit) of every 6xx and 7xx account of the company
// over journals dated from `from` to `to` (text comparison, both included),
// leaving out the PNL_CLOSE journals; ordered by account code.
std::vector<NetDebitRow> net_debit_by_account(db::Connection& conn, std::string_view company_id,
                                              std::string_view from, std::string_view to);
std::vector<NetDebitRow> net_debit_by_account(db::Pool& pool, std::string_view company_id, std::string_view from,
                                              std::string_view to);

// ---- stock ---------------------------------------------------------------------

// The counter account of a stock account by its first three characters:
// 301→601, 302→602, 303→603, 345 and 348→711, 381→608, anything else→607.
std::string stock_expense_account(std::string_view stock_account);

// Replaces the STOCK journal of one stock document: a two-line note between
// the stock account and its counter account (receipt: stock debit; issue:
// counter debit), or only removes it when `delete_only` is set or the amount
// is zero. Journal "STOCURI"/"STOCK", number "STK-" + the reference. Refuses
// a locked month (new or replaced) with "... — mișcarea de stoc nu poate fi
// postată. ...".
void post_stock_movement(db::Connection& conn, std::string_view company_id, std::string_view document_ref,
                         std::string_view date, std::string_view stock_account, const Decimal& amount,
                         bool receipt, bool delete_only);
// The same with the counter account given (the product type's expense account).
void post_stock_movement(db::Connection& conn, std::string_view company_id, std::string_view document_ref,
                         std::string_view date, std::string_view stock_account, std::string_view counter_account,
                         const Decimal& amount, bool receipt, bool delete_only);
void post_stock_movement(db::Pool& pool, std::string_view company_id, std::string_view document_ref,
                         std::string_view date, std::string_view stock_account, const Decimal& amount,
                         bool receipt, bool delete_only);

// ---- accounts the program itself posts to -------------------------------------

struct StandardAccount {
  const char* code;
  const char* name;
  const char* parent;  // nullptr when none
};
// The accounts beyond the standard chart that the program's own postings use
// (4091, 711, 608, 603, the dividends' 457 and 446, the reception notes' 408,
// the delivery notes' 418, the stock accounts of products and their price
// differences, the fiscal receipts' 5125 and 5328, the disassemblies' 7588,
// and those that only upgrades used to add: 427, 471, 472, 1511–1518, 4282,
// 6812, 7812). Seeding adds them after the standard
// chart; a non-empty chart gains any of them it lacks when first posted to.
const std::vector<StandardAccount>& program_accounts();
bool is_program_account(std::string_view code);

}  // namespace tavorin::ledger
