/*
 * Keeps the general ledger's journals, their lines and the month locks in the database, and reads
 * them back for the closings and the commands. The write functions that take a connection demand
 * an open transaction, so that several of them can form one change; the overloads that take a pool
 * fetch a connection themselves. A document's journal is replaced by delete_source_journal, then
 * insert_gl_journal, then insert_gl_entry for each line, with the locks checked on the way.
 * GlJournalWriter is the faster path with the same SQL, and leaves those checks and the chart's
 * accounts to its caller. Net amounts for the closings come from the stored monthly sums where
 * these can be used, otherwise from the lines.
 */
#include "ledger/ledger_store.h"

#include <map>

#include "ledger/balances_store.h"
#include "ledger/journal_lines.h"
#include "ledger/reports.h"
#include "ledger/source_journals.h"
#include "db/period_locks.h"
#include "db/row.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"

namespace tavorin::ledger {

// ---- journals and entries ------------------------------------------------------

namespace {

// The parameters are bound by number in two places, insert_gl_journal and bind_journal_row. A
// change in the column list has to be made in both, or values land in the wrong columns.
constexpr const char* kInsertJournal =
    "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
    "description, source_type, source_id, customer_id, supplier_id) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)";
// Bound by number in insert_gl_entry and in bind_line_row, which must both follow this column
// order.
constexpr const char* kInsertLine =
    "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, partner_cui, customer_id, "
    "supplier_id, tax_type, tax_code, tax_percentage, tax_base, tax_amount, amount_fx_foreign, currency_code) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16)";

}  // namespace

// Writes the header only. It has to come before the journal's lines, which refer to it by its id
// and find their company through it.
void insert_gl_journal(db::Connection& conn, const GlJournal& j) {
  db::require_transaction(conn, "insert_gl_journal");
  // The engines check date and lock themselves, with their own words; this
  // keeps the books sound if one forgets.
  if (!dates::parse_date(j.transaction_date))
    throw AppError::validation(invalid_date_text("Data documentului", j.transaction_date));
  // Has to follow the date check: a text shorter than seven characters has no month and would pass
  // the lock check unnoticed.
  ensure_period_unlocked(conn, j.company_id, j.transaction_date, "nota contabilă nu poate fi postată");
  auto st = conn.cached(kInsertJournal);
  st.bind(1, j.id).bind(2, j.company_id).bind(3, j.journal_id).bind(4, j.journal_type).bind(5, j.transaction_id);
  st.bind(6, j.transaction_date).bind(7, j.description).bind(8, j.source_type).bind(9, j.source_id);
  st.bind(10, j.customer_id).bind(11, j.supplier_id);
  st.run();
}

namespace {

// Adds a program account the company's chart lacks, when the chart has any
// account at all: an empty chart stays seedable and gets it with the seeding.
void add_program_account_if_missing(db::Connection& conn, std::string_view journal_pk, std::string_view code) {
  db::require_transaction(conn, "add_program_account_if_missing");
  // A code that is not among the program's accounts matches nothing here, and the function ends
  // without writing.
  for (const auto& a : program_accounts()) {
    if (code != a.code) continue;
    const std::int64_t now = now_unix();
    auto st = conn.cached(
        "INSERT OR IGNORE INTO chart_of_accounts (id, company_id, account_code, account_name, account_class, "
        "parent_code, active, created_at, updated_at) "
        "SELECT ?1, j.company_id, ?2, ?3, ?4, ?5, 1, ?6, ?6 FROM gl_journal j WHERE j.id = ?7 "
        "AND EXISTS (SELECT 1 FROM chart_of_accounts c WHERE c.company_id = j.company_id)");
    // The company is read from the stored journal, so if that journal is not yet written the
    // SELECT gives no row and no account is added. The account's class is the first digit of its
    // code: a code that begins with 4 gets class 4.
    st.bind(1, new_id()).bind(2, a.code).bind(3, a.name).bind(4, static_cast<std::int64_t>(a.code[0] - '0'));
    if (a.parent)
      st.bind(5, a.parent);
    else
      st.bind_null(5);
    st.bind(6, now).bind(7, journal_pk);
    st.run();
    return;
  }
}

}  // namespace

// Writes one line and then sees to its account. The journal's header must already be stored in the
// same transaction.
void insert_gl_entry(db::Connection& conn, std::string_view journal_pk, const GlEntry& e) {
  db::require_transaction(conn, "insert_gl_entry");
  {
    const GlEntryTexts t = gl_entry_texts(e);
    auto st = conn.cached(kInsertLine);
    st.bind(1, e.id).bind(2, journal_pk).bind(3, e.record_id).bind(4, e.account_code);
    st.bind(5, t.debit).bind(6, t.credit);
    st.bind(7, e.partner_cui).bind(8, e.customer_id).bind(9, e.supplier_id);
    st.bind(10, e.tax_type).bind(11, e.tax_code).bind(12, e.tax_percentage).bind(13, e.tax_base).bind(14, e.tax_amount);
    st.bind(15, t.fx).bind(16, e.currency_code);
    st.run();
  }
  // Accounts that the program does not define are left alone here, even when the chart lacks them;
  // list_manual_journals shows such a line without a name.
  if (is_program_account(e.account_code)) add_program_account_if_missing(conn, journal_pk, e.account_code);
}

// Turns the amounts into the texts that are stored. The foreign amount stays absent when the line
// has none, which keeps "no foreign amount" apart from a foreign amount of zero.
GlEntryTexts gl_entry_texts(const GlEntry& e) {
  GlEntryTexts t{gl_amount_text(e.debit), gl_amount_text(e.credit), std::nullopt};
  if (e.amount_fx_foreign) t.fx = gl_amount_text(*e.amount_fx_foreign);
  return t;
}

// The comma operator runs the transaction check before the first statement is fetched, then yields
// that statement. Both statements are held for the writer's life, so that each journal costs only
// binding and running.
GlJournalWriter::GlJournalWriter(db::Connection& tx)
    : journal_((db::require_transaction(tx, "GlJournalWriter"), tx.cached(kInsertJournal))),
      line_(tx.cached(kInsertLine)) {}

// Only binds, in the order of kInsertJournal; running and resetting the statement are the caller's
// part, as in GlJournalWriter::insert.
void bind_journal_row(db::Statement& st, const GlJournal& j) {
  st.bind_in_place(1, j.id).bind_in_place(2, j.company_id).bind_in_place(3, j.journal_id);
  st.bind_in_place(4, j.journal_type).bind_in_place(5, j.transaction_id).bind_in_place(6, j.transaction_date);
  st.bind_in_place(7, j.description).bind_in_place(8, j.source_type).bind_in_place(9, j.source_id);
  st.bind_in_place(10, j.customer_id).bind_in_place(11, j.supplier_id);
}

// Takes the amount texts ready made instead of formatting them here, so a large run can prepare
// them before it holds the write lock. The numbers follow the column order of kInsertLine.
void bind_line_row(db::Statement& st, const std::string& journal_pk, const GlEntry& e, const GlEntryTexts& t) {
  st.bind_in_place(1, e.id).bind_in_place(2, journal_pk).bind(3, e.record_id).bind_in_place(4, e.account_code);
  st.bind_in_place(5, t.debit).bind_in_place(6, t.credit);
  st.bind_in_place(7, e.partner_cui).bind_in_place(8, e.customer_id).bind_in_place(9, e.supplier_id);
  st.bind_in_place(10, e.tax_type).bind_in_place(11, e.tax_code).bind_in_place(12, e.tax_percentage);
  st.bind_in_place(13, e.tax_base).bind_in_place(14, e.tax_amount).bind_in_place(15, t.fx);
  st.bind_in_place(16, e.currency_code);
}

// Precondition: texts holds one element for each entry, in the same order, since both are read
// with the same index. Neither the date, nor the month's lock, nor the program's accounts are
// looked at here; the caller checks the months first and adds the accounts itself, for instance
// with add_program_accounts.
void GlJournalWriter::insert(const GlJournal& j, const std::vector<GlEntry>& entries,
                             const std::vector<GlEntryTexts>& texts) {
  bind_journal_row(journal_, j);
  journal_.run();
  // SQLite refuses new bindings on a statement that has been stepped and not reset, so without
  // this the next journal could not be bound. The same holds for the line statement in the loop.
  journal_.reset();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    bind_line_row(line_, j.id, entries[i], texts[i]);
    line_.run();
    line_.reset();
  }
}

