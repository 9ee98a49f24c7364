/*
 * Keeps the stored monthly, yearly and partner sums of the ledger in step with its lines, and
 * checks or rebuilds them from those lines. The planning functions decide which months of a date
 * range may be taken from stored sums and which need their lines read. A Batch sets the triggers
 * aside, gathers the changes in memory and writes them in finish(), within the caller's
 * transaction. The check and the rebuild each read all the lines in question again; the shared
 * helpers for amounts and partner keys make the figures of every path comparable.
 */
#include "ledger/balances_store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

#include "ledger/balances.h"
#include "ledger/reports.h"

namespace tavorin::ledger {

namespace balances {

// Reads just the first seven characters, so the day is not checked. "2024-12-15" gives the text
// "2024-12" and the next month "2025-01"; "2024-13-01" and "2024-00-10" give nothing.
std::optional<Month> month_of(std::string_view date) {
  // The length test must come first, since the code below indexes up to the seventh character.
  if (date.size() < 7 || date[4] != '-') return std::nullopt;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
    year = year * 10 + (date[i] - '0');
  }
  if (date[5] < '0' || date[5] > '1' || date[6] < '0' || date[6] > '9') return std::nullopt;
  const int month = (date[5] - '0') * 10 + (date[6] - '0');
  if (month < 1 || month > 12) return std::nullopt;
  Month m;
  m.text = std::string(date.substr(0, 7));
  // December rolls over into January of the following year.
  const int next_year = month == 12 ? year + 1 : year, next_month = month == 12 ? 1 : month + 1;
  // The year 10000 would have five digits: as text it sorts before "9999", and with its month it
  // would not fit the buffer below.
  if (next_year > 9999) {
    m.next = "9999-99";  // after every date of year 9999
  } else {
    // Seven characters and the closing zero fill the buffer exactly.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d-%02d", next_year, next_month);
    m.next = buf;
  }
  return m;
}

// Tells whether at least one journal lies in the interval, stopping at the first. `to` is always
// excluded; `from` is included unless `after` is set, which serves the question "later than the
// last day". Dates are compared as text, so they must share the year-month-day form.
bool journal_dated_between(db::Connection& c, std::string_view company_id, std::string_view from,
                           std::string_view to, bool after) {
  auto st = c.cached(after ? "SELECT 1 FROM gl_journal WHERE company_id = ?1 AND transaction_date > ?2 "
                             "AND transaction_date < ?3 LIMIT 1"
                           : "SELECT 1 FROM gl_journal WHERE company_id = ?1 AND transaction_date >= ?2 "
                             "AND transaction_date < ?3 LIMIT 1");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return st.step();
}

// Before and After lie outside the range, Inside may use the stored sum, and Lines means a month
// only partly covered. In a range of a single month the first month's test answers, which is why
// plan_range gives both flags the same value.
Place RangePlan::place(std::string_view period) const {
  if (period < first_month.text) return Place::Before;
  if (period == first_month.text) return first_whole ? Place::Inside : Place::Lines;
  if (period < last_month.text) return Place::Inside;
  if (period == last_month.text) return last_whole ? Place::Inside : Place::Lines;
  return Place::After;
}

// For 2024-01-10 to 2024-03-31, a journal on 5 January sends January to its lines; February is
// Inside without a query, and so is March if no journal is dated after the 31st. A range starting
// mid-month can thus still use the stored sum when nothing was booked earlier in that month. A
// reversed range or an unreadable month gives no plan.
std::optional<RangePlan> plan_range(db::Connection& c, std::string_view company_id, std::string_view first,
                                    std::string_view last) {
  if (first > last) return std::nullopt;
  auto f = month_of(first), l = month_of(last);
  if (!f || !l) return std::nullopt;
  RangePlan p{*f, *l};
  // A line of the month whose date sorts outside the range (a day before
  // `first`, after `last`) keeps the month to its lines.
  p.first_whole = !journal_dated_between(c, company_id, p.first_month.text, first);
  // With one month both ends fall in it, so it is whole only if nothing lies before `first` and
  // nothing after `last`. The second query is skipped when the first has already settled it.
  if (p.one_month()) {
    p.first_whole = p.first_whole && !journal_dated_between(c, company_id, last, p.first_month.next, true);
    p.last_whole = p.first_whole;
  } else {
    p.last_whole = !journal_dated_between(c, company_id, last, p.last_month.next, true);
  }
  return p;
}

}  // namespace balances

