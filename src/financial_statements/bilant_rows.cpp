/*
 * Turns trial balance rows into the figures of the annual statements: the balance sheet in an
 * abridged and a full layout, the profit and loss account, and a shorter summary for the screen.
 * Accounts are assigned to rows by the prefix of their code, with contra accounts lowering the
 * asset they belong to through their sign. Each sheet first gathers exact sums per row and then
 * rounds to whole lei, but the two layouts do their totals differently: the abridged one rounds
 * exact totals, the full one adds rounded rows. The closing functions pick the form by size and
 * map the county to its number.
 */
#include "financial_statements/bilant_rows.h"

#include <array>
#include <initializer_list>

#include "ledger/posting.h"
#include "ledger/reports.h"
#include "support/code_lists.h"
#include "support/fiscal_constants.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::bilant {

namespace {

bool begins(std::string_view code, std::string_view prefix) { return code.starts_with(prefix); }

bool begins_any(std::string_view code, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (code.starts_with(p)) return true;
  return false;
}

// The two columns of one account: start of the year (opening) and end (closing),
// debit minus credit.
struct Net {
  Decimal start, end;
};
// Positive for a debit balance. An account that opens with 100 debit and closes with 30 debit and
// 50 credit gives {100, -20}.
Net debit_side(const TrialBalanceRow& r) {
  return {r.opening_debit - r.opening_credit, r.closing_debit - r.closing_credit};
}
// The exact negative of debit_side, for rows where a credit balance must show as a positive
// figure.
Net credit_side(const TrialBalanceRow& r) {
  return {r.opening_credit - r.opening_debit, r.closing_credit - r.closing_debit};
}

// A running sum over accounts with the two columns kept apart; signs are kept, so contra accounts
// subtract by themselves.
struct Acc {
  Decimal start, end;
  void add(const Net& n) {
    start += n.start;
    end += n.end;
  }
  Acc operator+(const Acc& o) const { return {start + o.start, end + o.end}; }
};

// The column digit follows the row number directly: section "F10_", row "001" and column '1' give
// "F10_0011".
std::string key(std::string_view section, std::string_view row, char column) {
  std::string k(section);
  k.append(row).push_back(column);
  return k;
}

// Rounds at the moment of writing, so sums passed in are still exact.
void put(BilantRowMap& m, std::string_view row, const Acc& a) {
  m[key("F10_", row, '1')] = whole_lei(a.start);
  m[key("F10_", row, '2')] = whole_lei(a.end);
}

Decimal positive_or_zero(const Decimal& d) { return d > Decimal() ? d : Decimal(); }

}  // namespace

// An amount that does not fit 64 bits becomes 0, whether the conversion gives no value or throws;
// no error reaches the caller.
std::int64_t whole_lei(const Decimal& d) {
  try {
    return d.round_dp(0).to_int64().value_or(0);
  } catch (const std::exception&) {
    return 0;
  }
}

bool is_receivable_or_debt_account(std::string_view code) {
  if (code.empty()) return false;
  if (code[0] == '4') {
    // With three digits the codes are compared whole; longer ones are tested by prefix below. So
    // 471 is refused here while an analytic such as 4711 is accepted, but 475 and 4751 are both
    // refused.
    if (code.size() == 3) return code != "471" && code != "472" && code != "475" && code != "476";
    if (code.size() < 3) return true;
    // 476… is with the prepaid expenses.
    return !begins_any(code, {"475", "476", "4093", "4094"});
  }
  // From outside class 4 only 518 and 519 count, with their analytics; they too can have a balance
  // on either side.
  if (code.size() >= 3) return begins_any(code, {"518", "519"});
  return false;
}

// ---- abridged balance sheet -------------------------------------------------------

