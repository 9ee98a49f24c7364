/*
 * Turns a bank's CSV export into a ParsedStatement. The header row is searched for first, since
 * preamble lines may come before it; its delimiter splits the rows that follow and its titles
 * decide which column plays which role. Each row then gives one signed transaction, is skipped, or
 * makes the whole file refused when a present value cannot be trusted to mean an amount or a
 * calendar date. When there is a balance column, the opening and closing balances are worked out
 * last, from the first and last kept lines.
 */
#include "bank/bank_csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "bank/statement_records.h"
#include "support/dates.h"
#include "support/text.h"

namespace tavorin::bank {

using support::Decimal;

namespace {

bool contains(std::string_view s, std::string_view n) { return s.find(n) != std::string_view::npos; }
template <class... N>
bool contains_any(std::string_view s, N... n) {
  return (contains(s, n) || ...);
}

std::optional<long> read_uint(std::string_view s) {
  if (s.empty()) return std::nullopt;
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be digits: "12a" stops early and is refused. from_chars reads a minus sign
  // by itself, so a sign is ruled out here.
  if (ec != std::errc() || p != s.data() + s.size() || s[0] == '-' || s[0] == '+') return std::nullopt;
  return v;
}
std::optional<long> read_int(std::string_view s) {
  // from_chars does not take a leading plus, so it is removed first.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string ymd(long y, long m, long d) {
  char b[64];
  std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", y, m, d);
  return b;
}

std::vector<std::string_view> split_at(std::string_view s, char sep, std::size_t max_parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < max_parts) {
    auto p = s.find(sep);
    if (p == std::string_view::npos) break;
    out.push_back(s.substr(0, p));
    s.remove_prefix(p + 1);
  }
  out.push_back(s);
  return out;
}

constexpr std::string_view kMonths[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                                        "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};

}  // namespace

char detect_csv_delimiter(std::string_view line) {
  std::size_t semi = 0, comma = 0;
  for (char c : line) {
    if (c == ';') ++semi;
    if (c == ',') ++comma;
  }
  // A tie, also of none to none, goes to the comma. "a;b;c,d" has two semicolons to one comma and
  // is split at the semicolon.
  return semi > comma ? ';' : ',';
}

// A quote switches quoting on or off and is itself dropped, so "1,234.50" in quotes stays one cell
// at a comma delimiter. An empty line still gives one empty cell.
std::vector<std::string> split_csv_line(std::string_view line, char delimiter) {
  std::vector<std::string> cells;
  std::string cur;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == delimiter && !quoted) {
      cells.push_back(text::trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  cells.push_back(text::trim(cur));
  return cells;
}

// The words may stand in different cells: a "dat" and any one of the amount words make the row a
// header.
bool looks_like_header_row(const std::vector<std::string>& cells) {
  std::string j;
  for (std::size_t i = 0; i < cells.size(); ++i) j += (i ? " " : "") + cells[i];
  j = text::lower(j);
  return contains(j, "dat") && contains_any(j, "debit", "credit", "suma", "sumă", "amount", "valoare");
}

std::optional<std::string> parse_statement_date(std::string_view cell) {
  const std::string c = text::trim(cell);
  if (text::char_count(c) < 8) return std::nullopt;
  auto isint = [](std::string_view s) { return read_int(s).has_value(); };
  if (c.size() >= 10 && c[4] == '-' && c[7] == '-' && isint(c.substr(0, 4)) && isint(c.substr(5, 2)) &&
      isint(c.substr(8, 2)))
    return c.substr(0, 10);
  {
    auto parts = split_at(c, ' ', 3);
    if (parts.size() == 3) {
      const std::string mon = text::lower(parts[1]);
      // The month must be the full Romanian name, in any case. A text of three words that does not
      // fit goes on to the numeric forms.
      for (std::size_t i = 0; i < 12; ++i) {
        if (mon != kMonths[i]) continue;
        auto d = read_uint(parts[0]);
        auto y = read_int(text::trim(parts[2]));
        if (d && *d >= 1 && *d <= 31 && y && *y >= 1900) return ymd(*y, static_cast<long>(i + 1), *d);
      }
    }
  }
  char sep;
  if (contains(c, ".")) sep = '.';
  else if (contains(c, "/")) sep = '/';
  else if (c.size() >= 10 && c[2] == '-') sep = '-';
  else return std::nullopt;
  auto parts = split_at(c, sep, 3);
  if (parts.size() < 3) return std::nullopt;
  // A first part of four characters is the year; otherwise the day comes first. "05/03/24" is read
  // as day 5, month 3, year 24, and becomes 2024-03-05.
  const bool ymd_order = parts[0].size() == 4;
  auto d = read_uint(ymd_order ? parts[2] : parts[0]);
  auto m = read_uint(parts[1]);
  auto y = read_int(text::trim(ymd_order ? parts[0] : parts[2]));
  if (!d || !m || !y) return std::nullopt;
  if (*y <= 99) *y += 2000;
  // Only keeps the parts within the width of the output. Whether the day exists is tested by
  // read_csv_date.
  if (*y < 0 || *y > 9999 || *m > 99 || *d > 99) return std::nullopt;
  return ymd(*y, *m, *d);
}

std::optional<Decimal> parse_statement_amount(std::string_view cell) {
  std::string c = text::trim(cell);
  if (c.empty()) return std::nullopt;
  // The no-break and thin spaces some exports put between thousands are removed. An ordinary space
  // inside the number stays, and the amount is then unreadable.
  for (std::string_view sp : {"\u00A0", "\u2009", "\u202F"}) {
    for (auto p = c.find(sp); p != std::string::npos; p = c.find(sp)) c.erase(p, sp.size());
  }
  c = text::trim(c);
  const auto lc = c.rfind(','), lp = c.rfind('.');
  std::string t;
  // With both signs present the later one is the decimal point and the other groups thousands:
  // "1.234,56" and "1,234.56" both give 1234.56.
  if (lc != std::string::npos && lp != std::string::npos) {
    const bool point_dec = lp > lc;
    for (char ch : c) {
      if (point_dec && ch == ',') continue;
      if (!point_dec && ch == '.') continue;
      t += (!point_dec && ch == ',') ? '.' : ch;
    }
  } else {
    // With one kind of sign only, each is taken as a decimal point: "1234,5" gives 1234.5, while
    // "1.234.567" has two points and is not read.
    t = c;
    for (char& ch : t)
      if (ch == ',') ch = '.';
  }
  // Sign, digits, at most one point (".5" and "5." allowed).
  std::string_view s = t;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) neg = s[0] == '-', s.remove_prefix(1);
  std::string norm;
  bool point = false, any = false;
  bool plain = !s.empty();
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') norm += ch, any = true;
    else if (ch == '.' && !point) point = true, norm += ch;
    else { plain = false; break; }
  }
  if (plain && any) {
    // Gives the parser a complete number: ".5" becomes "0.5" and "5." becomes "5".
    if (norm.front() == '.') norm.insert(norm.begin(), '0');
    if (norm.back() == '.') norm.pop_back();
    auto d = Decimal::parse(norm);
    if (d) return neg ? -*d : *d;
    return std::nullopt;
  }
  // Scientific notation.
  const auto e = t.find_first_of("eE");
  if (e == std::string::npos) return std::nullopt;
  // The text is cut at the first e, so the mantissa holds none and the call goes only one level
  // deep.
  auto mant = parse_statement_amount(std::string_view(t).substr(0, e));
  auto ex = read_int(std::string_view(t).substr(e + 1));
  if (!mant || !ex || *ex > 28 || *ex < -28) return std::nullopt;
  Decimal v = *mant;
  try {
    // "1.5E3" is multiplied by ten three times to 1500. Each division gets one more decimal place,
    // so 15E-2 goes through 1.5 to 0.15 without losing a digit.
    for (long i = 0; i < std::labs(*ex); ++i) v = *ex > 0 ? v * Decimal::from_int(10) : Decimal::divide(v, Decimal::from_int(10), v.scale() + 1);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return v.normalized();
}

// Tells two cases apart: a cell that is no date gives nothing and the caller decides, while one
// shaped like a date that no calendar has, such as 31.02, refuses the file.
std::optional<std::string> read_csv_date(std::string_view cell, std::size_t row) {
  auto d = parse_statement_date(cell);
  if (d && !dates::parse_date(*d))
    refuse_statement("rândul " + std::to_string(row) + ": data „" + text::trim(cell) +
                     "” nu este o dată calendaristică");
  return d;
}

Decimal read_csv_side(std::string_view cell, std::size_t row) {
  // A blank side is zero, since a row normally fills only debit or credit. Text that is no amount
  // refuses the file and is not taken as zero.
  if (text::trim(cell).empty()) return {};
  auto a = parse_statement_amount(cell);
  if (!a) refuse_statement("rândul " + std::to_string(row) + ": suma „" + text::trim(cell) + "” nu poate fi citită");
  return *a;
}

// A column the file lacks and a row that is too short both read as an empty cell. The view points
// into row, which must outlive it.
std::string_view cell_at(const std::vector<std::string>& row, std::optional<std::size_t> i) {
  if (!i || *i >= row.size()) return {};
  return row[*i];
}

namespace {

struct CsvColumns {
  // Positions in the header row; an unset one means the file has no such column.
  std::optional<std::size_t> date, value_date, amount, debit, credit, description, iban, name;
  std::optional<std::size_t> balance;  // the account's balance after each line ("Sold")
};

// Each title takes at most one role, and the order of the tests matters: a title is tried for
// balance and value date before the wider tests that would also accept it.
CsvColumns column_roles(const std::vector<std::string>& header) {
  CsvColumns c;
  bool strong_date = false, strong_desc = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string h = text::trim(text::lower(header[i]));
    auto is = [&](std::initializer_list<std::string_view> l) {
      for (auto n : l)
        if (h == n) return true;
      return false;
    };
    // "Sold" / "Balance": the balance after the line; an opening column is not one.
    if (contains_any(h, "sold", "balance") && !contains_any(h, "initial", "inițial", "opening") && !c.balance) {
      c.balance = i;
      continue;
    }
    // Must come before the test for "dat", which "data valutei" also contains.
    if (contains_any(h, "data valut", "value date") && !c.value_date) {
      c.value_date = i;
      continue;
    }
    if (contains(h, "dat")) {
      const bool strong = contains_any(h, "data tranzactie", "data tranzacție", "data finalizarii", "data finalizării",
                                       "data operatiun", "data operațiun", "booking", "data inregistr", "data înregistr");
      if (strong) {
        // The first title that surely names the booking day is kept. Weaker ones replace each
        // other until then: "Data" followed by "Data operatiunii" ends with the second column.
        if (!strong_date) c.date = i, strong_date = true;
      } else if (!strong_date) {
        c.date = i;
      }
      continue;
    }
    if (is({"suma", "sumă", "amount"})) { c.amount = i; continue; }
    if (contains(h, "valoare") || is({"suma tranzactie", "debit/credit"})) { c.amount = i; continue; }
    // Titles with both words, totals and blocked sums are not a debit side; the credit test below
    // mirrors this.
    if (contains(h, "debit") && !contains_any(h, "credit", "total", "sold", "plafon", "sume blocate") && !c.debit) {
      c.debit = i;
      continue;
    }
    if (contains(h, "credit") && !contains_any(h, "debit", "total", "sold", "plafon", "sume blocate") && !c.credit) {
      c.credit = i;
      continue;
    }
    // A real description replaces a weaker column found earlier: "Referinta" and then "Detalii"
    // ends with "Detalii". The weaker titles below count only while nothing is set.
    if (contains_any(h, "descrip", "descrier", "detalii", "narat") && !strong_desc) {
      c.description = i, strong_desc = true;
      continue;
    }
    if ((contains_any(h, "referinta", "referință", "explain", "info") || is({"note"})) && !c.description) {
      c.description = i;
      continue;
    }
    if (contains(h, "iban")) { c.iban = i; continue; }
    if (contains_any(h, "beneficiar", "platitor", "contrag", "partener") || is({"name", "denumire"})) c.name = i;
  }
  // From here on date has a value, so parse_bank_csv reads it without a test.
  if (!c.date) c.date = 0;
  return c;
}

std::optional<std::string> non_empty(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

// A "Sold" column holds the balance after each line. Oldest line first, the opening
// balance is the first line's balance less its amount and the closing one the last
// line's; a bank that lists the newest first gives them the other way round. The
// order that makes the lines add up is taken (the dates decide when both or neither do).
void read_running_balances(ParsedStatement& st, const std::vector<std::optional<Decimal>>& balances) {
  const auto& txns = st.transactions;
  // Without a balance on both the first and the last kept line the statement's balances stay as
  // they were.
  if (txns.empty() || !balances.front() || !balances.back()) return;
  const Decimal first_open = *balances.front() - txns.front().amount, first_close = *balances.back();
  const Decimal last_open = *balances.back() - txns.back().amount, last_close = *balances.front();
  // Lines of +100 (balance 600) and -50 (balance 550), oldest first: 600 - 100 = 500 opens, 550
  // closes, and 500 + 100 - 50 = 550 adds up. Newest first would open and close at 600, which the
  // lines do not give. Where the check has no verdict, the order counts as adding up.
  const bool oldest_first_adds = statement_integrity_check(first_open, first_close, txns).value_or(true);
  const bool newest_first_adds = statement_integrity_check(last_open, last_close, txns).value_or(true);
  bool oldest_first = txns.front().booking_date <= txns.back().booking_date;
  if (oldest_first_adds != newest_first_adds) oldest_first = oldest_first_adds;
  st.opening_balance = oldest_first ? first_open : last_open;
  st.closing_balance = oldest_first ? first_close : last_close;
  st.integrity_ok = statement_integrity_check(st.opening_balance, st.closing_balance, txns);
  if (st.integrity_ok == false) st.warnings.push_back(integrity_warning(st.opening_balance, st.closing_balance, txns));
}

}  // namespace

ParsedStatement parse_bank_csv(std::string_view bytes) {
  check_statement_size(bytes.size());
  const auto lines = non_empty_lines(decode_statement_text(bytes));
  ParsedStatement st;
  st.currency = "RON";
  if (lines.empty()) refuse_statement("fișierul CSV nu conține niciun rând");
  std::optional<std::size_t> found;
  // Each line is tried with its own delimiter, because a preamble may be punctuated differently;
  // the header's then serves for all rows after it.
  char delim = detect_csv_delimiter(lines[0]);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const char d = detect_csv_delimiter(lines[i]);
    if (looks_like_header_row(split_csv_line(lines[i], d))) {
      found = i, delim = d;
      break;
    }
  }
  // Without the row that names the columns no cell can be read for what it
  // is: the file is refused rather than kept as a statement without lines.
  if (!found)
    refuse_statement(
        "fișierul CSV nu are rândul de antet cu numele coloanelor (de exemplu „Data”, „Suma” sau „Debit”/„Credit”)");
  const std::size_t header = *found;
  if (header > 0)
    st.warnings.push_back("CSV: " + std::to_string(header) +
                          " rând(uri) de preambul ignorate înainte de antetul coloanelor.");
  const CsvColumns c = column_roles(split_csv_line(lines[header], delim));
  // The header is row 1 and the first line after it row 2. Preamble lines are not counted in the
  // row numbers of the messages.
  std::size_t row_no = 1;
  // The balance after each kept line, where the file gives one.
  std::vector<std::optional<Decimal>> balances;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    ++row_no;
    const auto row = split_csv_line(text::trim(lines[i]), delim);
    // A row too short to reach the date column is passed over without a warning.
    if (*c.date >= row.size()) continue;
    const std::string_view dcell = row[*c.date];
    auto date = read_csv_date(dcell, row_no);
    if (!date) {
      if (!dcell.empty())
        st.warnings.push_back("Rândul " + std::to_string(row_no) + ": data „" + std::string(dcell) + "” nu poate fi citită — rândul a fost omis");
      continue;
    }
    // The statement takes the date of the first row with a readable one, even if that row is then
    // skipped for having no amount.
    if (st.statement_date.empty()) st.statement_date = *date;
    Decimal amount;
    // A single amount column wins over debit and credit, and its cell must hold an amount: a blank
    // one refuses the file.
    if (c.amount) {
      const std::string_view acell = cell_at(row, c.amount);
      auto a = parse_statement_amount(acell);
      if (!a) refuse_statement("rândul " + std::to_string(row_no) + ": suma „" + std::string(acell) + "” nu poate fi citită");
      amount = *a;
    } else {
      const Decimal credit = read_csv_side(cell_at(row, c.credit), row_no);
      const Decimal debit = read_csv_side(cell_at(row, c.debit), row_no);
      if (credit.is_zero() && debit.is_zero()) {
        st.warnings.push_back("Rândul " + std::to_string(row_no) + ": debitul și creditul sunt zero sau goale — rândul a fost omis");
        continue;
      }
      // Money in is positive: an empty credit and a debit of 50 give -50.
      amount = credit - debit;
    }
    ParsedTransaction t;
    t.booking_date = *date;
    if (c.value_date) {
      // A value date that cannot be read is left unset and the line is kept.
      if (auto v = read_csv_date(cell_at(row, c.value_date), row_no)) t.value_date = *v;
    }
    t.amount = amount;
    t.counterparty_name = non_empty(cell_at(row, c.name));
    t.counterparty_iban = non_empty(cell_at(row, c.iban));
    t.reference = non_empty(cell_at(row, c.description));
    // Made of date, amount and description, so equal rows share a hash; import_statement tells
    // them apart.
    t.txn_hash = txn_line_hash(t.booking_date, t.amount, t.reference);
    st.transactions.push_back(std::move(t));
    // Added together with its transaction, so both lists have the same length and their first and
    // last entries belong together. Skipped rows are in neither.
    balances.push_back(c.balance ? parse_statement_amount(cell_at(row, c.balance)) : std::nullopt);
  }
  read_running_balances(st, balances);
  return st;
}

}  // namespace tavorin::bank