// ---- check and repair ----------------------------------------------------------

namespace {

// As the triggers read an amount: a plain text as its bani, another text that
// is not blank (spaces only) counted as irregular, anything else 0.
void add_amount_text(std::string_view text, std::int64_t& cents, std::int64_t& irregular) {
  // The result is added only when the text was accepted, so a refused text leaves `cents`
  // untouched.
  std::int64_t c = 0;
  if (plain_gl_cents(text, c)) {
    cents += c;
    return;
  }
  if (text.find_first_not_of(' ') != std::string_view::npos) ++irregular;
}

// The figures of one key. `irregular` counts amounts, not lines: a line with both amounts
// unreadable adds 2 to it and 1 to `lines`.
struct Sums {
  std::int64_t debit = 0, credit = 0, irregular = 0, lines = 0;
  bool operator==(const Sums&) const = default;
  bool empty() const { return debit == 0 && credit == 0 && irregular == 0 && lines == 0; }
};

// As the triggers read an amount: a plain text as its bani, another text that
// is not blank (spaces only) counted as irregular, anything else 0.
void add_amount(const db::Statement& st, int col, std::int64_t& cents, std::int64_t& irregular) {
  // NULL and numeric columns add nothing, not even an irregular amount. The type test also makes
  // sure that the view taken below holds a value.
  if (st.column_type(col) != SQLITE_TEXT) return;
  add_amount_text(*st.opt_text_view(col), cents, irregular);
}

// NULL and any value that is not text become an empty string, so a NULL customer and an empty one
// fall under the same key.
std::string text_at(const db::Statement& st, int col) {
  return st.column_type(col) == SQLITE_TEXT ? std::string(*st.opt_text_view(col)) : std::string();
}

using AccountKey = std::tuple<std::string, std::string>;  // period, account
using PartnerKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;  // + partner, customer, supplier

// Compares the sums the lines give (`want`) with the stored ones (`have`), in both directions.
// `name` turns a key into a difference with its table and key fields filled in.
template <class Key, class Name>
void compare(const std::map<Key, Sums>& want, const std::map<Key, Sums>& have, BalanceCheck& out,
             std::size_t max_listed, Name&& name) {
  auto differ = [&](const Key& k, const Sums& s, const Sums& l) {
    // Every difference is counted, but only the first ones are kept. `out` is shared by the
    // successive comparisons, so `max_listed` limits the list across all the tables together.
    ++out.differences;
    if (out.first_differences.size() >= max_listed) return;
    BalanceDifference d = name(k);
    d.stored_debit = s.debit;
    d.stored_credit = s.credit;
    d.stored_irregular = s.irregular;
    d.stored_lines = s.lines;
    d.lines_debit = l.debit;
    d.lines_credit = l.credit;
    d.lines_irregular = l.irregular;
    d.lines_count = l.lines;
    out.first_differences.push_back(std::move(d));
  };
  for (const auto& [k, l] : want) {
    auto it = have.find(k);
    // A missing stored row is read as zeros. It still shows as a difference, because a key in
    // `want` has at least one line.
    const Sums s = it == have.end() ? Sums{} : it->second;
    if (!(s == l)) differ(k, s, l);
  }
  // The other direction: stored keys without any line. A row that has gone down to zeros is no
  // difference, since it says the same as no row.
  for (const auto& [k, s] : have)
    if (!want.count(k) && !s.empty()) differ(k, s, Sums{});
}

// Lets the callers work on a database that does not have a given table yet, instead of failing
// when they prepare a statement on it.
bool has_table(db::Connection& c, const char* name) {
  auto st = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  st.bind(1, name);
  return st.step();
}

}  // namespace

