// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Lists the arguments of the product, product group and account mapping commands. Every row is
// Free and gives a reason that points to the handler, so the bounds on prices, rates and stock are
// to be found there. Each command names its company, and those that act on one existing record add
// its id. An id is described as looked up in the company, which means that the two belong together
// and the id alone does not settle which record is meant.
const Rows kRows({
    {"list_products", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_products_paged", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"search_products", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_product", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_product", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_product", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_product", "input.unitPrice", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_product", "input.vatRate", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"create_product", "input.stockQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"create_product", "input.productGroupId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_product", "input.stockUnitCost", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"create_product", "input.stockDate", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"update_product", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"update_product", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"update_product", "input.unitPrice", Kind::Free, nullptr, "an amount its handler reads and bounds"},
    {"update_product", "input.vatRate", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"update_product", "input.stockQty", Kind::Free, nullptr, "a quantity its handler reads and bounds"},
    {"update_product", "input.productGroupId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_product", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_product", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_product_groups", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_product_group", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_product_group", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_product_group", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_account_mappings", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"set_account_mapping", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"reset_account_mapping", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"resolve_accounts", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
