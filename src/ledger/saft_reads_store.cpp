/*
 * Reads the chart, account and partner nets, a source's treasury account and the period's notes
 * for the audit file, all over the caller's connection. Account nets come from the shared turnover
 * read; partner nets take the stored monthly sums where the range plan allows and read single
 * lines for the rest, or for the whole history when the sums cannot be used. The notes are
 * streamed: rows are gathered until the note changes, its lines are sorted, and the callback gets
 * them before the next note overwrites the buffers. Amounts are added as exact sums, with opening
 * always a part of closing.
 */
#include "ledger/saft_reads.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "db/row.h"
#include "db/row_view.h"
#include "ledger/balances_store.h"
#include "ledger/reports.h"
#include "ledger/reports_store.h"
#include "ledger/standard_accounts.h"

namespace tavorin::ledger {

using db::text_view_or;
using db::text_view_or_none;

std::vector<SaftAccount> saft_chart_accounts(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare(
      "SELECT account_code, account_name, account_class, active FROM chart_of_accounts WHERE company_id = ?1 "
      "ORDER BY account_code");
  st.bind(1, company_id);
  std::vector<SaftAccount> out;
  while (st.step()) {
    SaftAccount a;
    a.code = db::text_or_empty(st, 0);
    a.name = db::text_or_empty(st, 1);
    if (st.column_type(2) == SQLITE_INTEGER) a.account_class = st.get_int(2);
    // Only a stored integer 0 makes an account inactive; NULL or a value of another type leaves it
    // active.
    a.active = !(st.column_type(3) == SQLITE_INTEGER && st.get_int(3) == 0);
    out.push_back(std::move(a));
  }
  // One stored row is enough to keep the standard chart out; the two are never mixed.
  if (!out.empty()) return out;
  // The map puts the codes in ascending order, as the query above does, and try_emplace keeps the
  // first entry of a repeated code, so the standard list wins over the program's. The class is the
  // code's first digit: "5121" gives 5.
  std::map<std::string, SaftAccount> standard;
  for (const auto* list : {&standard_accounts(), &program_accounts()})
    for (const auto& a : *list)
      standard.try_emplace(a.code, SaftAccount{a.code, a.name, a.code[0] - '0', true});
  for (auto& [code, a] : standard) out.push_back(std::move(a));
  return out;
}

// Longest prefix wins: if the lists hold "40" and "401", the code "4011" takes the name of "401".
// An exact match is the longest prefix possible.
std::optional<std::string> plan_account_name(std::string_view code) {
  std::optional<std::string> best;
  std::size_t best_len = 0;
  for (const auto* list : {&standard_accounts(), &program_accounts()})
    for (const auto& a : *list) {
      const std::string_view k(a.code);
      // The strict comparison keeps the first of two equal codes, so the standard list again comes
      // before the program's.
      if (k.size() > best_len && k.size() <= code.size() && code.substr(0, k.size()) == k) {
        best = a.name;
        best_len = k.size();
      }
    }
  return best;
}

std::unordered_map<std::string, AccountNets> saft_account_nets(db::Connection& c, std::string_view company_id,
                                                              std::string_view first, std::string_view last) {
  std::unordered_map<std::string, AccountNets> out;
  for (const auto& [code, t] : read_account_turnover(c, company_id, first, last)) {
    // Closing is derived, not read: an opening of 100 with period debit 50 and credit 30 closes at
    // 120.
    const support::Decimal opening = t.opening_net.value(), debit = t.period_debit.value(),
                           credit = t.period_credit.value();
    out.emplace(code, AccountNets{opening, opening + debit - credit, debit, credit, t.period_lines});
  }
  return out;
}

namespace {

using PartnerSums = std::unordered_map<std::string, std::pair<AmountSum, AmountSum>>;  // opening, closing

// The partners' lines dated up to `last` (of one month only, when given):
// every one into the closing, those before `first` into the opening too.
void partner_nets_from_lines(db::Connection& c, std::string_view company_id, std::string_view first,
                             std::string_view last, bool supplier_side, const balances::Month* month,
                             PartnerSums& sums) {
  // The fourth column tells whether the line is dated before `first`, so one pass fills both sums.
  std::string sql = supplier_side
                        ? "SELECT e.supplier_id, e.debit, e.credit, j.transaction_date < ?2 FROM gl_journal j "
                          "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND "
                          "j.transaction_date <= ?3 AND e.supplier_id IS NOT NULL AND e.supplier_id != ''"
                        : "SELECT e.customer_id, e.debit, e.credit, j.transaction_date < ?2 FROM gl_journal j "
                          "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND "
                          "j.transaction_date <= ?3 AND e.customer_id IS NOT NULL AND e.customer_id != ''";
  // Dates compare as text: "2024-03-05" sorts after its own prefix "2024-03", so the month's text
  // serves as lower bound. The substr test then admits only dates that begin with exactly that
  // month.
  if (month)
    sql += " AND j.transaction_date >= ?4 AND j.transaction_date < ?5 AND substr(j.transaction_date, 1, 7) = ?4";
  auto st = c.prepare(sql);
  st.bind(1, company_id).bind(2, first).bind(3, last);
  // Parameters 4 and 5 exist in the statement only when the month condition was appended.
  if (month) st.bind(4, month->text).bind(5, month->next);
  while (st.step()) {
    const std::string_view key = text_view_or(st, 0);
    // Keeps empty ids out also when a value passes the SQL conditions but reads as empty text.
    if (key.empty()) continue;
    auto& [opening, closing] = sums[std::string(key)];
    const std::string_view debit = text_view_or(st, 1), credit = text_view_or(st, 2);
    // With `first` at 2024-03-01, a debit of 100 on 2024-02-10 enters both sums and a credit of 40
    // on 2024-03-05 only the closing: opening 100, closing 60.
    closing.add(debit);
    closing.subtract_text(credit);
    if (st.get_int(3) != 0) {
      opening.add(debit);
      opening.subtract_text(credit);
    }
  }
}

// The same from the stored monthly sums and the lines of the months the range
// cuts through; false when a stored sum counts an amount only the lines give.
bool partner_nets_from_stored(db::Connection& c, std::string_view company_id, const balances::RangePlan& plan,
                              std::string_view first, std::string_view last, bool supplier_side,
                              PartnerSums& sums) {
  auto st = c.prepare(supplier_side
                          ? "SELECT period, supplier_id, debit_cents, credit_cents, irregular FROM gl_partner_balance "
                            "WHERE company_id = ?1 AND supplier_id <> '' AND period <= ?2 AND lines > 0"
                          : "SELECT period, customer_id, debit_cents, credit_cents, irregular FROM gl_partner_balance "
                            "WHERE company_id = ?1 AND customer_id <> '' AND period <= ?2 AND lines > 0");
  st.bind(1, company_id).bind(2, plan.last_month.text);
  while (st.step()) {
    // One irregular row up to the last month rejects the stored sums altogether, even in a month
    // whose lines would be read anyway. `sums` may be partly filled by then, so the caller must
    // clear it.
    if (st.get_int(4) != 0) return false;
    const balances::Place place = plan.place(text_view_or(st, 0));
    // Months marked Lines are skipped because their lines are added below; taking both would count
    // them twice.
    if (place == balances::Place::Lines || place == balances::Place::After) continue;
    auto& [opening, closing] = sums[std::string(text_view_or(st, 1))];
    // Widened before subtracting, as the difference of two 64-bit values may not fit in 64 bits.
    const __int128 net = static_cast<__int128>(st.get_int(2)) - st.get_int(3);
    closing.add_cents(net);
    if (place == balances::Place::Before) opening.add_cents(net);
  }
  // A cut first month still feeds both sums: with `first` at 2024-03-15, a line of 2024-03-10
  // enters opening and closing, one of 2024-03-20 only the closing.
  if (!plan.first_whole) partner_nets_from_lines(c, company_id, first, last, supplier_side, &plan.first_month, sums);
  // When both ends lie in one month, the check keeps its lines from being added a second time.
  if (!plan.one_month() && !plan.last_whole)
    partner_nets_from_lines(c, company_id, first, last, supplier_side, &plan.last_month, sums);
  return true;
}

}  // namespace

std::unordered_map<std::string, PartnerNets> saft_partner_nets(db::Connection& c, std::string_view company_id,
                                                              std::string_view first, std::string_view last,
                                                              bool supplier_side) {
  PartnerSums sums;
  const auto plan = balances::plan_range(c, company_id, first, last);
  // Without a usable plan or stored sums, every line up to `last` is read instead, from cleared
  // sums so that nothing already added remains.
  if (!plan || !partner_nets_from_stored(c, company_id, *plan, first, last, supplier_side, sums)) {
    sums.clear();
    partner_nets_from_lines(c, company_id, first, last, supplier_side, nullptr, sums);
  }
  std::unordered_map<std::string, PartnerNets> out;
  for (auto& [k, v] : sums) out.emplace(k, PartnerNets{v.first.value(), v.second.value()});
  return out;
}

std::optional<std::string> saft_treasury_account(db::Connection& c, std::string_view company_id,
                                                 std::string_view source_type, std::string_view source_id) {
  auto st = c.cached(
      "SELECT e.account_code FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND "
      "j.source_type = ?2 AND j.source_id = ?3 AND e.account_code LIKE '5%' ORDER BY e.record_id LIMIT 1");
  st.bind(1, company_id).bind(2, source_type).bind(3, source_id);
  if (!st.step() || st.column_type(0) != SQLITE_TEXT) return std::nullopt;
  return db::text_or_empty(st, 0);
}

namespace {

// One line of a note, its texts kept while the note's lines are put in order.
struct KeptLine {
  // Owned copies, because the statement's column views do not outlive its next step.
  std::int64_t record_id = 0;
  std::string account_code, debit, credit, customer, supplier, tax_type, tax_code;
  std::optional<std::string> tax_percentage, tax_base, tax_amount;
};

std::optional<std::string> kept(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}
// The result points into `v`, which must outlive it.
std::optional<std::string_view> view(const std::optional<std::string>& v) {
  return v ? std::optional<std::string_view>(*v) : std::nullopt;
}

}  // namespace

void for_each_saft_ledger_row(db::Connection& c, std::string_view company_id, std::string_view first,
                              std::string_view last, const std::function<void(const SaftLedgerRow&)>& f) {
  // Only the notes' keys are sorted (a sort of the joined lines held every
  // line of the period in memory at once); the notes are then read in that
  // order with their lines, and each note's lines put in order by number
  // here. The keys come back in the inner query's order: each note is
  // checked against the one before it, so an order the engine did not keep
  // fails the file instead of writing it out of order.
  auto st = c.prepare(
      "SELECT j.id, j.journal_id, j.journal_type, j.transaction_id, j.transaction_date, j.description, "
      "j.customer_id, j.supplier_id, e.journal_pk, e.record_id, e.account_code, e.debit, e.credit, e.customer_id, "
      "e.supplier_id, e.tax_type, e.tax_code, e.tax_percentage, e.tax_base, e.tax_amount "
      "FROM (SELECT rowid AS rid FROM gl_journal WHERE company_id = ?1 AND transaction_date >= ?2 AND "
      "transaction_date <= ?3 ORDER BY journal_id, transaction_date, transaction_id, id LIMIT -1) o "
      "CROSS JOIN gl_journal j ON j.rowid = o.rid LEFT JOIN gl_entry e ON e.journal_pk = j.id");
  // LIMIT -1 sets no limit but keeps SQLite from merging the inner query into the join, and CROSS
  // JOIN keeps that query as the outer loop, so notes arrive in sorted order. The LEFT JOIN lets a
  // note without lines through as one row.
  st.bind(1, company_id).bind(2, first).bind(3, last);
  // The note being read: its own columns and its lines.
  std::string pk, code, type, number, date, description, customer, supplier;
  std::vector<KeptLine> lines;
  bool have = false, without_lines = false;
  // Hands the gathered note to the callback. The row's views point into the buffers above, so it
  // must run before they are overwritten.
  auto flush = [&] {
    if (!have) return;
    SaftLedgerRow r;
    r.journal_pk = pk;
    r.journal_code = code;
    r.journal_type = type;
    r.transaction_id = number;
    r.date = date;
    r.description = description;
    r.customer_id = customer;
    r.supplier_id = supplier;
    if (without_lines) {
      f(r);
      return;
    }
    // Lines sharing a number keep the order in which they were read.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const KeptLine& x, const KeptLine& y) { return x.record_id < y.record_id; });
    r.has_line = true;
    for (const KeptLine& l : lines) {
      r.record_id = l.record_id;
      r.account_code = l.account_code;
      r.debit = l.debit;
      r.credit = l.credit;
      r.line_customer = l.customer;
      r.line_supplier = l.supplier;
      r.tax_type = l.tax_type;
      r.tax_code = l.tax_code;
      r.tax_percentage = view(l.tax_percentage);
      r.tax_base = view(l.tax_base);
      r.tax_amount = view(l.tax_amount);
      f(r);
    }
  };
  while (st.step()) {
    const std::string_view row_pk = text_view_or(st, 0);
    // A changed id starts a new note; this relies on the rows of one note arriving together.
    if (!have || row_pk != pk) {
      const std::string_view row_code = text_view_or(st, 1), row_date = text_view_or(st, 4),
                             row_number = text_view_or(st, 3);
      using Key = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>;
      // The key repeats the inner query's sort columns, compared as text, so number "10" comes
      // before "9". After code "A" on 2024-03-05, code "A" on 2024-03-04 throws. The check
      // precedes the flush, so the note held then is not handed out, though earlier ones already
      // were.
      if (have && Key(row_code, row_date, row_number, row_pk) < Key(code, date, number, pk))
        throw db::Error("SAF-T: the ledger's notes were read out of their order");
      flush();
      pk = row_pk;
      code = row_code;
      type = text_view_or(st, 2);
      number = row_number;
      date = row_date;
      description = text_view_or(st, 5);
      customer = text_view_or(st, 6);
      supplier = text_view_or(st, 7);
      lines.clear();
      have = true;
      // The join requires this column to equal the note's id, so NULL here means that no line
      // matched, not a line with missing values.
      without_lines = st.column_type(8) == SQLITE_NULL;
    }
    if (without_lines) continue;
    KeptLine l;
    l.record_id = db::int_or_zero(st, 9);
    l.account_code = text_view_or(st, 10);
    l.debit = text_view_or(st, 11);
    l.credit = text_view_or(st, 12);
    l.customer = text_view_or(st, 13);
    l.supplier = text_view_or(st, 14);
    // A NULL code reads empty; only a value of another kind takes the default.
    if (st.column_type(15) != SQLITE_NULL) l.tax_type = text_view_or(st, 15, "000");
    if (st.column_type(16) != SQLITE_NULL) l.tax_code = text_view_or(st, 16, "000000");
    // These three keep an absent value distinct from an empty text, unlike the columns above.
    l.tax_percentage = kept(text_view_or_none(st, 17));
    l.tax_base = kept(text_view_or_none(st, 18));
    l.tax_amount = kept(text_view_or_none(st, 19));
    lines.push_back(std::move(l));
  }
  // No later row follows to push out the last note; with no rows at all this does nothing.
  flush();
}

}  // namespace tavorin::ledger