// Sums the lines of each journal in memory and reads the heading only of those whose two sides
// differ. A journal without lines never enters the map, because of the join.
UnbalancedJournals unbalanced_journals(db::Connection& c, const std::optional<std::string>& company_id,
                                       std::size_t max_listed) {
  UnbalancedJournals out;
  if (!has_table(c, "gl_journal")) return out;
  // Each journal's sums by its row, then its heading read for those that differ.
  std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> sums;
  {
    auto st = c.prepare(std::string("SELECT e.journal_pk, e.debit, e.credit FROM gl_journal j "
                                    "JOIN gl_entry e ON e.journal_pk = j.id") +
                        (company_id ? " WHERE j.company_id = ?1" : ""));
    if (company_id) st.bind(1, *company_id);
    while (st.step()) {
      // A journal seen for the first time starts at zero on both sides, and the two names refer
      // straight into the map.
      auto& [debit, credit] = sums[text_at(st, 0)];
      // Needed by the call but not reported here: an irregular amount simply counts 0, so a
      // journal with such a debit against a credit of 100 is listed as unbalanced.
      std::int64_t irregular = 0;
      add_amount(st, 1, debit, irregular);
      add_amount(st, 2, credit, irregular);
    }
  }
  auto heading = c.prepare("SELECT company_id, journal_id, transaction_date, description FROM gl_journal WHERE id = ?1");
  for (const auto& [pk, dc] : sums) {
    if (dc.first == dc.second) continue;
    ++out.count;
    // The one statement serves every journal, and must be reset before its parameter is bound
    // again.
    heading.reset();
    heading.bind(1, pk);
    // The journal has already been counted, so `count` may exceed the list for this reason as well
    // as for the limit.
    if (!heading.step()) continue;
    out.first.push_back({text_at(heading, 0), text_at(heading, 1), text_at(heading, 2), text_at(heading, 3),
                         dc.first, dc.second});
  }
  // The hash map gives the journals in no useful order. Sorting before the cut makes the kept ones
  // the earliest by date, with the journal id deciding between equal dates.
  std::sort(out.first.begin(), out.first.end(), [](const auto& a, const auto& b) {
    return std::tie(a.date, a.journal_id) < std::tie(b.date, b.journal_id);
  });
  if (out.first.size() > max_listed) out.first.resize(max_listed);
  return out;
}

// For each table it builds a map from the lines and another from the stored rows, then compares
// them. It only reads, and the line and journal figures in the result are filled in along the way.
BalanceCheck check_gl_balances(db::Connection& c, std::string_view company_id, std::size_t max_listed) {
  BalanceCheck out;
  out.unbalanced = unbalanced_journals(c, std::string(company_id), max_listed);
  std::map<AccountKey, Sums> want, have;
  std::map<PartnerKey, Sums> want_p, have_p;
  {
    auto st = c.prepare(
        "SELECT substr(j.transaction_date, 1, 7), e.account_code, e.debit, e.credit, e.partner_cui, e.customer_id, "
        "e.supplier_id FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1");
    st.bind(1, company_id);
    while (st.step()) {
      ++out.lines;
      Sums line;
      line.lines = 1;
      add_amount(st, 2, line.debit, line.irregular);
      add_amount(st, 3, line.credit, line.irregular);
      // Counts the line once, even if both of its amounts are irregular, unlike the sums, which
      // count each amount.
      if (line.irregular != 0) ++out.irregular;
      std::string period = text_at(st, 0), account = text_at(st, 1);
      auto add = [&](Sums& s) {
        s.debit += line.debit;
        s.credit += line.credit;
        s.irregular += line.irregular;
        s.lines += 1;
      };
      const bool has_partner = st.column_type(4) != SQLITE_NULL;
      // The prefix keeps a partner code that is present but empty ("P") apart from no partner code
      // at all (an empty key). A code of 123 becomes "P123".
      std::string partner = has_partner ? "P" + text_at(st, 4) : std::string();
      std::string customer = text_at(st, 5), supplier = text_at(st, 6);
      // Lines without a partner, customer or supplier have no partner sum. This step copies period
      // and account, so it must come before the monthly sum below, which moves them away.
      if (has_partner || !customer.empty() || !supplier.empty())
        add(want_p[{period, account, std::move(partner), std::move(customer), std::move(supplier)}]);
      add(want[{std::move(period), std::move(account)}]);
    }
  }
  {
    auto st = c.prepare(
        "SELECT period, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance WHERE company_id = ?1");
    st.bind(1, company_id);
    while (st.step())
      have[{text_at(st, 0), text_at(st, 1)}] = Sums{st.get_int(2), st.get_int(3), st.get_int(4), st.get_int(5)};
  }
  // The yearly sums: what the lines of each year give, against the stored ones.
  std::map<AccountKey, Sums> want_y, have_y;
  // Without the yearly table both of its maps stay empty, and the last comparison finds nothing to
  // report.
  const bool years = has_table(c, "gl_balance_year");
  if (years) {
    {
      // The years are summed from the lines and not from the stored months, so an error in a
      // monthly sum does not pass into the expected yearly one.
      auto st = c.prepare(
          "SELECT substr(j.transaction_date, 1, 4), e.account_code, e.debit, e.credit FROM gl_journal j "
          "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1");
      st.bind(1, company_id);
      while (st.step()) {
        Sums& s = want_y[{text_at(st, 0), text_at(st, 1)}];
        add_amount(st, 2, s.debit, s.irregular);
        add_amount(st, 3, s.credit, s.irregular);
        s.lines += 1;
      }
    }
    auto st = c.prepare(
        "SELECT year, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance_year WHERE company_id = ?1");
    st.bind(1, company_id);
    while (st.step())
      have_y[{text_at(st, 0), text_at(st, 1)}] = Sums{st.get_int(2), st.get_int(3), st.get_int(4), st.get_int(5)};
  }
  {
    auto st = c.prepare(
        "SELECT period, account_code, partner_key, customer_id, supplier_id, debit_cents, credit_cents, irregular, "
        "lines FROM gl_partner_balance WHERE company_id = ?1");
    st.bind(1, company_id);
    while (st.step())
      have_p[{text_at(st, 0), text_at(st, 1), text_at(st, 2), text_at(st, 3), text_at(st, 4)}] =
          Sums{st.get_int(5), st.get_int(6), st.get_int(7), st.get_int(8)};
  }
  out.sums = static_cast<std::int64_t>(want.size() + want_p.size());
  // The order of the comparisons decides what fills the limited list: months first, then partners,
  // then years.
  compare(want, have, out, max_listed, [](const AccountKey& k) {
    BalanceDifference d;
    d.table = "gl_balance";
    d.period = std::get<0>(k);
    d.account_code = std::get<1>(k);
    return d;
  });
  compare(want_p, have_p, out, max_listed, [](const PartnerKey& k) {
    BalanceDifference d;
    d.table = "gl_partner_balance";
    d.period = std::get<0>(k);
    d.account_code = std::get<1>(k);
    d.partner_key = std::get<2>(k);
    d.customer_id = std::get<3>(k);
    d.supplier_id = std::get<4>(k);
    return d;
  });
  out.sums += static_cast<std::int64_t>(want_y.size());
  compare(want_y, have_y, out, max_listed, [](const AccountKey& k) {
    BalanceDifference d;
    d.table = "gl_balance_year";
    d.period = std::get<0>(k);
    d.account_code = std::get<1>(k);
    return d;
  });
  return out;
}

