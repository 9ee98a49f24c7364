// The SPV synchronisation of one company, now.
#include "background/spv.h"
#include "commands/families.h"

namespace tavorin::cmd {

namespace {

// Answers the messages claimed and kept; a failure before the message loop
// is the command's. last_sync_at is left to the synchronisations of every company.
Json anaf_sync_spv(Ctx& cx, AppState& state, const std::string& company_id, bool test_mode) {
  return Json(background::sync_spv_for_company(cx.app, *state.pool, company_id, test_mode));
}

}  // namespace

static void register_spv_commands(CommandTable& t) {
  t.add("anaf_sync_spv", Mode::Async, anaf_sync_spv, {"state", "companyId", "testMode"});
}

const FamilyRegistrar kFamily("spv_sync", register_spv_commands);

}  // namespace tavorin::cmd
