// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"fetch_bnr_rate", "date", Kind::Date, "Data cursului"},
    {"fetch_bnr_rate", "currency", Kind::Text, "Moneda", nullptr, nullptr, "20"},
    {"get_year_end_eur_rate", "year", Kind::Year, "Anul"},
    {"compute_fx_revaluation", "companyId", Kind::Company},
    {"compute_fx_revaluation", "period", Kind::Month, "Perioada"},
    {"list_fx_revaluations", "companyId", Kind::Company},
    {"list_fx_revaluations", "period", Kind::Month, "Perioada"},
    {"list_fx_treasury_revaluations", "companyId", Kind::Company},
    {"list_fx_treasury_revaluations", "period", Kind::Month, "Perioada"},
});

}  // namespace
}  // namespace tavorin::cmd::door