namespace balances {

namespace {
// Hands the connection back so that the transaction can be checked inside the constructor's
// initialiser list.
db::Connection& in_transaction(db::Connection& tx) {
  db::require_transaction(tx, "balances::Batch");
  return tx;
}
}  // namespace

// Opens the batch by writing the mark row, the same one suspend_gl_balance_triggers writes. From
// here until finish() the stored sums lag behind the lines, and the difference is held in t_.
Batch::Batch(db::Connection& tx) : tx_(in_transaction(tx)), aside_(tx), has_years_(has_table(tx, "gl_balance_year")) {
  tx.cached("INSERT INTO gl_balance_batch (id, open_until) VALUES (1, 2)").run();
}

// Counts a change for the journal's month and leaves the sums alone, while remove() takes off the
// sums and counts no change. The counter rises for a removal too, because it numbers changes and
// not journals.
void Batch::removed(std::string_view company_id, std::string_view date) {
  ++t_.journals_[{std::string(company_id), std::string(date.substr(0, 7))}];
}

// `texts` runs parallel to `entries` and must have at least as many elements, since both are read
// with the same index. The journal counts as one change, whatever its number of lines.
void Turnover::add(const GlJournal& j, const std::vector<GlEntry>& entries, const std::vector<GlEntryTexts>& texts) {
  const std::string period = j.transaction_date.substr(0, 7);
  ++journals_[{j.company_id, period}];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    Sums line;
    line.lines = 1;
    add_amount_text(texts[i].debit, line.debit, line.irregular);
    add_amount_text(texts[i].credit, line.credit, line.irregular);
    auto add = [&](Sums& s) {
      s.debit += line.debit;
      s.credit += line.credit;
      s.irregular += line.irregular;
      s.lines += 1;
    };
    add(sums_[{j.company_id, period, e.account_code}]);
    // An empty customer or supplier id is treated as absent, as it is when the lines are read back
    // from the database. Otherwise the same line would get one key on insertion and another on
    // removal.
    const bool customer = e.customer_id && !e.customer_id->empty(), supplier = e.supplier_id && !e.supplier_id->empty();
    if (e.partner_cui || customer || supplier)
      add(partners_[{j.company_id, e.partner_cui ? "P" + *e.partner_cui : std::string(), e.customer_id.value_or(""),
                     e.supplier_id.value_or(""), period, e.account_code}]);
  }
}

