#include "commands/door.h"

#include <deque>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

#include "commands/registry.h"
#include "db/sqlite.h"
#include "error/app_error.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::cmd::door {

namespace {

struct Table {
  std::mutex mu;
  std::map<std::string, std::vector<Arg>, std::less<>> args;
  std::map<std::string, std::vector<Pair>, std::less<>> pairs;
  std::map<std::string, OwnerLookup, std::less<>> kinds;
};

Table& table() {
  static Table t;
  return t;
}

const std::vector<Arg> kNoArgs;
const std::vector<Pair> kNoPairs;

}  // namespace

Rows::Rows(std::vector<Arg> args, std::vector<Pair> pairs) {
  auto& t = table();
  std::lock_guard lk(t.mu);
  for (auto& a : args) {
    auto& v = t.args[a.command];
    for (const auto& b : v)
      if (std::string_view(b.path) == a.path)
        throw std::logic_error(std::string("argument declared twice: ") + a.command + " " + a.path);
    v.push_back(a);
  }
  for (auto& p : pairs) t.pairs[p.command].push_back(p);
}

std::vector<Arg> as_taken_by(const char* command, const std::vector<Arg>& shared, std::string_view prefix) {
  // The paths under a prefix live as long as the table does.
  static std::deque<std::string> paths;
  std::vector<Arg> out;
  out.reserve(shared.size());
  for (Arg a : shared) {
    a.command = command;
    if (!prefix.empty()) a.path = paths.emplace_back(std::string(prefix) + a.path).c_str();
    out.push_back(a);
  }
  return out;
}

std::vector<Arg> joined(std::initializer_list<std::vector<Arg>> parts) {
  std::vector<Arg> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

IdKind::IdKind(const char* kind, OwnerLookup owner) {
  auto& t = table();
  std::lock_guard lk(t.mu);
  if (t.kinds.count(kind)) throw std::logic_error(std::string("id kind registered twice: ") + kind);
  if (!owner) throw std::logic_error(std::string("id kind without its owner lookup: ") + kind);
  t.kinds[kind] = owner;
}

const std::vector<Arg>& args_of(std::string_view command) {
  auto& t = table();
  auto it = t.args.find(command);
  return it == t.args.end() ? kNoArgs : it->second;
}

const std::vector<Pair>& pairs_of(std::string_view command) {
  auto& t = table();
  auto it = t.pairs.find(command);
  return it == t.pairs.end() ? kNoPairs : it->second;
}

std::vector<std::string> declared_commands() {
  std::vector<std::string> out;
  for (auto& [k, v] : table().args) out.push_back(k);
  return out;
}

std::vector<std::string> id_kinds() {
  std::vector<std::string> out;
  for (auto& [k, v] : table().kinds) out.push_back(k);
  return out;
}

std::optional<std::string> owner_of(db::Connection& c, std::string_view kind, std::string_view id) {
  auto& t = table();
  auto it = t.kinds.find(kind);
  if (it == t.kinds.end()) throw std::logic_error("id kind nobody registered: " + std::string(kind));
  return it->second(c, id);
}

namespace {

void collect(const Json& node, std::string_view path, std::vector<const Json*>& out) {
  if (path.empty()) {
    out.push_back(&node);
    return;
  }
  // The next segment: "[]" (each element) or a key up to the next '.' or '['.
  if (path.substr(0, 2) == "[]") {
    if (!node.is_array()) return;
    auto rest = path.substr(2);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    for (const auto& e : node) collect(e, rest, out);
    return;
  }
  std::size_t end = 0;
  while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
  if (!node.is_object()) return;
  auto it = node.find(std::string(path.substr(0, end)));
  if (it == node.end()) return;
  auto rest = path.substr(end);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  collect(*it, rest, out);
}

// The field as the refusal names it.
std::string label_of(const Arg& a, const char* fallback) {
  if (a.label) return a.label;
  return std::string(fallback) + " (`" + a.path + "`)";
}

[[noreturn]] void refuse_text(const std::string& text) { throw AppError::validation(text); }

[[noreturn]] void refuse(const Arg& a, const Json& v, const std::string& what) {
  if (whole_text(a)) refuse_text(whole_refusal(a, v));
  refuse_text(label_of(a, "Câmpul") + ": " + what);
}

std::string shown(const Json& v) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() > 40) s = s.substr(0, 40) + "…";
    return "'" + s + "'";
  }
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A number of the call as a decimal for its bounds. None when the value is no
// number the door can read (left to the handler). `huge` is set for a figure
// beyond any bound (an exponent, more digits than the books keep).
std::optional<support::Decimal> number_of(const Json& v, bool& huge) {
  huge = false;
  if (v.is_number_integer() || v.is_number_unsigned()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      huge = true;
      return std::nullopt;
    }
    return support::Decimal::from_int(v.get<std::int64_t>());
  }
  std::string t;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) >= 1e20) {
      huge = true;
      return std::nullopt;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15f", d);
    t = buf;
    // A figure below the fifteenth decimal is as good as zero for every bound here.
    if (d != 0 && std::fabs(d) < 1e-12) t = d < 0 ? "-0.000000000001" : "0.000000000001";
  } else if (v.is_string()) {
    t = text::trim(v.get<std::string>());
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    // A fraction written without its zero (".5", "-.5") is the figure it reads as.
    if (!t.empty() && t[0] == '.') t.insert(t.begin(), '0');
    if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(t.begin() + 1, '0');
    // An exponent: its size alone says whether the figure is absurd.
    const auto e = t.find_first_of("eE");
    if (e != std::string::npos) {
      char* endp = nullptr;
      const double d = std::strtod(t.c_str(), &endp);
      if (endp && *endp == '\0' && std::isfinite(d) && std::fabs(d) >= 1e13) huge = true;
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  auto d = support::Decimal::parse(t);
  if (!d) {
    // Digits only but more whole digits than the books can hold ("5." or
    // thirty decimals are the handler's to name as a badly written figure).
    bool digits = !t.empty();
    std::size_t whole = 0;
    bool in_fraction = false;
    for (char ch : t) {
      if (ch == '.') in_fraction = true;
      else if (ch >= '0' && ch <= '9') whole += in_fraction ? 0 : 1;
      else if (ch != '-') digits = false;
    }
    if (digits && whole > 15) huge = true;
  }
  return d;
}

std::string grouped(const support::Decimal& d) {
  // 9999999999999.99 as 9.999.999.999.999,99, as the refusals write figures.
  std::string s = d.normalized().to_string();
  bool neg = !s.empty() && s[0] == '-';
  if (neg) s.erase(0, 1);
  auto dot = s.find('.');
  std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i && (whole.size() - i) % 3 == 0) out += '.';
    out += whole[i];
  }
  if (!frac.empty()) out += "," + frac;
  return (neg ? "-" : "") + out;
}

