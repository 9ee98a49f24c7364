#pragma once
#include <string>
#include <string_view>

#include "support/decimal.h"

// Numbers as a sentence for a Romanian reader writes them: a point between
// thousands and a comma before the decimals. Stored texts, files and the
// authorities' formats keep their machine forms (1234.50); these are only for
// messages, notes and prints a person reads. A day is written by
// dates::iso_to_ro_date (05.03.2026).
namespace tavorin::support {

// An amount of money: two decimals, halves away from zero, never "-0,00":
// 1234.5 → "1.234,50", -1500 → "-1.500,00", 2.345 → "2,35".
std::string ro_amount(const Decimal& amount);
// The same for a stored amount text; a text that is not a decimal gives "0,00".
std::string ro_amount(std::string_view stored);
// The amount followed by " lei": "1.500,00 lei".
std::string ro_lei(const Decimal& amount);
std::string ro_lei(std::string_view stored);

// A quantity or a rate: the decimals it has, trailing zeros dropped, with the
// same marks: 6.700 → "6,7", 1500 → "1.500", 21.00 → "21".
std::string ro_number(const Decimal& value);

}  // namespace tavorin::support
