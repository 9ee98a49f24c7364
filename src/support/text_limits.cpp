#include "support/text_limits.h"

#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::text {

std::string too_long_text(std::string_view label, std::size_t max) {
  // Romanian puts "de" between a number from 20 on and its noun.
  const std::string count = std::to_string(max) + ((max % 100 >= 20 || (max % 100 == 0 && max >= 100)) ? " de" : "");
  return "Câmpul „" + std::string(label) + "” este prea lung (cel mult " + count + " caractere).";
}

void check_max_chars(std::string_view value, std::size_t max, std::string_view label) {
  // Counting stops being needed once the bytes fit: a character is at least one byte.
  if (value.size() <= max) return;
  if (char_count(value) > max) throw AppError::validation(too_long_text(label, max));
}

void check_max_chars(const std::optional<std::string>& value, std::size_t max, std::string_view label) {
  if (value) check_max_chars(*value, max, label);
}

}  // namespace tavorin::text