// Adds a separately gathered turnover to the batch key by key; nothing reaches the database before
// finish().
void Batch::add(const Turnover& inserted) {
  auto merge = [](auto& into, const auto& from) {
    for (const auto& [k, s] : from) {
      auto& t = into[k];
      t.debit += s.debit;
      t.credit += s.credit;
      t.irregular += s.irregular;
      t.lines += s.lines;
    }
  };
  merge(t_.sums_, inserted.sums_);
  merge(t_.partners_, inserted.partners_);
  for (const auto& [k, n] : inserted.journals_) t_.journals_[k] += n;
}

// Must be called while the journal and its lines are still in the tables, as it reads their
// amounts from there. It subtracts, so a key may well hold negative figures until finish() adds
// them to the stored row.
void Batch::remove(std::string_view journal_pk) {
  auto st = tx_.cached(
      "SELECT j.company_id, substr(j.transaction_date, 1, 7), e.account_code, e.debit, e.credit, e.partner_cui, "
      "e.customer_id, e.supplier_id FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id WHERE j.id = ?1");
  st.bind(1, journal_pk);
  while (st.step()) {
    Sums line;
    add_amount(st, 3, line.debit, line.irregular);
    add_amount(st, 4, line.credit, line.irregular);
    auto sub = [&](Sums& s) {
      s.debit -= line.debit;
      s.credit -= line.credit;
      s.irregular -= line.irregular;
      s.lines -= 1;
    };
    std::string company = text_at(st, 0), period = text_at(st, 1), account = text_at(st, 2);
    const bool has_partner = st.column_type(5) != SQLITE_NULL;
    std::string customer = text_at(st, 6), supplier = text_at(st, 7);
    // The partner key copies company, period and account, and the monthly key below then moves
    // them; the two steps cannot be swapped.
    if (has_partner || !customer.empty() || !supplier.empty())
      sub(t_.partners_[{company, has_partner ? "P" + text_at(st, 5) : std::string(), std::move(customer),
                        std::move(supplier), period, account}]);
    sub(t_.sums_[{std::move(company), std::move(period), std::move(account)}]);
  }
}

