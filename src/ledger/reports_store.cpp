#include "ledger/reports_store.h"

#include "ledger/balances_store.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace tavorin::ledger {

namespace {

std::string_view text_view_of(const db::Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return {};
  return *st.opt_text_view(col);
}

std::string owned_text(const db::Statement& st, int col) { return std::string(text_view_of(st, col)); }

std::optional<std::string> opt_owned_text(const db::Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return std::nullopt;
  return std::string(*st.opt_text_view(col));
}

// Per-account sums while the rows stream by: consecutive lines often share an
// account, so the last one found is tried first.
template <class T>
class ByAccount {
 public:
  T& at(std::string_view code) {
    if (last_ && last_code_ == code) return *last_;
    auto it = map_.find(std::string(code));
    if (it == map_.end()) it = map_.emplace(std::string(code), T{}).first;
    last_ = &it->second;
    last_code_ = it->first;
    return *last_;
  }
  std::map<std::string, T> ordered() && {
    std::map<std::string, T> out;
    for (auto& [k, v] : map_) out.emplace(k, std::move(v));
    return out;
  }

 private:
  std::unordered_map<std::string, T> map_;
  T* last_ = nullptr;
  std::string_view last_code_;
};

}  // namespace

AccountNames read_account_names(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare("SELECT account_code, account_name FROM chart_of_accounts WHERE company_id = ?1");
  st.bind(1, company_id);
  AccountNames names;
  while (st.step()) names[owned_text(st, 0)] = owned_text(st, 1);
  return names;
}

namespace {

// Adds each line read (account, debit, credit, before the range) to its
// account: into the opening when it comes before the range, else into the
// period's debit, credit and line count.
void add_line_turnover(db::Statement& st, ByAccount<AccountTurnover>& sums) {
  while (st.step()) {
    AccountTurnover& t = sums.at(text_view_of(st, 0));
    const std::string_view debit = text_view_of(st, 1), credit = text_view_of(st, 2);
    if (st.get_int(3) != 0) {
      t.opening_net.add(debit);
      t.opening_net.subtract_text(credit);
    } else {
      t.period_debit.add(debit);
      t.period_credit.add(credit);
      ++t.period_lines;
    }
  }
}

// The turnover from the lines themselves: every line up to `last`, those
// before `first` into the opening.
void turnover_from_lines(db::Connection& c, std::string_view company_id, std::string_view first,
                         std::string_view last, ByAccount<AccountTurnover>& sums) {
  auto st = c.prepare(
      "SELECT e.account_code, e.debit, e.credit, j.transaction_date < ?2 FROM gl_journal j "
      "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date <= ?3");
  st.bind(1, company_id).bind(2, first).bind(3, last);
  add_line_turnover(st, sums);
}

// The lines of one month the range cuts through: those before `first` into
// the opening, those up to `last` into the period, later ones left out.
void turnover_of_month(db::Connection& c, std::string_view company_id, const balances::Month& month,
                       std::string_view first, std::string_view last, ByAccount<AccountTurnover>& sums) {
  auto st = c.cached(
      "SELECT e.account_code, e.debit, e.credit, j.transaction_date < ?2 FROM gl_journal j "
      "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date >= ?4 "
      "AND j.transaction_date < ?5 AND substr(j.transaction_date, 1, 7) = ?4 AND j.transaction_date <= ?3");
  st.bind(1, company_id).bind(2, first).bind(3, last).bind(4, month.text).bind(5, month.next);
  add_line_turnover(st, sums);
}

// The stored sums of the history up to `last_month`, for openings that begin
// in `from_year` or later: the years before it from their yearly sums (each
// then wholly before every range read), from it on the months themselves. A
// yearly sum is handed over with the year as its period and `whole_year` set.
// The rows with lines only; false (and the reading stopped) at the first that
// counts an amount text only the lines can give exactly.
template <class Each>
bool each_stored_sum(db::Connection& c, std::string_view company_id, std::string_view from_year,
                     std::string_view last_month, Each&& each) {
  auto years = c.cached(
      "SELECT year, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance_year "
      "WHERE company_id = ?1 AND year < ?2 AND lines > 0");
  years.bind(1, company_id).bind(2, from_year);
  while (years.step()) {
    if (years.get_int(4) != 0) return false;
    each(true, text_view_of(years, 0), text_view_of(years, 1), years.get_int(2), years.get_int(3), years.get_int(5));
  }
  auto months = c.cached(
      "SELECT period, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance "
      "WHERE company_id = ?1 AND period >= ?2 AND period <= ?3 AND lines > 0");
  months.bind(1, company_id).bind(2, from_year).bind(3, last_month);
  while (months.step()) {
    if (months.get_int(4) != 0) return false;
    each(false, text_view_of(months, 0), text_view_of(months, 1), months.get_int(2), months.get_int(3),
         months.get_int(5));
  }
  return true;
}

// The year a plan's first month is in: the stored sums of the years before it lie wholly before the range.
std::string_view first_year(const balances::RangePlan& plan) {
  return std::string_view(plan.first_month.text).substr(0, 4);
}

// One stored sum (a month's, or a whole year's before the range) into a
// range's turnover: the opening for what lies before the range, the period's
// figures for a whole month inside it; a month the range cuts through is read
// from its lines instead, and what lies after is left out.
void add_stored(ByAccount<AccountTurnover>& sums, const balances::RangePlan& plan, bool whole_year,
                std::string_view period, std::string_view account, std::int64_t debit, std::int64_t credit,
                std::int64_t lines) {
  const balances::Place place = whole_year ? balances::Place::Before : plan.place(period);
  if (place == balances::Place::Lines || place == balances::Place::After) return;
  AccountTurnover& t = sums.at(account);
  if (place == balances::Place::Before) {
    t.opening_net.add_cents(static_cast<__int128>(debit) - credit);
  } else {
    t.period_debit.add_cents(debit);
    t.period_credit.add_cents(credit);
    t.period_lines += lines;
  }
}

// The turnover from the stored monthly sums and the lines of the months the
// range cuts through; false (and nothing to rely on in `sums`) when a stored
// sum counts an amount text that only the lines can give exactly.
bool turnover_from_stored(db::Connection& c, std::string_view company_id, const balances::RangePlan& plan,
                          std::string_view first, std::string_view last, ByAccount<AccountTurnover>& sums) {
  const bool stored = each_stored_sum(
      c, company_id, first_year(plan), plan.last_month.text,
      [&](bool whole_year, std::string_view period, std::string_view account, std::int64_t debit,
          std::int64_t credit, std::int64_t lines) {
        add_stored(sums, plan, whole_year, period, account, debit, credit, lines);
      });
  if (!stored) return false;
  if (!plan.first_whole) turnover_of_month(c, company_id, plan.first_month, first, last, sums);
  if (!plan.one_month() && !plan.last_whole) turnover_of_month(c, company_id, plan.last_month, first, last, sums);
  return true;
}

}  // namespace

