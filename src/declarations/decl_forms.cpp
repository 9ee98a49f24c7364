/*
 * Holds the checks that declaration exports share: which schema applies on a date, whether a
 * period has a shape that can be declared, whether a figure fits its field and whether the company
 * may file the form. Failed checks are thrown as AppError Validation with a Romanian message for
 * the user. The field functions all end in the same width test and report through refuse_field, so
 * a figure that is too large stops the export instead of being cut. The rest turns findings and
 * export results into JSON.
 */
#include "declarations/decl_forms.h"

#include <array>
#include <climits>

#include "support/fiscal_constants.h"
#include "support/text.h"

namespace tavorin::decl {

namespace {

// The position is the enum value: "D112" is at index 3, as in DeclFormKind. Both functions below
// cast between the two, so a new form must be added at the same place in both lists.
constexpr std::array<std::string_view, 11> kCodes = {"D300", "D394", "D406", "D112", "D205", "D301",
                                                     "D700", "D710", "D100", "D101", "D207"};

}  // namespace

std::string_view fmt_decl_form_kind(DeclFormKind form) { return kCodes.at(static_cast<std::size_t>(form)); }

std::optional<DeclFormKind> parse_decl_form_kind(std::string_view code) {
  for (std::size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i] == code) return static_cast<DeclFormKind>(i);
  return std::nullopt;
}

// The first row of the form that covers the date wins, so the order of the rows matters if their
// ranges overlap.
DeclSchemaVersion schema_version_for(DeclFormKind form, const dates::Date& date) {
  const std::string_view code = fmt_decl_form_kind(form);
  for (const auto& row : fiscal::form_version_rows()) {
    if (row.form != code) continue;
    const auto from = dates::parse_date(row.valid_from);
    const auto to = row.valid_to.empty() ? std::nullopt : dates::parse_date(row.valid_to);
    // Both ends are inclusive: a row valid to 2024-12-31 still holds on that day and not on
    // 2025-01-01. A row whose start cannot be read is passed over.
    if (!from || *from > date || (to && *to < date)) continue;
    return {row.xml_namespace, row.root_element, row.label, row.form, *from, to, form};
  }
  throw AppError::validation("Nu există o versiune de schemă înregistrată pentru " + std::string(code) +
                             " în perioada " + dates::to_text(date) + " — actualizați anaf_decl::version.");
}

std::vector<std::string> check_declared_period(std::string_view form, std::string_view from_text,
                                               std::string_view to_text, std::optional<std::string_view> tip) {
  const std::string from = text::trim(from_text), to = text::trim(to_text);
  const auto start = dates::parse_date(from);
  const auto end = dates::parse_date(to);
  // An empty answer means a bound could not be read and nothing was checked; an accepted period
  // gives at least one month.
  if (!start || !end) return {};
  const std::string shown = "Perioada " + from + " – " + to;
  if (*end < *start) throw AppError::validation(shown + " este inversată: data de început este după data de sfârșit.");
  auto months_of = [](std::string_view t) {
    return t == "L" ? 1 : t == "T" ? 3 : t == "S" ? 6 : t == "A" ? 12 : 0;
  };
  // The start must be the first day of a month aligned to the length: for a quarter, April gives
  // (4 - 1) % 3 = 0 and passes, May gives 1 and fails. The end must then be the last day of the
  // final month, 30 June for April. A length of 0 would divide by zero, so unknown types are
  // refused before this is called.
  auto fits = [&](int months) {
    const unsigned m = static_cast<unsigned>(start->month());
    if (start->day() != std::chrono::day{1} || (m - 1) % static_cast<unsigned>(months) != 0) return false;
    const dates::Month first{start->year(), start->month()};
    return *end == dates::month_bounds(first + std::chrono::months(months - 1)).last;
  };
  int months = 0;
  if (tip) {
    months = months_of(*tip);
    if (months == 0)
      throw AppError::validation("Tip decont necunoscut: «" + std::string(*tip) + "» — alegeți L, T, S sau A.");
    if (!fits(months))
      throw AppError::validation(shown + " nu corespunde tipului " + std::string(form) + " «" + std::string(*tip) +
                                 "».");
  } else {
    // With a fixed start each length has a different last day, so at most one can fit.
    for (int m : {1, 3, 6, 12})
      if (fits(m)) {
        months = m;
        break;
      }
    if (months == 0)
      throw AppError::validation(shown +
                                 " nu este o perioadă de declarare (o lună, un trimestru, un semestru sau un an).");
  }
  std::vector<std::string> out;
  dates::Month mo{start->year(), start->month()};
  for (int i = 0; i < months; ++i, mo += std::chrono::months(1)) out.push_back(dates::to_text(mo));
  return out;
}