// Writes the gathered differences on top of the stored rows: a key with 500 stored and -200
// gathered ends at 300, and a key not stored yet gets a new row. A second call does nothing. The
// batch is marked closed only at the very end, so it still counts as open if a write throws.
void Batch::finish() {
  if (!open_) return;
  auto up = tx_.cached(
      "INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, lines) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (company_id, period, account_code) DO UPDATE SET "
      "debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents, "
      "irregular = irregular + excluded.irregular, lines = lines + excluded.lines");
  for (const auto& [k, s] : t_.sums_) {
    // A journal taken out and put back with the same figures cancels to zero, and then its row
    // need not be touched.
    if (s.debit == 0 && s.credit == 0 && s.irregular == 0 && s.lines == 0) continue;
    up.bind(1, std::get<0>(k)).bind(2, std::get<1>(k)).bind(3, std::get<2>(k));
    up.bind(4, s.debit).bind(5, s.credit).bind(6, s.irregular).bind(7, s.lines);
    up.run();
    // The statement is run once per key and must be reset before the next values are bound.
    up.reset();
  }
  // The yearly sums move with the months, as the triggers set aside would move them.
  if (has_years_) {
    auto year = tx_.cached(
        "INSERT INTO gl_balance_year (company_id, year, account_code, debit_cents, credit_cents, irregular, lines) "
        "VALUES (?1, substr(?2, 1, 4), ?3, ?4, ?5, ?6, ?7) ON CONFLICT (company_id, year, account_code) DO UPDATE SET "
        "debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents, "
        "irregular = irregular + excluded.irregular, lines = lines + excluded.lines");
    // Goes over the monthly differences again, and the SQL cuts the period to its year. January
    // with 100 and February with 50 meet in the same yearly row and add 150 to it.
    for (const auto& [k, s] : t_.sums_) {
      if (s.debit == 0 && s.credit == 0 && s.irregular == 0 && s.lines == 0) continue;
      year.bind(1, std::get<0>(k)).bind(2, std::get<1>(k)).bind(3, std::get<2>(k));
      year.bind(4, s.debit).bind(5, s.credit).bind(6, s.irregular).bind(7, s.lines);
      year.run();
      year.reset();
    }
  }
  auto pup = tx_.cached(
      "INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, account_code, "
      "debit_cents, credit_cents, irregular, lines) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
      "ON CONFLICT (company_id, partner_key, customer_id, supplier_id, period, account_code) DO UPDATE SET "
      "debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents, "
      "irregular = irregular + excluded.irregular, lines = lines + excluded.lines");
  // The partner keys are ordered company, partner, customer, supplier, period, account, and the
  // bindings follow that order; the period comes fifth here, not second as in the monthly sums.
  for (const auto& [k, s] : t_.partners_) {
    if (s.debit == 0 && s.credit == 0 && s.irregular == 0 && s.lines == 0) continue;
    pup.bind(1, std::get<0>(k)).bind(2, std::get<1>(k)).bind(3, std::get<2>(k)).bind(4, std::get<3>(k));
    pup.bind(5, std::get<4>(k)).bind(6, std::get<5>(k));
    pup.bind(7, s.debit).bind(8, s.credit).bind(9, s.irregular).bind(10, s.lines);
    pup.run();
    pup.reset();
  }
  auto ch = tx_.cached(
      "INSERT INTO gl_journal_changes (company_id, period, changes) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (company_id, period) DO UPDATE SET changes = changes + excluded.changes");
  // These counters are written even where the sums cancelled out, so a month whose journals were
  // replaced by equal ones still shows a change.
  for (const auto& [k, n] : t_.journals_) {
    ch.bind(1, k.first).bind(2, k.second).bind(3, n);
    ch.run();
    ch.reset();
  }
  // The mark goes only after every difference has been written, and must be gone before the
  // commit.
  tx_.cached("DELETE FROM gl_balance_batch").run();
  aside_.restore();
  open_ = false;
}

}  // namespace balances

// Unlike a Batch, this gathers no differences, so nothing makes up at `resume` for lines changed
// in between. On a database without the mark table it does nothing.
void suspend_gl_balance_triggers(db::Connection& tx) {
  db::require_transaction(tx, "suspend_gl_balance_triggers");
  if (has_table(tx, "gl_balance_batch")) tx.cached("INSERT INTO gl_balance_batch (id, open_until) VALUES (1, 2)").run();
}

// Deletes whatever mark is there, so a call with none set changes nothing.
void resume_gl_balance_triggers(db::Connection& tx) {
  db::require_transaction(tx, "resume_gl_balance_triggers");
  if (has_table(tx, "gl_balance_batch")) tx.cached("DELETE FROM gl_balance_batch").run();
}

namespace {

// The yearly sums made again from the monthly ones (the triggers have moved
// them along with the months' rebuild; this makes them exact whatever they held).
void rebuild_year_sums(db::Connection& c, const std::optional<std::string>& company_id) {
  // Leaves a database without the yearly table as it is.
  if (!has_table(c, "gl_balance_year")) return;
  // The deletion and the insertion below must cover the same company, or all of them. The
  // parameter exists in the SQL only when a company is given, and is bound only then.
  auto del = c.prepare(std::string("DELETE FROM gl_balance_year") + (company_id ? " WHERE company_id = ?1" : ""));
  if (company_id) del.bind(1, *company_id);
  del.run();
  // Reads the monthly sums, so these must already be complete: the periods "2024-01" and "2024-02"
  // both group under "2024".
  auto ins = c.prepare(
      std::string("INSERT INTO gl_balance_year (company_id, year, account_code, debit_cents, credit_cents, irregular, "
                  "lines) SELECT company_id, substr(period, 1, 4), account_code, SUM(debit_cents), SUM(credit_cents), "
                  "SUM(irregular), SUM(lines) FROM gl_balance") +
      (company_id ? " WHERE company_id = ?1" : "") + " GROUP BY company_id, substr(period, 1, 4), account_code");
  if (company_id) ins.bind(1, *company_id);
  ins.run();
}

}  // namespace

