#pragma once
// The reconciliation of the ledger with the VAT the documents give: the
// ledger balances (Σdebit = Σcredit), the movement of 4427 (credit − debit)
// equals the collected VAT and that of 4426 (debit − credit) the deductible
// VAT of the period. Journals that close the VAT accounts (VAT_CLOSE) move
// 4427 and 4426 into the VAT payable and are no VAT of the period's
// documents: they are left out of the two movements, not of the totals.
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "ledger/vat_aggregates.h"

namespace tavorin::ledger {

// The ledger figures of a period, exact.
struct LedgerVatFigures {
  Decimal total_debit, total_credit;
  Decimal vat_collected;   // 4427 credit − debit
  Decimal vat_deductible;  // 4426 debit − credit
};

struct ReconcileGlReport {
  bool balanced = true;
  Decimal total_debit, total_credit, vat_collected_gl, vat_collected_d300, vat_deductible_gl, vat_deductible_d300;
  std::vector<std::string> discrepancies;
  // Keys balanced, totalDebit, totalCredit, vatCollectedGl, vatCollectedD300,
  // vatDeductibleGl, vatDeductibleD300, discrepancies; amounts "1234.50".
  Json to_json() const;
};

// The report from the figures (each rounded to two decimals half away from
// zero): unbalanced when Σdebit and Σcredit differ by 0.01 or more, a VAT
// discrepancy when ledger and documents differ by more than 0.01. Texts:
// "Dezechilibru GL: Σdebit={} ≠ Σcredit={} (diferenta {})", "TVA colectata: GL
// 4427={} ≠ D300={}", "TVA deductibila: GL 4426={} ≠ D300={}", amounts in their
// plain form (1500.5, 1500, -12.3).
ReconcileGlReport build_reconcile_report(const LedgerVatFigures& gl, const D300VatTotals& d300);

// The ledger figures of the company's journals dated in [from, to] (dates as
// given), summed exactly from the stored texts.
LedgerVatFigures ledger_vat_figures(db::Pool& pool, std::string_view company_id, std::string_view from,
                                    std::string_view to);

// The whole check: the document side is reconcile_vat_with_d300 plus what the
// registered VAT figure sources (vat_figure_sources.h) give for the period.
ReconcileGlReport reconcile_gl(db::Pool& pool, std::string_view company_id, std::string_view from,
                               std::string_view to);

}  // namespace tavorin::ledger
