#pragma once
// International bank account numbers as they are typed: blanks (and the
// non-breaking blank) dropped, letters upper-cased, then the form of ISO
// 13616 checked: two letters of the country, two check digits, up to thirty
// letters and digits of the account, 24 characters in all for a Romanian
// one, and the remainder 1 when the number is read modulo 97 with its first
// four characters moved to its end (letters as 10 to 35). What is stored,
// printed on invoices and written in declarations is that compact form.
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::support {

// The compact form, or none when the text does not pass.
std::optional<std::string> compact_iban(std::string_view typed);

// The compact form of a typed IBAN; none for an absent or blank text;
// AppError Validation "{field} invalid: '{typed}' — verificați cifrele de
// control (ISO 13616)." otherwise.
std::optional<std::string> checked_iban(const std::optional<std::string>& typed, std::string_view field = "IBAN");

}  // namespace tavorin::support