namespace {

// Only the rows fed from accounts. Totals such as 004, 009 and 049 are made later from these sums.
struct ShortRows {
  Acc r001, r002, r003, r005, r006, r007, r008, r010, r013, r016, r017, r018, r026, r032, r038, r042;
};

ShortRows short_rows(const std::vector<TrialBalanceRow>& rows) {
  ShortRows s;
  // The names bind to the members by position, and all have the same type, so a swapped pair would
  // still compile and fill the wrong rows. Keep the order of ShortRows here and in
  // bilant_f10_rows_short.
  auto& [r001, r002, r003, r005, r006, r007, r008, r010, r013, r016, r017, r018, r026, r032, r038, r042] = s;
  for (const auto& row : rows) {
    const std::string_view c = row.account_code;
    const Net d = debit_side(row);
    const Net cr = credit_side(row);
    // 280 and 290 have credit balances, so debit minus credit makes them negative: 1000 on 201 and
    // 400 credit on 2801 leave 600. 4094 is here, and 4093 on the next row, because
    // is_receivable_or_debt_account refuses both, so neither is counted twice.
    if (begins_any(c, {"20", "280", "290"}) || c == "4094") r001.add(d);
    if (begins_any(c, {"21", "23", "281", "291"}) || c == "4093") r002.add(d);
    if (begins_any(c, {"26", "296"})) r003.add(d);
    if (begins(c, "3")) r005.add(d);
    if (is_receivable_or_debt_account(c)) {
      // Each account and each column on its own: a debit balance is a
      // receivable, a credit balance a debt, never netted.
      r006.add({positive_or_zero(d.start), positive_or_zero(d.end)});
      // One account can feed both rows: opening at 80 debit and closing at 30 credit, it puts 80
      // in column 1 of row 006 and 30 in column 2 of row 013.
      r013.add({positive_or_zero(cr.start), positive_or_zero(cr.end)});
    }
    if (begins_any(c, {"50", "59"})) r007.add(d);
    if (begins_any(c, {"511", "512", "53", "54"})) r008.add(d);
    if (c == "471" || begins(c, "476")) r010.add(d);
    if (begins(c, "16")) r016.add(cr);
    if (begins(c, "15")) r017.add(cr);
    if (c == "472" || begins(c, "475")) r018.add(cr);
    if (begins(c, "101")) r026.add(cr);
    if (begins_any(c, {"104", "105", "106"})) r032.add(cr);
    if (begins(c, "117")) r038.add(cr);
    // Works before and after the year is closed. With 900 credit on 707 and 600 debit on 607 the
    // row gets 300; once closed, those two are at zero and 121 holds the same 300.
    if (c == "121" || begins_any(c, {"6", "7"})) r042.add(cr);
  }
  return s;
}

// Stores the sums as they are, where put rounds them.
void put_exact(BilantExactMap& m, std::string_view row, const Acc& a) {
  m[key("F10_", row, '1')] = a.start;
  m[key("F10_", row, '2')] = a.end;
}

}  // namespace

// Gives only the rows fed from accounts, unrounded: no totals, and row 001 may be negative here.
BilantExactMap bilant_f10_exact_short(const std::vector<TrialBalanceRow>& rows) {
  const ShortRows s = short_rows(rows);
  BilantExactMap m;
  const std::pair<const char*, const Acc*> leaves[] = {
      {"001", &s.r001}, {"002", &s.r002}, {"003", &s.r003}, {"005", &s.r005}, {"006", &s.r006}, {"007", &s.r007},
      {"008", &s.r008}, {"010", &s.r010}, {"013", &s.r013}, {"016", &s.r016}, {"017", &s.r017}, {"018", &s.r018},
      {"026", &s.r026}, {"032", &s.r032}, {"038", &s.r038}, {"042", &s.r042}};
  for (const auto& [row, acc] : leaves) put_exact(m, row, *acc);
  return m;
}

BilantRowMap bilant_f10_rows_short(const std::vector<TrialBalanceRow>& rows) {
  const ShortRows s = short_rows(rows);
  const auto& [r001, r002, r003, r005, r006, r007, r008, r010, r013, r016, r017, r018, r026, r032, r038, r042] = s;
  BilantRowMap m;
  put(m, "001", r001);
  put(m, "002", r002);
  put(m, "003", r003);
  // Totals add the exact sums and round once, so they can differ by a leu from the printed rows:
  // 10.4 and 10.4 print as 10 and 10, while their total of 20.8 prints as 21.
  put(m, "004", r001 + r002 + r003);
  put(m, "005", r005);
  put(m, "006", r006);
  put(m, "007", r007);
  put(m, "008", r008);
  put(m, "009", r005 + r006 + r007 + r008);
  put(m, "010", r010);
  put(m, "013", r013);
  put(m, "016", r016);
  put(m, "017", r017);
  put(m, "018", r018);
  put(m, "026", r026);
  put(m, "032", r032);
  put(m, "038", r038);
  put(m, "042", r042);
  put(m, "049", r026 + r032 + r038 + r042);
  // Intangible assets at the start of the year are never shown below zero;
  // the total of fixed assets keeps what row 001 held.
  if (m["F10_0011"] < 0) m["F10_0011"] = 0;
  return m;
}

// ---- full balance sheet -----------------------------------------------------------

