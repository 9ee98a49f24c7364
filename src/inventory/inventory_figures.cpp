/*
 * Works out stock-taking amounts in memory, without touching the database. Each counted line gets
 * a signed difference, negative for a shortage; stored lines are then summed per account for the
 * register, and account changes become balanced debit and credit lines. The posting code feeds the
 * last two steps and saves or posts what they return.
 */
#include "inventory/inventory_figures.h"

#include <algorithm>
#include <map>


namespace tavorin::inventory {

using support::Rounding;

Decimal round_money(const Decimal& v) { return v.round_dp(2, Rounding::HalfAwayFromZero); }

LineValues line_values(const Decimal& book_qty, const Decimal& counted_qty, const Decimal& unit_price,
                       const Decimal& book_value) {
  LineValues v;
  v.book_value = round_money(book_value);
  const Decimal delta = counted_qty - book_qty;
  // The share below divides by the book quantity, so it needs one above zero; other cases go by
  // unit price.
  if (delta.is_negative() && !book_qty.is_zero() && !book_qty.is_negative()) {
    // A count is never below zero, so at most the whole book quantity is missing.
    const Decimal missing = delta.abs() < book_qty ? delta.abs() : book_qty;
    // Book 3, counted 2, value 10.00: 1 × 10.00 ÷ 3 gives -3.33 and leaves 6.67. Counted 0 takes
    // the whole 10.00 without dividing, so no rounding remainder stays behind.
    v.difference = -(missing == book_qty ? v.book_value : Decimal::divide(missing * v.book_value, book_qty, 2));
  } else {
    v.difference = round_money(delta * unit_price);
  }
  v.counted_value = v.book_value + v.difference;
  return v;
}

std::vector<RegisterGroup> register_groups(const std::vector<InventoryLine>& lines) {
  // std::map orders std::string keys bytewise, as the register wants.
  std::map<std::string, RegisterGroup> groups;
  for (const auto& l : lines) {
    auto& g = groups[l.account_code];
    g.account_code = l.account_code;
    g.book_value += stored_decimal(l.value_contabila);
    g.counted_value += stored_decimal(l.value_inventar);
    g.difference += stored_decimal(l.diff_value);
    if (l.diff_cause && !l.diff_cause->empty()) g.cause = *l.diff_cause;
  }
  std::vector<RegisterGroup> out;
  out.reserve(groups.size());
  for (auto& [_, g] : groups) out.push_back(std::move(g));
  return out;
}

std::string recap_text(std::string_view account_code, std::string_view reference_date) {
  return "Stoc ct. " + std::string(account_code) + " (inventariere " + std::string(reference_date) + ")";
}

std::vector<ledger::GlPostingLine> inventory_note_lines(const std::vector<AccountChange>& changes) {
  std::vector<ledger::GlPostingLine> out;
  struct Sides {
    Decimal credited, debited;
  };
  std::vector<std::pair<std::string, Sides>> counters;  // in the order first named
  auto sides_of = [&](const std::string& counter) -> Sides& {
    for (auto& [account, sides] : counters)
      if (account == counter) return sides;
    // The reference points into the vector and holds only until the next new counter account is
    // added, so it is fetched afresh for each change.
    return counters.emplace_back(counter, Sides{}).second;
  };
  for (const auto& c : changes) {
    Sides& s = sides_of(c.counter_account.empty() ? std::string("607") : c.counter_account);
    if (c.amount.is_negative()) {
      out.push_back({c.account_code, Decimal(), c.amount.abs()});
      s.credited += c.amount.abs();
    } else {
      out.push_back({c.account_code, c.amount, Decimal()});
      s.debited += c.amount;
    }
  }
  for (const auto& [counter, s] : counters) {
    // Changes of -30 and +10 against 607 give S = 30 and P = 10, so 607 is debited with 20 and the
    // note balances at 30 on each side.
    if (s.credited > s.debited) {
      out.push_back({counter, s.credited - s.debited, Decimal()});
    } else if (s.debited > s.credited) {
      out.push_back({counter, Decimal(), s.debited - s.credited});
    } else if (!s.credited.is_zero()) {
      out.push_back({counter, s.credited, Decimal()});
      out.push_back({counter, Decimal(), s.debited});
    }
  }
  return out;
}

}  // namespace tavorin::inventory
