/*
 * Turns the columns of a statement's current row into C++ values, in two manners. NamedRow finds a
 * column through the names it copied at construction and checks the storage class before reading,
 * so a mismatch throws; its required reads go through the optional ones and put an empty value in
 * place of none. The free functions take a position and answer a fallback or none for a value of
 * another class.
 */
#include "db/row.h"
#include "db/row_view.h"

#include "support/text.h"

namespace tavorin::db {

// Keeps a reference to the statement, which must outlive this reader.
NamedRow::NamedRow(const Statement& st) : st_(st) {
  const int n = st.column_count();
  names_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) names_.push_back(st.column_name(i));
}

// Compares exact bytes in column order: of two columns with the same name, the first is read.
int NamedRow::index(std::string_view col) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == col) return static_cast<int>(i);
  throw Error("no column found for name: " + std::string(col));
}

// NULL is settled before the classes are compared, so false means NULL alone and true lets the
// caller read at once.
bool NamedRow::present(int i, int want) const {
  const int t = st_.column_type(i);
  if (t == SQLITE_NULL) return false;
  if (t != want)
    throw Error("error decoding column \"" + names_[static_cast<size_t>(i)] + "\": expected " + storage_class_name(want) +
                ", found " + storage_class_name(t));
  return true;
}

std::optional<std::string> NamedRow::opt_text(std::string_view col) const {
  const int i = index(col);
  if (!present(i, SQLITE_TEXT)) return std::nullopt;
  std::string v = st_.get_text(i);
  if (!text::valid_utf8(v))
    throw Error("error decoding column \"" + names_[static_cast<size_t>(i)] + "\": invalid UTF-8");
  return v;
}

std::string NamedRow::text(std::string_view col) const { return opt_text(col).value_or(std::string()); }

std::optional<std::int64_t> NamedRow::opt_integer(std::string_view col) const {
  const int i = index(col);
  if (!present(i, SQLITE_INTEGER)) return std::nullopt;
  return st_.get_int(i);
}

std::int64_t NamedRow::integer(std::string_view col) const { return opt_integer(col).value_or(0); }

bool NamedRow::flag(std::string_view col) const { return integer(col) != 0; }

// Strict about the class: an INTEGER 3 throws here, while real_or_none answers 3.0.
std::optional<double> NamedRow::opt_real(std::string_view col) const {
  const int i = index(col);
  if (!present(i, SQLITE_FLOAT)) return std::nullopt;
  return st_.get_double(i);
}

std::string text_or_empty(const Statement& st, int col) {
  return st.column_type(col) == SQLITE_TEXT ? st.get_text(col) : std::string();
}

// In valid UTF-8 the byte F4 is followed by 8F at most, so F4 90 sorts after any continuation:
// "2024-05-31T23:59" comes before the bound made from "2024-05-31", and "2024-06-01" after it.
std::string past_the_day(std::string_view day) { return std::string(day.substr(0, 10)) + "\xF4\x90"; }

std::optional<std::string> text_or_none(const Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return std::nullopt;
  return st.get_text(col);
}

// opt_text_view gives none only for NULL, which the class check has already turned away, so the
// dereference finds a value.
std::string_view text_view_or(const Statement& st, int col, std::string_view fallback) {
  if (st.column_type(col) != SQLITE_TEXT) return fallback;
  return *st.opt_text_view(col);
}

std::optional<std::string_view> text_view_or_none(const Statement& st, int col) {
  if (st.column_type(col) != SQLITE_TEXT) return std::nullopt;
  return st.opt_text_view(col);
}

std::optional<double> real_or_none(const Statement& st, int col) {
  const int t = st.column_type(col);
  if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) return std::nullopt;
  return st.get_double(col);
}

std::int64_t int_or_zero(const Statement& st, int col) {
  return st.column_type(col) == SQLITE_INTEGER ? st.get_int(col) : 0;
}

}  // namespace tavorin::db
