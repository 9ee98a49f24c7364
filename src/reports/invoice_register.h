#pragma once
// The register of issued invoices as a formatted workbook: a title block, a
// header row, one row per invoice (amounts in lei) and a TOTAL row. Rows are
// streamed from the database cursor into the writer's constant-memory mode,
// so ten years of invoices never sit in memory at once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "db/sqlite.h"
#include "error/app_error.h"
#include "invoices/report_reads.h"

namespace tavorin::reports {

struct RegisterHeading {
  std::string legal_name, cui, city;
};

// The label and whether it is one of the two coloured ones of a stored status.
std::string register_status_label(const std::string& status);

// Writes the register of the invoices `filter` selects to `path`: through a
// private temporary file beside it (its scratch files in `scratch_dir`),
// renamed over the path only once the workbook is whole, so a failure keeps
// the earlier file. `generated_at` (Unix seconds) is printed in Romania's time,
// beside the program's version and the CIUS-RO version. Run inside
// a read transaction on `conn`. AppError Xlsx when the writer refuses a step,
// Other when the file cannot be saved; db::Error from the reads.
void write_invoice_register(db::Connection& conn, const invoicing::RegisterFilter& filter,
                            const std::optional<RegisterHeading>& heading, std::int64_t generated_at,
                            const std::filesystem::path& path, const std::filesystem::path& scratch_dir);

}  // namespace tavorin::reports