namespace {

void take_out_sources(db::Connection& c, std::string_view company_id, std::string_view first, std::string_view last,
                      const std::vector<std::string>& excluded, ByAccount<AccountTurnover>& sums);

}  // namespace

std::map<std::string, AccountTurnover> read_account_turnover(db::Connection& c, std::string_view company_id,
                                                             std::string_view first, std::string_view last,
                                                             const std::vector<std::string>& excluded) {
  // The opening is the stored sums of the months before the range, the
  // period those of its whole months; the lines are read only for a month
  // the range cuts through (or for every line, when the stored sums cannot
  // stand for them).
  ByAccount<AccountTurnover> sums;
  const auto plan = balances::plan_range(c, company_id, first, last);
  if (!plan || !turnover_from_stored(c, company_id, *plan, first, last, sums)) {
    sums = ByAccount<AccountTurnover>();
    turnover_from_lines(c, company_id, first, last, sums);
  }
  take_out_sources(c, company_id, first, last, excluded, sums);
  return std::move(sums).ordered();
}

std::vector<std::map<std::string, AccountTurnover>> read_account_turnovers(db::Connection& c,
                                                                           std::string_view company_id,
                                                                           const std::vector<TurnoverRange>& ranges) {
  // Each range's opening sums every stored month before it: over a long history
  // that read is the work, so the stored sums are read once for all the ranges,
  // each row placed by every range's plan as read_account_turnover places it.
  std::vector<balances::RangePlan> plans;
  std::string latest;
  for (const auto& range : ranges) {
    auto plan = balances::plan_range(c, company_id, range.first, range.last);
    if (!plan) break;
    if (plan->last_month.text > latest) latest = plan->last_month.text;
    plans.push_back(std::move(*plan));
  }
  std::vector<ByAccount<AccountTurnover>> sums(ranges.size());
  bool stored = plans.size() == ranges.size() && !ranges.empty();
  if (stored) {
    std::string_view earliest = first_year(plans.front());
    for (const auto& plan : plans) earliest = std::min(earliest, first_year(plan));
    stored = each_stored_sum(
        c, company_id, earliest, latest,
        [&](bool whole_year, std::string_view period, std::string_view account, std::int64_t debit,
            std::int64_t credit, std::int64_t lines) {
          for (std::size_t i = 0; i < plans.size(); ++i)
            add_stored(sums[i], plans[i], whole_year, period, account, debit, credit, lines);
        });
  }
  std::vector<std::map<std::string, AccountTurnover>> out;
  out.reserve(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const auto& [first, last, excluded] = ranges[i];
    if (!stored) {
      out.push_back(read_account_turnover(c, company_id, first, last, excluded));
      continue;
    }
    const auto& plan = plans[i];
    if (!plan.first_whole) turnover_of_month(c, company_id, plan.first_month, first, last, sums[i]);
    if (!plan.one_month() && !plan.last_whole) turnover_of_month(c, company_id, plan.last_month, first, last, sums[i]);
    take_out_sources(c, company_id, first, last, excluded, sums[i]);
    out.push_back(std::move(sums[i]).ordered());
  }
  return out;
}

