#pragma once
// Treasury advances to employees (542) and the expense reports (deconturi)
// that settle them.
//
// An advance is granted D 542 / C 5311 or 5121 and returned whole the other
// way round; it is RON only. A report is born a draft with its lines and its
// per-diem split (fixed once, at creation); its approval posts D expenses /
// C 542 and 5311, settles the advance it names and hands the taxable per diem
// of each month to payroll. Every write is one BEGIN IMMEDIATE transaction
// with its notes and their lock checks: a failure at any step leaves nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "expenses/diurna_rules.h"
#include "expenses/expenses_store.h"

namespace tavorin::expenses {

struct CreateAdvanceInput {
  std::string company_id;
  std::optional<std::string> employee_id;
  std::string amount;
  std::optional<std::string> currency;
  std::string granted_date;
  std::optional<std::string> method, notes;
  static CreateAdvanceInput decode(const Json& v);
};

struct ExpenseLineInput {
  std::string category;
  std::optional<std::string> description;
  std::string amount;
  std::optional<std::string> vat_amount, account_code;
  static ExpenseLineInput decode(const Json& v);
};

struct CreateReportInput {
  std::string company_id;
  std::optional<std::string> advance_id, employee_id, delegation_from, delegation_to, destination;
  std::optional<std::int64_t> days;
  std::optional<std::string> diurna_acordata, salariu_baza;
  std::string report_date;
  std::optional<std::string> notes;
  std::vector<ExpenseLineInput> lines;
  std::optional<std::string> diurna_interna;
  static CreateReportInput decode(const Json& v);
};

struct ExpenseReportDetail {
  ExpenseReport report;
  std::vector<ExpenseLine> lines;
  std::optional<DiurnaCalc> calc;
};

// "5121" for "bank", "5311" otherwise.
std::string advance_treasury_account(std::string_view method);
// The default expense account of a line category.
std::string expense_category_account(std::string_view category);

// The preview of the report form, with the company's configured ceiling and
// allowance, the same limits a report of that month gets.
DiurnaCalc compute_diurna(db::Pool& pool, std::string_view company_id, std::string_view granted, std::uint64_t days,
                          std::string_view salary, std::int64_t year, std::uint64_t month);

TreasuryAdvance create_treasury_advance(db::Pool& pool, const CreateAdvanceInput& in);
TreasuryAdvance return_treasury_advance(db::Pool& pool, std::string_view id, std::string_view company_id,
                                        std::string_view return_date);
void delete_treasury_advance(db::Pool& pool, std::string_view id, std::string_view company_id);
TreasuryAdvance get_treasury_advance(db::Pool& pool, std::string_view id, std::string_view company_id);
std::vector<TreasuryAdvance> list_treasury_advances(db::Pool& pool, std::string_view company_id);

ExpenseReportDetail create_expense_report(db::Pool& pool, const CreateReportInput& in);
ExpenseReportDetail get_expense_report(db::Pool& pool, std::string_view id, std::string_view company_id);
std::vector<ExpenseReport> list_expense_reports(db::Pool& pool, std::string_view company_id);
ExpenseReportDetail approve_expense_report(db::Pool& pool, std::string_view id, std::string_view company_id,
                                           std::string_view approve_date);
void delete_expense_report(db::Pool& pool, std::string_view id, std::string_view company_id);

Json advance_json(const TreasuryAdvance& a);
Json report_json(const ExpenseReport& r);
Json line_json(const ExpenseLine& l);
Json detail_json(const ExpenseReportDetail& d);

}  // namespace tavorin::expenses
