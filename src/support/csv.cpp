/*
 * Writes CSV cells for exports and reads semicolon-separated text back as records. On the writing
 * side the formula guard runs before the quoting, so its apostrophe ends up inside the quotes. The
 * reader keeps a position between calls: each call of next takes one record, or reports an error
 * and leaves the position where the following call resumes. It holds a view, so the text must
 * outlive the reader.
 */
#include "support/csv.h"

#include "support/text.h"

namespace tavorin::csv {

std::string formula_guard(std::string_view s) {
  if (!s.empty() && (s[0] == '\t' || s[0] == '\r' || s[0] == '+' || s[0] == '-' || s[0] == '=' || s[0] == '@'))
    return "'" + std::string(s);
  return std::string(s);
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

std::string quoted_if_needed(std::string_view s) {
  return s.find_first_of(",\"\n\r") == std::string_view::npos ? std::string(s) : quoted(s);
}

std::string csv_quote_field(std::string_view s) { return quoted_if_needed(s); }

std::string csv_safe_field(std::string_view s) { return quoted_if_needed(formula_guard(s)); }

DialectReader::DialectReader(std::string_view text) : text_(text) {
  // substr clips at the end, so a text shorter than three bytes simply fails the comparison.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
}

DialectReader::Status DialectReader::next(std::vector<std::string>& fields, std::string& error) {
  fields.clear();
  // Empty lines are not records.
  while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
  if (pos_ >= text_.size()) return Status::End;

  // The end of the text counts as a line end, which lets the last record go without a line break.
  auto at_line_end = [&](std::size_t i) { return i >= text_.size() || text_[i] == '\n' || text_[i] == '\r'; };
  auto skip_line_end = [&] {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  };
  auto skip_rest_of_line = [&] {
    while (!at_line_end(pos_)) ++pos_;
    skip_line_end();
  };

  std::string field;
  for (;;) {
    // A quote opens a quoted field only as the first character; in ab"c it is kept as plain text.
    if (pos_ < text_.size() && text_[pos_] == '"') {
      // A quoted field: up to the closing quote, doubled quotes kept once.
      const std::size_t opened = pos_;
      ++pos_;
      bool closed = false;
      while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '"') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            field += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          closed = true;
          break;
        }
        field += c;
        ++pos_;
      }
      if (!closed) {
        // The position reported is a byte offset counted from 1 over the text after the byte-order
        // mark.
        error = "ghilimele neînchise (deschise la poziția " + std::to_string(opened + 1) + ")";
        fields.clear();
        return Status::Error;
      }
      if (!at_line_end(pos_) && text_[pos_] != ';') {
        error = "caracter neașteptat după ghilimelele de închidere";
        fields.clear();
        skip_rest_of_line();
        return Status::Error;
      }
    } else {
      while (!at_line_end(pos_) && text_[pos_] != ';') field += text_[pos_++];
    }
    fields.push_back(std::move(field));
    // A moved-from string has no guaranteed content, so it is emptied before the next field.
    field.clear();
    // A separator promises one more field even at the end of the text: "a;" gives "a" and an empty
    // field.
    if (pos_ < text_.size() && text_[pos_] == ';') {
      ++pos_;
      continue;
    }
    skip_line_end();
    return Status::Record;
  }
}

std::optional<std::size_t> find_column(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (text::iequals_ascii(text::trim(header[i]), name)) return i;
  return std::nullopt;
}

}  // namespace tavorin::csv
