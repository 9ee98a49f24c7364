// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_advance_settlement", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_advance_settlement", "input.finalInvoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_advance_settlement", "input.advanceInvoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_advance_settlement", "input.advanceVatRate", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"delete_advance_settlement", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_advance_settlement", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_advance_settlement", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_advance_settlement", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_advance_settlements", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_advance_settlements", "finalInvoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_advance_received_settlement", "input.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"create_advance_received_settlement", "input.finalReceivedId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_advance_received_settlement", "input.advanceReceivedId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"create_advance_received_settlement", "input.advanceVatRate", Kind::Free, nullptr, "a percentage its handler bounds"},
    {"delete_advance_received_settlement", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_advance_received_settlement", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"get_advance_received_settlement", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"get_advance_received_settlement", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_advance_received_settlements", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_advance_received_settlements", "finalReceivedId", Kind::Free, nullptr, "an id its handler looks up in the company"},
});

}  // namespace
}  // namespace tavorin::cmd::door
