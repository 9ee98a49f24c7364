// The commands of sending invoices to e-Factura and of reading what the
// authority answered: the submission, the status of one invoice and the SPV
// inbox.
#include "anaf/reconcile.h"
#include "anaf/submit.h"
#include "commands/families.h"
#include "state/app.h"

namespace tavorin::cmd {

namespace {

Json anaf_submit_invoice(Ctx& cx, AppState& state, std::string company_id, std::string invoice_id, bool test_mode) {
  return anaf::submit_invoice_to_anaf(cx.app, *state.pool, *state.token_refresh_lock, company_id, invoice_id,
                                      test_mode);
}

}  // namespace

static void register_anaf_submit_commands(CommandTable& t) {
  t.add("anaf_submit_invoice", Mode::Async, anaf_submit_invoice, {"state", "companyId", "invoiceId", "testMode"});
}

const FamilyRegistrar kFamily("anaf_submit", register_anaf_submit_commands);

}  // namespace tavorin::cmd
