/*
 * Turns the CSV exports of three banks into a ParsedStatement whose transactions carry signed
 * amounts, money in above zero and money out below. detect_bank_profile finds the header line, its
 * delimiter and the profile; parse_bank_profile then decodes the bytes, looks for the account in
 * the preamble and passes the lines to the reader of that profile. The match holds an index into
 * the list of lines, so detection has to run over the same non-empty lines that the parse builds
 * again. Readers find their columns by header text, and hash each transaction only once its date,
 * amount and reference are known.
 */
#include "bank/csv_profiles.h"

#include <algorithm>

#include "bank/bank_csv.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::bank {

using support::Decimal;

namespace {

bool contains(std::string_view s, std::string_view n) { return s.find(n) != std::string_view::npos; }

// The separator keeps a needle from matching across two cells: "Data" and "Tranzactie" joined by
// U+0001 do not hold "data tranzactie". It must therefore be something no needle contains.
std::string joined_lower(const std::vector<std::string>& cells, std::string_view sep) {
  std::string j;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) j += sep;
    j += cells[i];
  }
  return text::lower(j);
}

// The first cell holding `needle` (and none of `without`).
std::optional<std::size_t> find_col(const std::vector<std::string>& header, std::string_view needle,
                                    std::initializer_list<std::string_view> without = {}) {
  // The leftmost fitting cell wins. The excluded words matter for headers that name both sides:
  // looking for "debit" without "credit" passes over a cell such as "Debit/Credit".
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string h = text::lower(header[i]);
    if (!contains(h, needle)) continue;
    bool bad = false;
    for (auto w : without) bad = bad || contains(h, w);
    if (!bad) return i;
  }
  return std::nullopt;
}
// The second text is tried only when no cell holds the first, so a match of `a` further right
// still beats a match of `b` further left.
std::optional<std::size_t> find_col2(const std::vector<std::string>& header, std::string_view a, std::string_view b) {
  auto i = find_col(header, a);
  return i ? i : find_col(header, b);
}

// Blank text becomes nullopt, which lets the readers chain their fallbacks with a plain test of
// the optional.
std::optional<std::string> non_empty(std::string_view s) {
  const std::string t = text::trim(s);
  if (t.empty()) return std::nullopt;
  return t;
}

bool is_date(std::string_view s) { return parse_statement_date(s).has_value(); }
bool is_amount(std::string_view s) { return parse_statement_amount(s).has_value(); }

// Puts the format line ahead of the warnings already gathered, so it has to run after the reader.
void finish(ParsedStatement& st, BankProfile p) {
  st.warnings.insert(st.warnings.begin(), "Format detectat: " + std::string(profile_display_name(p)));
}