namespace {

enum class Side { DebitMinusCredit, CreditMinusDebit };

// Describes which accounts feed one row and with which sign. Prefixes take in analytic accounts,
// exact codes do not, and an exception overrules both.
struct AccountRow {
  std::string_view code;
  std::vector<std::string_view> prefixes;
  std::vector<std::string_view> exact;
  Side side;
  bool keep_positive = false;  // each column's complete sum kept only above zero
  std::vector<std::string_view> except = {};  // prefixes another row takes
};

// The rows fed straight from accounts, in the order they are computed. Rows
// 028, 034, 095 and 096 take more than one pass and are computed apart.
const std::vector<AccountRow>& account_rows() {
  using S = Side;
  // Adjustment accounts stand beside the asset they reduce, so each row is net: 1000 debit on 201
  // and 250 credit on 2801 give 750 in row 001. When a prefix is added, check that no other row,
  // nor settlement_account, already takes the same codes, or the amount is counted twice. Thus 022
  // takes 296 but leaves 2961 to row 018, and 037 leaves 509 to the settlements.
  static const std::vector<AccountRow> r = {
      {"001", {"201", "2801"}, {}, S::DebitMinusCredit},
      {"002", {"203", "2803", "2903"}, {}, S::DebitMinusCredit},
      {"003", {"205", "208", "2805", "2808", "2905", "2908"}, {}, S::DebitMinusCredit},
      {"004", {"2071", "2807"}, {}, S::DebitMinusCredit},
      {"005", {"206", "2806", "2906"}, {}, S::DebitMinusCredit},
      {"006", {}, {"4094"}, S::DebitMinusCredit},
      {"008", {"211", "212", "2811", "2812", "2911", "2912"}, {}, S::DebitMinusCredit},
      {"009", {"213", "223", "2813", "2913"}, {}, S::DebitMinusCredit},
      {"010", {"214", "224", "2814", "2914"}, {}, S::DebitMinusCredit},
      {"011", {"215", "2815", "2915"}, {}, S::DebitMinusCredit},
      {"012", {"231", "2931"}, {}, S::DebitMinusCredit},
      {"013", {"235", "2935"}, {}, S::DebitMinusCredit},
      {"014", {"216", "2816", "2916"}, {}, S::DebitMinusCredit},
      {"015", {"217", "227", "2817", "2917"}, {}, S::DebitMinusCredit},
      {"016", {}, {"4093"}, S::DebitMinusCredit},
      {"018", {"261", "2961"}, {}, S::DebitMinusCredit},
      {"022", {"263", "265", "266", "267", "296"}, {}, S::DebitMinusCredit, false, {"2961"}},
      {"029", {}, {"4091"}, S::DebitMinusCredit},
      {"037", {"50", "59"}, {}, S::DebitMinusCredit, false, {"509"}},
      {"040", {"511", "512", "53", "54"}, {}, S::DebitMinusCredit},
      {"043", {}, {"471"}, S::DebitMinusCredit},
      {"048", {"401", "404", "408"}, {}, S::CreditMinusDebit},
      {"049", {"403", "405"}, {}, S::CreditMinusDebit},
      {"046", {"16", "519"}, {}, S::CreditMinusDebit},
      {"067", {"15"}, {}, S::CreditMinusDebit},
      {"072", {"475", "478"}, {"472"}, S::CreditMinusDebit},
      {"080", {"1012"}, {}, S::CreditMinusDebit},
      {"081", {"1011"}, {}, S::CreditMinusDebit},
      {"086", {"104"}, {}, S::CreditMinusDebit},
      {"087", {"105"}, {}, S::CreditMinusDebit},
      {"090", {"106"}, {}, S::CreditMinusDebit},
  };
  return r;
}

bool matches(const AccountRow& row, std::string_view code) {
  // Exceptions are tested first, because 2961 would otherwise pass through the prefix 296.
  for (auto e : row.except)
    if (code.starts_with(e)) return false;
  for (auto e : row.exact)
    if (code == e) return true;
  for (auto p : row.prefixes)
    if (code.starts_with(p)) return true;
  return false;
}

Acc walk(const std::vector<TrialBalanceRow>& rows, const AccountRow& def) {
  Acc a;
  for (const auto& r : rows)
    if (matches(def, r.account_code))
      a.add(def.side == Side::DebitMinusCredit ? debit_side(r) : credit_side(r));
  // The cut is made on the finished sum of each column, so within it a negative account still
  // lowers a positive one.
  if (def.keep_positive) a = {positive_or_zero(a.start), positive_or_zero(a.end)};
  return a;
}

// The settlements of class 4 (with 509, 5186 and 5187) that have no row of
// their own: suppliers (048, 049), advances for assets and stocks (006, 016,
// 029), prepaid expenses (043), deferred revenue and grants (072). Each of
// them is in one place of the sheet by its own balance, column by column: a
// debit balance with the receivables (034), a credit balance with the other
// debts (052), as the form's rows take the bifunctional accounts (4424 among
// the receivables, 4423 among the debts). The VAT still on 4426 and 4427 (a
// period not closed yet) counts as the net position its closing would book:
// a net debit with the receivables, a net credit with the debts. Value
// adjustments of receivables (49…) lower the receivables.
bool settlement_account(std::string_view c) {
  // These three are outside class 4 and must be accepted before the next test, which refuses
  // whatever does not begin with 4.
  if (begins_any(c, {"509", "5186", "5187"})) return true;
  if (!c.starts_with("4") || c.starts_with("49")) return false;
  if (begins_any(c, {"401", "403", "404", "405", "408", "475", "478"})) return false;
  // Compared as whole codes: 4091 has its own row 029, while 4092 passes and goes by its balance.
  // 4426 and 4427 would pass as well, so the caller must take them out before asking.
  return c != "4091" && c != "4093" && c != "4094" && c != "471" && c != "472";
}

// A row that was never written reads as 0 and is not created by the reading. Totals can therefore
// name form rows that no account feeds, such as 019 or 020.
std::int64_t get(const BilantRowMap& m, std::string_view row, char column) {
  auto it = m.find(key("F10_", row, column));
  return it == m.end() ? 0 : it->second;
}

std::int64_t sum_of(const BilantRowMap& m, char column, std::initializer_list<std::string_view> plus,
                    std::initializer_list<std::string_view> minus = {}) {
  std::int64_t s = 0;
  for (auto r : plus) s += get(m, r, column);
  for (auto r : minus) s -= get(m, r, column);
  return s;
}

}  // namespace

