#pragma once
// The reading of one document of the BNR reference-rate feed (the daily file
// or a yearly archive), and what makes a rate read from it usable. Pure: no
// download, no database.
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::fx {

using support::Decimal;

// A rate with the date of the publication it comes from.
struct BnrRate {
  Decimal rate;           // lei for one unit of the currency
  std::string published;  // the publication's date as written in the feed
};

// What one feed document says about a currency on a date.
struct BnrReading {
  // A whole feed document: well-formed XML read to its end whose root is
  // `DataSet`. Anything else (an HTML page answered with 200, a cut-off
  // file) is a failure of the feed, never an empty answer.
  bool usable = false;
  // It holds a publication dated on or before the date.
  bool publishes_by = false;
  // The rate of the latest publication on or before the date that quotes
  // the currency; none when no such publication quotes it.
  std::optional<BnrRate> rate;
  // When that publication's value is no usable rate (not a decimal, zero,
  // negative, outside the sane range): the value as written, and no rate.
  std::optional<std::string> bad_value;
  // The latest publication before the chosen one that quotes the currency
  // with a usable value: the day the rate is held to (a yearly archive has
  // one; the daily file, a single publication, has none).
  std::optional<BnrRate> neighbour;
};

// The rate of `currency` (letter case of A-Z ignored) in the latest
// publication dated on or before `date` (dates compared as text), in any
// namespace. A rate quoted per `multiplier` units is divided exactly and kept
// to 6 decimals (1.2991 per 100 → 0.012991); a multiplier that is absent, 0
// or not a whole number counts as 1. Of two publications of the same date the
// first read stands. Never fails.
BnrReading read_bnr_feed(std::string_view xml, std::string_view currency, std::string_view date);

// The usable rate of a usable document, else none.
std::optional<BnrRate> parse_bnr_xml(std::string_view xml, std::string_view currency, std::string_view date);

// The sane range of a rate for one unit of any currency BNR publishes: the
// smallest (the Indonesian rupiah, about 0.0003 lei) and the largest (a gram
// of gold, some hundreds of lei) with room of a few hundred times on either
// side. A value outside it is a broken feed, not a rate.
inline constexpr const char* kBnrMinRate = "0.000001";
inline constexpr const char* kBnrMaxRate = "100000";
bool bnr_rate_in_range(const Decimal& rate);

// A rate is plausible against an earlier one of the same currency when it is
// within a factor of four of it either way: wider than any month-to-month or
// year-to-year move of a currency BNR quotes (the hryvnia lost two thirds in
// the twelve months to February 2015, the rouble went from 0.034 to 0.087 lei
// within four months of 2022), narrower than a misplaced decimal point, a
// quote per 100 units read as per unit, or another currency's rate.
inline constexpr int kBnrPlausibleFactor = 4;
bool bnr_rate_plausible(const Decimal& rate, const Decimal& earlier);

// A rate against another of the same currency `days_apart` calendar days
// from it (a neighbouring publication, a month-end rate of the books).
// Measured either way alike (the larger of the two over the smaller). For
// the currencies the books mostly hold (those with a band in
// support/plausible.h: EUR, USD, GBP, CHF) it must lie less than a fifth
// from it, and another 5 % for each whole 30 days between them: the largest
// move of one of them between two publications was the franc's 18.6 % on
// 15 January 2015, when the Swiss central bank dropped its floor (the euro's
// has stayed under 2 %), and the fastest slide over months the dollar's
// 50 % from July 2008 to February 2009. Any other currency must lie less
// than half from a rate under 30 days away (the rouble lost a third within
// ten days of March 2022) and within the factor of four beyond. Always within
// the factor of four. An `earlier` that is no sane rate holds nothing.
bool bnr_move_plausible(std::string_view currency, const Decimal& rate, const Decimal& earlier, int days_apart);

// The calendar days between two "YYYY-MM-DD" texts, whichever comes first;
// 0 when either is no date.
int days_apart(std::string_view a, std::string_view b);

// "Cursul BNR pentru {date} nu a putut fi citit": a feed document that is no
// feed document.
std::string bnr_unreadable_text(std::string_view date);
// "Cursul BNR pentru {currency} la {date} nu este valid: «{value}»".
std::string bnr_invalid_rate_text(std::string_view currency, std::string_view date, std::string_view value);
// "Cursul BNR pentru {currency} la {date} ({rate}) nu este plauzibil față de
// cursul din {when} ({other})."
std::string bnr_implausible_text(std::string_view currency, std::string_view date, const Decimal& rate,
                                 std::string_view when, const Decimal& other);

}  // namespace tavorin::fx
