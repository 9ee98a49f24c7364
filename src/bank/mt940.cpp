/*
 * Turns the bytes of an MT940 statement into a ParsedStatement, or refuses the whole file by
 * throwing. parse_mt940 decodes the text, cut_fields splits it into tagged fields, and a loop
 * gathers these into one Message per statement. A :61: line is held back until its :86: details
 * arrive, or until another line, a balance or a message end shows there are none; complete_line
 * then fills in partner, reference and hash. Accounts and balances are compared only once the
 * messages are complete, and the lines are joined into one list last.
 */
#include "bank/mt940.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bank/statement_records.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::bank {

using support::Decimal;

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// None when fewer than two characters are left or either is no digit, so a position past the end
// may be passed.
std::optional<int> two_digits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || !digit(s[at]) || !digit(s[at + 1])) return std::nullopt;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

std::string date_text(int y, int m, int d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
  return b;
}

// Month lengths and leap years count: 2024-02-29 passes, 2023-02-29 and month 13 do not.
bool on_calendar(int y, int m, int d) {
  return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                     std::chrono::day{static_cast<unsigned>(d)}}
      .ok();
}

struct Ymd {
  int y, m, d;
};

// YYMMDD at `at`, year 2000 + YY; none unless it names a calendar day.
std::optional<Ymd> yymmdd(std::string_view s, std::size_t at) {
  // Each pair checks its own bounds, so a text shorter than six characters ends as none.
  auto yy = two_digits(s, at), mm = two_digits(s, at + 2), dd = two_digits(s, at + 4);
  if (!yy || !mm || !dd) return std::nullopt;
  if (!on_calendar(2000 + *yy, *mm, *dd)) return std::nullopt;
  return Ymd{2000 + *yy, *mm, *dd};
}

// An amount with a decimal comma: digits and at most one comma.
std::optional<Decimal> comma_amount(std::string_view s) {
  std::string t(s);
  for (char& c : t)
    if (c == ',') c = '.';
  // A leading comma is refused, so ",50" is no amount while "0,50" is.
  if (t.empty() || t.front() == '.') return std::nullopt;
  // Whole amounts may end in the comma: "1500," becomes "1500" before parsing.
  if (t.back() == '.') t.pop_back();
  // The sign comes from the debit or credit mark, so a minus in the digits is refused.
  if (t.empty() || t.front() == '-') return std::nullopt;
  return Decimal::parse(t);
}

// Shortens a field's content for quoting in a refusal message.
std::string first_chars(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, text::char_offset(s, n)));
}

// The tag is kept without its colons; the content may span several lines and keeps the breaks
// between them.
struct Field {
  std::string tag;
  std::string content;
};

// A line that ends a message: "-" alone, or "-}" (the end of block 4, maybe
// followed by the trailer block on the same line).
bool is_terminator(std::string_view line) {
  const std::string t = text::trim(line);
  return t == "-" || t.rfind("-}", 0) == 0;
}

// A field starts at a colon at the start of a line that has a second colon
// within the next six characters; the tag is what lies between them.
std::optional<std::size_t> tag_end(std::string_view text, std::size_t colon) {
  // Steps by whole UTF-8 characters, not bytes. The closing colon may be the sixth character at
  // the latest, so a tag has at most five; ":60F:" closes on the fourth step.
  std::size_t i = colon + 1;
  for (int chars = 0; chars < 6 && i < text.size(); ++chars) {
    if (text[i] == ':') return i;
    if (text[i] == '\r' || text[i] == '\n') return std::nullopt;
    ++i;
    while (i < text.size() && text::is_continuation_byte(text[i])) ++i;
  }
  return std::nullopt;
}