// Gives the unrounded rows that come from accounts, with the result of the year in 097 and 098 but
// without totals; bilant_f10_rows_full rounds them and adds the totals.
BilantExactMap bilant_f10_exact_full(const std::vector<TrialBalanceRow>& rows) {
  BilantExactMap m;
  const auto& defs = account_rows();
  // A code that is missing from the table writes nothing and raises no error, so the lists below
  // must match the table's codes.
  auto emit = [&](std::string_view code) {
    for (const auto& d : defs)
      if (d.code == code) put_exact(m, d.code, walk(rows, d));
  };
  // Account rows in their order; the multi-pass rows in their places.
  for (auto code : {"001", "002", "003", "004", "005", "006", "008", "009", "010", "011", "012", "013", "014", "015",
                    "016", "018", "022"})
    emit(code);
  {
    // Class 39 has credit balances, so its debit minus credit is negative and the sum is net: 800
    // debit on 371 and 50 credit on 397 give 750.
    Acc stocks, adjustments;
    for (const auto& r : rows) {
      const std::string_view c = r.account_code;
      if (begins_any(c, {"30", "32", "33", "34", "35", "36", "37", "38"})) stocks.add(debit_side(r));
      if (begins(c, "39")) adjustments.add(debit_side(r));
    }
    put_exact(m, "028", stocks + adjustments);
  }
  emit("029");
  // Declared outside the block because it is gathered together with the receivables but written
  // only after row 046.
  Acc debts;  // row 052
  {
    Acc receivables, open_vat;
    for (const auto& r : rows) {
      const std::string_view c = r.account_code;
      // Must come before settlement_account, which would accept both codes and show each side in
      // full. With 190 debit on 4426 and 250 credit on 4427, open_vat is -60: row 052 gets 60 and
      // row 034 nothing.
      if (begins_any(c, {"4426", "4427"})) {
        open_vat.add(debit_side(r));
      } else if (settlement_account(c)) {
        const Net d = debit_side(r), cr = credit_side(r);
        // The split is made for each account before adding, so a customer's 500 debit and another
        // account's 300 credit stay 500 and 300 instead of 200.
        receivables.add({positive_or_zero(d.start), positive_or_zero(d.end)});
        debts.add({positive_or_zero(cr.start), positive_or_zero(cr.end)});
      } else if (begins(c, "49")) {
        // Added with its sign, not split: a credit balance here lowers the receivables and does
        // not become a debt.
        receivables.add(debit_side(r));
      }
    }
    // Unlike the other settlements, VAT is split only after the whole sum is known, so per column
    // at most one of the two rows receives something.
    receivables.add({positive_or_zero(open_vat.start), positive_or_zero(open_vat.end)});
    debts.add({positive_or_zero(-open_vat.start), positive_or_zero(-open_vat.end)});
    // Adjustments above the receivables leave the row at 0.
    put_exact(m, "034", Acc{positive_or_zero(receivables.start), positive_or_zero(receivables.end)});
  }
  for (auto code : {"037", "040", "043", "048", "049", "046"}) emit(code);
  put_exact(m, "052", debts);
  for (auto code : {"067", "072", "080", "081", "086", "087", "090"}) emit(code);
  {
    // All analytics of 117 are netted first and split afterwards: 500 credit on 1171 and 200 debit
    // on 1174 make -300, so row 095 gets 300 and row 096 gets 0.
    Acc s;  // debit minus credit of the retained result
    for (const auto& r : rows)
      if (begins(r.account_code, "117")) s.add(debit_side(r));
    auto credit_part = [](const Decimal& v) { return v < Decimal() ? -v : Decimal(); };
    put_exact(m, "095", {credit_part(s.start), credit_part(s.end)});
    put_exact(m, "096", {positive_or_zero(s.start), positive_or_zero(s.end)});
  }

  // The result of the year: what account 121 holds and what classes 6 and 7
  // still hold, both counted, credit minus debit (a profit is positive).
  Acc s121, s67;
  for (const auto& r : rows) {
    if (r.account_code == "121") s121.add(debit_side(r));
    if (!r.account_code.empty() && (r.account_code[0] == '6' || r.account_code[0] == '7')) s67.add(debit_side(r));
  }
  // Turns the sign, as both sums were gathered debit minus credit. With 900 credit on 707 and 600
  // debit on 607, s67 is -300 and the result 300, shown in row 097 with 0 in row 098.
  const Acc result{-(s121.start + s67.start), -(s121.end + s67.end)};
  auto profit = [](const Decimal& v) { return v < Decimal() ? Decimal() : v; };
  auto loss = [](const Decimal& v) { return v < Decimal() ? -v : Decimal(); };
  // Both rows are always written for both columns, with 0 on the side that does not apply, so they
  // are never missing from the map.
  m["F10_0971"] = profit(result.start);
  m["F10_0972"] = profit(result.end);
  m["F10_0981"] = loss(result.start);
  m["F10_0982"] = loss(result.end);
  return m;
}