// Both monthly tables must exist, otherwise nothing is changed and the answer is 0. The sums are
// all gathered in memory before the old rows are deleted.
std::int64_t rebuild_gl_balances(db::Connection& c, const std::optional<std::string>& company_id) {
  db::require_transaction(c, "rebuild_gl_balances");
  if (!has_table(c, "gl_balance") || !has_table(c, "gl_partner_balance")) return 0;
  // Summed here in one pass over the lines, read as the triggers read them,
  // then written whole: faster than the database's grouping of a million
  // lines, and the same sums.
  std::map<balances::Batch::AccountKey, balances::Batch::Sums> sums;
  std::map<balances::Batch::PartnerKey, balances::Batch::Sums> partners;
  {
    auto st = c.prepare(std::string("SELECT j.company_id, substr(j.transaction_date, 1, 7), e.account_code, e.debit, "
                                     "e.credit, e.partner_cui, e.customer_id, e.supplier_id FROM gl_journal j "
                                     "JOIN gl_entry e ON e.journal_pk = j.id") +
                         (company_id ? " WHERE j.company_id = ?1" : ""));
    if (company_id) st.bind(1, *company_id);
    std::string company, period, account;
    // Points at the sum used last. It stays valid while further keys are inserted, because a
    // std::map does not move its elements.
    balances::Batch::Sums* last = nullptr;
    while (st.step()) {
      std::int64_t debit = 0, credit = 0, irregular = 0;
      add_amount(st, 3, debit, irregular);
      add_amount(st, 4, credit, irregular);
      auto add = [&](balances::Batch::Sums& t) {
        t.debit += debit;
        t.credit += credit;
        t.irregular += irregular;
        t.lines += 1;
      };
      // Views into the current row, enough to compare with the last key without copying. They do
      // not outlast the next step, which is why the key is kept in the three strings above.
      const std::string_view co = st.column_type(0) == SQLITE_TEXT ? *st.opt_text_view(0) : std::string_view();
      const std::string_view pe = st.column_type(1) == SQLITE_TEXT ? *st.opt_text_view(1) : std::string_view();
      const std::string_view ac = st.column_type(2) == SQLITE_TEXT ? *st.opt_text_view(2) : std::string_view();
      // Consecutive lines often share their sum: the last one is tried first.
      if (!last || co != company || pe != period || ac != account) {
        // Copied only when the key changes. The first line always comes through here, since `last`
        // is still null.
        company = co;
        period = pe;
        account = ac;
        last = &sums[{company, period, account}];
      }
      add(*last);
      const bool has_partner = st.column_type(5) != SQLITE_NULL;
      std::string customer = text_at(st, 6), supplier = text_at(st, 7);
      if (has_partner || !customer.empty() || !supplier.empty())
        add(partners[{company, has_partner ? "P" + text_at(st, 5) : std::string(), std::move(customer),
                      std::move(supplier), period, account}]);
    }
  }
  const char* where = company_id ? " WHERE company_id = ?1" : "";
  // All rows in scope go first, including those whose lines no longer exist. The inserts below
  // have no conflict clause, so a row left behind under the same key would stand in their way.
  for (const char* table : {"gl_balance", "gl_partner_balance"}) {
    auto del = c.prepare(std::string("DELETE FROM ") + table + where);
    if (company_id) del.bind(1, *company_id);
    del.run();
  }
  // Counts the monthly and the partner rows; the yearly ones are not part of the answer.
  std::int64_t rows = 0;
  auto ins = c.prepare(
      "INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, lines) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  for (const auto& [k, t] : sums) {
    ins.bind(1, std::get<0>(k)).bind(2, std::get<1>(k)).bind(3, std::get<2>(k));
    ins.bind(4, t.debit).bind(5, t.credit).bind(6, t.irregular).bind(7, t.lines);
    rows += ins.run();
    ins.reset();
  }
  auto pins = c.prepare(
      "INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, account_code, "
      "debit_cents, credit_cents, irregular, lines) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  for (const auto& [k, t] : partners) {
    pins.bind(1, std::get<0>(k)).bind(2, std::get<1>(k)).bind(3, std::get<2>(k)).bind(4, std::get<3>(k));
    pins.bind(5, std::get<4>(k)).bind(6, std::get<5>(k));
    pins.bind(7, t.debit).bind(8, t.credit).bind(9, t.irregular).bind(10, t.lines);
    rows += pins.run();
    pins.reset();
  }
  // Has to come last, as the years are summed from the monthly rows just written.
  rebuild_year_sums(c, company_id);
  return rows;
}

}  // namespace tavorin::ledger
