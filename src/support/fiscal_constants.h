#pragma once
// The fiscal constants that change with the law, each with the days or years
// it holds for: VAT rates, the turnover ceilings and the income tax rates.
// Code that applies a rate or a ceiling asks here; a new rate or a new ceiling
// is one more row in the tables of fiscal_constants.cpp, and a rate or ceiling
// that ends is a date filled in on its row.
//
// Dates are "%Y-%m-%d" texts compared byte by byte, a text that is a prefix of
// the other sorting first; so "2025-08-01T10:00" counts as 1 August 2025 and
// the empty text as a day before any the table names.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::fiscal {

using support::Decimal;

// ---- VAT rates --------------------------------------------------------------

enum class VatRateKind {
  Standard,
  Reduced,
  Transitional,  // kept for a limited kind of supply after the rate itself ended
};

// One VAT rate and the days it may be used: from `from` (included) to `until`
// (excluded). An empty `from` reaches back before any day the books hold; an
// empty `until` means still in force. A rate may have several windows.
struct VatRateWindow {
  int percent;
  VatRateKind kind;
  std::string_view from;
  std::string_view until;
};

// Every window of the table, in the table's order.
std::span<const VatRateWindow> vat_rate_windows();

// The positive rates the table knows, ascending, each once (5, 9, 11, 19, 21).
std::vector<int> known_vat_rates();
// The rates a document line may carry: 0, for the categories without VAT,
// then the known rates.
std::vector<int> line_vat_rates();
// The line rates as the refusals list them: "0, 5, 9, 11, 19, 21".
std::string line_vat_rates_text();

// The known rate equal to `rate`, or none.
std::optional<int> known_vat_rate(const Decimal& rate);
// The known rate that lies strictly within `tolerance` of `rate`, or none.
std::optional<int> known_vat_rate(const Decimal& rate, const Decimal& tolerance);

// The window of the rate that covers `date`, or none: none also for a rate the
// table does not know, and for a day before the rate began or after it ended.
std::optional<VatRateWindow> vat_rate_window_on(std::string_view date, int percent);

// True when every window of the rate has ended on or before `date`: a rate the
// law has withdrawn (19 % and 5 % from 2025-08-01, 9 % from 2026-08-01). A rate
// not yet in force on that day and a rate the table does not know are not
// withdrawn.
bool vat_rate_withdrawn(std::string_view date, int percent);

// True when the table knows the rate, it is not withdrawn on `date` and yet no
// window covers the day: a rate not yet in force then (21 % and 11 % before
// 2025-08-01). A text shorter than a whole day ("2025", "") names no day and
// answers false.
bool vat_rate_not_yet_in_force(std::string_view date, int percent);

// The days the rate may be used, its windows joined where one ends as the
// next begins, in Romanian with the last day included: "de la 01.08.2025",
// "până la 31.07.2025", "de la 01.08.2025 până la 31.07.2026"; several spans
// joined by "; ". Empty for a rate the table does not know.
std::string vat_rate_window_text(int percent);

// True when the rate has a transitional window that began on or before `date`,
// whether or not it has ended since (9 % from 2025-08-01).
bool vat_rate_transitional_by(std::string_view date, int percent);

// The standard rate in force on `date` (19 before 2025-08-01, 21 from then),
// or none when no standard window covers the day.
std::optional<int> standard_vat_rate(std::string_view date);

// ---- turnover ceilings ------------------------------------------------------

enum class Ceiling {
  VatRegistration,  // above it a company that is not a VAT payer must register
  MicroEnterprise,  // above it a micro-enterprise moves to profit tax
  CashVat,          // above it a company leaves the cash-VAT system
};

// A ceiling from the first day of `from_year` on, until the next row of the
// same ceiling. kEveryEarlierYear reaches back before any year the books hold.
inline constexpr int kEveryEarlierYear = INT32_MIN;
struct CeilingRow {
  Ceiling ceiling;
  int from_year;
  std::int64_t amount;  // whole units of `currency`
  std::string_view currency;
};

std::span<const CeilingRow> ceiling_rows();

struct CeilingAmount {
  Decimal amount;
  std::string_view currency;  // "RON", "EUR"
};

// The ceiling in force during `year` (on its first day), or none when no row
// reaches back that far.
std::optional<CeilingAmount> ceiling_for_year(Ceiling ceiling, int year);
// The ceiling in force on `date`, or none when no row reaches back that far.
std::optional<CeilingAmount> ceiling_on(Ceiling ceiling, std::string_view date);

// ---- income tax rates -------------------------------------------------------

enum class IncomeTax {
  Profit,             // on the taxable profit (impozit pe profit)
  MicroEnterprise,    // on the revenue of a micro-enterprise (impozit pe venit)
};

// A rate from the first day of `from_year` on, until the next row of the same
// tax. The percent is decimal text ("16", "1").
struct IncomeTaxRateRow {
  IncomeTax tax;
  int from_year;
  std::string_view percent;
};

