// The user's yes to a typed exchange rate far from the BNR rate of its day:
// every command that takes a typed rate asks for it (fx::check_typed_rate)
// before it keeps a rate that a bank could give but is unlikely, and the page
// sends the call again with it once the user confirms.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

constexpr const char* kConfirmRate = "flag: a yes or no: the user confirmed a typed rate the command asked about";

const Rows kRows({
    {"create_invoice_draft", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"update_invoice_draft", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"set_received_exchange_rate", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"add_payment", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"add_received_payment", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"create_order", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"update_order", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"create_quote", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"update_quote", "confirmRate", Kind::Free, nullptr, kConfirmRate},
    {"create_aviz", "confirmRate", Kind::Free, nullptr, kConfirmRate},
});

}  // namespace
}  // namespace tavorin::cmd::door
