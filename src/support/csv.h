#pragma once
#include <string>
#include <string_view>

namespace tavorin::csv {

// A cell that a spreadsheet would take as a formula (it begins with =, +, -,
// @, a tab or a carriage return) gets an apostrophe first.
std::string formula_guard(std::string_view s);

// The cell in double quotes, inner quotes doubled.
std::string quoted(std::string_view s);

// Quoted only when it holds a comma, a quote or a line break.
std::string quoted_if_needed(std::string_view s);

// The two cells every export writes: an amount or code as it is (quoted only
// when needed), and a text that may come from a user or a partner, guarded
// against formulas first.
std::string csv_quote_field(std::string_view s);
std::string csv_safe_field(std::string_view s);

}  // namespace tavorin::csv

#include <cstddef>
#include <optional>
#include <vector>

namespace tavorin::csv {

// The dialect of the files the imports read: fields separated by ";", a field
// in double quotes may hold separators and line breaks (a quote inside it is
// written twice), records end at LF, CR or CR LF, empty lines are skipped and
// a UTF-8 byte-order mark at the very start is dropped. Records may have any
// number of fields. Fields come out as written (untrimmed, quotes removed).
class DialectReader {
 public:
  explicit DialectReader(std::string_view text);

  enum class Status { Record, End, Error };
  // The next record into `fields`. Error: the record could not be read
  // (`error` says why); the reader has moved past it, so reading goes on with
  // the next record. An unclosed quote consumes the rest of the text.
  Status next(std::vector<std::string>& fields, std::string& error);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The first header cell that, trimmed, equals `name` with ASCII letters
// compared without regard to case.
std::optional<std::size_t> find_column(const std::vector<std::string>& header, std::string_view name);

}  // namespace tavorin::csv