// The text cut into fields and message ends. A message end is recorded as a
// field with the tag "-"; every line from it to the next field start belongs
// to no field.
std::vector<Field> cut_fields(std::string_view text) {
  std::vector<Field> out;
  // Points into `out`, which may move its elements when it grows; it is therefore set again or
  // cleared right after each push_back.
  Field* cur = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    const std::size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
    // The slice includes its line break, so continuation lines appended to a field stay separate
    // lines.
    std::string_view line = text.substr(pos, next - pos);
    std::optional<std::size_t> te;
    if (!line.empty() && line[0] == ':') te = tag_end(text, pos);
    if (te) {
      out.push_back({std::string(text.substr(pos + 1, *te - pos - 1)), std::string(text.substr(*te + 1, next - *te - 1))});
      cur = &out.back();
    } else if (is_terminator(line)) {
      out.push_back({"-", {}});
      cur = nullptr;
    } else if (cur) {
      // Text before the first field, such as the header blocks, finds no current field and is
      // dropped.
      cur->content += line;
    }
    pos = next;
  }
  // Only the breaks at the end go; find_name still needs the inner ones to tell lines apart.
  for (auto& f : out)
    while (!f.content.empty() && (f.content.back() == '\r' || f.content.back() == '\n')) f.content.pop_back();
  return out;
}

// --- details of a :86: field ---------------------------------------------------

std::optional<std::string> find_cui(const std::string& up) {
  // Expects upper-cased text. Labels are tried in this order, each at its first occurrence only,
  // and at least two digits must follow directly: "CIF 12345 ALFA" gives "12345".
  for (std::string_view label : {"CUI:", "CIF:", "CUI ", "CIF "}) {
    const auto at = up.find(label);
    if (at == std::string::npos) continue;
    std::string digits;
    for (std::size_t i = at + label.size(); i < up.size() && digit(up[i]); ++i) digits += up[i];
    if (digits.size() >= 2) return digits;
  }
  return std::nullopt;
}

bool alnum_ascii(char c) { return digit(c) || ascii_letter(c); }

// Looks for a Romanian IBAN in upper-cased text: RO, two digits, four letters, sixteen letters or
// digits, 24 in all and without blanks. Only the shape is tested, not the check digits.
std::optional<std::string> find_iban(const std::string& up) {
  if (up.size() < 24) return std::nullopt;
  for (std::size_t s = 0; s + 24 <= up.size(); ++s) {
    if (up[s] != 'R' || up[s + 1] != 'O' || !digit(up[s + 2]) || !digit(up[s + 3])) continue;
    bool ok = true;
    for (std::size_t i = 4; i < 8 && ok; ++i) ok = up[s + i] >= 'A' && up[s + i] <= 'Z';
    for (std::size_t i = 8; i < 24 && ok; ++i) ok = alnum_ascii(up[s + i]);
    if (!ok) continue;
    // A match inside a longer run of letters and digits is passed over, since it would be a slice
    // of some other code.
    if (s > 0 && alnum_ascii(up[s - 1])) continue;
    if (s + 24 < up.size() && alnum_ascii(up[s + 24])) continue;
    return up.substr(s, 24);
  }
  return std::nullopt;
}

// The views point into `s`, which must outlive them. Empty lines are kept, and a closing line
// break yields one more empty entry.
std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    auto e = s.find('\n', start);
    std::string_view l = s.substr(start, e == std::string_view::npos ? std::string_view::npos : e - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.push_back(l);
    if (e == std::string_view::npos) break;
    start = e + 1;
  }
  return out;
}

// Prefers the text after "/name/", in any letter case, up to the next slash or line end:
// "/NAME/Alfa SRL/Cluj" gives "Alfa SRL". Without it, the first line that yields text is the name.
std::optional<std::string> find_name(const std::string& details) {
  const std::string low = text::ascii_lower(details);
  if (auto at = low.find("/name/"); at != std::string::npos) {
    std::string_view rest = std::string_view(details).substr(at + 6);
    rest = rest.substr(0, rest.find('\n'));
    std::string name = text::trim(rest);
    if (auto slash = name.find('/'); slash != std::string::npos) name = text::trim(std::string_view(name).substr(0, slash));
    if (!name.empty()) return name;
  }
  for (std::string_view raw : split_lines(details)) {
    const std::string line = text::trim(raw);
    if (line.empty()) continue;
    if (line[0] != '/') return line;
    std::string candidate = line;
    // A line that opens with a slash is taken as "/code/text" and gives what follows the second
    // slash; when nothing follows, the next line is tried.
    const auto a = line.find('/', 1);
    if (a != std::string::npos) candidate = text::trim(std::string_view(line).substr(a + 1));
    if (!candidate.empty()) return candidate;
  }
  return std::nullopt;
}

