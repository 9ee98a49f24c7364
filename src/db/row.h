#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "error/app_error.h"

namespace tavorin::db {

// Reads the current row of a statement by column name, so a record never
// depends on the position of a column in its query. Every read checks the
// storage class (TEXT for text, INTEGER for integers and flags, REAL for real
// numbers) and that text is valid UTF-8; a mismatch or a column the query does
// not select throws db::Error naming the column. NULL is accepted everywhere:
// the optional reads give none, the required ones "", 0 or false.
// The column names are looked up once, when the reader is made; it reads
// whichever row the statement currently stands on.
class NamedRow {
 public:
  explicit NamedRow(const Statement& st);

  std::string text(std::string_view col) const;
  std::optional<std::string> opt_text(std::string_view col) const;
  std::int64_t integer(std::string_view col) const;
  std::optional<std::int64_t> opt_integer(std::string_view col) const;
  bool flag(std::string_view col) const;  // any non-zero INTEGER is true
  std::optional<double> opt_real(std::string_view col) const;

 private:
  int index(std::string_view col) const;
  // The storage class of the value, after checking it is NULL or `want`.
  bool present(int i, int want) const;
  const Statement& st_;
  std::vector<std::string> names_;
};

// Lenient reads by position, for stores that take a value of another storage
// class as absent rather than as a fault: text "" (or none), integers 0.
std::string text_or_empty(const Statement& st, int col);
std::optional<std::string> text_or_none(const Statement& st, int col);
std::int64_t int_or_zero(const Statement& st, int col);
// A REAL or INTEGER column as a double, else none.
std::optional<double> real_or_none(const Statement& st, int col);

// Past every text whose first ten characters are `day` or come before it: the
// day followed by a byte no UTF-8 text holds. A column of dates (or dated
// times) kept as text and compared on its first ten characters is then found
// through its index between the first day and this bound, the exact
// comparison kept beside as a filter.
std::string past_the_day(std::string_view day);

// The statement's first row read by `read` (none when it has no row), and all
// its rows: the two shapes every store's find and list take.
template <class Read>
auto first_row(Statement& st, Read&& read) -> std::optional<decltype(read(st))> {
  if (!st.step()) return std::nullopt;
  return read(st);
}
template <class Read>
auto all_rows(Statement& st, Read&& read) -> std::vector<decltype(read(st))> {
  std::vector<decltype(read(st))> out;
  while (st.step()) out.push_back(read(st));
  return out;
}

// An optional value as JSON: null when absent.
template <class T>
Json json_or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace tavorin::db