// Does for a whole journal what insert_gl_entry does after each line, for journals written through
// GlJournalWriter. The journal must be stored first, because the company is read from it.
void add_program_accounts(db::Connection& conn, std::string_view journal_pk, const std::vector<GlEntry>& entries) {
  for (const auto& e : entries)
    if (is_program_account(e.account_code)) add_program_account_if_missing(conn, journal_pk, e.account_code);
}

// Two kinds of "no date" are kept apart: nothing at all means that there is no such journal, an
// empty string that the journal exists with a null date. delete_source_journal relies on this to
// tell a missing journal from an undated one.
std::optional<std::string> source_journal_date(db::Connection& conn, std::string_view company_id,
                                               std::string_view source_type, std::string_view source_id) {
  auto st = conn.cached(
      "SELECT transaction_date FROM gl_journal WHERE company_id=?1 AND source_type=?2 AND source_id=?3 LIMIT 1");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  if (!st.step()) return std::nullopt;
  return st.is_null(0) ? std::string() : st.get_text(0);
}

// Answers nothing when the document has no journal, and an empty list when its journal has no
// lines. The lines come in the order of their record_id.
std::optional<std::vector<StoredGlLine>> source_journal_lines(db::Connection& conn, std::string_view company_id,
                                                              std::string_view source_type,
                                                              std::string_view source_id) {
  auto j = conn.cached("SELECT id FROM gl_journal WHERE company_id=?1 AND source_type=?2 AND source_id=?3 LIMIT 1");
  j.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  if (!j.step()) return std::nullopt;
  const std::string pk = j.get_text(0);
  auto st = conn.cached(
      "SELECT record_id, account_code, debit, credit FROM gl_entry WHERE journal_pk=?1 ORDER BY record_id");
  st.bind(1, pk);
  std::vector<StoredGlLine> out;
  while (st.step()) {
    StoredGlLine l;
    l.record_id = st.get_int(0);
    l.account_code = st.is_null(1) ? std::string() : st.get_text(1);
    l.debit = gl_amount_column(st, 2);
    l.credit = gl_amount_column(st, 3);
    out.push_back(std::move(l));
  }
  return out;
}