std::span<const IncomeTaxRateRow> income_tax_rate_rows();

// The rate in force on `date` as a fraction (16 % is 0.16), or none when no
// row reaches back that far.
std::optional<Decimal> income_tax_rate_on(IncomeTax tax, std::string_view date);

// ---- dividend tax -------------------------------------------------------------

// The tax withheld on a dividend, in whole percent, for dividends distributed
// from `from` (included) until the next row. The distribution date decides,
// not the payment date.
struct DividendTaxRateRow {
  std::string_view from;
  int percent;
};

std::span<const DividendTaxRateRow> dividend_tax_rate_rows();

// The transitional rate of dividends distributed from the interim financial
// statements of 2025, kept whatever the day of distribution or payment.
inline constexpr int kInterim2025DividendTaxRate = 10;

// The rate for a dividend distributed on `distribution_date` (compared as
// text, as every date of this table), or the interim-2025 rate when the flag
// is set. A day before the first row takes the first row's rate.
int dividend_tax_rate(std::string_view distribution_date, bool interim_2025);

// ---- public holidays ----------------------------------------------------------

// One public holiday (zi de sărbătoare legală) of a year. Days that fall on a
// weekend stay in the table: they change no count of working days.
struct PublicHoliday {
  int year;
  unsigned month;
  unsigned day;
};

std::span<const PublicHoliday> public_holiday_rows();

// Whether the table holds the public holidays of `year`. A year it does not
// hold is counted with weekends only, which over-counts its working days.
bool has_public_holidays(int year);
// Whether the day is a public holiday of a year the table holds.
bool is_public_holiday(int year, unsigned month, unsigned day);

// ---- delegation per diem --------------------------------------------------------

// The daily allowance of public-institution staff on a delegation inside the
// country (HG 714/2018 and its predecessors), in lei, from `from` (included)
// until the next row. The per diem an employer grants is free of tax and
// contributions up to kPerDiemTaxFreeFactor times this allowance a day, and
// in a month at most kPerDiemSalaryMultiple base salaries.
struct DelegationAllowanceRow {
  std::string_view from;
  std::string_view amount;
};

std::span<const DelegationAllowanceRow> delegation_allowance_rows();

inline constexpr std::string_view kPerDiemTaxFreeFactor = "2.5";
inline constexpr int kPerDiemSalaryMultiple = 3;

// The allowance in force on `date`; a day before the first row takes the
// first row's amount.
Decimal delegation_allowance_on(std::string_view date);

// ---- year-end exchange rates ----------------------------------------------------

// The central bank's rate of a currency on the last banking day of a year, in
// lei per unit, as published: the rate that sets the next year's ceilings in
// euro (the micro-enterprise ceiling of 2026 is 100,000 EUR at the rate of
// 31 December 2025). A year that ends is one more row; a year without a row
// has no rate here.
struct YearEndRateRow {
  std::string_view currency;  // "EUR"
  std::string_view date;      // the publication, "%Y-%m-%d"
  std::string_view rate;      // decimal text, as published
};

std::span<const YearEndRateRow> year_end_rate_rows();

// The rate of the last publication of `year` for the currency (its letter case
// ignored), or none when the table holds no row for that year.
std::optional<Decimal> year_end_rate(std::string_view currency, int year);
// The same row whole, for callers that name the publication's day.
std::optional<YearEndRateRow> year_end_rate_row(std::string_view currency, int year);
// ---- declaration form schemas -------------------------------------------------

// One XML schema of a declaration form and the days a return declaring them
// is written in it: from `valid_from` to `valid_to`, both included; an empty
// `valid_to` means still current. `form` is the form's four-letter code. A new
// schema of ANAF's is one more row (and the end day of the row it replaces).
struct FormVersionRow {
  std::string_view form;
  std::string_view xml_namespace;
  std::string_view root_element;
  std::string_view label;
  std::string_view valid_from;
  std::string_view valid_to;
};

// Every row, in lookup order; one form's rows never overlap.
std::span<const FormVersionRow> form_version_rows();

// ---- entity size of the annual financial statements -------------------------

// The size criteria that choose the form of a company's annual financial
// statements: a company that exceeds at least two of the three small-entity
// limits is not a micro-entity; one that exceeds two of the three large-entity
// limits files the full form. Amounts in lei, employees as the year's average;
// "exceeds" is strictly greater. A row holds for the financial years ending on
// or after `from` (an empty `from` reaches back before any), until the next row.
struct EntitySizeRow {
  std::string_view from;
  std::string_view small_assets, small_turnover;
  std::int64_t small_employees;
  std::string_view large_assets, large_turnover;
  std::int64_t large_employees;
};

std::span<const EntitySizeRow> entity_size_rows();

struct EntitySizeLimits {
  Decimal small_assets, small_turnover;
  std::int64_t small_employees;
  Decimal large_assets, large_turnover;
  std::int64_t large_employees;
};

