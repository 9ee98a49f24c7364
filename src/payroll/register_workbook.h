#pragma once
// The month's payroll register as a workbook: a title block (the company, the
// month, whether the month is in the books), a header row, one row per
// employee with the figures the register screen shows plus the days worked,
// the withholdings and what is left to pay, and a TOTAL row.
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/pool.h"
#include "payroll/payroll_month.h"

namespace tavorin::payroll {

struct RegisterWorkbookHeading {
  std::string legal_name, cui;
  // The ledger note of the month when it is posted and agrees with the
  // figures ("YYYY-MM-DD" of the note), empty otherwise.
  std::string posted_on;
  std::int64_t generated_at = 0;  // Unix seconds, printed in Romania's time
};

// Writes the workbook of `pm` to `path` through a private temporary file
// beside it (the writer's scratch files in `scratch_dir`), renamed over the
// path only once whole, so a failure keeps the earlier file. AppError Xlsx
// when the writer refuses a step, Other when the file cannot be saved.
void write_register_workbook(const PayrollMonth& pm, const RegisterWorkbookHeading& heading,
                             const std::filesystem::path& path, const std::filesystem::path& scratch_dir);

// The register of the month `period_from`..`period_to` (a whole month, as the
// run takes it) of the company, computed from its records at one moment of
// the books, written to `path`. Validation "Luna {luna anul} nu are salariați
// activi: statul de salarii nu are rânduri." when no employee has a row;
// nothing is written then.
void export_register_workbook(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                              std::string_view period_to, const std::filesystem::path& path,
                              const std::filesystem::path& scratch_dir);

}  // namespace tavorin::payroll