// Answers the date the removed journal had, so that the caller knows which month lost it, or
// nothing when there was no journal.
std::optional<std::string> delete_source_journal(db::Connection& conn, std::string_view company_id,
                                                 std::string_view source_type, std::string_view source_id) {
  db::require_transaction(conn, "delete_source_journal");
  auto date = source_journal_date(conn, company_id, source_type, source_id);
  if (!date) {
    // Nothing to remove, yet the document is gone: a long reader that saw it
    // must not book it after this.
    auto st = conn.cached(
        "INSERT INTO gl_journal_changes (company_id, period, changes) VALUES (?1, '', 1) "
        "ON CONFLICT (company_id, period) DO UPDATE SET changes = changes + 1");
    // With no journal there is no month to count the change under, so it goes under the empty
    // period: 1 the first time, then 2, and so on. journal_changes includes that row whatever
    // range it is asked for, so the text a reader compares differs afterwards.
    st.bind(1, company_id);
    st.run();
    return std::nullopt;
  }
  // The month checked is that of the stored journal, not of the document as it is now. A document
  // moved from a locked March to an open April is therefore still refused.
  ensure_period_unlocked(conn, company_id, *date, "nota contabilă nu poate fi ștearsă");
  auto st = conn.cached("DELETE FROM gl_journal WHERE company_id=?1 AND source_type=?2 AND source_id=?3");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  st.run();
  return date;
}

