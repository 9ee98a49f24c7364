#pragma once
// The VAT that documents of other domains add to the period's return, for the
// reconciliation of the ledger with it: each domain whose journals move 4427
// or 4426 outside the invoices gives the VAT of its documents of the period as
// the return counts it (the Z reports' collected VAT, the regularisation of
// settled advances), registered from its own folder:
//
//   const ledger::VatFigureRegistrar kVat({.name = "fiscal_receipts", .figures = fn});
//
// `fn(read, company, from, to)` only reads, on the connection it is given.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::ledger {

struct VatFigures {
  support::Decimal collected;   // lei; negative when it takes VAT back
  support::Decimal deductible;  // lei
};

struct VatFigureSource {
  std::string name;
  std::function<VatFigures(db::Connection& read, std::string_view company_id, std::string_view from,
                           std::string_view to)>
      figures;
};

// The registered sources in name order.
std::vector<VatFigureSource> vat_figure_sources();

// Registers one source; a name registered twice is a programming error (std::logic_error).
struct VatFigureRegistrar {
  explicit VatFigureRegistrar(VatFigureSource s);
};

}  // namespace tavorin::ledger
