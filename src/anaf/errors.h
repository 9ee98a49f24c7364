#pragma once
// The Romanian explanation of the tax authority's error texts.
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::anaf {

// The explanation of the code after `errorMessage="` (or else after
// `"eroare":"`) when it is a known one; otherwise "Eroare ANAF: " + the first
// 200 characters of the whole text.
std::string parse_anaf_error(std::string_view text);

// The same for one bare message (an errorMessage attribute's value): a known
// code gives its explanation, anything else "Eroare ANAF: " + its first 200
// characters.
std::string explain_anaf_message(std::string_view message);

// explain_anaf_message of each, joined with "; ".
std::string explain_anaf_messages(const std::vector<std::string>& messages);

}  // namespace tavorin::anaf
