#include "ledger/closings_store.h"

#include <map>
#include <utility>

#include "ledger/closings.h"
#include "ledger/closings_reads.h"
#include "ledger/posting.h"
#include "support/dates.h"

namespace tavorin::ledger {

using support::Decimal;

namespace {

// 4426 and 4427 over the journals dated from `from` to `to`; the VAT
// settlements counted or left out.
VatBalances read_vat_balances(db::Connection& conn, std::string_view company_id, std::string_view from,
                              std::string_view to, bool with_settlements) {
  auto st = conn.cached(
      "SELECT e.account_code, CAST(e.debit AS TEXT), CAST(e.credit AS TEXT) FROM gl_entry e "
      "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = ?1 AND j.transaction_date >= ?2 "
      "AND j.transaction_date <= ?3 AND (?4 OR j.source_type <> 'VAT_CLOSE') AND e.account_code IN ('4426','4427')");
  st.bind(1, company_id).bind(2, from).bind(3, to).bind(4, with_settlements ? 1 : 0);
  VatBalances out;
  while (st.step()) {
    const Decimal debit = parse_gl_amount(st.opt_text_view(1).value_or(""));
    const Decimal credit = parse_gl_amount(st.opt_text_view(2).value_or(""));
    if (st.get_text(0) == "4427")
      out.collected += credit - debit;
    else
      out.deductible += debit - credit;
  }
  return out;
}

}  // namespace

VatBalances vat_balances(db::Connection& conn, std::string_view company_id, std::string_view from,
                         std::string_view to) {
  return read_vat_balances(conn, company_id, from, to, /*with_settlements=*/false);
}

VatBalances vat_balances_left(db::Connection& conn, std::string_view company_id, std::string_view from,
                              std::string_view to) {
  return read_vat_balances(conn, company_id, from, to, /*with_settlements=*/true);
}

Decimal recoverable_vat_before(db::Connection& conn, std::string_view company_id, std::string_view before) {
  auto st = conn.cached(
      "SELECT CAST(e.debit AS TEXT), CAST(e.credit AS TEXT) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
      "WHERE j.company_id = ?1 AND j.transaction_date < ?2 AND e.account_code = '4424'");
  st.bind(1, company_id).bind(2, before);
  Decimal open;
  while (st.step())
    open += parse_gl_amount(st.opt_text_view(0).value_or("")) - parse_gl_amount(st.opt_text_view(1).value_or(""));
  return open;
}

namespace {

// What 4426 and 4427 hold in one month, from the stored monthly sums.
struct MonthVat {
  std::int64_t deductible = 0, collected = 0;  // in bani: 4426 debit − credit, 4427 credit − debit
  bool irregular = false;                      // a line of no plain amount: only its lines tell
  bool moved = false;                          // some line at all
};

// Whether `first` … `last` are whole months: the first day of one, the last of another.
bool whole_months(std::string_view first, std::string_view last) {
  const auto a = dates::parse_month(first.substr(0, 7));
  const auto b = dates::parse_month(last.substr(0, 7));
  return a && b && first == dates::to_text(dates::month_bounds(*a).first) &&
         last == dates::to_text(dates::month_bounds(*b).last);
}

}  // namespace

std::vector<std::string> open_vat_months(db::Connection& conn, std::string_view company_id, std::string_view from,
                                         std::string_view to) {
  const auto settled = closing_source_ids(conn, company_id, "VAT_CLOSE");
  // The settlement that closes a month: its own, or a longer one that holds
  // the month's last day.
  auto range_of_month = [&](const std::string& first, const std::string& last) {
    std::pair<std::string, std::string> range{first, last};
    for (const auto& id : settled) {
      const auto r = range_of_source_id(id);
      if (r && r->from <= last && last <= r->to) return std::pair<std::string, std::string>{r->from, r->to};
    }
    return range;
  };
  std::vector<std::string> open;
  if (whole_months(from, to)) {
    // Whole months (a year's statements): the stored monthly sums tell which
    // months moved the VAT accounts and what each left, without reading the
    // year's VAT lines twice; a month whose lines the sums cannot add up is
    // read from its lines.
    std::map<std::string, MonthVat> months;
    {
      auto st = conn.cached(
          "SELECT period, account_code, debit_cents, credit_cents, irregular, lines FROM gl_balance "
          "WHERE company_id = ?1 AND account_code IN ('4426','4427')");
      st.bind(1, company_id);
      while (st.step()) {
        MonthVat& m = months[st.get_text(0)];
        const std::int64_t debit = st.get_int(2), credit = st.get_int(3);
        if (st.get_text(1) == "4427") m.collected += credit - debit;
        else m.deductible += debit - credit;
        m.irregular = m.irregular || st.get_int(4) != 0;
        m.moved = m.moved || st.get_int(5) > 0;
      }
    }
    const std::string first_month(from.substr(0, 7)), last_month(to.substr(0, 7));
    for (const auto& [period, sums] : months) {
      if (period < first_month || period > last_month || !sums.moved) continue;
      const auto month = dates::parse_month(period);
      if (!month) continue;
      const auto bounds = dates::month_bounds(*month);
      const auto [range_from, range_to] = range_of_month(dates::to_text(bounds.first), dates::to_text(bounds.last));
      if (whole_months(range_from, range_to)) {
        MonthVat total;
        for (auto it = months.lower_bound(range_from.substr(0, 7));
             it != months.end() && it->first <= range_to.substr(0, 7); ++it) {
          total.collected += it->second.collected;
          total.deductible += it->second.deductible;
          total.irregular = total.irregular || it->second.irregular;
        }
        if (!total.irregular) {
          if (total.collected != 0 || total.deductible != 0) open.push_back(period);
          continue;
        }
      }
      const auto left = vat_balances_left(conn, company_id, range_from, range_to);
      if (!left.collected.round_dp(2).is_zero() || !left.deductible.round_dp(2).is_zero()) open.push_back(period);
    }
    return open;
  }
  // The months that moved the VAT accounts at all; a month without VAT has
  // nothing to close.
  auto st = conn.cached(
      "SELECT DISTINCT substr(j.transaction_date, 1, 7) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
      "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 "
      "AND e.account_code IN ('4426','4427') ORDER BY 1");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> months;
  while (st.step()) months.push_back(st.get_text(0));
  for (const auto& m : months) {
    const auto month = dates::parse_month(m);
    if (!month) continue;
    const auto bounds = dates::month_bounds(*month);
    const auto [range_from, range_to] = range_of_month(dates::to_text(bounds.first), dates::to_text(bounds.last));
    const auto left = vat_balances_left(conn, company_id, range_from, range_to);
    if (!left.collected.round_dp(2).is_zero() || !left.deductible.round_dp(2).is_zero()) open.push_back(m);
  }
  return open;
}

std::string open_vat_months_text(const std::vector<std::string>& months) {
  if (months.empty()) return "";
  std::string list;
  for (const auto& m : months) list += (list.empty() ? "" : ", ") + dates::month_in_words(m);
  return "TVA neînchisă pe " + list +
         ": conturile 4426/4427 au încă sold. Închideți luna (regularizarea TVA 4427 = 4426, diferența în 4423 sau "
         "4424) înainte de depunerea situațiilor financiare.";
}

Decimal result_account_net_credit(db::Connection& conn, std::string_view company_id, std::string_view from,
                                  std::string_view to) {
  // 121 holds a few lines a year (the closings) among all of the year's:
  // reading them through the account index first is what keeps this fast.
  auto st = conn.cached(
      "SELECT CAST(e.debit AS TEXT), CAST(e.credit AS TEXT) FROM gl_entry e CROSS JOIN gl_journal j ON j.id = e.journal_pk "
      "WHERE j.company_id = ?1 AND e.account_code = '121' AND j.transaction_date >= ?2 "
      "AND j.transaction_date <= ?3 AND j.source_type <> 'ANNUAL_CLOSE'");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  Decimal out;
  while (st.step())
    out += parse_gl_amount(st.opt_text_view(1).value_or("")) - parse_gl_amount(st.opt_text_view(0).value_or(""));
  return out;
}

std::vector<std::string> closing_source_ids(db::Connection& conn, std::string_view company_id,
                                            std::string_view source_type) {
  auto st = conn.cached(
      "SELECT source_id FROM gl_journal WHERE company_id = ?1 AND source_type = ?2 ORDER BY source_id");
  st.bind(1, company_id).bind(2, source_type);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

}  // namespace tavorin::ledger
