#include "companies/turnover.h"

#include <charconv>
#include <cmath>
#include <map>

#include "app/log.h"
#include "db/sqlite.h"

namespace tavorin::db {

namespace {

__int128 pow10(int n) {
  __int128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

ExactDec rescale(ExactDec d, int s) {
  if (s > d.scale) {
    d.m *= pow10(s - d.scale);
    d.scale = s;
  }
  return d;
}

// Drops decimals beyond `s`, halves away from zero.
ExactDec round_to(ExactDec d, int s) {
  if (d.scale <= s) return d;
  const __int128 p = pow10(d.scale - s);
  __int128 q = d.m / p, r = d.m % p;
  if (r < 0) r = -r;
  if (2 * r >= p) q += d.m < 0 ? -1 : 1;
  return {q, s};
}

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

std::optional<ExactDec> parse_exact(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  ExactDec d;
  int int_digits = 0;
  bool dot = false, any = false;
  for (char c : s) {
    if (c == '.') {
      if (dot) return std::nullopt;
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (!dot) {
      if (d.m != 0 || c != '0') ++int_digits;
      if (int_digits > 15) return std::nullopt;
    } else {
      if (d.scale >= 18) continue;  // beyond the kept precision
      ++d.scale;
    }
    d.m = d.m * 10 + (c - '0');
  }
  if (!any) return std::nullopt;
  if (neg) d.m = -d.m;
  return d;
}

std::optional<ExactDec> exact_from_double(double v, int max_scale, double limit) {
  if (!std::isfinite(v) || std::fabs(v) >= limit) return std::nullopt;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = t.find('e');
  std::string_view mant = t.substr(0, e);
  const int exp = std::stoi(std::string(t.substr(e + 1)));
  bool neg = false;
  if (!mant.empty() && mant[0] == '-') {
    neg = true;
    mant.remove_prefix(1);
  }
  ExactDec d;
  int frac = 0;
  bool dot = false;
  for (char c : mant) {
    if (c == '.') {
      dot = true;
      continue;
    }
    d.m = d.m * 10 + (c - '0');
    if (dot) ++frac;
  }
  // value = m * 10^(exp - frac)
  int scale = frac - exp;
  if (scale < 0) {
    d.m *= pow10(-scale);
    scale = 0;
  }
  if (scale > max_scale) {
    // Too many decimals to keep: cut to max_scale+1 first (no overflow), then round.
    const int extra = scale - (max_scale + 1);
    if (extra > 36) {
      d.m = 0;
      scale = 0;
    } else if (extra > 0) {
      d.m /= pow10(extra);
      scale = max_scale + 1;
    }
    d.scale = scale;
    d = round_to(d, max_scale);
  } else {
    d.scale = scale;
  }
  if (neg) d.m = -d.m;
  return d;
}

ExactDec add(ExactDec a, ExactDec b) {
  const int s = a.scale > b.scale ? a.scale : b.scale;
  a = rescale(a, s);
  b = rescale(b, s);
  return {a.m + b.m, s};
}

ExactDec mul(ExactDec a, ExactDec b) { return {a.m * b.m, a.scale + b.scale}; }

__int128 round_cents(ExactDec d) { return rescale(round_to(d, 2), 2).m; }

namespace {
std::string digits(__int128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v > 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return s;
}
}  // namespace

std::string cents_two(__int128 c) {
  const bool neg = c < 0;
  if (neg) c = -c;
  std::string f = digits(c % 100);
  if (f.size() < 2) f.insert(0, "0");
  return (neg ? "-" : "") + digits(c / 100) + "." + f;
}

std::string cents_plain(__int128 c) {
  std::string s = cents_two(c);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

ExactDec sum_turnover_accounts(const std::vector<std::pair<std::string, ExactDec>>& rows) {
  static constexpr std::string_view kSkipped[] = {"71", "72", "741", "7584", "761", "762", "765", "768", "781", "786"};
  ExactDec total;
  for (const auto& [code, amount] : rows) {
    if (starts(code, "609")) {
      total = add(total, {-amount.m, amount.scale});
      continue;
    }
    bool skip = false;
    for (auto p : kSkipped)
      if (starts(code, p)) skip = true;
    if (!skip) total = add(total, amount);
  }
  if (total.m < 0) return {};
  return total;
}

std::optional<__int128> turnover_between(Pool& pool, std::string_view company_id, std::string_view first_day,
                                         std::string_view last_day) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT e.account_code, e.credit, e.debit FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk "
      "WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 "
      "AND j.source_type <> 'PNL_CLOSE' AND (e.account_code LIKE '7%' OR e.account_code LIKE '609%')");
  st.bind(1, company_id).bind(2, first_day).bind(3, last_day);
  std::map<std::string, ExactDec> by_account;
  bool revenue = false;
  auto amount = [&](int col, const std::string& code) {
    std::optional<std::string> t;
    if (st.column_type(col) == SQLITE_TEXT) t = st.get_text(col);
    auto d = t ? parse_exact(*t) : std::nullopt;
    if (!d && st.column_type(col) != SQLITE_NULL) {
      log::warn("tavorin::turnover", "ledger amount is not a decimal; counted as 0",
                {{"account", code}, {"value", t.value_or("(not text)")}});
    }
    return d.value_or(ExactDec{});
  };
  while (st.step()) {
    const std::string code = st.column_type(0) == SQLITE_TEXT ? st.get_text(0) : std::string();
    if (starts(code, "7")) revenue = true;
    const ExactDec credit = amount(1, code), debit = amount(2, code);
    by_account[code] = add(by_account[code], add(credit, {-debit.m, debit.scale}));
  }
  if (!revenue) return std::nullopt;
  std::vector<std::pair<std::string, ExactDec>> rows(by_account.begin(), by_account.end());
  return round_cents(sum_turnover_accounts(rows));
}

}  // namespace tavorin::db