namespace {

void take_out_sources(db::Connection& c, std::string_view company_id, std::string_view first, std::string_view last,
                      const std::vector<std::string>& excluded, ByAccount<AccountTurnover>& sums) {
  // The journals of the excluded source types are then taken back out, as the
  // VAT reconciliation takes out the VAT closings: they are few, and found
  // through the source index (named: by the date index the planner would walk
  // every journal of the history). A type named twice is taken out once.
  const std::set<std::string> types(excluded.begin(), excluded.end());
  for (const std::string& type : types) {
    auto out = c.prepare(
        "SELECT e.account_code, e.debit, e.credit, j.transaction_date < ?2 FROM gl_journal j "
        "INDEXED BY idx_gl_journal_source "
        "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.source_type = ?4 "
        "AND j.transaction_date <= ?3");
    out.bind(1, company_id).bind(2, first).bind(3, last).bind(4, type);
    while (out.step()) {
      AccountTurnover& t = sums.at(text_view_of(out, 0));
      const std::string_view debit = text_view_of(out, 1), credit = text_view_of(out, 2);
      if (out.get_int(3) != 0) {
        t.opening_net.subtract_text(debit);
        t.opening_net.add(credit);
      } else {
        t.period_debit.subtract_text(debit);
        t.period_credit.subtract_text(credit);
        --t.period_lines;
      }
    }
  }
}

}  // namespace

void for_each_register_line(db::Connection& c, std::string_view company_id, std::string_view from,
                            std::string_view to, const std::function<void(const RegisterLineView&)>& f,
                            std::int64_t offset, std::int64_t limit) {
  auto st = c.prepare(
      "SELECT j.transaction_date, j.journal_id, j.transaction_id, j.description, e.account_code, e.debit, e.credit, "
      "j.source_type, j.source_id FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = ?1 "
      "AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 ORDER BY j.transaction_date, j.transaction_id, "
      "e.record_id LIMIT ?4 OFFSET ?5");
  st.bind(1, company_id).bind(2, from).bind(3, to).bind(4, limit).bind(5, offset);
  while (st.step()) {
    f(RegisterLineView{text_view_of(st, 0), text_view_of(st, 1), text_view_of(st, 2), text_view_of(st, 3),
                       text_view_of(st, 4), text_view_of(st, 5), text_view_of(st, 6), text_view_of(st, 7),
                       text_view_of(st, 8)});
  }
}