// The limits for a financial year ending on `date` (any text: compared as the
// other dated rows are).
EntitySizeLimits entity_size_limits_on(std::string_view date);

// ---- e-Transport ----------------------------------------------------------------

// How long a transport code (UIT) is valid, in calendar days counted from the
// declared transport date, that day included (OUG 41/2022 art. 11): a row for
// the operation types it names, from `from` (a transport date) on, until a
// later row for the same operation. An operation no row names gets the
// general row (empty `operation`).
struct UitValidityRow {
  std::string_view from;
  std::string_view operation;  // "10", "70"…; empty: every other operation
  int days;
};
std::span<const UitValidityRow> uit_validity_rows();
// The days for a transport dated `transport_date` of operation `operation`
// (the code trimmed by the caller); 5 when no row reaches back that far.
int uit_validity_days(std::string_view transport_date, std::string_view operation);


// ---- salary contributions ---------------------------------------------------------

// The salary figures of the law for the months from `from` to `until`, both
// "YYYY-MM" and both included: the gross minimum wage (HG on the minimum
// wage), the amount of a minimum-wage employee's gross that is free of tax
// and contributions and the largest gross that keeps it (art. 138^4 and 154
// Cod fiscal; OUG 156/2024 for 2025, Legea 239/2025 for 2026), the four
// rates (CAS, CASS, income tax, CAM; percent texts) and the personal
// deduction of art. 77: a percentage of the minimum wage by the number of
// dependants (0, 1, 2, 3, 4 or more), lowered by `deduction_step_points`
// for every started `deduction_step_lei` of gross above the minimum wage, and
// none above the minimum wage plus `deduction_range_lei`.
struct PayrollConstantsRow {
  std::string_view from;
  std::string_view until;
  std::int64_t min_wage_lei;
  std::int64_t carve_out_lei;
  std::int64_t carve_out_gross_ceiling;
  std::string_view cas_percent, cass_percent, income_tax_percent, cam_percent;
  int deduction_percents[5];
  std::int64_t deduction_step_lei;
  std::string_view deduction_step_points;
  std::int64_t deduction_range_lei;
};

std::span<const PayrollConstantsRow> payroll_constants_rows();
// The row that covers the month (1 to 12), none for a month no row covers.
std::optional<PayrollConstantsRow> payroll_constants_for(int year, unsigned month);


// ---- annual profit tax return (D101) ------------------------------------------

// The caps of the annual profit tax sheet from the first day of `from_year`
// on, until the next row: the share of the fiscal result that past losses may
// offset, and the sponsorship credit's two caps (a share of the turnover, a
// share of the tax). Percents are decimal text ("70", "0.75", "20").
struct ProfitTaxCapsRow {
  int from_year;
  std::string_view loss_offset_percent;
  std::string_view sponsorship_turnover_percent;
  std::string_view sponsorship_tax_percent;
};

std::span<const ProfitTaxCapsRow> profit_tax_caps_rows();

struct ProfitTaxCaps {
  Decimal loss_offset;           // fractions: 70 % is 0.70
  Decimal sponsorship_turnover;
  Decimal sponsorship_tax;
};

// The caps in force on `date` ("YYYY-MM-DD"; its year decides), none before the first row.
std::optional<ProfitTaxCaps> profit_tax_caps_on(std::string_view date);

// The day and month the annual return of an income year falls due in the
// next year, for income years from `from_year` on until the next row:
// 25 June through 2025, 25 March after.
struct AnnualProfitTaxDueRow {
  int from_year;
  int day;
  int month;
};

std::span<const AnnualProfitTaxDueRow> annual_profit_tax_due_rows();

// The due date of the income year's return as the form writes it: "DDMMYY"
// of the next year (2025 gives "250626", 2026 gives "250327"); none for a
// year before the first row or outside 1..9998.
std::optional<std::string> annual_profit_tax_due(int income_year);

// ---- retention of accounting documents ------------------------------------------

// How long the documents of a financial year must be kept (Legea 82/1991 art.
// 25, as amended by Legea 36/2023): `years` years counted from the first day
// of `month` of the year after the financial year, for financial years from
// `from_year` on, until the next row.
struct DocumentRetentionRow {
  int from_year;
  int years;
  int month;
};

std::span<const DocumentRetentionRow> document_retention_rows();

// The first day ("YYYY-MM-DD") on which the documents of financial year `year`
// may be destroyed: 5 years from 1 July of the next year, so 2020 is kept
// until 2026-07-01. A year before the first row takes the first row.
std::string document_retention_ends(int year);

// Whether a document dated `date` ("YYYY-..."; its year decides) must still be
// kept on `today` ("YYYY-MM-DD"). A date whose first four characters are not a
// year names no financial year and answers false.
bool under_document_retention(std::string_view date, std::string_view today);

}  // namespace tavorin::fiscal