BilantRowMap bilant_f10_rows_full(const std::vector<TrialBalanceRow>& rows) {
  // Each row brought to whole lei on its own; the result of the year is
  // split into profit and loss before it is rounded.
  BilantRowMap m;
  for (const auto& [k, v] : bilant_f10_exact_full(rows)) m[k] = whole_lei(v);

  // Totals, column 1 then column 2, each from the values the map holds then.
  for (char col : {'1', '2'}) {
    // The order of the calls below matters, since a total reads other totals from the map: 025
    // needs 007, 017 and 024; 055 needs 025 and 054; 103 needs 100, which needs 085 and 091. One
    // moved ahead of its parts would count them as 0 without any error.
    auto set = [&](std::string_view row, std::int64_t v) { m[key("F10_", row, col)] = v; };
    set("007", sum_of(m, col, {"001", "002", "003", "004", "005", "006"}));
    set("017", sum_of(m, col, {"008", "009", "010", "011", "012", "013", "014", "015", "016"}));
    set("024", sum_of(m, col, {"018", "019", "020", "021", "022", "023"}));
    set("025", sum_of(m, col, {"007", "017", "024"}));
    set("030", sum_of(m, col, {"026", "027", "028", "029"}));
    set("036", sum_of(m, col, {"031", "032", "033", "034", "035", "301"}));
    set("039", sum_of(m, col, {"037", "038"}));
    set("041", sum_of(m, col, {"030", "036", "039", "040"}));
    set("053", sum_of(m, col, {"045", "046", "047", "048", "049", "050", "051", "052"}));
    set("042", sum_of(m, col, {"043", "044"}));
    // Net current assets keep their sign.
    set("054", sum_of(m, col, {"030", "036", "039", "040", "043"}, {"053", "070", "073", "076"}));
    set("055", sum_of(m, col, {"025", "044", "054"}));
    set("068", sum_of(m, col, {"065", "066", "067"}));
    set("079", sum_of(m, col, {"069", "072", "075", "078"}));
    set("085", sum_of(m, col, {"080", "081", "082", "083", "084"}));
    set("091", sum_of(m, col, {"088", "089", "090"}));
    set("100", sum_of(m, col, {"085", "086", "087", "091", "093", "095", "097"}, {"092", "094", "096", "098", "099"}));
    set("103", sum_of(m, col, {"100", "101", "102"}));
  }

  // Capital and reserves are never shown below zero; the totals above keep
  // what their parts held before. Total equity (100, 103) keeps its sign: a
  // loss above the capital is negative equity, and the sheet balances only
  // with it.
  for (auto row : {"080", "081", "082", "083", "084", "085", "088", "089", "090", "091", "095"})
    for (char col : {'1', '2'}) {
      // Runs after the totals on purpose. A debit balance of 40 on 106 makes rows 090 and 091 -40,
      // and row 100 takes in that -40; only then are 090 and 091 shown as 0. find is used so that
      // a row without a value is not created.
      auto it = m.find(key("F10_", row, col));
      if (it != m.end() && it->second < 0) it->second = 0;
    }
  return m;
}

