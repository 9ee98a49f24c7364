#pragma once
// The longest free texts the books keep, counted in characters, and the one
// refusal every writer gives for a longer one. A text past its limit is
// refused before anything of the request is stored, so a careless paste or a
// hostile client cannot grow the data file and every list that shows it.
//
//   what                                              limit
//   names (payer, contract title, template name)        200
//   series of a document                                 20
//   document numbers typed by hand (contract number)     50
//   notes, remarks, lock notes, Z-report notes        1,000
//   journal and movement descriptions                   500
//   long texts (a contract's object)                  2,000
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::text {

inline constexpr std::size_t kMaxName = 200;
inline constexpr std::size_t kMaxSeries = 20;
inline constexpr std::size_t kMaxDocNumber = 50;
inline constexpr std::size_t kMaxNote = 1000;
inline constexpr std::size_t kMaxDescription = 500;
inline constexpr std::size_t kMaxLongText = 2000;

// "Câmpul „<label>” este prea lung (cel mult N de caractere)."
std::string too_long_text(std::string_view label, std::size_t max);

// AppError Validation with that text when `value` has more than `max` characters.
void check_max_chars(std::string_view value, std::size_t max, std::string_view label);
inline void check_max_chars(const std::string& value, std::size_t max, std::string_view label) {
  check_max_chars(std::string_view(value), max, label);
}
void check_max_chars(const std::optional<std::string>& value, std::size_t max, std::string_view label);

}  // namespace tavorin::text