ParsedStatement read_bt24(const std::vector<std::string>& lines, const ProfileMatch& m, ParsedStatement st) {
  const auto header = split_csv_line(lines[m.header_index], m.delimiter);
  const auto date = find_col(header, "data tranzactie"), value = find_col(header, "data valuta"),
             desc = find_col(header, "descriere"), ref = find_col(header, "referinta tranzactiei"),
             debit = find_col(header, "debit", {"credit"}), credit = find_col(header, "credit", {"debit"});
  // The header counts as row 1 and the first line after it as row 2. The counter moves before any
  // skip, so the numbers in the warnings stay in step with the lines; preamble and blank lines are
  // not counted.
  std::size_t row_no = 1;
  for (std::size_t i = m.header_index + 1; i < lines.size(); ++i) {
    ++row_no;
    const auto row = split_csv_line(lines[i], m.delimiter);
    const std::string_view dcell = cell_at(row, date);
    auto d = read_csv_date(dcell, row_no);
    if (!d) {
      // A row with an empty date cell is passed over silently; only a filled cell that does not
      // parse is reported.
      if (!dcell.empty())
        st.warnings.push_back("Rând " + std::to_string(row_no) + ": dată neparsabilă „" + std::string(dcell) + "” — ignorat.");
      continue;
    }
    // The statement date is the date of the first dated row in file order, not the earliest or
    // latest, and it is taken even when that row is then skipped for having no amount.
    if (st.statement_date.empty()) st.statement_date = *d;
    const Decimal cr = read_csv_side(cell_at(row, credit), row_no), db = read_csv_side(cell_at(row, debit), row_no);
    if (cr.is_zero() && db.is_zero()) {
      st.warnings.push_back("Rând " + std::to_string(row_no) + ": debit și credit ambele zero/goale — ignorat.");
      continue;
    }
    ParsedTransaction t;
    t.booking_date = *d;
    // The export writes a debit with its minus sign ("-19.74"), older ones
    // without it: a debit is money out either way.
    t.amount = cr - db.abs();
    const std::string description(cell_at(row, desc));
    std::vector<std::string> parts;
    {
      // Empty parts are kept because the layout is told by position: "a;;b" gives "a", "" and "b".
      // The break must come before remove_prefix, since p + 1 would wrap to 0 when no further ';'
      // is found.
      std::string_view s = description;
      while (true) {
        auto p = s.find(';');
        parts.push_back(text::trim(s.substr(0, p)));
        if (p == std::string_view::npos) break;
        s.remove_prefix(p + 1);
      }
    }
    // The description is "kind;payment details;name;IBAN;BIC" (some exports
    // put the own account before the name: "kind;details;own IBAN;name;IBAN").
    const bool named_layout = parts.size() >= 4 && looks_like_iban(parts[3]) && !looks_like_iban(parts[2]);
    // An IBAN in part 3 with none in part 2 means part 2 is the name. With the own account in part
    // 2, the name moves to part 3 and the other IBAN to part 4. Descriptions of neither layout
    // also take the second branch, where the size tests keep short ones from being read past their
    // end.
    if (named_layout) {
      if (!parts[2].empty()) t.counterparty_name = parts[2];
      t.counterparty_iban = parts[3];
    } else {
      if (parts.size() >= 4 && !parts[3].empty()) t.counterparty_name = parts[3];
      if (parts.size() >= 5 && looks_like_iban(parts[4])) t.counterparty_iban = parts[4];
    }
    // The value date is optional: when its cell does not parse, the transaction is kept without
    // it.
    if (auto v = read_csv_date(cell_at(row, value), row_no)) t.value_date = *v;
    // The payment details name the invoice: they are the line's reference,
    // the bank's own transaction reference when there are none.
    if (named_layout) t.reference = non_empty(parts[1]);
    if (!t.reference) t.reference = non_empty(cell_at(row, ref));
    if (!t.reference) t.reference = non_empty(description);
    t.txn_hash = txn_line_hash(t.booking_date, t.amount, t.reference);
    st.transactions.push_back(std::move(t));
  }
  return st;
}

