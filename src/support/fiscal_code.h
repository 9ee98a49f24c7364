#pragma once
#include <string>
#include <string_view>

namespace tavorin::fiscal {

// The comparison form of a fiscal code: trimmed, upper-cased, one leading "RO"
// removed and trimmed again. Two spellings of one taxpayer's code ("RO 123",
// "ro123", "123") have the same key; inner blanks and hyphens stay.
std::string cui_match_key(std::string_view cui);

// A fiscal or VAT code as it is stored and written on invoices: trimmed,
// upper-cased and without blanks ("de 123 456 789" -> "DE123456789",
// " ro 18547290 " -> "RO18547290"). Hyphens and other marks stay, so a code
// that is wrong stays visibly wrong.
std::string stored_fiscal_code(std::string_view code);

// Checks a Romanian fiscal code (blanks, lower case and the "RO" prefix are
// tolerated). Throws AppError Validation with the format or the control-digit
// message; returns normally for an acceptable code.
void validate_cui(std::string_view cui);

}  // namespace tavorin::fiscal
