// The SPV synchronisation of one company, now.
#include "background/background_store.h"
#include "background/spv.h"
#include "commands/families.h"

namespace tavorin::cmd {

namespace {

// Answers the messages claimed and kept; a failure before the message loop
// is the command's. last_sync_at is left to the synchronisations of every company.
Json anaf_sync_spv(Ctx& cx, AppState& state, const std::string& company_id, bool test_mode) {
  return Json(background::sync_spv_for_company(cx.app, *state.pool, company_id, test_mode));
}

// What the received invoices page shows apart: the supplier files of the SPV
// inbox that could not be read (kept with their raw archive, never booked),
// and the invoices whose payable total disagrees with their lines, not
// booked until reviewed.
Json list_received_file_notices(Ctx&, AppState& state, const std::string& company_id) {
  Json unreadable = Json::array();
  for (const auto& f : db::list_unreadable_received_files(*state.pool, company_id)) {
    Json j = Json::object();
    j["id"] = f.id;
    j["anafDownloadId"] = f.anaf_download_id;
    j["anafIndex"] = f.anaf_index ? Json(*f.anaf_index) : Json(nullptr);
    j["messageDate"] = f.message_date ? Json(*f.message_date) : Json(nullptr);
    j["archivePath"] = f.archive_path;
    j["xmlPath"] = f.xml_path ? Json(*f.xml_path) : Json(nullptr);
    j["archiveSize"] = f.archive_size;
    j["reason"] = f.reason;
    j["createdAt"] = f.created_at;
    unreadable.push_back(std::move(j));
  }
  Json totals = Json::array();
  for (const auto& t : db::list_flagged_received_totals(*state.pool, company_id)) {
    Json j = Json::object();
    j["id"] = t.id;
    j["number"] = t.number;
    j["issuerName"] = t.issuer_name;
    j["totalAmount"] = t.total_amount;
    j["currency"] = t.currency;
    j["reason"] = t.reason;
    totals.push_back(std::move(j));
  }
  Json out = Json::object();
  out["unreadable"] = std::move(unreadable);
  out["totalsToReview"] = std::move(totals);
  return out;
}

}  // namespace

static void register_spv_commands(CommandTable& t) {
  t.add("anaf_sync_spv", Mode::Async, anaf_sync_spv, {"state", "companyId", "testMode"});
  t.add("list_received_file_notices", Mode::Async, list_received_file_notices, {"state", "companyId"});
}

const FamilyRegistrar kFamily("spv_sync", register_spv_commands);

}  // namespace tavorin::cmd
