#pragma once
#include <string>
#include <string_view>

namespace tavorin::fiscal {

// The comparison form of a fiscal code: trimmed, upper-cased, one leading "RO"
// removed and trimmed again. Two spellings of one taxpayer's code ("RO 123",
// "ro123", "123") have the same key; inner blanks and hyphens stay.
std::string cui_match_key(std::string_view cui);

// A Romanian code as the authority's forms and addresses carry it: trimmed,
// one leading "RO" of any case removed, trimmed again; the rest as typed
// ("RO 123" and "ro123" give "123", "DE123" stays). The one rule every form,
// upload address and document uses to drop the VAT prefix.
std::string without_ro_prefix(std::string_view code);

// A fiscal or VAT code as it is stored and written on invoices: trimmed,
// upper-cased and without blanks ("de 123 456 789" -> "DE123456789",
// " ro 18547290 " -> "RO18547290"). Hyphens and other marks stay, so a code
// that is wrong stays visibly wrong.
std::string stored_fiscal_code(std::string_view code);

// Checks a Romanian fiscal code (blanks, lower case and the "RO" prefix are
// tolerated). Throws AppError Validation with the format or the control-digit
// message; returns normally for an acceptable code.
void validate_cui(std::string_view cui);

// Whether the text is a well-formed Romanian fiscal code (CIF) with a correct
// check digit, the same check as validate_cui's: trimmed, one leading "RO"
// (either case) removed and trimmed again, then 2 to 10 digits, the first not
// 0. An empty text answers true (no code given); "RO" alone answers false.
bool is_valid_cif(std::string_view cif);

// Whether the text, trimmed, is a personal numeric code (CNP): exactly 13
// digits whose last one is the control digit of the first twelve (weights
// 2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9, sum modulo 11, a remainder of 10 giving 1).
bool is_valid_cnp(std::string_view cnp);

}  // namespace tavorin::fiscal