// Unlike the other two readers, this one also reads the balances and the currency, and refuses a
// statement whose balances do not agree with its transactions.
ParsedStatement read_bcr(const std::vector<std::string>& lines, const ProfileMatch& m, ParsedStatement st) {
  const auto header = split_csv_line(lines[m.header_index], m.delimiter);
  // The spelling without diacritics is tried first, then the one with them. Leaving out "total"
  // keeps a column of totals from being taken for the amount of a row.
  const auto date = find_col2(header, "data finalizarii tranzactiei", "data finalizării tranzactiei"),
             details = find_col2(header, "tranzactii finalizate (detalii)", "detalii"),
             debit = find_col(header, "debit (suma)", {"total"}), credit = find_col(header, "credit (suma)", {"total"}),
             ccy = find_col2(header, "valuta", "valută"), ref = find_col2(header, "referinta oper", "referință oper"),
             open = find_col2(header, "sold contabil initial", "sold contabil inițial"),
             close = find_col(header, "sold contabil final");
  std::optional<Decimal> opening, closing;
  std::optional<std::string> currency;
  std::size_t row_no = 1;
  for (std::size_t i = m.header_index + 1; i < lines.size(); ++i) {
    ++row_no;
    const auto row = split_csv_line(lines[i], m.delimiter);
    // The balances are repeated down the rows: the first readable opening value is kept, while the
    // closing one is overwritten until the last. Both are read before the date test, so an undated
    // row can still supply them.
    if (!opening) opening = parse_statement_amount(cell_at(row, open));
    if (auto c = parse_statement_amount(cell_at(row, close))) closing = c;
    auto d = read_csv_date(cell_at(row, date), row_no);
    if (!d) continue;
    if (st.statement_date.empty()) st.statement_date = *d;
    // The first dated row with a filled currency cell decides for the whole statement, even if
    // that row has no amount.
    if (!currency) currency = non_empty(text::upper(text::trim(cell_at(row, ccy))));
    const Decimal cr = read_csv_side(cell_at(row, credit), row_no), db = read_csv_side(cell_at(row, debit), row_no);
    if (cr.is_zero() && db.is_zero()) continue;
    ParsedTransaction t;
    t.booking_date = *d;
    t.amount = cr - db;
    const std::string_view det = cell_at(row, details);
    auto payer = extract_party(det, {"platitor:", "plătitor:"});
    auto payee = extract_party(det, {"beneficiar:"});
    // The counterparty is the other side of the payment: the beneficiary when money goes out, the
    // payer when it comes in. If the preferred label is absent, the other one is used. An amount
    // of zero, from equal debit and credit, counts as money out.
    const bool out = !(Decimal() < t.amount);
    const std::optional<Party>& who = out ? (payee ? payee : payer) : (payer ? payer : payee);
    if (who) {
      t.counterparty_name = who->name;
      t.counterparty_iban = who->iban;
      t.counterparty_cui = who->cui;
    }
    t.reference = non_empty(cell_at(row, ref));
    if (!t.reference) t.reference = non_empty(det);
    t.txn_hash = txn_line_hash(t.booking_date, t.amount, t.reference);
    st.transactions.push_back(std::move(t));
  }
  st.currency = currency.value_or("RON");
  // One balance without the other cannot be checked, so such a statement is refused.
  if (opening.has_value() != closing.has_value())
    refuse_statement(opening ? "extrasul BCR are sold inițial, dar nu și sold final"
                             : "extrasul BCR are sold final, dar nu și sold inițial");
  st.opening_balance = opening.value_or(Decimal());
  st.closing_balance = closing.value_or(Decimal());
  st.integrity_ok = statement_integrity_check(st.opening_balance, st.closing_balance, st.transactions);
  // The sum is worked out here for the message, which shows all three figures. With an opening
  // balance of 100.00, a turnover of -20.00 and a closing balance of 90.00 the statement is
  // refused, as 80.00 was due.
  if (st.integrity_ok == false) {
    Decimal sum;
    for (const auto& t : st.transactions) sum += t.amount;
    refuse_statement("soldurile extrasului BCR nu se verifică: sold inițial " + support::ro_amount(st.opening_balance) +
                     " + rulaj " + support::ro_amount(sum) + " ≠ sold final " + support::ro_amount(st.closing_balance));
  }
  return st;
}