// ---- full profit and loss ------------------------------------------------------------

namespace {

bool operating_expense(std::string_view c) {
  // The third digit is read only when there is one, so a bare "60" counts as an expense while 609
  // and its analytics do not. From group 68 only 681 is taken, below.
  if (c.starts_with("60")) return !(c.size() >= 3 && c[2] == '9');
  return begins_any(c, {"61", "62", "64", "65", "681"});
}

}  // namespace

// Works from the movements of the period, not from balances: credits for revenue, debits for
// expenses. The closing entries that bring classes 6 and 7 to zero post on the opposite side, so
// they do not wipe out the figures. Amounts stay exact until each row is rounded.
BilantCodeMap bilant_f20_rows(const std::vector<TrialBalanceRow>& rows) {
  Decimal turnover, opex, fin_rev, fin_exp, tax;
  for (const auto& r : rows) {
    const std::string_view c = r.account_code;
    if (begins(c, "70")) turnover += r.period_credit;
    if (operating_expense(c)) opex += r.period_debit;
    if (begins(c, "76")) fin_rev += r.period_credit;
    if (begins(c, "66")) fin_exp += r.period_debit;
    if (begins_any(c, {"691", "698"})) tax += r.period_debit;
  }
  const Decimal zero;
  auto pos = [&](const Decimal& v) { return v > zero ? v : zero; };
  const Decimal total_rev = turnover + fin_rev;
  const Decimal total_exp = opex + fin_exp;
  BilantCodeMap m;
  m["001"] = whole_lei(turnover);
  m["016"] = whole_lei(turnover);
  m["042"] = whole_lei(opex);
  // Profit and loss come in pairs of rows, of which at most one is above zero. With turnover 1000,
  // operating expenses 700, financial expenses 50 and tax 40, row 043 is 300, row 064 is 250, row
  // 069 is 210, and rows 044, 065 and 070 are 0.
  m["043"] = whole_lei(pos(turnover - opex));
  m["044"] = whole_lei(pos(opex - turnover));
  m["052"] = whole_lei(fin_rev);
  m["059"] = whole_lei(fin_exp);
  m["062"] = whole_lei(total_rev);
  m["063"] = whole_lei(total_exp);
  m["064"] = whole_lei(pos(total_rev - total_exp));
  m["065"] = whole_lei(pos(total_exp - total_rev));
  m["066"] = whole_lei(tax);
  // Tax can turn a gross profit into a net loss: revenue 100, expenses 90 and tax 15 give 10 in
  // row 064, 0 in row 069 and 5 in row 070.
  m["069"] = whole_lei(pos(total_rev - total_exp - tax));
  m["070"] = whole_lei(pos(tax + total_exp - total_rev));
  return m;
}

support::XmlAttrs bilant_row_attr_list(const BilantRowMap& rows) {
  support::XmlAttrs out;
  out.reserve(rows.size());
  for (const auto& [k, v] : rows) out.emplace_back(k, std::to_string(v));  // std::map: ascending key bytes
  return out;
}

// Joins the attributes with single spaces and none at the ends. The values are not escaped, as
// whole numbers contain nothing that XML would need escaped.
std::string bilant_row_attributes(const BilantRowMap& rows) {
  std::string s;
  for (const auto& a : bilant_row_attr_list(rows)) {
    if (!s.empty()) s.push_back(' ');
    s += a.key + "=\"" + a.value + "\"";
  }
  return s;
}

// ---- summary -----------------------------------------------------------------

std::string entity_size_note(const Decimal& total_assets, std::string_view period_to) {
  // The limits are those in force on the last day of the period. Only total assets are weighed
  // here, and an amount equal to a limit still falls in the smaller class; computed_form is the
  // one that weighs three criteria.
  const auto limits = fiscal::entity_size_limits_on(period_to);
  if (total_assets <= limits.small_assets)
    return "Probabil microîntreprindere (active ≤ 2.250.000 lei) → bilanț prescurtat, formular S1005. Încadrarea "
           "finală cere 2 din 3 criterii (active, cifră de afaceri, nr. salariați).";
  if (total_assets <= limits.large_assets) return "Probabil entitate mică → bilanț prescurtat, formular S1003.";
  return "Probabil entitate mijlocie/mare → bilanț dezvoltat, formular S1002.";
}

