#pragma once
// How the ledger's readers use the stored monthly sums (balances.h): a range
// of dates is read from the sums of its whole months and of the months before
// it, and only a month the range cuts through is read from its lines. Dates
// are compared as the stored texts, as every ledger read compares them, and a
// stored sum stands for exactly the lines whose date begins with its month.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::ledger::balances {

// A real month "YYYY-MM" and the month after it.
struct Month {
  std::string text, next;
};
// The month a date text begins with; none when its first seven characters are
// not a real month.
std::optional<Month> month_of(std::string_view date);

// True when the company has a journal dated from `from` (included) to `to`
// (excluded); `after` makes the lower bound excluded.
bool journal_dated_between(db::Connection& c, std::string_view company_id, std::string_view from,
                           std::string_view to, bool after = false);

// Where the stored sum of a month falls for a range [first, last].
enum class Place {
  Before,  // every line of it is dated before `first`
  Inside,  // every line of it is dated within the range
  Lines,   // the range cuts through it: its lines are read instead
  After    // every line of it is dated after `last`
};

struct RangePlan {
  Month first_month, last_month;
  bool first_whole = false, last_whole = false;  // the boundary month lies wholly within the range
  Place place(std::string_view period) const;
  bool one_month() const { return first_month.text == last_month.text; }
};

// The plan of [first, last] for a company: a boundary month is whole when no
// journal of it is dated outside the range. None when a date does not begin
// with a real month or `first` is after `last`; the caller then sums the lines.
std::optional<RangePlan> plan_range(db::Connection& c, std::string_view company_id, std::string_view first,
                                    std::string_view last);

}  // namespace tavorin::ledger::balances
