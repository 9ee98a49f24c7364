#include "declarations/decl_forms.h"

#include <array>
#include <climits>

#include "support/fiscal_constants.h"

namespace tavorin::decl {

namespace {

constexpr std::array<std::string_view, 11> kCodes = {"D300", "D394", "D406", "D112", "D205", "D301",
                                                     "D700", "D710", "D100", "D101", "D207"};

}  // namespace

std::string_view fmt_decl_form_kind(DeclFormKind form) { return kCodes.at(static_cast<std::size_t>(form)); }

std::optional<DeclFormKind> parse_decl_form_kind(std::string_view code) {
  for (std::size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i] == code) return static_cast<DeclFormKind>(i);
  return std::nullopt;
}

DeclSchemaVersion schema_version_for(DeclFormKind form, const dates::Date& date) {
  const std::string_view code = fmt_decl_form_kind(form);
  for (const auto& row : fiscal::form_version_rows()) {
    if (row.form != code) continue;
    const auto from = dates::parse_date(row.valid_from);
    const auto to = row.valid_to.empty() ? std::nullopt : dates::parse_date(row.valid_to);
    if (!from || *from > date || (to && *to < date)) continue;
    return {row.xml_namespace, row.root_element, row.label, row.form, *from, to, form};
  }
  throw AppError::validation("Nu există o versiune de schemă înregistrată pentru " + std::string(code) +
                             " în perioada " + dates::to_text(date) + " — actualizați anaf_decl::version.");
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

std::int64_t field_whole_lei(const Decimal& d, std::string_view field, int digits) {
  std::optional<std::int64_t> v;
  try {
    v = to_whole_lei(d).to_int64();
  } catch (const support::DecimalOverflow&) {
  }
  if (!v || !fits(*v, digits)) refuse_field(field, d.to_string(), digits);
  return *v;
}

const Decimal& field_amount(const Decimal& d, std::string_view field, int digits) {
  const auto whole = d.abs().truncate_dp(0).to_int64();
  if (!whole || !fits(*whole, digits)) refuse_field(field, d.to_string(), digits);
  return d;
}

std::int64_t field_sum(std::int64_t a, std::int64_t b, std::string_view field, int digits) {
  std::int64_t s = 0;
  if (__builtin_add_overflow(a, b, &s))
    refuse_field(field, (Decimal::from_int(a) + Decimal::from_int(b)).to_string(), digits);
  return field_value(s, field, digits);
}

}  // namespace tavorin::decl
