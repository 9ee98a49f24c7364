#pragma once
// The recoverable VAT a period's return carries from the return before it: the
// negative VAT the last return filed before the period left for the next one,
// no refund asked (its row 42 becomes the next one's row 38). The books set it
// against the period's VAT to pay when the period's VAT is closed (4423 =
// 4424), so that a credit the return has used does not stay among receivables
// beside the debt it reduced. The folder that files the returns registers the
// one source, from its own files:
//
//   const ledger::VatCarryRegistrar kCarry(fn);
//
// `fn(read, company, period_from)` only reads, on the connection it is given,
// and answers whole lei (0 for none).
#include <cstdint>
#include <functional>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::ledger {

using VatCarrySource =
    std::function<std::int64_t(db::Connection& read, std::string_view company_id, std::string_view period_from)>;

// The carried VAT of the period that begins on `period_from`; 0 when no source
// is registered or nothing is carried.
std::int64_t carried_recoverable_vat(db::Connection& read, std::string_view company_id, std::string_view period_from);

// Registers the source; a second one is a programming error (std::logic_error).
struct VatCarryRegistrar {
  explicit VatCarryRegistrar(VatCarrySource source);
};

}  // namespace tavorin::ledger
