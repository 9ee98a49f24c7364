/*
 * Compares two sides of a period: what the ledger's journals sum to and what the documents' VAT
 * adds up to. reconcile_gl drives it, taking the ledger figures first, then the document totals,
 * to which it adds the registered sources' figures, and handing both to build_reconcile_report.
 * That last step touches no database, so the thresholds and texts depend on the figures alone.
 */
#include "ledger/gl_reconcile.h"

#include "ledger/gl_reconcile_store.h"
#include "ledger/vat_figure_sources.h"

namespace tavorin::ledger {

namespace {

// Both tests below use it, but not alike: a difference of exactly 0.01 makes the ledger
// unbalanced, yet is tolerated between ledger and documents.
const Decimal kBan = *Decimal::parse("0.01");

// The plain form of a two-decimal figure: no trailing zeros (1500.50 → 1500.5).
std::string plain(const Decimal& v) { return v.normalized().to_string(); }

}  // namespace

Json ReconcileGlReport::to_json() const {
  Json j = Json::object();
  j["balanced"] = balanced;
  j["totalDebit"] = total_debit.to_fixed(2);
  j["totalCredit"] = total_credit.to_fixed(2);
  j["vatCollectedGl"] = vat_collected_gl.to_fixed(2);
  j["vatCollectedD300"] = vat_collected_d300.to_fixed(2);
  j["vatDeductibleGl"] = vat_deductible_gl.to_fixed(2);
  j["vatDeductibleD300"] = vat_deductible_d300.to_fixed(2);
  j["discrepancies"] = discrepancies;
  return j;
}

ReconcileGlReport build_reconcile_report(const LedgerVatFigures& gl, const D300VatTotals& d300) {
  ReconcileGlReport r;
  // Rounding comes before comparing, so each difference is that of the amounts shown: totals of
  // 10.004 and 10.006 become 10.00 and 10.01 and count as 0.01 apart.
  r.total_debit = gl.total_debit.round_dp(2);
  r.total_credit = gl.total_credit.round_dp(2);
  r.vat_collected_gl = gl.vat_collected.round_dp(2);
  r.vat_deductible_gl = gl.vat_deductible.round_dp(2);
  r.vat_collected_d300 = d300.collected.round_dp(2);
  r.vat_deductible_d300 = d300.deductible.round_dp(2);

  const Decimal imbalance = (r.total_debit - r.total_credit).abs();
  if (!(imbalance < kBan)) {
    r.balanced = false;
    r.discrepancies.push_back("Dezechilibru GL: Σdebit=" + plain(r.total_debit) + " ≠ Σcredit=" +
                              plain(r.total_credit) + " (diferenta " + plain(imbalance) + ")");
  }
  // A VAT discrepancy only adds its text; `balanced` speaks of debit against credit and stays
  // true.
  if ((r.vat_collected_gl - r.vat_collected_d300).abs() > kBan)
    r.discrepancies.push_back("TVA colectata: GL 4427=" + plain(r.vat_collected_gl) +
                              " ≠ D300=" + plain(r.vat_collected_d300));
  if ((r.vat_deductible_gl - r.vat_deductible_d300).abs() > kBan)
    r.discrepancies.push_back("TVA deductibila: GL 4426=" + plain(r.vat_deductible_gl) +
                              " ≠ D300=" + plain(r.vat_deductible_d300));
  return r;
}

LedgerVatFigures ledger_vat_figures(db::Pool& pool, std::string_view company_id, std::string_view from,
                                    std::string_view to) {
  auto c = pool.acquire();
  auto s = gl_reconcile_store::period_sums(*c, company_id, from, to);
  // The net is taken on a copy of the sum and left unrounded, since build_reconcile_report does
  // the rounding.
  AmountSum collected = s.vat_collected_credit;
  collected.subtract(s.vat_collected_debit);
  AmountSum deductible = s.vat_deductible_debit;
  deductible.subtract(s.vat_deductible_credit);
  return LedgerVatFigures{s.debit.value(), s.credit.value(), collected.value(), deductible.value()};
}

ReconcileGlReport reconcile_gl(db::Pool& pool, std::string_view company_id, std::string_view from,
                               std::string_view to) {
  const LedgerVatFigures gl = ledger_vat_figures(pool, company_id, from, to);
  D300VatTotals d300 = reconcile_vat_with_d300(pool, company_id, from, to);
  // The documents beside the invoices that the return counts: Z reports,
  // settled advances. One connection, so they read one state of the books.
  auto c = pool.acquire();
  for (const auto& source : vat_figure_sources()) {
    const VatFigures f = source.figures(*c, company_id, from, to);
    // Added as given to the document totals, so the sum is rounded once, not source by source.
    d300.collected += f.collected;
    d300.deductible += f.deductible;
  }
  return build_reconcile_report(gl, d300);
}

}  // namespace tavorin::ledger