std::string opening_balance_note(const Decimal& unmatched) {
  // Rounded before the test, so a remainder such as 0.004 gives no note.
  const Decimal amount = unmatched.round_dp(2);
  if (amount.is_zero()) return "";
  // The amount arrives as credit minus debit, as summarize_bilant gathers it, so a positive one is
  // a credit balance on 891.
  const bool credit = !amount.is_negative();
  return "Contul 891 „Bilanț de deschidere” are un sold " + std::string(credit ? "creditor" : "debitor") + " de " +
         support::ro_lei(amount.abs()) +
         ": un sold inițial (stocul inițial al articolelor, mijloacele fixe preluate) nu are încă înregistrată "
         "contrapartida din soldurile de deschidere ale " +
         std::string(credit ? "capitalurilor și datoriilor" : "activelor") +
         ". Situațiile financiare lasă afară clasa 8, de aceea bilanțul diferă cu această sumă până când soldurile "
         "inițiale sunt înregistrate toate și 891 rămâne fără sold.";
}

// Uses closing balances only and sorts by the first digit of the code, in broader groups than the
// form's rows. Each account lands in one group, and accounts with an empty code are skipped.
BilantSummary summarize_bilant(const std::vector<TrialBalanceRow>& rows, std::string_view period_to) {
  BilantSummary s;
  s.period_to = std::string(period_to);
  Decimal equity_group, revenues, expenses;
  const Decimal zero;
  for (const auto& r : rows) {
    const std::string_view c = r.account_code;
    if (c.empty()) continue;
    // Debit minus credit; the groups of capital, debts and revenue subtract it, so that their
    // usual credit balance appears as a positive figure.
    const Decimal net = r.closing_debit - r.closing_credit;
    switch (c[0]) {
      case '1':
        // Provisions and long-term debt are taken out of class 1 first; the rest, 121 included, is
        // equity.
        if (begins(c, "15")) s.provisions -= net;
        else if (begins(c, "16")) s.long_term_debt -= net;
        else equity_group -= net;
        break;
      case '2': s.immobilized_assets += net; break;
      case '3': s.inventory += net; break;
      case '4':
        // Remaining class 4 accounts go by the sign of their own balance, so a customer account
        // with a credit of 70 adds 70 to the current liabilities instead of lowering the
        // receivables.
        if (c == "471") s.prepaid_expenses += net;
        else if (c == "472" || begins(c, "475")) s.deferred_revenue -= net;
        else if (net > zero) s.receivables += net;
        else s.current_liabilities -= net;
        break;
      case '5':
        // Investments keep their sign, while other class 5 accounts are split: a bank account
        // overdrawn by 200 adds 200 to the current liabilities.
        if (c.size() > 1 && begins_any(c, {"50", "59"})) s.short_investments += net;
        else if (net > zero) s.cash_bank += net;
        else s.current_liabilities -= net;
        break;
      case '6': expenses += net; break;
      case '7': revenues -= net; break;
      case '8':
        // Kept out of both totals and reported on its own, since it explains a difference between
        // them.
        if (begins(c, "891")) s.opening_balance_unmatched -= net;
        break;
      default: break;
    }
  }
  // Counts only what is still open on classes 6 and 7. Once the year is closed this is 0 and the
  // profit is already in equity_group through 121, so the equity below is the same either way.
  s.current_result = revenues - expenses;
  s.equity = equity_group + s.current_result;
  s.total_assets =
      s.immobilized_assets + s.inventory + s.receivables + s.short_investments + s.cash_bank + s.prepaid_expenses;
  s.total_equity_liabilities = s.equity + s.provisions + s.long_term_debt + s.current_liabilities + s.deferred_revenue;
  // A difference under 0.01 counts as balanced and is then reported as exactly zero; 0.01 itself
  // already counts as an imbalance, with a positive sign when assets are greater.
  s.balanced = (s.total_assets - s.total_equity_liabilities).abs() < Decimal::parse_or_zero("0.01");
  s.imbalance = s.balanced ? Decimal() : s.total_assets - s.total_equity_liabilities;
  s.opening_balance_note = opening_balance_note(s.opening_balance_unmatched);
  s.entity_size_note = entity_size_note(s.total_assets, period_to);
  return s;
}