// Makes a text of change counters that can be compared with one taken earlier: if they differ,
// something was counted in between. For 2024-01 to 2024-03 it may read "=4;2024-01=7;2024-03=2;",
// where the first item is the empty period and February has no counter yet. Months are compared as
// text, which works because they are zero padded.
std::string journal_changes(db::Connection& conn, std::string_view company_id, std::string_view first_month,
                            std::string_view last_month, const std::set<std::string>& extra_months) {
  std::string out;
  auto st = conn.cached(
      "SELECT period, changes FROM gl_journal_changes WHERE company_id = ?1 AND "
      "(period = '' OR (period >= ?2 AND period <= ?3)) ORDER BY period");
  st.bind(1, company_id).bind(2, first_month).bind(3, last_month);
  while (st.step()) out += db::text_or_empty(st, 0) + "=" + std::to_string(st.get_int(1)) + ";";
  // Months outside the range are looked up one by one, and one without a counter is written as 0,
  // for instance "2023-12=0;". The set keeps them sorted, so equal counters give equal texts.
  auto one = conn.cached("SELECT changes FROM gl_journal_changes WHERE company_id = ?1 AND period = ?2");
  for (const auto& m : extra_months) {
    // The empty period and the months of the range are already in the text from the first query.
    if (m.empty() || (m >= first_month && m <= last_month)) continue;
    one.bind(1, company_id).bind(2, m);
    out += m + "=" + (one.step() ? std::to_string(one.get_int(0)) : std::string("0")) + ";";
    one.reset();
  }
  return out;
}

// ---- period locks --------------------------------------------------------------

void ensure_period_unlocked(db::Connection& conn, std::string_view company_id, std::string_view date,
                            std::string_view what) {
  // A text too short to hold a month counts as unlocked. Callers that need a real date have to
  // check it themselves beforehand, as insert_gl_journal does.
  if (date.size() < 7) return;
  const std::string_view period = date.substr(0, 7);
  if (db::period_lock_exists(conn, company_id, period))
    throw AppError::validation(locked_period_text(conn, company_id, period, what));
}