struct Bounds {
  support::Decimal lo, hi;
};

Bounds bounds_of(const Arg& a) {
  auto dec = [](const char* s) { return *support::Decimal::parse(s); };
  Bounds b;
  switch (a.kind) {
    case Kind::Amount: b = {-dec(kMaxAmount), dec(kMaxAmount)}; break;
    case Kind::Quantity: b = {dec("-999999999.999"), dec(kMaxQuantity)}; break;
    case Kind::Rate: b = {dec(kMinRate), dec(kMaxRate)}; break;
    case Kind::Percent: b = {dec("0"), dec("100")}; break;
    case Kind::Count: b = {dec("0"), dec("999999999")}; break;
    default: break;
  }
  if (a.lo) b.lo = dec(a.lo);
  if (a.hi) b.hi = dec(a.hi);
  return b;
}

const char* noun_of(Kind k) {
  switch (k) {
    case Kind::Amount: return "suma";
    case Kind::Quantity: return "cantitatea";
    case Kind::Rate: return "cursul";
    case Kind::Percent: return "procentul";
    default: return "valoarea";
  }
}

void check_number(const Arg& a, const Json& v) {
  bool huge = false;
  const auto d = number_of(v, huge);
  const Bounds b = bounds_of(a);
  const std::string given = v.is_string() ? text::trim(v.get<std::string>()) : shown(v);
  // Money and quantities are refused as the program refuses a figure typed
  // too large anywhere: "{field}: suma 1000000000000000 depășește limita de
  // 999.999.999.999,99."; a figure below its bound says the bound.
  auto refuse_range = [&] {
    const bool over = huge || (d && *d > b.hi);
    if (over && (a.kind == Kind::Amount || a.kind == Kind::Quantity))
      refuse(a, v, std::string(noun_of(a.kind)) + " " + given + " depășește limita de " + grouped(b.hi) + ".");
    if (!over && d && d->is_negative() && b.lo.is_zero()) refuse(a, v, "nu poate fi negativă.");
    refuse(a, v, given + " nu este o valoare plauzibilă (între " + grouped(b.lo) + " și " + grouped(b.hi) + ").");
  };
  if (huge) refuse_range();
  if (!d) {
    // A rate a command keeps as its text is still one the books compute
    // with: a text that reads as no plain decimal ("NaN", "1e-9") is no rate.
    if (a.kind == Kind::Rate && std::string_view(a.what) == "text" && v.is_string() && !given.empty())
      refuse(a, v, shown(v) + " nu este un curs — scrieți-l ca 4.9750.");
    return;
  }
  // A rate of nothing or below: the words every rate field has always used.
  if (a.kind == Kind::Rate && (d->is_negative() || d->is_zero()))
    refuse_text(label_of(a, "Cursul") + " trebuie să fie un număr mai mare decât 0.");
  if (a.kind == Kind::Count && d->normalized().to_string().find('.') != std::string::npos)
    refuse(a, v, "se așteaptă un număr întreg, nu " + given + ".");
  if (*d < b.lo || *d > b.hi) refuse_range();
}