// All rows are split before any is interpreted, because the column positions are first corrected
// from the data itself.
ParsedStatement read_ing(const std::vector<std::string>& lines, const ProfileMatch& m, ParsedStatement st) {
  const auto header = split_csv_line(lines[m.header_index], m.delimiter);
  auto date = find_col(header, "data"), details = find_col(header, "detalii"),
       debit = find_col(header, "debit", {"credit"}), credit = find_col(header, "credit", {"debit"});
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = m.header_index + 1; i < lines.size(); ++i) rows.push_back(split_csv_line(lines[i], m.delimiter));

  // Rows of this export are often shifted against the header by a cell;
  // the columns are put where the data rows hold their values.
  const std::vector<std::string>* anchor = nullptr;
  // The anchor is the first row with a date in any cell. It points into `rows`, which must not
  // grow or be reordered while it is in use.
  for (const auto& r : rows) {
    for (const auto& c : r)
      if (is_date(c)) {
        anchor = &r;
        break;
      }
    if (anchor) break;
  }
  auto exists = [](const std::vector<std::string>& r, std::size_t i) { return i < r.size(); };
  if (anchor) {
    const auto& a = *anchor;
    // The header's position stands if the anchor has a date there; otherwise the left neighbour is
    // tried, then the right. At column 0 there is no left one, so `left` becomes 1 and the second
    // test is not needed. With no date in either neighbour the position is unchanged.
    if (date) {
      const std::size_t d = *date;
      if (!(exists(a, d) && is_date(a[d]))) {
        const std::size_t left = d > 0 ? d - 1 : 1;
        if (exists(a, left) && is_date(a[left])) date = left;
        else if (d > 0 && exists(a, d + 1) && is_date(a[d + 1])) date = d + 1;
      }
    }
    // Among the header's column and its two neighbours, the longest text that is neither date nor
    // amount wins. If column 3 is empty and column 2 holds "Plata factura", the choice is 2. The
    // strict comparison keeps the header's column on a tie, and the signed type lets column 0
    // yield -1, which is skipped, instead of wrapping.
    if (details) {
      const std::size_t t = *details;
      std::size_t best = exists(a, t) ? text::trim(a[t]).size() : 0;
      std::size_t choice = t;
      for (long cand : {static_cast<long>(t) - 1, static_cast<long>(t), static_cast<long>(t) + 1}) {
        if (cand < 0) continue;
        const auto ci = static_cast<std::size_t>(cand);
        if (!exists(a, ci)) continue;
        const std::string v = text::trim(a[ci]);
        if (v.size() > best && !is_date(v) && !is_amount(v)) best = v.size(), choice = ci;
      }
      details = choice;
    }
  }
  // Debit and credit move together by one shift, judged over all rows rather than by the anchor
  // alone, since a single row usually fills just one of them.
  if (debit && credit) {
    auto holds = [](std::string_view c) {
      const std::string t = text::trim(c);
      return !t.empty() && is_amount(t) && !is_date(t);
    };
    long best_score = 0, best_shift = 0;
    for (long shift : {0L, 1L, -1L}) {
      const long di = static_cast<long>(*debit) + shift, ci = static_cast<long>(*credit) + shift;
      if (di < 0 || ci < 0) continue;
      // A row speaks for a shift when exactly one side holds an amount and the other is blank. Two
      // amounts, or an amount beside other text, speak against it, and rows with no amount on
      // either side do not count. Five good rows and one bad score 4.
      long good = 0, bad = 0;
      for (const auto& r : rows) {
        const std::string_view dc = cell_at(r, static_cast<std::size_t>(di)), cc = cell_at(r, static_cast<std::size_t>(ci));
        const bool hd = holds(dc), hc = holds(cc);
        if (!hd && !hc) continue;
        const bool other_empty = hd ? text::trim(cc).empty() : text::trim(dc).empty();
        if ((hd != hc) && other_empty) ++good;
        else ++bad;
      }
      // Shift 0 is tried first and later ones must score strictly higher, so the header's
      // positions stand on a tie or when no shift scores above zero.
      if (good - bad > best_score) best_score = good - bad, best_shift = shift;
    }
    debit = static_cast<std::size_t>(static_cast<long>(*debit) + best_shift);
    credit = static_cast<std::size_t>(static_cast<long>(*credit) + best_shift);
  }

  std::size_t row_no = 1;
  for (const auto& row : rows) {
    ++row_no;
    // Repeated headers, account holder, closing balance and signature lines go before the date
    // test. Otherwise an undated one could be glued to the previous transaction as further
    // details.
    bool drop = looks_like_header_row(row);
    for (const auto& c : row) {
      const std::string l = text::lower(c);
      drop = drop || contains(l, "titular cont") || contains(l, "sold final") || contains(l, "semnatura");
    }
    if (drop) continue;
    auto d = read_csv_date(cell_at(row, date), row_no);
    // An undated row continues the transaction before it: "Transfer" followed by "factura 145"
    // becomes "Transfer factura 145". The hash is made anew because the reference is part of it.
    // Such a row ahead of the first transaction is ignored.
    if (!d) {
      const std::string more = text::trim(cell_at(row, details));
      if (!more.empty() && !st.transactions.empty()) {
        auto& prev = st.transactions.back();
        prev.reference = prev.reference && !prev.reference->empty() ? *prev.reference + " " + more : more;
        prev.txn_hash = txn_line_hash(prev.booking_date, prev.amount, prev.reference);
      }
      continue;
    }
    if (st.statement_date.empty()) st.statement_date = *d;
    const Decimal cr = read_csv_side(cell_at(row, credit), row_no), db = read_csv_side(cell_at(row, debit), row_no);
    if (cr.is_zero() && db.is_zero()) continue;
    ParsedTransaction t;
    t.booking_date = *d;
    t.amount = cr - db;
    t.reference = non_empty(cell_at(row, details));
    t.txn_hash = txn_line_hash(t.booking_date, t.amount, t.reference);
    st.transactions.push_back(std::move(t));
  }
  return st;
}

}  // namespace

