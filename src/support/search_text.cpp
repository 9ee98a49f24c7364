#include "support/search_text.h"

#include "error/app_error.h"

namespace tavorin::support {

void check_search_text(std::string_view text) {
  if (text.size() <= kMaxSearchChars) return;
  // Code points are the bytes that do not continue a UTF-8 sequence.
  std::size_t chars = 0;
  for (unsigned char b : text)
    if ((b & 0xC0) != 0x80 && ++chars > kMaxSearchChars) throw AppError::validation(kSearchTextTooLong);
}

void check_search_text(const std::optional<std::string>& text) {
  if (text) check_search_text(std::string_view(*text));
}

}  // namespace tavorin::support
