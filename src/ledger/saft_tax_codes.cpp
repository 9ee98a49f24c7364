/*
 * Turns a VAT line's category, rate and side into a fixed six-digit code. The rate is reduced to a
 * whole percent once, and both forms go to the sales or the purchase table. Each table tests the
 * category first and ends in an unconditional return, so an unknown category still gets a code.
 */
#include "ledger/saft_tax_codes.h"

namespace tavorin::ledger {

using support::Decimal;

std::optional<std::int64_t> vat_rate_as_whole_percent(const Decimal& rate) { return rate.to_int64(); }

namespace {

bool standard(std::string_view c) { return c == "S" || c == "AA"; }

const char* sales_code(std::string_view c, const Decimal& rate, std::optional<std::int64_t> w) {
  if (standard(c)) {
    if (w == 5) return "310311";
    if (w == 9) return "310310";
    if (w == 11) return "310351";
    if (w == 19) return "310309";
    if (w == 21) return "310344";
    // An empty w equals no number, so a fractional rate lands here: S at 9.5 gives 310344, S at 0
    // gives 310324.
    return rate > Decimal() ? "310344" : "310324";
  }
  if (c == "AE") return "310312";
  if (c == "E") return "310326";
  if (c == "G" || c == "O") return "310324";
  if (c == "K") return "310301";
  if (c == "Z") return "310313";
  if (w == 5) return "310311";
  if (w == 9) return "310310";
  if (w == 19) return "310309";
  return "310344";
}

const char* purchase_code(std::string_view c, const Decimal& rate, std::optional<std::int64_t> w) {
  if (standard(c)) {
    if (w == 5) return "301103";
    if (w == 9) return "301102";
    if (w == 11) return "301105";
    if (w == 19) return "301101";
    if (w == 21) return "301104";
    // Zero and negative standard rates share the code that E, G, O and Z get below.
    return rate > Decimal() ? "301104" : "308302";
  }
  if (c == "E" || c == "G" || c == "O" || c == "Z") return "308302";
  if (c == "K") return "300201";
  if (c == "AE") return "300901";
  if (w == 5) return "301103";
  if (w == 9) return "301102";
  if (w == 19) return "301101";
  return "301104";
}

}  // namespace

const char* saft_tax_code(std::string_view category, const Decimal& rate, bool purchase) {
  const auto w = vat_rate_as_whole_percent(rate);
  return purchase ? purchase_code(category, rate, w) : sales_code(category, rate, w);
}

}  // namespace tavorin::ledger
