// The ledger generation command: the company's documents of a range of days
// written again into the ledger, one journal each, month by month. After each
// month's write the event "gl_generation_progress" names it with the count of
// months done and in the range.
#include <cstddef>
#include <string>

#include "commands/families.h"
#include "ledger/gl_generation.h"
#include "ledger/posting.h"
#include "state/app.h"

namespace tavorin::cmd {

namespace {

Json generate_gl_entries(Ctx& cx, AppState& state, std::string company_id, std::string period_from,
                         std::string period_to) {
  // Both dates are refused before anything is read.
  ledger::validate_iso_date("Data de început", period_from);
  ledger::validate_iso_date("Data de sfârșit", period_to);
  // Each month of the range is written in its own transaction; the page is
  // told as each one is done.
  const auto s = ledger::generate_gl_journals(
      *state.pool, company_id, period_from, period_to,
      [&](const std::string& month, std::size_t done, std::size_t total) {
        cx.app.emit("gl_generation_progress", Json{{"companyId", company_id},
                                                   {"month", month},
                                                   {"monthsDone", done},
                                                   {"monthsTotal", total}});
      });
  Json out = Json::object();
  out["journalsInserted"] = s.journals_inserted;
  out["entriesInserted"] = s.entries_inserted;
  out["journalsReplaced"] = s.journals_replaced;
  out["skippedReceived"] = s.skipped_received_refs.size();
  out["skippedReceivedRefs"] = s.skipped_received_refs;
  out["skippedNoRate"] = s.skipped_no_rate_refs.size();
  out["skippedNoRateRefs"] = s.skipped_no_rate_refs;
  out["journalsRemoved"] = s.journals_removed;
  return out;
}

}  // namespace

static void register_gl_generation_commands(CommandTable& t) {
  t.add("generate_gl_entries", Mode::Async, generate_gl_entries, {"state", "companyId", "periodFrom", "periodTo"});
}

const FamilyRegistrar kFamily("ledger_generation", register_gl_generation_commands);

}  // namespace tavorin::cmd
