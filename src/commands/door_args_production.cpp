// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Lists the arguments of the bill of materials and production order commands, all of them as Free
// rows. None has a label, a table or limits, so the rows say only who answers for each value, and
// the handlers hold the actual rules. Five reasons cover the whole table: a company, an id, a
// quantity, a date or an amount. Arguments under input belong to the record being written, while
// the company and the id of an existing record stay at the top level.
const Rows kRows({
    {"create_bom", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_bom", "input.productId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_bom", "input.outputQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"create_bom", "input.lines[].componentProductId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_bom", "input.lines[].qty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"update_bom", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"update_bom", "bomId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_bom", "input.productId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_bom", "input.outputQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"update_bom", "input.lines[].componentProductId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_bom", "input.lines[].qty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"delete_bom", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_bom", "bomId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_bom", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_bom", "bomId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_bom", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_planned_order", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_planned_order", "input.bomId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_planned_order", "input.gestiuneId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_planned_order", "input.qtyProduced", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"create_planned_order", "input.plannedDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_planned_order", "input.productionDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"create_planned_order", "input.labourCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_planned_order", "input.overheadCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_planned_order", "input.normalCapacityQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"execute_order", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"execute_order", "orderId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_productie", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_productie", "orderId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_productie", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_productie_by_status", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"cancel_order", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"cancel_order", "orderId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"produce", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"produce", "input.bomId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"produce", "input.gestiuneId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"produce", "input.qtyProduced", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"produce", "input.productionDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"produce", "input.labourCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"produce", "input.overheadCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"produce", "input.normalCapacityQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
});

}  // namespace
}  // namespace tavorin::cmd::door
