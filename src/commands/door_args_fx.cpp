// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"fetch_bnr_rate", "date", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"get_year_end_eur_rate", "year", Kind::Free, nullptr, "a year its handler bounds"},
    {"compute_fx_revaluation", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_fx_revaluations", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_fx_treasury_revaluations", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