// The views point to string literals, so they stay valid for callers that keep them. A value
// outside the listed cases gives an empty view.
std::string_view profile_display_name(BankProfile p) {
  switch (p) {
    case BankProfile::Bt24: return "Banca Transilvania (BT24)";
    case BankProfile::BcrGeorge: return "BCR (George)";
    case BankProfile::IngHomeBank: return "ING Home'Bank";
  }
  return {};
}

// The cells are lower-cased but the needles are not, so callers must pass them in lower case.
// Their order and the order of the columns do not matter.
bool header_has_all(const std::vector<std::string>& cells, std::initializer_list<std::string_view> needles) {
  const std::string j = joined_lower(cells, "\x01");
  for (auto n : needles)
    if (!contains(j, n)) return false;
  return true;
}

bool looks_like_iban(std::string_view s) {
  std::string t;
  for (char c : text::trim(s))
    if (c != ' ') t += c;
  // This length test also guarantees that the four leading characters read below exist.
  if (t.size() < 15 || t.size() > 34) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!letter(t[0]) || !letter(t[1]) || !digit(t[2]) || !digit(t[3])) return false;
  for (std::size_t i = 4; i < t.size(); ++i)
    if (!letter(t[i]) && !digit(t[i])) return false;
  return true;
}

// The order of `labels` decides, not the order in the text: the first label of the list that
// occurs is used. The offset found in the lowered copy is applied to the original, which requires
// lowering to keep the byte length.
std::optional<Party> extract_party(std::string_view details, std::initializer_list<std::string_view> labels) {
  const std::string low = text::ascii_lower(details);
  std::optional<std::size_t> after;
  for (auto l : labels) {
    auto p = low.find(text::ascii_lower(l));
    if (p != std::string::npos) {
      after = p + l.size();
      break;
    }
  }
  if (!after) return std::nullopt;
  std::string_view rest = details.substr(*after);
  // The party's segment ends at the first " - ", or at the end of the text when there is none.
  rest = rest.substr(0, rest.find(" - "));
  Party party;
  std::vector<std::string> parts;
  for (std::string_view s = rest;;) {
    auto p = s.find(';');
    parts.push_back(text::trim(s.substr(0, p)));
    if (p == std::string_view::npos) break;
    s.remove_prefix(p + 1);
  }
  // The split yields at least one part, so parts[0] exists even for an empty segment. The name is
  // taken from that position only, while the IBAN may stand in any part.
  if (!parts[0].empty()) party.name = parts[0];
  for (const auto& p : parts)
    if (looks_like_iban(p)) {
      party.iban = p;
      break;
    }
  const std::string seg_low = text::ascii_lower(rest);
  // Skips from the end of "codfisc" (7 characters) to the next digit and takes the run found
  // there, so "CodFisc: RO12345678" gives "12345678" without its prefix. A run shorter than 2 or
  // longer than 10 digits is not taken as a code.
  if (auto p = seg_low.find("codfisc"); p != std::string::npos) {
    std::size_t i = p + 7;
    while (i < rest.size() && !(rest[i] >= '0' && rest[i] <= '9')) ++i;
    std::size_t j = i;
    while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9') ++j;
    if (j - i >= 2 && j - i <= 10) party.cui = std::string(rest.substr(i, j - i));
  }
  return party;
}