// Amounts leave as text, not as JSON numbers. The two open VAT fields are printed as the struct
// holds them; summarize_bilant does not set them, so its caller must do so before converting.
Json BilantSummary::to_json() const {
  Json j = Json::object();
  j["periodTo"] = period_to;
  j["immobilizedAssets"] = ledger::gl_amount_text(immobilized_assets);
  j["inventory"] = ledger::gl_amount_text(inventory);
  j["receivables"] = ledger::gl_amount_text(receivables);
  j["shortInvestments"] = ledger::gl_amount_text(short_investments);
  j["cashBank"] = ledger::gl_amount_text(cash_bank);
  j["prepaidExpenses"] = ledger::gl_amount_text(prepaid_expenses);
  j["totalAssets"] = ledger::gl_amount_text(total_assets);
  j["equity"] = ledger::gl_amount_text(equity);
  j["currentResult"] = ledger::gl_amount_text(current_result);
  j["provisions"] = ledger::gl_amount_text(provisions);
  j["longTermDebt"] = ledger::gl_amount_text(long_term_debt);
  j["currentLiabilities"] = ledger::gl_amount_text(current_liabilities);
  j["deferredRevenue"] = ledger::gl_amount_text(deferred_revenue);
  j["totalEquityLiabilities"] = ledger::gl_amount_text(total_equity_liabilities);
  j["balanced"] = balanced;
  j["entitySizeNote"] = entity_size_note;
  j["openVatMonths"] = open_vat_months;
  j["openVatNote"] = open_vat_note;
  j["imbalance"] = ledger::gl_amount_text(imbalance);
  j["openingBalanceUnmatched"] = ledger::gl_amount_text(opening_balance_unmatched);
  j["openingBalanceNote"] = opening_balance_note;
  return j;
}

// ---- form and header -------------------------------------------------------------

std::uint8_t county_index(std::string_view county) {
  // The numbers of the statement forms, by registration letters.
  static constexpr std::pair<std::string_view, std::uint8_t> kNumbers[] = {
      {"AB", 1},  {"AR", 2},  {"AG", 3},  {"BC", 4},  {"BH", 5},  {"BN", 6},  {"BT", 7},  {"BV", 8},  {"BR", 9},
      {"BZ", 10}, {"CS", 11}, {"CJ", 12}, {"CT", 13}, {"CV", 14}, {"DB", 15}, {"DJ", 16}, {"GL", 17}, {"GJ", 18},
      {"HR", 19}, {"HD", 20}, {"IL", 21}, {"IS", 22}, {"IF", 23}, {"MM", 24}, {"MH", 25}, {"MS", 26}, {"NT", 27},
      {"OT", 28}, {"PH", 29}, {"SM", 30}, {"SJ", 31}, {"SB", 32}, {"SV", 33}, {"TR", 34}, {"TM", 35}, {"TL", 36},
      {"VS", 37}, {"VL", 38}, {"VN", 39}, {"B", 40},  {"CL", 41}, {"GR", 42},
  };
  std::string code = codes::county_code(text::trim(county));
  // The table holds bare letters, so the country prefix is cut: "RO-CJ" is looked up as "CJ" and
  // gives 12.
  if (code.starts_with("RO-")) code = code.substr(3);
  for (auto& [letters, n] : kNumbers)
    if (letters == code) return n;
  // An unrecognised county gets the number of "B" rather than an error.
  return 40;
}

// Each comparison counts as 0 or 1, so the sums tell how many criteria are exceeded; a value equal
// to its limit does not exceed it. Two of three are needed to leave a class: assets and turnover
// above the small limits with few employees give 2, so "UU" is ruled out and the large limits
// decide between "BS" and "BL".
std::string computed_form(const FormCriteria& c, std::string_view year_end) {
  const auto l = fiscal::entity_size_limits_on(year_end);
  const int small = (c.total_assets > l.small_assets) + (c.turnover > l.small_turnover) +
                    (c.employees > l.small_employees);
  if (small < 2) return "UU";
  const int large = (c.total_assets > l.large_assets) + (c.turnover > l.large_turnover) +
                    (c.employees > l.large_employees);
  return large >= 2 ? "BL" : "BS";
}

// An explicit choice wins over last year's form, and that one over the computed form. A text other
// than the three exact codes, "bl" for instance, is passed over without an error and the next
// source is tried. The computed form is returned unchecked.
std::string chosen_form(const std::optional<std::string>& override_form, const std::optional<std::string>& prior_form,
                        const std::string& computed) {
  auto valid = [](const std::optional<std::string>& f) { return f && (*f == "UU" || *f == "BS" || *f == "BL"); };
  if (valid(override_form)) return *override_form;
  if (valid(prior_form)) return *prior_form;
  return computed;
}

}  // namespace tavorin::bilant
