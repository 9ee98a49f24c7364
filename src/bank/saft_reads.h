#pragma once
// What the D406 audit file reads of the bank statements: the number of the
// statement a matched payment came from, the document the payment is known by.
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::bank {

// The payments the program makes from a statement line carry this reference
// followed by the line's id.
inline constexpr std::string_view kPaymentReferencePrefix = "bank_txn:";

// The reference of the statement holding the company's line `txn_id`,
// trimmed; none when the line is gone or its statement has no reference.
std::optional<std::string> saft_statement_number(db::Connection& c, std::string_view company_id,
                                                 std::string_view txn_id);

}  // namespace tavorin::bank