// The structured details some banks write (ING and others after the
// Dutch/German layout): /KEY/value pairs, "//" between them, for example
// /EREF/ref//CNTP/IBAN/BIC/NAME/CITY///REMI/USTD//text/. Answers the value of
// a key (its subfields joined by '/'), none when the key is absent.
bool structured_key(std::string_view s, std::size_t at) {
  // True when a known four-letter key between slashes starts at `at`; the six characters are the
  // key and its two slashes.
  if (at + 6 > s.size() || s[at] != '/' || s[at + 5] != '/') return false;
  for (std::size_t i = at + 1; i < at + 5; ++i)
    if (s[i] < 'A' || s[i] > 'Z') return false;
  // Being four capitals is not enough: "/CITY/" is not listed, so it stays part of the value
  // around it instead of ending it.
  static constexpr std::string_view kKeys[] = {"EREF", "CNTP", "REMI", "IREF", "PREF", "MARF", "CSID", "BUSP",
                                               "PURP", "ULTC", "ULTD", "RTRN", "ATOS", "ATOM", "EXCH", "CHGS",
                                               "TRCD", "BENM", "ORDP", "NAME", "ADDR", "ISDT", "FX"};
  const std::string_view k = s.substr(at + 1, 4);
  for (auto key : kKeys)
    if (k == key) return true;
  return false;
}

std::optional<std::string> structured_value(std::string_view s, std::string_view key) {
  const std::string tag = "/" + std::string(key) + "/";
  std::size_t at = 0;
  while (true) {
    at = s.find(tag, at);
    if (at == std::string_view::npos) return std::nullopt;
    // The tag counts only at the start of the text, of a line, or after another slash; "abc/REMI/"
    // inside running text is skipped and the search goes on.
    if (at == 0 || s[at - 1] == '/' || s[at - 1] == '\n') break;
    ++at;
  }
  const std::size_t from = at + tag.size();
  // The value runs to the next known key. In "/CNTP/X/Y/Alfa//REMI/USTD//plata/" the value of CNTP
  // is first "X/Y/Alfa/", and the slash left at its end is removed below.
  std::size_t end = from;
  while (end < s.size() && !structured_key(s, end)) ++end;
  std::string v(s.substr(from, end - from));
  // Breaks are cut out rather than turned into blanks, so a value wrapped over two lines is joined
  // without a gap.
  v.erase(std::remove(v.begin(), v.end(), '\r'), v.end());
  v.erase(std::remove(v.begin(), v.end(), '\n'), v.end());
  while (!v.empty() && v.back() == '/') v.pop_back();
  return v;
}

// Empty parts are kept so that positions hold: "X//Alfa" gives three entries and the name is still
// the third. Even an empty value gives one entry.
std::vector<std::string> subfields(std::string_view v) {
  std::vector<std::string> out;
  while (true) {
    auto p = v.find('/');
    out.push_back(text::trim(v.substr(0, p)));
    if (p == std::string_view::npos) break;
    v.remove_prefix(p + 1);
  }
  return out;
}

// The general IBAN shape of any country, 15 to 34 characters, unlike find_iban, which searches for
// the Romanian one. The check digits are not computed.
bool iban_shape(std::string_view s) {
  if (s.size() < 15 || s.size() > 34 || !ascii_letter(s[0]) || !ascii_letter(s[1]) || !digit(s[2]) || !digit(s[3]))
    return false;
  for (char c : s)
    if (!alnum_ascii(c)) return false;
  return true;
}

// Name, account and remittance text of structured details; false when the
// details are not of that layout.
bool read_structured(const std::string& details, ParsedTransaction& t) {
  const auto cntp = structured_value(details, "CNTP");
  const auto remi = structured_value(details, "REMI");
  // Decided before `t` is touched, so the caller can fall back to the free-text searches on a
  // clean record.
  if (!cntp && !remi) return false;
  if (cntp) {
    const auto f = subfields(*cntp);
    // The parts stand in the order account, BIC, name. A first part that has no IBAN shape is left
    // out, and the name is still taken.
    if (!f.empty() && iban_shape(text::ascii_upper(f[0]))) t.counterparty_iban = text::ascii_upper(f[0]);
    if (f.size() >= 3 && !f[2].empty()) t.counterparty_name = f[2];
  }
  if (remi) {
    // USTD//text (unstructured) or STRD/CUR/ref (a structured creditor reference).
    std::string r = *remi;
    // The form with two slashes must be tried first, or "USTD//text" would keep a slash in front
    // of its text.
    if (r.rfind("USTD//", 0) == 0) r = r.substr(6);
    else if (r.rfind("USTD/", 0) == 0) r = r.substr(5);
    else if (r.rfind("STRD/", 0) == 0) {
      // The creditor reference is the last part: "STRD/CUR/RF18" gives "RF18".
      auto f = subfields(std::string_view(r).substr(5));
      r = f.empty() ? std::string() : f.back();
    }
    r = text::trim(r);
    if (!r.empty()) t.reference = r;
  }
  // Without usable remittance text the whole details serve as the reference, so that nothing the
  // bank wrote is lost.
  if (!t.reference) t.reference = details;
  t.counterparty_cui = find_cui(text::ascii_upper(details));
  return true;
}

