#pragma once
// Pieces of the MT940 reader that stand on their own (parse_mt940 itself is
// declared with the other readers in statement_records.h).
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::bank {

// A balance field (:60F:, :60M:, :62F:, :62M:) as read: mark, YYMMDD, an
// optional currency and the amount with a decimal comma.
struct Mt940Balance {
  std::string date;                     // "YYYY-MM-DD", a calendar day
  std::optional<std::string> currency;  // as written
  support::Decimal amount;              // signed
};
std::optional<Mt940Balance> parse_mt940_balance(std::string_view content);

// The part of a :61: field the statement keeps.
struct Mt940Line {
  std::string value_date;    // "YYYY-MM-DD"
  std::string booking_date;  // the entry date, else the value date
  support::Decimal amount;   // signed
};
// None when the content is not a statement line (too short, no mark, no
// amount, a date that is not on the calendar).
std::optional<Mt940Line> parse_mt940_line(std::string_view content);

}  // namespace tavorin::bank