// Both ends are cut to their month, so 2024-01-20 to 2024-03-05 asks about the whole of January,
// February and March. The months come in ascending order, which ensure_periods_unlocked relies on.
std::vector<std::string> locked_periods_between(db::Connection& conn, std::string_view company_id,
                                                std::string_view from, std::string_view to) {
  auto st = conn.cached(
      "SELECT period FROM period_locks WHERE company_id = ?1 AND period >= SUBSTR(?2, 1, 7) "
      "AND period <= SUBSTR(?3, 1, 7) ORDER BY period");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// The answer holds for the moment of the read only. A writer that depends on it should ask again
// on its own transaction through the overload above.
std::vector<std::string> locked_periods_between(db::Pool& pool, std::string_view company_id,
                                                std::string_view from, std::string_view to) {
  auto c = pool.acquire();
  return locked_periods_between(*c, company_id, from, to);
}

void ensure_periods_unlocked(db::Connection& conn, std::string_view company_id, std::string_view from,
                             std::string_view to, std::string_view what) {
  // The refusal names the earliest locked month alone: with 2024-02 and 2024-05 locked, the text
  // speaks of 2024-02.
  const auto locked = locked_periods_between(conn, company_id, from, to);
  if (!locked.empty()) throw AppError::validation(locked_period_text(conn, company_id, locked.front(), what));
}

// An existing lock of the month wins silently and keeps all its values; a caller that must know
// whether it got the lock uses take_period_lock. The row is written without held_for, so settling
// or releasing held locks never touches it.
void insert_period_lock(db::Connection& conn, std::string_view company_id, std::string_view period,
                        std::string_view source, const std::optional<std::string>& locked_by,
                        const std::optional<std::string>& note) {
  db::require_transaction(conn, "insert_period_lock");
  auto st = conn.cached(
      "INSERT INTO period_locks (id, company_id, period, locked_at, source, locked_by, note) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(company_id, period) DO NOTHING");
  st.bind(1, new_id()).bind(2, company_id).bind(3, period).bind(4, now_unix()).bind(5, source);
  st.bind(6, locked_by).bind(7, note);
  st.run();
}

void insert_period_lock(db::Pool& pool, std::string_view company_id, std::string_view period,
                        std::string_view source, const std::optional<std::string>& locked_by,
                        const std::optional<std::string>& note) {
  db::with_transaction(pool,
                       [&](db::Connection& c) { insert_period_lock(c, company_id, period, source, locked_by, note); });
}

// True only if this call inserted the lock. When the month was already locked, by hand or for
// another holder, the row stays as it was and the answer is false. The held_for mark stays on the
// row until settle_held_period_locks clears it or release_held_period_locks deletes the row.
bool take_period_lock(db::Connection& conn, std::string_view company_id, std::string_view period,
                      std::string_view source, std::string_view held_for) {
  db::require_transaction(conn, "take_period_lock");
  auto st = conn.cached(
      "INSERT INTO period_locks (id, company_id, period, locked_at, source, held_for) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(company_id, period) DO NOTHING");
  st.bind(1, new_id()).bind(2, company_id).bind(3, period).bind(4, now_unix()).bind(5, source).bind(6, held_for);
  return st.run() > 0;
}

// Turns the holder's locks into lasting ones: with the mark gone, a later release no longer finds
// them. The company is not part of the condition, so a mark must not be shared by holders of
// different companies.
void settle_held_period_locks(db::Connection& conn, std::string_view held_for) {
  db::require_transaction(conn, "settle_held_period_locks");
  conn.cached("UPDATE period_locks SET held_for = NULL WHERE held_for = ?1").bind(1, held_for).run();
}

// Gives back only the locks that still carry this mark. In SQL a null equals nothing, so settled
// locks and those made by insert_period_lock stay.
void release_held_period_locks(db::Connection& conn, std::string_view held_for) {
  db::require_transaction(conn, "release_held_period_locks");
  conn.cached("DELETE FROM period_locks WHERE held_for = ?1").bind(1, held_for).run();
}

// Each holder appears once, however many months it holds, and holders of all companies are listed
// together.
std::vector<std::string> period_lock_holders(db::Connection& conn) {
  auto st = conn.cached("SELECT DISTINCT held_for FROM period_locks WHERE held_for IS NOT NULL");
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// ---- balances for the closings -------------------------------------------------

std::vector<NetDebitRow> net_debit_by_account(db::Connection& conn, std::string_view company_id,
                                              std::string_view from, std::string_view to) {
  std::map<std::string, std::string> names;
  {
    auto st = conn.cached("SELECT account_code, account_name FROM chart_of_accounts WHERE company_id = ?1");
    st.bind(1, company_id);
    while (st.step()) {
      auto code = st.opt_text_view(0);
      auto name = st.opt_text_view(1);
      names.emplace(code ? std::string(*code) : std::string(), name ? std::string(*name) : std::string());
    }
  }
  // Summed here, exactly: the database would sum the stored texts as floating
  // point. The range's whole months come from the stored monthly sums (less
  // the closings of profit and loss booked in them, a few journals found
  // through the source index), a month the range cuts through from its lines.
  std::map<std::string, AmountSum> sums;
  // Without a month it reads the whole range; with one, only the part of that month inside the
  // range, as the bounds on from and to stay in force. For a range that begins on 2024-03-10,
  // March gives its lines from the 10th on. Closings of profit and loss are left out in both
  // cases.
  auto from_lines = [&](const balances::Month* month) {
    std::string sql =
        "SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
        "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 "
        "AND j.source_type <> 'PNL_CLOSE' AND (e.account_code LIKE '6%' OR e.account_code LIKE '7%')";
    if (month)
      sql += " AND j.transaction_date >= ?4 AND j.transaction_date < ?5 AND substr(j.transaction_date, 1, 7) = ?4";
    auto st = conn.cached(sql);
    st.bind(1, company_id).bind(2, from).bind(3, to);
    if (month) st.bind(4, month->text).bind(5, month->next);
    while (st.step()) {
      auto code = st.opt_text_view(0);
      auto d = st.opt_text_view(1);
      auto c = st.opt_text_view(2);
      AmountSum& sum = sums[code ? std::string(*code) : std::string()];
      // Debit adds and credit subtracts, so an account with 500.00 debit and 120.00 credit ends at
      // 380.00, and one with mostly credits ends below zero.
      sum.add(d ? *d : std::string_view());
      sum.subtract_text(c ? *c : std::string_view());
    }
  };
  // Answers false when the stored sums cannot be used. By then it may have added some months to
  // sums, so the caller has to empty them before it starts again.
  auto from_stored = [&](const balances::RangePlan& plan) {
    auto st = conn.cached(
        "SELECT period, account_code, debit_cents, credit_cents, irregular FROM gl_balance WHERE company_id = ?1 "
        "AND period >= ?2 AND period <= ?3 AND (account_code LIKE '6%' OR account_code LIKE '7%') AND lines > 0");
    st.bind(1, company_id).bind(2, plan.first_month.text).bind(3, plan.last_month.text);
    while (st.step()) {
      // Tested before the month's place in the range, so an irregular row in a month that the
      // range cuts through also sends the whole calculation to the lines.
      if (st.get_int(4) != 0) return false;
      // Months that are not wholly inside are passed over here and read from their lines further
      // down; taking both would count them twice.
      if (plan.place(*st.opt_text_view(0)) != balances::Place::Inside) continue;
      // Widened before the subtraction, so that the difference of two 64-bit sums cannot overflow.
      sums[st.get_text(1)].add_cents(static_cast<__int128>(st.get_int(2)) - st.get_int(3));
    }
    auto closings = conn.cached(
        "SELECT substr(j.transaction_date, 1, 7), e.account_code, e.debit, e.credit FROM gl_journal j "
        "INDEXED BY idx_gl_journal_source JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.source_type = 'PNL_CLOSE' "
        "AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 "
        "AND (e.account_code LIKE '6%' OR e.account_code LIKE '7%')");
    closings.bind(1, company_id).bind(2, from).bind(3, to);
    while (closings.step()) {
      // Only closings in the whole months are taken back, since from_lines already leaves them out
      // of the others.
      if (plan.place(*closings.opt_text_view(0)) != balances::Place::Inside) continue;
      auto d = closings.opt_text_view(2);
      auto c = closings.opt_text_view(3);
      AmountSum& sum = sums[closings.get_text(1)];
      // The signs are the reverse of those in from_lines, because this undoes what the stored sums
      // contain. Costs of 1000.00 closed by a credit of 1000.00 stand at 0 in the stored sums;
      // adding that credit back gives 1000.00 again.
      sum.subtract_text(d ? *d : std::string_view());
      sum.add(c ? *c : std::string_view());
    }
    if (!plan.first_whole) from_lines(&plan.first_month);
    // When the range lies in a single month, that month is the first and the last at once, and
    // reading it here too would double its lines.
    if (!plan.one_month() && !plan.last_whole) from_lines(&plan.last_month);
    return true;
  };
  const auto plan = balances::plan_range(conn, company_id, from, to);
  if (!plan || !from_stored(*plan)) {
    // Drops whatever from_stored added before it gave up; the lines of the whole range are then
    // read afresh.
    sums.clear();
    from_lines(nullptr);
  }
  std::vector<NetDebitRow> out;
  for (auto& [code, amount] : sums) {
    const Decimal sum = amount.value();
    if (sum.is_zero()) continue;
    // An account missing from the chart is listed under its code instead of a name. The test for
    // zero above uses the exact sum, before rounding to two decimals, and the rows come in
    // ascending order of code.
    auto it = names.find(code);
    out.push_back({code, it == names.end() ? code : it->second, sum.round_dp(2)});
  }
  return out;
}

std::vector<NetDebitRow> net_debit_by_account(db::Pool& pool, std::string_view company_id, std::string_view from,
                                              std::string_view to) {
  auto c = pool.acquire();
  return net_debit_by_account(*c, company_id, from, to);
}

}  // namespace tavorin::ledger

namespace tavorin::ledger {

// ---- period lock commands ------------------------------------------------------

Json PeriodLock::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["period"] = period;
  j["lockedAt"] = locked_at;
  j["source"] = source;
  j["lockedBy"] = db::json_or_null(locked_by);
  j["note"] = db::json_or_null(note);
  return j;
}

// Newest month first. The held_for mark is not read, so a lock still held for a running job looks
// the same here as a lasting one.
std::vector<PeriodLock> list_period_locks(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT id, company_id, period, locked_at, source, locked_by, note FROM period_locks WHERE company_id = ?1 "
      "ORDER BY period DESC");
  st.bind(1, company_id);
  std::vector<PeriodLock> out;
  db::NamedRow r(st);
  while (st.step())
    out.push_back({r.text("id"), r.text("company_id"), r.text("period"), r.integer("locked_at"), r.text("source"),
                   r.opt_text("locked_by"), r.opt_text("note")});
  return out;
}

