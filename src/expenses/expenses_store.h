#pragma once
// The statements of treasury advances and expense reports with their lines.
// Every write runs on the caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::expenses {

struct TreasuryAdvance {
  std::string id, company_id;
  std::optional<std::string> employee_id;
  std::string amount, currency, granted_date, method, status;
  std::optional<std::string> notes;
  std::int64_t created_at = 0, updated_at = 0;
};

struct ExpenseReport {
  std::string id, company_id;
  std::optional<std::string> advance_id, employee_id, delegation_from, delegation_to, destination;
  std::optional<std::int64_t> days;
  std::optional<std::string> diurna_acordata, diurna_neimpozabila, diurna_impozabila, salariu_baza, diurna_interna,
      diurna_breakdown_json;
  std::string report_date, status;
  std::optional<std::string> notes;
  std::int64_t created_at = 0, updated_at = 0;
};

struct ExpenseLine {
  std::string id, report_id, category;
  std::optional<std::string> description;
  std::string amount;
  std::optional<std::string> vat_amount;
  std::string account_code;
};

namespace store {

void insert_advance(db::Connection& c, const TreasuryAdvance& a);
std::optional<TreasuryAdvance> load_advance(db::Connection& c, std::string_view id, std::string_view company_id);
// Latest grant date first, then the most recently recorded.
std::vector<TreasuryAdvance> list_advances(db::Connection& c, std::string_view company_id);
// Moves a granted advance to `status` ("returned", "settled"); false when it
// was no longer granted.
bool close_advance(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view status,
                   std::int64_t now);
int delete_advance(db::Connection& c, std::string_view id, std::string_view company_id);
// Whether any expense report names the advance.
bool advance_has_reports(db::Connection& c, std::string_view advance_id);

void insert_report(db::Connection& c, const ExpenseReport& r);
void insert_line(db::Connection& c, const ExpenseLine& l);
std::optional<ExpenseReport> load_report(db::Connection& c, std::string_view id, std::string_view company_id);
// In the order they were written.
std::vector<ExpenseLine> load_lines(db::Connection& c, std::string_view report_id);
// Latest report date first, then the most recently recorded.
std::vector<ExpenseReport> list_reports(db::Connection& c, std::string_view company_id);
// Moves a draft to approved on `approved_on` (the day its note is dated); false
// when it was no longer a draft.
bool approve_report(db::Connection& c, std::string_view id, std::string_view company_id, std::int64_t now,
                    std::string_view approved_on);
// Removes a draft with its lines; answers the number of reports removed.
int delete_draft_report(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace store
}  // namespace tavorin::expenses
