// The ledger's reports as commands. They only read, take their dates as given
// (compared as text with the journal dates, both ends included) and answer
// every figure with two decimals.
#include "commands/families.h"
#include "companies/companies.h"
#include "ledger/reports.h"
#include "support/search_text.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

// `excludeSourceTypes` names journal source types left out of every sum (the
// month's own VAT without its closing: ["VAT_CLOSE"]); absent, null or empty,
// the whole ledger counts. A name no journal carries leaves nothing out.
Json trial_balance(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to,
                   std::optional<std::vector<std::string>> exclude_source_types) {
  return ledger::trial_balance_rows(*state.pool, company_id, period_from, period_to,
                                    exclude_source_types.value_or(std::vector<std::string>{}))
      .to_json();
}

// With `limit` (and `offset`, 0 when absent) the answer holds one page of the
// rows, numbered by their place in the whole register, beside the totals and
// the number of rows of the whole range; without, every row. A `search` text
// answers a page of the rows that hold it (the first hundred without a limit)
// and how many they are.
JsonReply journal_register(Ctx&, AppState& state, std::string company_id, std::string period_from,
                           std::string period_to, std::optional<std::int64_t> offset,
                           std::optional<std::int64_t> limit, std::optional<std::string> search) {
  support::check_search_text(search);
  std::optional<ledger::RegisterPage> page;
  if (limit) page = ledger::RegisterPage{offset.value_or(0), *limit};
  if (search && !text::trim(*search).empty())
    return {ledger::journal_register_search_json(*state.pool, company_id, period_from, period_to, *search, page)};
  return {ledger::journal_register_json(*state.pool, company_id, period_from, period_to, page)};
}

// With `limit` (and `offset`, 0 when absent) each account lists that window of
// its period's entries and says how many it has (`entryCount`), its running
// balances, totals and closing those of all of them; `accountCode` answers
// that account's ledger alone. Without a limit every entry (after the offset)
// is listed.
JsonReply general_ledger(Ctx&, AppState& state, std::string company_id, std::string period_from,
                         std::string period_to, std::optional<std::string> account_code,
                         std::optional<std::int64_t> offset, std::optional<std::int64_t> limit) {
  std::optional<ledger::LedgerWindow> window;
  if (limit) window = ledger::LedgerWindow{offset.value_or(0), *limit, account_code};
  else if (account_code) window = ledger::LedgerWindow{offset.value_or(0), ledger::LedgerWindow::kAll, account_code};
  return {ledger::build_account_ledger(*state.pool, company_id, period_from, period_to, std::nullopt, window)};
}

// The partner code is matched as stored: blanks around it go, nothing else
// (no "RO" prefix removed, no case changed); an empty code is still a filter.
JsonReply partner_ledger(Ctx&, AppState& state, std::string company_id, std::string partner_cui,
                         std::string period_from, std::string period_to) {
  return {ledger::build_account_ledger(*state.pool, company_id, period_from, period_to, text::trim(partner_cui))};
}

Json profit_and_loss(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  const db::Company company = db::load_company(*state.pool, company_id);
  return ledger::compute_profit_and_loss(*state.pool, company_id, company.tax_regime, period_from, period_to)
      .to_json();
}

}  // namespace

static void register_ledger_report_commands(CommandTable& t) {
  t.add("trial_balance", Mode::Async, trial_balance,
        {"state", "companyId", "periodFrom", "periodTo", "excludeSourceTypes"});
  t.add("journal_register", Mode::Async, journal_register,
        {"state", "companyId", "periodFrom", "periodTo", "offset", "limit", "search"});
  t.add("general_ledger", Mode::Async, general_ledger,
        {"state", "companyId", "periodFrom", "periodTo", "accountCode", "offset", "limit"});
  t.add("partner_ledger", Mode::Async, partner_ledger, {"state", "companyId", "partnerCui", "periodFrom", "periodTo"});
  t.add("profit_and_loss", Mode::Async, profit_and_loss, {"state", "companyId", "periodFrom", "periodTo"});
}

const FamilyRegistrar kFamily("ledger_reports", register_ledger_report_commands);

}  // namespace tavorin::cmd
