// The reconciliation of the ledger with the documents' VAT as a command. It
// only reads; the period bounds are used as given.
#include "commands/families.h"
#include "ledger/gl_reconcile.h"

namespace tavorin::cmd {

namespace {

Json reconcile_gl(Ctx&, AppState& state, std::string company_id, std::string period_from, std::string period_to) {
  return ledger::reconcile_gl(*state.pool, company_id, period_from, period_to).to_json();
}

}  // namespace

static void register_gl_reconcile_commands(CommandTable& t) {
  t.add("reconcile_gl", Mode::Async, reconcile_gl, {"state", "companyId", "periodFrom", "periodTo"});
}

const FamilyRegistrar kFamily("gl_reconcile", register_gl_reconcile_commands);

}  // namespace tavorin::cmd