// RETURNING gives one row for each lock deleted, so the answer is true exactly when there was one.
// Stepping until no row is left also brings the statement to its end.
bool delete_period_lock(db::Connection& conn, std::string_view company_id, std::string_view period) {
  db::require_transaction(conn, "delete_period_lock");
  auto st = conn.prepare("DELETE FROM period_locks WHERE company_id = ?1 AND period = ?2 RETURNING id");
  st.bind(1, company_id).bind(2, period);
  bool removed = false;
  while (st.step()) removed = true;
  return removed;
}


// ---- manual journals -----------------------------------------------------------

std::vector<ManualJournal> list_manual_journals(db::Pool& pool, std::string_view company_id, std::string_view from,
                                                std::string_view to) {
  auto c = pool.acquire();
  // One read transaction, so the notes and their lines are of one moment.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  // The notes are collected first and their statement is closed with the inner block; the lines
  // are then read note by note on the same snapshot.
  std::vector<ManualJournal> out;
  {
    auto st = c->prepare(
        "SELECT j.source_id, j.journal_id, j.transaction_date, COALESCE(j.description,'') AS description "
        "FROM gl_journal j WHERE j.company_id=?1 AND j.source_type='MANUAL' AND j.transaction_date BETWEEN ?2 AND ?3 "
        "ORDER BY j.transaction_date DESC, j.source_id");
    st.bind(1, company_id).bind(2, from).bind(3, to);
    // Columns are found by name, which is why the COALESCE expression above needs its alias.
    db::NamedRow r(st);
    while (st.step())
      out.push_back({r.text("source_id"), r.text("journal_id"), r.text("transaction_date"), r.text("description"), {}});
  }
  for (auto& m : out) {
    // The left join keeps a line whose account is not in the company's chart; its name is then
    // absent.
    auto st = c->cached(
        "SELECT e.account_code, a.account_name, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = "
        "e.journal_pk LEFT JOIN chart_of_accounts a ON a.company_id = j.company_id AND a.account_code = e.account_code "
        "WHERE j.company_id=?1 AND j.source_type='MANUAL' AND j.source_id=?2 ORDER BY e.record_id");
    st.bind(1, company_id).bind(2, m.source_id);
    db::NamedRow r(st);
    while (st.step())
      m.lines.push_back({r.text("account_code"), r.opt_text("account_name"), r.text("debit"), r.text("credit")});
  }
  tx.commit();
  return out;
}

bool delete_manual_journal(db::Pool& pool, std::string_view company_id, std::string_view source_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    auto date = source_journal_date(c, company_id, "MANUAL", source_id);
    // An unknown note ends here, before delete_source_journal, which would otherwise count a
    // change for a document that never had a journal.
    if (!date) return false;
    ensure_period_unlocked(c, company_id, *date, "nota contabilă nu poate fi ștearsă");
    delete_source_journal(c, company_id, "MANUAL", source_id);
    return true;
  });
}


// Lists the documents that have a journal of this type, in the order of their ids; a null id comes
// out as an empty string.
std::vector<std::string> source_journal_ids(db::Connection& conn, std::string_view company_id,
                                            std::string_view source_type) {
  auto st = conn.cached("SELECT source_id FROM gl_journal WHERE company_id=?1 AND source_type=?2 ORDER BY source_id");
  st.bind(1, company_id).bind(2, source_type);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::text_or_empty(st, 0));
  return out;
}

}  // namespace tavorin::ledger