// Joins a parsed :61: with its :86: details. Without details only dates, amount, currency and hash
// are set; an unknown currency is left empty.
ParsedTransaction complete_line(const Mt940Line& p, const std::optional<std::string>& details,
                                const std::optional<std::string>& currency) {
  ParsedTransaction t;
  t.booking_date = p.booking_date;
  t.value_date = p.value_date;
  t.amount = p.amount;
  t.currency = currency.value_or("");
  // A successful structured read settles everything; the searches below run only when neither CNTP
  // nor REMI was found.
  if (details && !read_structured(*details, t)) {
    t.reference = *details;
    const std::string up = text::ascii_upper(*details);
    t.counterparty_cui = find_cui(up);
    t.counterparty_iban = find_iban(up);
    t.counterparty_name = find_name(*details);
  }
  // Must come last: the hash covers the reference, which is settled only above.
  t.txn_hash = txn_line_hash(t.booking_date, t.amount, t.reference);
  return t;
}

// One message of the file, checked on its own before it joins the others.
struct Message {
  std::string ref;
  std::optional<std::string> account;
  std::optional<Mt940Balance> opening, closing;
  std::vector<ParsedTransaction> lines;
  bool any = false;  // holds a field of the statement
};

// The Romanian wording for a message in refusals; one without a reference is called "from the
// file".
std::string named(const Message& m) { return m.ref.empty() ? std::string("din fișier") : "„" + m.ref + "”"; }

}  // namespace

// Example: "C240131RON1234,56" gives 2024-01-31, RON and 1234.56; with the mark D the amount is
// -1234.56.
std::optional<Mt940Balance> parse_mt940_balance(std::string_view content) {
  const std::string c = text::trim(content);
  // Ten characters also cover the reads of positions 7 to 9 below.
  if (c.size() < 10) return std::nullopt;
  if (c[0] != 'C' && c[0] != 'D') return std::nullopt;
  auto d = yymmdd(c, 1);
  if (!d) return std::nullopt;
  Mt940Balance b;
  b.date = date_text(d->y, d->m, d->d);
  std::string_view amount = std::string_view(c).substr(7);
  // The currency is recognised by three letters right after the date; otherwise the amount starts
  // there.
  if (ascii_letter(c[7]) && ascii_letter(c[8]) && ascii_letter(c[9])) {
    b.currency = c.substr(7, 3);
    amount = std::string_view(c).substr(10);
  }
  auto a = comma_amount(text::trim(amount));
  if (!a) return std::nullopt;
  b.amount = c[0] == 'D' ? -*a : *a;
  return b;
}