// The two headers with distinctive column names are sought through all lines first. The looser
// test below would also accept the BCR header, which holds "detalii", "debit" and "credit" too, so
// the passes must keep this order. The delimiter is detected for each line, as preamble lines may
// differ from the header.
std::optional<ProfileMatch> detect_bank_profile(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const char d = detect_csv_delimiter(lines[i]);
    const auto cells = split_csv_line(lines[i], d);
    if (header_has_all(cells, {"data finalizarii tranzactiei", "tranzactii finalizate (detalii)", "debit (suma)",
                               "credit (suma)"}))
      return ProfileMatch{i, d, BankProfile::BcrGeorge};
    if (header_has_all(cells, {"data tranzactie", "descriere", "referinta tranzactiei", "debit", "credit"}))
      return ProfileMatch{i, d, BankProfile::Bt24};
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const char d = detect_csv_delimiter(lines[i]);
    const std::string j = joined_lower(split_csv_line(lines[i], d), "\x01");
    if (!(contains(j, "detalii") && contains(j, "debit") && contains(j, "credit"))) continue;
    // These column words are too general alone, so a line above the header must carry a mark of
    // the bank. A header on the very first line therefore never matches here.
    for (std::size_t k = 0; k < i; ++k) {
      const std::string l = text::lower(lines[k]);
      if (contains(l, "titular cont") || l.rfind("ing ", 0) == 0 || contains(l, "home'bank"))
        return ProfileMatch{i, d, BankProfile::IngHomeBank};
    }
  }
  return std::nullopt;
}

ParsedStatement parse_bank_profile(std::string_view bytes, const ProfileMatch& match) {
  check_statement_size(bytes.size());
  const auto lines = non_empty_lines(decode_statement_text(bytes));
  ParsedStatement st;
  st.currency = "RON";
  // The readers index `lines` with header_index without a test of their own, so it is checked
  // here.
  if (match.header_index >= lines.size()) refuse_statement("fișierul CSV nu conține antetul coloanelor");
  if (match.header_index > 0)
    st.warnings.push_back("CSV: " + std::to_string(match.header_index) +
                          " rând(uri) de preambul ignorate înainte de antetul coloanelor.");
  // The account the export belongs to, when its preamble names it ("Cont: RO…", "IBAN: RO…").
  for (std::size_t i = 0; i < match.header_index && i < lines.size(); ++i) {
    // Works on a copy with the quotes removed, so that a quoted cell puts its label at the start
    // of the line or right after a delimiter.
    std::string line = lines[i];
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    const std::string low = text::ascii_lower(line);
    for (std::string_view label : {"iban:", "cont:"}) {
      const auto at = low.find(label);
      if (at == std::string::npos || (at > 0 && low[at - 1] != ' ' && low[at - 1] != ',' && low[at - 1] != ';'))
        continue;
      // The first value shaped like an IBAN becomes the account. "Cont: 123" is passed over, and
      // later accounts do not replace the one found.
      const std::string acc = account_key(std::string_view(line).substr(at + label.size()));
      if (looks_like_iban(acc) && st.account.empty()) st.account = acc;
    }
  }
  st.issuer = profile_display_name(match.profile);
  // Each reader takes the statement by value and hands it back, so the account, issuer and
  // preamble warning set above are carried through.
  switch (match.profile) {
    case BankProfile::Bt24: st = read_bt24(lines, match, std::move(st)); break;
    case BankProfile::BcrGeorge: st = read_bcr(lines, match, std::move(st)); break;
    case BankProfile::IngHomeBank: st = read_ing(lines, match, std::move(st)); break;
  }
  finish(st, match.profile);
  return st;
}

}  // namespace tavorin::bank
