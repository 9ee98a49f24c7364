#pragma once
// Helpers of the readers of the three recognised bank CSV exports
// (detect_bank_profile and parse_bank_profile are in statement_records.h).
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/statement_records.h"

namespace tavorin::bank {

// The cells joined by U+0001 and lower-cased hold every needle.
bool header_has_all(const std::vector<std::string>& cells, std::initializer_list<std::string_view> needles);
// 15 to 34 letters and digits once blanks are removed: two letters, two
// digits, then letters or digits (no check digits tested).
bool looks_like_iban(std::string_view s);

struct Party {
  std::optional<std::string> name, iban, cui;
};
// The party after the first of `labels` found in the details; none when no
// label occurs.
std::optional<Party> extract_party(std::string_view details, std::initializer_list<std::string_view> labels);

std::string_view profile_display_name(BankProfile p);

}  // namespace tavorin::bank