// Example: "2401021231D50,00NTRF" gives value date 2024-01-02, booking date 2023-12-31 and amount
// -50.00.
std::optional<Mt940Line> parse_mt940_line(std::string_view content) {
  const std::string c = text::trim(content);
  if (c.size() < 10) return std::nullopt;
  auto v = yymmdd(c, 0);
  if (!v) return std::nullopt;
  Mt940Line line;
  line.value_date = date_text(v->y, v->m, v->d);
  line.booking_date = line.value_date;
  std::size_t pos = 6;
  // Large banks write blanks where the optional entry date would be.
  if (c.compare(6, 4, "    ") == 0) pos = 10;
  else if (digit(c[6]) && digit(c[7]) && digit(c[8]) && digit(c[9])) {
    const int m = (c[6] - '0') * 10 + (c[7] - '0'), d = (c[8] - '0') * 10 + (c[9] - '0');
    // The entry date has no year, so it takes the one that puts it near the value date. More than
    // six months apart means the year turned between them: value 2024-01-02 with entry 1231 is
    // 2023, value 2023-12-29 with entry 0103 is 2024.
    int y = v->y;
    if (m - v->m > 6) --y;
    if (v->m - m > 6) ++y;
    // Checked after the year is settled, since 0229 exists only in some years.
    if (!on_calendar(y, m, d)) return std::nullopt;
    line.booking_date = date_text(y, m, d);
    pos = 10;
  }
  std::string_view rest = std::string_view(c).substr(pos);
  bool debit;
  // Two-letter marks are tried before the single letters they may begin with. RD reverses a debit
  // and so brings money in; RC reverses a credit and takes money out.
  if (rest.rfind("RD", 0) == 0) {
    debit = false, rest.remove_prefix(2);
  } else if (rest.rfind("DR", 0) == 0) {
    debit = true, rest.remove_prefix(2);
  } else if (rest.rfind("RC", 0) == 0) {
    debit = true, rest.remove_prefix(2);
  } else if (rest.rfind("CR", 0) == 0) {
    debit = false, rest.remove_prefix(2);
  } else if (!rest.empty() && rest[0] == 'D') {
    debit = true, rest.remove_prefix(1);
  } else if (!rest.empty() && rest[0] == 'C') {
    debit = false, rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  // An optional funds code letter may stand between mark and amount: in "CN250,00NTRF" the N is
  // dropped and 250,00 is read.
  if (rest.size() >= 2 && ascii_letter(rest[0]) && (digit(rest[1]) || rest[1] == ',')) rest.remove_prefix(1);
  // The amount ends at the first character that is neither digit nor comma; the type and
  // references after it are not kept.
  std::size_t n = 0;
  while (n < rest.size() && (digit(rest[n]) || rest[n] == ',')) ++n;
  auto a = comma_amount(rest.substr(0, n));
  if (!a) return std::nullopt;
  line.amount = debit ? -*a : *a;
  return line;
}

ParsedStatement parse_mt940(std::string_view bytes) {
  check_statement_size(bytes.size());
  const std::string text = decode_statement_text(bytes);
  const std::vector<Field> fields = cut_fields(text);

  ParsedStatement st;
  // Lives outside the messages: a currency read in one statement holds for the following ones.
  std::optional<std::string> currency;
  std::vector<Message> messages(1);
  std::optional<Mt940Line> pending;
  // Puts the waiting line into the last message, so it has to run before a new message is added.
  // It does nothing when no line waits.
  auto flush_pending = [&](const std::optional<std::string>& details) {
    if (!pending) return;
    messages.back().lines.push_back(complete_line(*pending, details, currency));
    pending.reset();
  };
  auto end_message = [&] {
    flush_pending(std::nullopt);
    // Only a message that holds something is followed by a new one, so repeated message ends add
    // no empty statements.
    if (messages.back().any) messages.emplace_back();
  };

  for (const Field& f : fields) {
    // end_message may grow the vector and invalidate this reference; after calling it, the
    // branches go back to messages.back().
    Message& m = messages.back();
    if (f.tag == "-") {
      end_message();
    } else if (f.tag == "20") {
      // A new reference without a message end before it starts a new statement.
      if (m.any) end_message();
      messages.back().ref = text::trim(f.content);
      messages.back().any = true;
    } else if (f.tag == "25") {
      m.account = text::trim(f.content);
      m.any = true;
    } else if (f.tag == "61") {
      // A second :61: shows that the line before it had no details.
      flush_pending(std::nullopt);
      pending = parse_mt940_line(f.content);
      if (!pending) refuse_statement("linia de tranzacție :61: nu poate fi citită: " + first_chars(f.content, 60));
      m.any = true;
    } else if (f.tag == "86") {
      // Details with no line waiting, such as those after the closing balance, are ignored.
      if (pending) flush_pending(text::trim(f.content));
    } else if (f.tag == "60F" || f.tag == "60M" || f.tag == "62F" || f.tag == "62M") {
      flush_pending(std::nullopt);
      auto b = parse_mt940_balance(f.content);
      if (!b) refuse_statement("soldul din câmpul :" + f.tag + ": nu poate fi citit: " + first_chars(f.content, 60));
      // The second character tells them apart: '0' in 60F and 60M, '2' in 62F and 62M.
      const bool opening = f.tag[1] == '0';
      if (opening && m.opening) {
        // An opening balance after lines or a closing one starts the next
        // statement of a file that does not close its messages.
        end_message();
      }
      Message& mm = messages.back();
      if (b->currency && currency && !text::iequals_ascii(*b->currency, *currency))
        refuse_statement("fișierul are solduri în monede diferite (" + *currency + ", " + *b->currency + ")");
      if (opening) {
        if (b->currency) currency = b->currency;
        if (mm.lines.empty() && !mm.closing) mm.opening = b;
        else refuse_statement("soldul inițial :" + f.tag + ": apare după tranzacțiile extrasului " + named(mm));
      } else {
        if (b->currency && !currency) currency = b->currency;
        // A later closing balance of the same message replaces the earlier one.
        mm.closing = b;
      }
      // The first balance field read in the file gives the statement date.
      if (st.statement_date.empty()) st.statement_date = b->date;
      mm.any = true;
    }
  }
  // The last message may lack its end mark; closing it here saves a waiting line. The blank
  // message that then stands last is removed.
  end_message();
  if (!messages.back().any) messages.pop_back();
  if (messages.empty()) refuse_statement("fișierul nu conține niciun extras MT940");

  // Statements of several accounts are no chain of one account's balances:
  // that is said before any balance is compared.
  {
    const Message* first = nullptr;
    for (const Message& m : messages) {
      // Accounts are compared in their reduced form, and a message without one is not held against
      // the others.
      if (!m.account || account_key(*m.account).empty()) continue;
      if (!first) first = &m;
      else if (account_key(*m.account) != account_key(*first->account)) refuse_several_accounts(*first->account, *m.account);
    }
    if (first) st.account = account_key(*first->account);
  }

  // Each statement must add up on its own and open where the one before closed.
  const bool with_balances = messages.front().opening || messages.front().closing;
  const Message* prev = nullptr;
  for (const Message& m : messages) {
    if (with_balances || m.opening || m.closing) {
      if (!m.opening) refuse_statement("extrasul " + named(m) + " nu are sold inițial (:60F:)");
      if (!m.closing) refuse_statement("extrasul " + named(m) + " nu are sold final (:62F:); fișierul pare trunchiat");
      // The check has no answer when both balances are zero, and that does not refuse the file.
      // Otherwise, for example, 100.00 with lines -30.00 and 50.00 must close at 120.00.
      if (!statement_integrity_check(m.opening->amount, m.closing->amount, m.lines).value_or(true)) {
        Decimal sum;
        for (const auto& l : m.lines) sum += l.amount;
        refuse_statement("soldurile extrasului " + named(m) + " nu se verifică: sold inițial " +
                         support::ro_amount(m.opening->amount) + " + rulaj " + support::ro_amount(sum) + " ≠ sold final " +
                         support::ro_amount(m.closing->amount));
      }
      // A statement without balances before one with them leaves no closing
      // balance to open from: the file is as cut as one missing its :62F:.
      if (prev && !prev->closing)
        refuse_statement("extrasul " + named(*prev) + " nu are sold final (:62F:); fișierul pare trunchiat");
      if (prev && m.opening->amount != prev->closing->amount)
        refuse_statement("soldul inițial al extrasului " + named(m) + " (" + support::ro_amount(m.opening->amount) +
                         ") diferă de soldul final al extrasului dinainte (" + support::ro_amount(prev->closing->amount) + ")");
    }
    prev = &m;
  }

  for (Message& m : messages) {
    // The last statement that has a reference names the whole file.
    if (!m.ref.empty()) st.statement_ref = m.ref;
    for (auto& l : m.lines) st.transactions.push_back(std::move(l));
  }
  // The loop above has refused any message lacking a balance in this case, so both reads find a
  // value.
  if (with_balances) {
    st.opening_balance = messages.front().opening->amount;
    st.closing_balance = messages.back().closing->amount;
  }
  st.currency = currency.value_or("RON");
  st.integrity_ok = statement_integrity_check(st.opening_balance, st.closing_balance, st.transactions);
  return st;
}

}  // namespace tavorin::bank
