#pragma once
// What every declaration export shares: the forms that have an XML schema and
// an official validator, the schema a period is written in, the reply of an
// official export and its findings, and whole-lei rounding.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "support/dates.h"
#include "support/decimal.h"

namespace tavorin::decl {

using support::Decimal;

// The forms with a registered schema, in this order. Their codes also name
// the validator's files and its form argument; D207 has a schema row but no
// validator of ANAF's, so its exports run none.
enum class DeclFormKind : std::uint8_t { D300, D394, D406, D112, D205, D301, D700, D710, D100, D101, D207 };

// "D300", "D394", ...
std::string_view fmt_decl_form_kind(DeclFormKind form);
// The form of an exact code ("D300"; "d300" is none).
std::optional<DeclFormKind> parse_decl_form_kind(std::string_view code);

// One schema of a form.
struct DeclSchemaVersion {
  std::string_view xml_namespace;
  std::string_view root_element;
  std::string_view label;
  std::string_view code;
  dates::Date valid_from;
  std::optional<dates::Date> valid_to;  // none: still current
  DeclFormKind form;
};

// The schema that holds for `date` (the day standing for the declared
// period, told by each generator). None: AppError Validation "Nu există o
// versiune de schemă înregistrată pentru D300 în perioada 2022-12-31 —
// actualizați anaf_decl::version."
DeclSchemaVersion schema_version_for(DeclFormKind form, const dates::Date& date);

// The shape of a declared period: a return covers one calendar month (L), a
// quarter (T), a half-year (S) or a year (A), from the first day of its first
// month to the last day of its last.
//
// `tip` given: [from, to] (real days, trimmed) must be exactly a period of
// that type, else Validation "Perioada {from} – {to} nu corespunde tipului
// {form} «{tip}»."; a type other than L, T, S, A is refused with "Tip decont
// necunoscut: «{tip}» — alegeți L, T, S sau A.". No type: any of the four
// shapes, else "Perioada {from} – {to} nu este o perioadă de declarare (o
// lună, un trimestru, un semestru sau un an).". An end before the start is
// refused first: "Perioada {from} – {to} este inversată: data de început este
// după data de sfârșit.". Answers the months it covers ("YYYY-MM"). A bound
// that is not a real day is the caller's to refuse (each form words its own).
std::vector<std::string> check_declared_period(std::string_view form, std::string_view from, std::string_view to,
                                               std::optional<std::string_view> tip = std::nullopt);

// Who files which VAT form. A company registered for VAT (Cod fiscal art.
// 316) files the VAT return D300, the informative D394 and the recapitulative
// D390; one that is not files none of them, except the D390 when it holds a
// special VAT code (art. 317). The D301 is the other way round (a company
// registered for VAT declares those operations in its D300): refused to it
// with kD301VatPayer. Any other form passes. The refusal is Validation with
// the reason and the law.
void require_vat_form_filer(std::string_view form, bool vat_registered, bool special_vat_code);
inline constexpr const char* kNotVatRegisteredD300 =
    "Compania nu este înregistrată în scopuri de TVA (art. 316 Cod fiscal): decontul de TVA D300 îl depun numai "
    "persoanele înregistrate în scopuri de TVA (art. 323 Cod fiscal).";
inline constexpr const char* kNotVatRegisteredD394 =
    "Compania nu este înregistrată în scopuri de TVA (art. 316 Cod fiscal): declarația informativă D394 o depun "
    "numai persoanele înregistrate în scopuri de TVA (art. 326 Cod fiscal).";
inline constexpr const char* kD301VatPayer =
    "D301: compania este înregistrată în scopuri de TVA (art.316) și depune D300, nu D301.";
inline constexpr const char* kNoSpecialCodeD390 =
    "Compania nu este înregistrată în scopuri de TVA (art. 316 Cod fiscal) și nu are cod special de TVA (art. 317 "
    "Cod fiscal): nu depune declarația recapitulativă D390.";

// A declaration amount in whole lei, half away from zero.
inline Decimal to_whole_lei(const Decimal& d) { return d.round_dp(0); }

// The amount fields of the authority's forms hold at most fifteen digits.
inline constexpr int kFieldDigits = 15;
// The refusal of a figure too large for its field: AppError Validation
// "Suma din câmpul {field} ({value}) depășește {digits} cifre, cât are
// câmpul în formular. Verificați sumele înregistrate." Nothing is written.
[[noreturn]] void refuse_field(std::string_view field, std::string_view value, int digits = kFieldDigits);
// A whole figure of the field, refused when it has more than `digits` digits.
std::int64_t field_value(std::int64_t v, std::string_view field, int digits = kFieldDigits);
// An exact amount in whole lei (half away from zero) for the field, refused
// the same way (an amount beyond 64 bits included) instead of becoming 0.
std::int64_t field_whole_lei(const Decimal& d, std::string_view field, int digits = kFieldDigits);
// The same for a field the form types as not negative (an amount to pay, to
// deduct or to refund is declared in its own field as a positive figure):
// a negative whole amount is refused with Validation "Suma din câmpul {field}
// ({value}) este negativă, iar formularul primește în el numai sume pozitive:
// o sumă de restituit sau de dedus se trece pozitivă în câmpul ei."
std::int64_t field_whole_lei_positive(const Decimal& d, std::string_view field, int digits = kFieldDigits);
// An exact amount for the field (decimals kept), refused when its whole part
// has more than `digits` digits.
const Decimal& field_amount(const Decimal& d, std::string_view field, int digits = kFieldDigits);
// a + b for the field, refused instead of wrapping.
std::int64_t field_sum(std::int64_t a, std::int64_t b, std::string_view field, int digits = kFieldDigits);

// A finding shown before or after an export. severity "error" or "warning";
// code "DUK" for the official validator's findings, the pre-filing checks'
// own codes otherwise.
struct PreflightIssue {
  std::string severity;
  std::string code;
  std::string message;
  std::string hint;
  // The page of the document the finding is about ("/received/<id>"); the
  // key is written only when there is one.
  std::optional<std::string> link = std::nullopt;
};

// The reply of an official export.
struct DeclExportResult {
  std::string path;  // the file written; "" when nothing was written
  bool written = false;
  bool duk_available = false;
  bool duk_passed = false;
  std::vector<PreflightIssue> issues;  // the validator's first, then the command's own
};

Json serialize_preflight_issue(const PreflightIssue& issue);
Json serialize_preflight_issues(const std::vector<PreflightIssue>& issues);
// {"path", "written", "dukAvailable", "dukPassed", "issues"}.
Json serialize_decl_export_result(const DeclExportResult& r);

}  // namespace tavorin::decl