std::vector<std::pair<std::string, std::string>> read_register_sources(db::Connection& c, std::string_view company_id,
                                                                       std::string_view from, std::string_view to) {
  auto st = c.prepare(
      "SELECT DISTINCT source_type, source_id FROM gl_journal WHERE company_id = ?1 AND transaction_date >= ?2 "
      "AND transaction_date <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::pair<std::string, std::string>> out;
  while (st.step()) out.emplace_back(std::string(text_view_of(st, 0)), std::string(text_view_of(st, 1)));
  return out;
}

namespace {

// The opening nets from the lines: those dated before `to_before`, of the
// month `month` only when one is given; with a partner, its own lines.
void opening_from_lines(db::Connection& c, std::string_view company_id, std::string_view to_before,
                        const std::optional<balances::Month>& month, const std::optional<std::string>& partner,
                        ByAccount<AmountSum>& sums) {
  std::string sql;
  if (month) {
    sql = "SELECT e.account_code, e.debit, e.credit FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
          "WHERE j.company_id = ?1 AND j.transaction_date >= ?4 AND j.transaction_date < ?2 "
          "AND substr(j.transaction_date, 1, 7) = ?4";
    if (partner) sql += " AND e.partner_cui = ?3";
  } else if (partner) {
    // A partner's lines are few among the company's: they are found through
    // the partner code first (CROSS JOIN keeps that order), the journal after.
    sql = "SELECT e.account_code, e.debit, e.credit FROM gl_entry e CROSS JOIN gl_journal j "
          "ON j.id = e.journal_pk WHERE e.partner_cui = ?3 AND j.company_id = ?1 AND j.transaction_date < ?2";
  } else {
    sql = "SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j "
          "ON j.id = e.journal_pk WHERE j.company_id = ?1 AND j.transaction_date < ?2";
  }
  auto st = c.prepare(sql);
  st.bind(1, company_id).bind(2, to_before);
  if (partner) st.bind(3, *partner);
  if (month) st.bind(4, month->text);
  while (st.step()) {
    AmountSum& s = sums.at(text_view_of(st, 0));
    s.add(text_view_of(st, 1));
    s.subtract_text(text_view_of(st, 2));
  }
}

// The stored sums of the months before `month`; false when one of them
// counts an amount text only the lines give exactly.
bool opening_from_stored(db::Connection& c, std::string_view company_id, const balances::Month& month,
                         const std::optional<std::string>& partner, ByAccount<AmountSum>& sums) {
  auto st = c.prepare(partner ? "SELECT account_code, debit_cents, credit_cents, irregular FROM gl_partner_balance "
                                "WHERE company_id = ?1 AND partner_key = 'P' || ?3 AND period < ?2 AND lines > 0"
                              : "SELECT account_code, debit_cents, credit_cents, irregular FROM gl_balance "
                                "WHERE company_id = ?1 AND period < ?2 AND lines > 0");
  st.bind(1, company_id).bind(2, month.text);
  if (partner) st.bind(3, *partner);
  while (st.step()) {
    if (st.get_int(3) != 0) return false;
    sums.at(text_view_of(st, 0)).add_cents(static_cast<__int128>(st.get_int(1)) - st.get_int(2));
  }
  return true;
}

}  // namespace

std::map<std::string, Decimal> read_opening_nets(db::Connection& c, std::string_view company_id,
                                                 std::string_view from, const std::optional<std::string>& partner) {
  // The months before the one of `from` from their stored sums, the days of
  // that month before `from` from their lines.
  ByAccount<AmountSum> sums;
  const auto month = balances::month_of(from);
  if (month && opening_from_stored(c, company_id, *month, partner, sums)) {
    if (balances::journal_dated_between(c, company_id, month->text, from))
      opening_from_lines(c, company_id, from, month, partner, sums);
  } else {
    sums = ByAccount<AmountSum>();
    opening_from_lines(c, company_id, from, std::nullopt, partner, sums);
  }
  std::map<std::string, Decimal> out;
  for (auto& [code, sum] : std::move(sums).ordered()) out.emplace(code, sum.rounded());
  return out;
}

namespace {

// The ledger line of a statement's columns from `at` on: journal_pk,
// transaction_date, journal_id, transaction_id, description, account_code,
// debit, credit, partner_cui, amount_fx_foreign, currency_code, source_type,
// source_id.
LedgerLine ledger_line_of(const db::Statement& st, int at) {
  LedgerLine l;
  l.journal_pk = owned_text(st, at);
  l.date = owned_text(st, at + 1);
  l.journal_code = owned_text(st, at + 2);
  l.transaction_id = owned_text(st, at + 3);
  l.description = owned_text(st, at + 4);
  l.account_code = owned_text(st, at + 5);
  l.debit = read_gl_amount(text_view_of(st, at + 6));
  l.credit = read_gl_amount(text_view_of(st, at + 7));
  l.partner_cui = opt_owned_text(st, at + 8);
  l.amount_fx_foreign = opt_owned_text(st, at + 9);
  l.currency_code = opt_owned_text(st, at + 10);
  l.source_type = owned_text(st, at + 11);
  l.source_id = owned_text(st, at + 12);
  return l;
}

constexpr const char* kLedgerLineCols =
    "e.journal_pk, j.transaction_date, j.journal_id, j.transaction_id, j.description, e.account_code, "
    "e.debit, e.credit, e.partner_cui, e.amount_fx_foreign, e.currency_code, j.source_type, j.source_id";

// A list of row numbers or texts as the JSON array json_each reads.
template <typename T>
std::string json_list(const std::vector<T>& items) {
  Json a = Json::array();
  for (const auto& i : items) a.push_back(i);
  return a.dump();
}

}  // namespace

std::vector<LedgerLine> read_ledger_lines(db::Connection& c, std::string_view company_id, std::string_view from,
                                          std::string_view to, const std::optional<std::string>& partner) {
  std::string sql =
      "SELECT e.journal_pk, j.transaction_date, j.journal_id, j.transaction_id, j.description, e.account_code, "
      "e.debit, e.credit, e.partner_cui, e.amount_fx_foreign, e.currency_code, j.source_type, j.source_id "
      "FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = ?1 AND j.transaction_date >= ?2 "
      "AND j.transaction_date <= ?3";
  if (partner) sql += " AND e.journal_pk IN (SELECT journal_pk FROM gl_entry WHERE partner_cui = ?4)";
  sql += " ORDER BY j.transaction_date, j.transaction_id, e.record_id, e.rowid";
  auto st = c.prepare(sql);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  if (partner) st.bind(4, *partner);
  std::vector<LedgerLine> lines;
  while (st.step()) lines.push_back(ledger_line_of(st, 0));
  return lines;
}

void for_each_ledger_step(db::Connection& c, std::string_view company_id, std::string_view from,
                          std::string_view before, std::string_view to,
                          const std::function<bool(const LedgerStep&)>& f) {
  auto st = c.cached(
      "SELECT e.rowid, e.account_code, e.debit, e.credit FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
      "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date < ?3 AND j.transaction_date <= ?4 "
      "ORDER BY j.transaction_date, j.transaction_id, e.record_id, e.rowid");
  st.bind(1, company_id).bind(2, from).bind(3, before).bind(4, to);
  while (st.step())
    if (!f(LedgerStep{st.get_int(0), text_view_of(st, 1), text_view_of(st, 2), text_view_of(st, 3)})) break;
}

std::optional<std::map<std::pair<std::string, std::string>, MonthAccountSums>> read_month_sums(
    db::Connection& c, std::string_view company_id, std::string_view first_month, std::string_view last_month) {
  auto st = c.cached(
      "SELECT period, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance "
      "WHERE company_id = ?1 AND period >= ?2 AND period <= ?3 AND lines > 0");
  st.bind(1, company_id).bind(2, first_month).bind(3, last_month);
  std::map<std::pair<std::string, std::string>, MonthAccountSums> out;
  while (st.step()) {
    if (st.get_int(4) != 0) return std::nullopt;
    out[{owned_text(st, 0), owned_text(st, 1)}] = MonthAccountSums{st.get_int(2), st.get_int(3), st.get_int(5)};
  }
  return out;
}

std::map<std::int64_t, LedgerLine> read_ledger_lines_at(db::Connection& c, const std::vector<std::int64_t>& rowids) {
  auto st = c.prepare(std::string("SELECT e.rowid, ") + kLedgerLineCols +
                      " FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
                      "WHERE e.rowid IN (SELECT value FROM json_each(?1))");
  st.bind(1, json_list(rowids));
  std::map<std::int64_t, LedgerLine> out;
  while (st.step()) out.emplace(st.get_int(0), ledger_line_of(st, 1));
  return out;
}

std::vector<LedgerLine> read_journal_lines(db::Connection& c, const std::vector<std::string>& journal_pks) {
  auto st = c.prepare(
      "SELECT journal_pk, account_code, debit, credit FROM gl_entry "
      "WHERE journal_pk IN (SELECT value FROM json_each(?1))");
  st.bind(1, json_list(journal_pks));
  std::vector<LedgerLine> out;
  while (st.step()) {
    LedgerLine l;
    l.journal_pk = owned_text(st, 0);
    l.account_code = owned_text(st, 1);
    l.debit = read_gl_amount(text_view_of(st, 2));
    l.credit = read_gl_amount(text_view_of(st, 3));
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace tavorin::ledger
