#pragma once
// The checks of a company's data before a declaration is exported, and the
// year's position against the Intrastat thresholds. They only read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "declarations/decl_forms.h"

namespace tavorin::decl {

// The findings for `kind` over [from, to], in the order of the checks; all on
// one read transaction of the caller's connection. Database when a read fails.
std::vector<PreflightIssue> preflight_declaration(db::Connection& conn, std::string_view company_id,
                                                  std::string_view kind, std::string_view from, std::string_view to);

// D300_STORNO_DRAFT_CN: reversed invoices of the period whose credit note is
// still a draft.
std::optional<PreflightIssue> check_storno_draft_credit_notes(db::Connection& conn, std::string_view company_id,
                                                              std::string_view from, std::string_view to);

// D300_RECV_VAT_BREAKDOWN: received invoices whose VAT lines miss their VAT
// by more than a leu.
std::optional<PreflightIssue> check_received_vat_breakdown(db::Connection& conn, std::string_view company_id,
                                                           std::string_view from, std::string_view to);

// CURS_LIPSA: one error per document of the period in a foreign currency
// without a usable exchange rate (the return refuses the period until it has
// one), with a link to the document's page.
std::vector<PreflightIssue> check_missing_exchange_rates(db::Connection& conn, std::string_view company_id,
                                                         std::string_view from, std::string_view to);

// ACHIZITIE_IC_FARA_STAT_MEMBRU: one warning per received invoice of the
// period with a K line from a supplier that is not of another member state
// (a Romanian one, or none), naming it, with a link to its page.
std::vector<PreflightIssue> check_intra_eu_not_from_member_state(db::Connection& conn, std::string_view company_id,
                                                                 std::string_view from, std::string_view to);

// FACTURA_PRIMITA_NEVERIFICATA: one warning per received invoice of the period
// the books hold back for review (its payable at odds with its lines), naming
// it and the VAT the return leaves out until it is reviewed, with a link to
// its page.
std::vector<PreflightIssue> check_received_held_back(db::Connection& conn, std::string_view company_id,
                                                     std::string_view from, std::string_view to);

struct IntrastatFlowStatus {
  std::string ytd_ron;  // two decimals, cut
  std::int64_t pct = 0;
  std::string level;  // "ok", "approaching", "exceeded"
};
IntrastatFlowStatus intrastat_flow_status(const support::Decimal& value, const support::Decimal& threshold);

// {"thresholdRon", "dispatches", "arrivals", "skippedNoRate"}: intra-Community
// goods from 1 January of `as_of`'s year to `as_of`. Foreign documents without
// a usable rate have no lei value: they are left out and counted.
Json intrastat_status(db::Connection& conn, std::string_view company_id, std::string_view as_of);

}  // namespace tavorin::decl