bool year_ok(int y) { return y >= 1900 && y <= 2099; }

// The day a date argument names, read in its declared form (trimmed text);
// none when the text is no such day.
std::optional<dates::Date> day_of(const Arg& a, const std::string& t) {
  // Strictly "YYYY-MM-DD", unless the command reads one-digit months and days,
  // or the form writes its dates as "ZZ.LL.AAAA".
  std::optional<dates::Date> d;
  if (std::string_view(a.what) == "short") d = dates::parse_date_short_parts(t);
  else if (std::string_view(a.what) == "moment") {
    // The day, alone or before a time of that day.
    const bool time_after = t.size() > 10 && (t[10] == 'T' || t[10] == ' ');
    if (t.size() == 10 || time_after) d = dates::parse_date(std::string_view(t).substr(0, 10));
  }
  else if (std::string_view(a.what) == "dmy") {
    // Day and month of one or two digits, between dots or slashes.
    const auto s1 = t.find_first_of("./"), s2 = s1 == std::string::npos ? s1 : t.find_first_of("./", s1 + 1);
    if (s2 != std::string::npos && s1 >= 1 && s1 <= 2 && s2 - s1 >= 2 && s2 - s1 <= 3 && t.size() - s2 == 5) {
      auto two = [](std::string x) { return x.size() == 1 ? "0" + x : x; };
      d = dates::parse_date(t.substr(s2 + 1) + "-" + two(t.substr(s1 + 1, s2 - s1 - 1)) + "-" + two(t.substr(0, s1)));
    }
  } else if (std::string_view(a.what) == "ddmmyy") {
    if (t.size() == 6 && t.find_first_not_of("0123456789") == std::string::npos)
      d = dates::parse_date("20" + t.substr(4, 2) + "-" + t.substr(2, 2) + "-" + t.substr(0, 2));
  } else d = dates::parse_date(t);
  return d;
}

void check_date(const Arg& a, const Json& v) {
  if (!v.is_string()) return;
  const std::string t = text::trim(v.get<std::string>());
  if (t.empty()) return;
  const auto d = day_of(a, t);
  // A moment that is no day and time is its own reader's to name, after the
  // figures told before it.
  if (!d && std::string_view(a.what) == "moment") return;
  if (!d || !year_ok(static_cast<int>(d->year()))) {
    if (whole_text(a)) refuse_text(whole_refusal(a, v));
    refuse_text(label_of(a, "Data") + " invalidă: '" + v.get<std::string>() +
                "' — folosiți o dată calendaristică reală (" +
                (std::string_view(a.what) == "dmy"      ? "ZZ.LL.AAAA"
                 : std::string_view(a.what) == "ddmmyy" ? "ZZLLAA"
                                                        : "AAAA-LL-ZZ") + ").");
  }
}

