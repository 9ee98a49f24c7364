// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares the arguments for listing, creating, reversing and deleting provisions. Creating nests
// its fields under input, company included, while the other commands keep theirs at the top level.
// The constituting and reversing periods are Months, so a full date is the wrong shape for them.
// expectedSettlement is Text despite its label, as is probability, so later code cannot count on a
// date or a number there. The four yes-or-no answers are Free rows marked with kFlag.
const Rows kRows({
    {"list_provisions", "companyId", Kind::Company},
    {"create_provision", "input.companyId", Kind::Company},
    {"create_provision", "input.amount", Kind::Amount, "Suma"},
    {"create_provision", "input.account15x", Kind::Text, "Cont provizion", nullptr, nullptr, "20"},
    {"create_provision", "input.description", Kind::Text, "Descriere", nullptr, nullptr, "500"},
    {"create_provision", "input.probability", Kind::Text, "Probabilitate", nullptr, nullptr, "200"},
    {"create_provision", "input.expectedSettlement", Kind::Text, "Data estimată a decontării", nullptr, nullptr, "200"},
    {"create_provision", "input.deductible", Kind::Free, "Deductibil fiscal", kFlag},
    {"create_provision", "input.createdPeriod", Kind::Month, "Luna constituirii"},
    {"create_provision", "input.notes", Kind::Text, "Note", nullptr, nullptr, "1000"},
    {"create_provision", "input.obligationPresent", Kind::Free, "Obligație prezentă", kFlag},
    {"create_provision", "input.outflowProbable", Kind::Free, "Ieșire de resurse probabilă", kFlag},
    {"create_provision", "input.estimateReliable", Kind::Free, "Estimare credibilă", kFlag},
    {"reverse_provision", "id", Kind::Id, nullptr, "provisions"},
    {"reverse_provision", "companyId", Kind::Company},
    {"reverse_provision", "period", Kind::Month, "Perioada"},
    {"delete_provision", "id", Kind::Id, nullptr, "provisions"},
    {"delete_provision", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
