#pragma once
// The D406 audit file of one company and period, written in one pass over the
// books into a sink. Every section first runs an aggregate pass (its counts
// and exact totals, which the file states before the elements) and then one
// ordered cursor that writes as it reads; the caller holds one read
// transaction around the whole, so every section sees the books at one
// moment. Memory does not grow with the number of lines: a section holds at
// most one document (a note, an invoice, a movement) at a time.
#include <cstdint>
#include <string>

#include "companies/companies.h"
#include "db/sqlite.h"
#include "declarations/saft/saft_writer.h"

namespace tavorin::decl::saft {

struct SaftRequest {
  db::Company company;
  std::string first, last;  // YYYY-MM-DD, both included
  bool annual = false;
};

// What the aggregate passes counted: the figures the file states. Two runs
// over the same books give equal figures; a change in between shows here.
struct SectionFigures {
  std::uint64_t count = 0;
  Decimal debit, credit;
  bool operator==(const SectionFigures&) const = default;
};
struct SaftFigures {
  std::uint64_t accounts = 0, customers = 0, suppliers = 0, tax_entries = 0, products = 0, assets = 0;
  SectionFigures ledger, sales, purchases, payments;
  std::uint64_t movement_lines = 0;
  Decimal quantity_received, quantity_issued;
  std::uint64_t asset_transactions = 0;
  bool operator==(const SaftFigures&) const = default;
};

// The aggregate passes alone. Refuses (AppError Validation) a company without
// its legal representative and documents in another currency without a usable
// rate (ledger::missing_rate_text of their references).
SaftFigures saft_figures(db::Connection& c, const SaftRequest& r);

// The whole file into `sink`, after the same checks; answers the figures it
// stated. Pause point "saft.export.streaming" after the ledger entries.
SaftFigures write_saft_document(db::Connection& c, const SaftRequest& r, Sink& sink);

// The software of the header.
inline constexpr const char* kSoftwareCompanyName = "Tavorin";
inline constexpr const char* kAuditFileVersion = "2.4.9";
inline constexpr const char* kNamespace = "mfp:anaf:dgti:d406:declaratie:v1";

// The RegistrationNumber of a fiscal code: trimmed, a leading "RO" or "ro"
// removed, trimmed again (" RO 12345678 " → 12345678; "Ro12345678" kept).
std::string registration_number(std::string_view cui);
// "cj" → "RO-CJ"; "ro-cj" → "RO-CJ".
std::string region_of(std::string_view county);

}  // namespace tavorin::decl::saft
