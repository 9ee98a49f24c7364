// The commands of the exchange rates and the month-end revaluation: the BNR
// rate of a currency on a date, the year-end euro rate of the fiscal table, the
// run of a month and its two registers.
#include "commands/families.h"
#include "error/app_error.h"
#include "fx/bnr.h"
#include "fx/fx_revaluation.h"
#include "support/fiscal_constants.h"

namespace tavorin::cmd {

namespace {

Json fetch_bnr_rate(Ctx&, AppState& state, std::string currency, std::string date) {
  const auto src = fx::bnr_source(*state.pool);
  const auto rate = fx::bnr_rate_lookup(src, currency, date, fx::BnrVoice::Command);
  {
    auto c = state.pool->acquire();
    fx::check_rate_against_books(*c, currency, date, rate);
  }
  // A whole rate (RON) is the number 1, not 1.0.
  if (auto whole = rate.normalized(); whole.scale() == 0)
    if (auto n = whole.to_int64()) return *n;
  return rate.to_double();
}

// The euro rate of the last banking day of `year` as the fiscal table holds it:
// what the ceilings fall back on when the central bank cannot be reached.
Json get_year_end_eur_rate(Ctx&, AppState&, int year) {
  const auto row = fiscal::year_end_rate_row("EUR", year);
  if (!row)
    throw AppError::validation("Cursul EUR din ultima zi bancară a anului " + std::to_string(year) +
                               " nu este cunoscut de program.");
  Json j = Json::object();
  j["year"] = year;
  j["date"] = std::string(row->date);
  j["rate"] = std::string(row->rate);
  return j;
}

Json compute_fx_revaluation(Ctx&, AppState& state, std::string company_id, std::string period) {
  fx::check_period_form(period);
  fx::month_end_banking_day(period);  // the period's refusals before anything is read or fetched
  const auto src = fx::bnr_source(*state.pool);
  return fx::revalue_fx_period(*state.pool, fx::bnr_rate_source(src), company_id, period).to_json();
}

Json list_fx_revaluations(Ctx&, AppState& state, std::string company_id, std::string period) {
  return fx::list_fx_revaluations(*state.pool, company_id, period);
}

Json list_fx_treasury_revaluations(Ctx&, AppState& state, std::string company_id, std::string period) {
  return fx::list_fx_treasury_revaluations(*state.pool, company_id, period);
}

void register_fx_commands(CommandTable& t) {
  t.add("fetch_bnr_rate", Mode::Async, fetch_bnr_rate, {"state", "currency", "date"});
  t.add("get_year_end_eur_rate", Mode::Async, get_year_end_eur_rate, {"state", "year"});
  t.add("compute_fx_revaluation", Mode::Async, compute_fx_revaluation, {"state", "companyId", "period"});
  t.add("list_fx_revaluations", Mode::Async, list_fx_revaluations, {"state", "companyId", "period"});
  t.add("list_fx_treasury_revaluations", Mode::Async, list_fx_treasury_revaluations,
        {"state", "companyId", "period"});
}

}  // namespace

const FamilyRegistrar kFxFamily("fx", register_fx_commands);

}  // namespace tavorin::cmd