// A month or a year out of its range, said after the field's own name when
// that name is the noun ("Anul declarației 2105 trebuie să fie între 1900 și
// 2099."), else after the field ("Perioada: luna 13 trebuie să fie …").
[[noreturn]] void refuse_as(const Arg& a, const Json& v, const std::string& noun, const std::string& rest) {
  const std::string label = a.label ? a.label : "";
  std::string capital = noun;
  capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
  if (!whole_text(a) && label.compare(0, capital.size(), capital) == 0) refuse_text(label + " " + shown(v) + rest);
  refuse(a, v, noun + " " + shown(v) + rest);
}

void check_month(const Arg& a, const Json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    const auto m = v.is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(v.get<std::uint64_t>(), 99))
                                          : v.get<std::int64_t>();
    if (m < 1 || m > 12) refuse_as(a, v, "luna", " trebuie să fie între 1 și 12.");
    return;
  }
  if (!v.is_string()) return;
  const std::string t = text::trim(v.get<std::string>());
  if (t.empty()) return;
  const auto m = dates::parse_month(t);
  if ((!m || !year_ok(static_cast<int>(m->year()))) && whole_text(a)) refuse_text(whole_refusal(a, v));
  if (!m || !year_ok(static_cast<int>(m->year())))
    refuse_text(label_of(a, "Luna") + " invalidă: '" + v.get<std::string>() + "' — folosiți o lună reală (AAAA-LL).");
}

void check_year(const Arg& a, const Json& v) {
  std::int64_t y = 0;
  if (v.is_number_integer()) y = v.get<std::int64_t>();
  else if (v.is_number_unsigned()) y = 1;  // beyond any year
  else if (v.is_string()) {
    const std::string t = text::trim(v.get<std::string>());
    if (t.empty()) return;
    if (t.size() != 4 || t.find_first_not_of("0123456789") != std::string::npos)
      refuse_as(a, v, "anul", " trebuie să fie între 1900 și 2099.");
    y = std::stoi(t);
  } else {
    return;
  }
  if (!year_ok(static_cast<int>(std::clamp<std::int64_t>(y, 0, 9999))))
    refuse_as(a, v, "anul", " trebuie să fie între 1900 și 2099.");
}