Json serialize_preflight_issue(const PreflightIssue& i) {
  Json j = Json::object();
  j["severity"] = i.severity;
  j["code"] = i.code;
  j["message"] = i.message;
  j["hint"] = i.hint;
  if (i.link) j["link"] = *i.link;
  return j;
}

Json serialize_preflight_issues(const std::vector<PreflightIssue>& issues) {
  Json a = Json::array();
  for (const auto& i : issues) a.push_back(serialize_preflight_issue(i));
  return a;
}

Json serialize_decl_export_result(const DeclExportResult& r) {
  Json j = Json::object();
  j["path"] = r.path;
  j["written"] = r.written;
  j["dukAvailable"] = r.duk_available;
  j["dukPassed"] = r.duk_passed;
  j["issues"] = serialize_preflight_issues(r.issues);
  return j;
}

void refuse_field(std::string_view field, std::string_view value, int digits) {
  throw AppError::validation("Suma din câmpul " + std::string(field) + " (" + std::string(value) + ") depășește " +
                             std::to_string(digits) + " cifre, cât are câmpul în formular. Verificați sumele "
                             "înregistrate.");
}

namespace {

// Tests against 10^digits, exclusive on both sides: with 2 digits, 99 and -99 fit and 100 does
// not. The loop stops before the product could overflow, so more than 18 digits are tested as 18.
bool fits(std::int64_t v, int digits) {
  std::int64_t limit = 1;
  for (int i = 0; i < digits && limit <= INT64_MAX / 10; ++i) limit *= 10;
  return v > -limit && v < limit;
}

}  // namespace

std::int64_t field_value(std::int64_t v, std::string_view field, int digits) {
  if (!fits(v, digits)) refuse_field(field, std::to_string(v), digits);
  return v;
}

// Rounds first and tests the width after, so 99.5 in a 2-digit field becomes 100 and is refused.
// An overflow leaves v empty, and the error shows the exact amount.
std::int64_t field_whole_lei(const Decimal& d, std::string_view field, int digits) {
  std::optional<std::int64_t> v;
  try {
    v = to_whole_lei(d).to_int64();
  } catch (const support::DecimalOverflow&) {
  }
  if (!v || !fits(*v, digits)) refuse_field(field, d.to_string(), digits);
  return *v;
}

std::int64_t field_whole_lei_positive(const Decimal& d, std::string_view field, int digits) {
  const std::int64_t v = field_whole_lei(d, field, digits);
  // The sign is tested after rounding: -0.4 becomes 0 and passes, -0.5 becomes -1 and is refused.
  if (v < 0)
    throw AppError::validation("Suma din câmpul " + std::string(field) + " (" + d.to_string() +
                               ") este negativă, iar formularul primește în el numai sume pozitive: o sumă de "
                               "restituit sau de dedus se trece pozitivă în câmpul ei.");
  return v;
}

// Truncates instead of rounding, so 99.99 fits 2 digits. It returns the caller's own object, so a
// reference kept from a temporary argument would dangle.
const Decimal& field_amount(const Decimal& d, std::string_view field, int digits) {
  const auto whole = d.abs().truncate_dp(0).to_int64();
  if (!whole || !fits(*whole, digits)) refuse_field(field, d.to_string(), digits);
  return d;
}

std::int64_t field_sum(std::int64_t a, std::int64_t b, std::string_view field, int digits) {
  std::int64_t s = 0;
  // On overflow s holds a wrapped value, so the sum is worked out again in Decimal for the
  // message.
  if (__builtin_add_overflow(a, b, &s))
    refuse_field(field, (Decimal::from_int(a) + Decimal::from_int(b)).to_string(), digits);
  return field_value(s, field, digits);
}

void require_vat_form_filer(std::string_view form, bool vat_registered, bool special_vat_code) {
  if (vat_registered) {
    if (form == "D301")
      throw AppError::validation(kD301VatPayer);
    // Registered companies leave here, so the tests below concern unregistered ones. The special
    // code counts for D390 alone.
    return;
  }
  if (form == "D300") throw AppError::validation(kNotVatRegisteredD300);
  if (form == "D394") throw AppError::validation(kNotVatRegisteredD394);
  if (form == "D390" && !special_vat_code) throw AppError::validation(kNoSpecialCodeD390);
}

}  // namespace tavorin::decl