void check_code(const Arg& a, const Json& v) {
  if (!v.is_string()) return;
  const std::string& s = v.get_ref<const std::string&>();
  std::string_view list(a.what);
  std::size_t start = 0;
  while (start <= list.size()) {
    auto bar = list.find('|', start);
    auto item = list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (item == s) return;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string shown_list(list);
  for (auto& ch : shown_list)
    if (ch == '|') ch = ',';
  refuse(a, v, "valoarea " + shown(v) + " nu este una dintre: " + shown_list + ".");
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

void check_text(const Arg& a, const Json& v) {
  if (!v.is_string()) return;
  const std::string& s = v.get_ref<const std::string&>();
  if (a.lo && std::string_view(a.lo) == "1" && text::trim(s).empty())
    refuse_text("Câmpul „" + label_of(a, "text") + "” este obligatoriu.");
  const std::size_t max = a.hi ? std::stoul(a.hi) : 1000;
  if (code_points(s) > max) {
    if (whole_text(a)) refuse_text(whole_refusal(a, v));
    refuse_text(text::too_long_text(label_of(a, "text"), max));
  }
}

void check_lines(const Arg& a, const Json& v) {
  if (!v.is_string()) return;
  Json lines;
  try {
    lines = args::parse_strict(v.get<std::string>());
  } catch (const std::exception&) {
    refuse(a, v, "liniile nu sunt o listă JSON validă.");
  }
  if (!lines.is_array()) refuse(a, v, "liniile nu sunt o listă JSON validă.");
  if (lines.empty()) refuse(a, v, "este necesară cel puțin o linie.");
  for (const auto& l : lines)
    if (!l.is_object()) refuse(a, v, "fiecare linie trebuie să fie un obiect JSON.");
}

std::optional<std::string> company_of(const Call& call) {
  for (const auto& a : args_of(call.name))
    if (a.kind == Kind::Company) {
      auto v = values_at(call.args, a.path);
      if (!v.empty() && v.front()->is_string() && !text::trim(v.front()->get_ref<const std::string&>()).empty())
        return text::trim(v.front()->get_ref<const std::string&>());
    }
  return std::nullopt;
}

}  // namespace

const char* kind_noun(std::string_view kind) {
  static const std::map<std::string, const char*, std::less<>> nouns = {
      {"contacts", "Partenerul ales"},
      {"products", "Produsul ales"},
      {"invoices", "Factura aleasă"},
      {"received_invoices", "Factura primită aleasă"},
      {"gestiune", "Gestiunea aleasă"},
      {"employees", "Salariatul ales"},
      {"bank_accounts", "Contul bancar ales"},
      {"contracts", "Contractul ales"},
      {"orders", "Comanda aleasă"},
      {"quotes", "Oferta aleasă"},
      {"fixed_assets", "Mijlocul fix ales"},
      {"payments", "Plata aleasă"},
      {"receipts", "Chitanța aleasă"},
      {"accruals", "Cheltuiala sau venitul în avans ales"},
      {"advance_invoice_settlements", "Regularizarea avansului aleasă"},
      {"advance_received_settlements", "Regularizarea avansului primit aleasă"},
      {"avize", "Avizul ales"},
      {"bank_statements", "Extrasul de cont ales"},
      {"bank_transactions", "Tranzacția bancară aleasă"},
      {"bom", "Rețeta de fabricație aleasă"},
      {"capital_goods", "Bunul de capital ales"},
      {"chart_of_accounts", "Contul contabil ales"},
      {"declaration_filings", "Declarația depusă aleasă"},
      {"dezmembrari", "Dezmembrarea aleasă"},
      {"dividends", "Dividendul ales"},
      {"expense_reports", "Decontul de cheltuieli ales"},
      {"fiscal_receipts", "Raportul Z ales"},
      {"inventory_sessions", "Inventarul ales"},
      {"medical_leaves", "Concediul medical ales"},
      {"nir_documents", "NIR-ul ales"},
      {"payment_instruments", "Instrumentul de plată ales"},
      {"payroll_retineri", "Reținerea aleasă"},
      {"payroll_sporuri", "Sporul ales"},
      {"pontaje", "Pontajul ales"},
      {"product_groups", "Grupa de produse aleasă"},
      {"productie_orders", "Comanda de producție aleasă"},
      {"provisions", "Provizionul ales"},
      {"received_invoice_payments", "Plata către furnizor aleasă"},
      {"recurring_invoices", "Factura recurentă aleasă"},
      {"secondary_offices", "Sediul secundar ales"},
      {"stock_movements", "Mișcarea de stoc aleasă"},
      {"stock_transfers", "Transferul de stoc ales"},
      {"treasury_advances", "Avansul de trezorerie ales"},
  };
  auto it = nouns.find(kind);
  return it == nouns.end() ? "Înregistrarea aleasă" : it->second;
}

bool whole_text(const Arg& a) {
  const std::string_view l = a.label ? a.label : "";
  return !l.empty() && (l.back() == '.' || l.find("{}") != std::string_view::npos ||
                        l.find("invalid") != std::string_view::npos || l.find(" trebuie să ") != std::string_view::npos);
}

std::string_view free_kind(const Arg& a) {
  const std::string_view w = a.what ? a.what : "";
  const auto colon = w.find(':');
  if (colon == std::string_view::npos || w.substr(0, colon).find(' ') != std::string_view::npos) return {};
  return w.substr(0, colon);
}

std::string whole_refusal(const Arg& a, const Json& value) {
  std::string t = a.label ? a.label : "";
  const auto at = t.find("{}");
  if (at != std::string::npos) t.replace(at, 2, value.is_string() ? value.get<std::string>() : shown(value));
  return t;
}

std::vector<const Json*> values_at(const Json& args, std::string_view path) {
  std::vector<const Json*> out;
  collect(args, path, out);
  return out;
}

void check(const Call& call, const std::function<db::Connection*()>& conn) {
  const auto& decl = args_of(call.name);
  if (decl.empty() || call.bytes_payload || !call.args.is_object()) return;
  std::optional<std::string> company;
  bool company_known = false;
  auto the_company = [&]() -> const std::optional<std::string>& {
    if (!company_known) {
      company = company_of(call);
      company_known = true;
    }
    return company;
  };
  for (const auto& a : decl) {
    for (const Json* v : values_at(call.args, a.path)) {
      if (v->is_null()) continue;
      switch (a.kind) {
        case Kind::Date: check_date(a, *v); break;
        case Kind::Month: check_month(a, *v); break;
        case Kind::Year: check_year(a, *v); break;
        case Kind::Amount:
        case Kind::Quantity:
        case Kind::Rate:
        case Kind::Percent:
        case Kind::Count: check_number(a, *v); break;
        case Kind::Code: check_code(a, *v); break;
        case Kind::Text: check_text(a, *v); break;
        case Kind::Lines: check_lines(a, *v); break;
        case Kind::Company: {
          if (!v->is_string()) break;
          // A blank company is no company: the books hold none by that id, and
          // a check or a closing of it would answer success over nothing. One
          // around spaces is read as the handlers read it.
          const std::string id = text::trim(v->get_ref<const std::string&>());
          if (id.empty()) {
            if (std::string_view(a.what) == kBlankRefusedByHandler) break;
            if (whole_text(a)) refuse_text(whole_refusal(a, *v));
            throw AppError::not_found();
          }
          auto* c = conn();
          // As every read of a company the books do not hold answers.
          if (c && !owner_of(*c, "company", id)) throw AppError::not_found();
          break;
        }
        case Kind::Id: {
          if (!v->is_string() || text::trim(v->get_ref<const std::string&>()).empty()) break;
          auto* c = conn();
          if (!c) break;
          const auto owner = owner_of(*c, a.what, text::trim(v->get_ref<const std::string&>()));
          // An id a call stores (a label names it) that no row has is not
          // found, named by its kind: the handler would meet it as a write the
          // database refuses. The document a call acts on is its handler's to
          // look up; a link kept by value may name no row.
          if (!owner && a.label && !whole_text(a) && !(a.lo && std::string_view(a.lo) == kMayBeAbsent))
            throw AppError(AppError::Kind::NotFound, std::string(a.label) + " nu există.");
          if (!owner) break;
          const auto& co = the_company();
          if (!co) break;
          // The document a call acts on is not found in another company's
          // books; a reference in what the call stores is refused by name.
          if (owner && !owner->empty() && *owner != *co && !a.label) throw AppError::not_found();
          if (owner && !owner->empty() && *owner != *co)
            refuse_text(whole_text(a) ? whole_refusal(a, *v)
                                      : (a.label ? std::string(a.label) : std::string(kind_noun(a.what))) +
                                            " nu există în această companie.");
          break;
        }
        case Kind::Free: break;
      }
    }
  }
  for (const auto& p : pairs_of(call.name)) {
    auto e = values_at(call.args, p.earlier);
    auto l = values_at(call.args, p.later);
    if (e.empty() || l.empty() || e.front()->is_null() || l.front()->is_null()) continue;
    if (p.order == Order::NotBefore) {
      if (!e.front()->is_string() || !l.front()->is_string()) continue;
      // Each day in the form its argument is declared in ("ZZ.LL.AAAA" on a form).
      auto day = [&](const char* path, const Json& v) {
        const std::string t = text::trim(v.get<std::string>());
        for (const auto& a : decl)
          if (a.kind == Kind::Date && std::string_view(a.path) == path) return day_of(a, t);
        return dates::parse_date(t);
      };
      const auto de = day(p.earlier, *e.front());
      const auto dl = day(p.later, *l.front());
      if (de && dl && *dl < *de) {
        std::string t = p.text;
        auto fill = [&](const std::string& mark, const std::string& value) {
          const auto at = t.find(mark);
          if (at != std::string::npos) t.replace(at, mark.size(), value);
        };
        fill("{earlier}", text::trim(e.front()->get<std::string>()));
        fill("{later}", text::trim(l.front()->get<std::string>()));
        throw AppError::validation(t);
      }
    } else {
      if (!e.front()->is_number_integer() || !l.front()->is_string()) continue;
      const auto y = e.front()->get<std::int64_t>();
      const auto dl = dates::parse_date(text::trim(l.front()->get<std::string>()));
      if (!dl) continue;
      const int dy = static_cast<int>(dl->year());
      const bool ok = dy == y || (dy == y + 1 && static_cast<unsigned>(dl->month()) <= 6);
      if (!ok) throw AppError::validation(p.text);
    }
  }
}

}  // namespace tavorin::cmd::door
