// The commands of advance settlements, issued and received: create, delete,
// read one and list those of a final invoice.
#include "advances/advances.h"
#include "commands/families.h"

namespace tavorin::cmd {

namespace {

using advances::Side;

// The side is passed twice and both must agree: the first picks the checks and the storage, the
// second the JSON keys, here finalInvoiceId, advanceInvoiceId and the extra onInvoice.
Json create_advance_settlement(Ctx&, AppState& state, advances::CreateAdvanceSettlementInput input) {
  return advances::settlement_json(advances::create_settlement(*state.pool, Side::Issued, input), Side::Issued);
}

// Null is the answer on success only. An unknown id, a locked journal month, or a final invoice
// that states the advance and is no longer a draft leaves delete_settlement as an exception.
Json delete_advance_settlement(Ctx&, AppState& state, std::string id, std::string company_id) {
  advances::delete_settlement(*state.pool, Side::Issued, id, company_id);
  return nullptr;
}

// Throws not-found when the company has no settlement with this id, where the list command answers
// an empty array for no rows.
Json get_advance_settlement(Ctx&, AppState& state, std::string id, std::string company_id) {
  return advances::settlement_json(advances::get_settlement(*state.pool, Side::Issued, id, company_id), Side::Issued);
}

Json list_advance_settlements(Ctx&, AppState& state, std::string company_id, std::string final_invoice_id) {
  return advances::settlements_json(
      advances::list_settlements(*state.pool, Side::Issued, company_id, final_invoice_id), Side::Issued);
}

// This input decodes from an object only, while the issued one also accepts an array of exactly
// six strings. The answer carries no onInvoice, because a received settlement is never stated on a
// draft.
Json create_advance_received_settlement(Ctx&, AppState& state, advances::CreateAdvanceReceivedSettlementInput input) {
  return advances::settlement_json(advances::create_settlement(*state.pool, Side::Received, input), Side::Received);
}

// The lock check covers the ADVANCE_RECV_STORNO journal alone, and the state of the final invoice
// is not consulted, unlike on the issued side.
Json delete_advance_received_settlement(Ctx&, AppState& state, std::string id, std::string company_id) {
  advances::delete_settlement(*state.pool, Side::Received, id, company_id);
  return nullptr;
}

Json get_advance_received_settlement(Ctx&, AppState& state, std::string id, std::string company_id) {
  return advances::settlement_json(advances::get_settlement(*state.pool, Side::Received, id, company_id),
                                   Side::Received);
}

// The last argument is the id of a received invoice, matched against the received settlements.
Json list_advance_received_settlements(Ctx&, AppState& state, std::string company_id, std::string final_received_id) {
  return advances::settlements_json(
      advances::list_settlements(*state.pool, Side::Received, company_id, final_received_id), Side::Received);
}

// Each name list follows its handler's parameters after Ctx, in order. Neighbouring ids are both
// strings, so swapping "id" and "companyId" would still compile.
void register_advance_commands(CommandTable& t) {
  t.add("create_advance_settlement", Mode::Async, create_advance_settlement, {"state", "input"});
  t.add("delete_advance_settlement", Mode::Async, delete_advance_settlement, {"state", "id", "companyId"});
  t.add("get_advance_settlement", Mode::Async, get_advance_settlement, {"state", "id", "companyId"});
  t.add("list_advance_settlements", Mode::Async, list_advance_settlements, {"state", "companyId", "finalInvoiceId"});
  t.add("create_advance_received_settlement", Mode::Async, create_advance_received_settlement, {"state", "input"});
  t.add("delete_advance_received_settlement", Mode::Async, delete_advance_received_settlement,
        {"state", "id", "companyId"});
  t.add("get_advance_received_settlement", Mode::Async, get_advance_received_settlement,
        {"state", "id", "companyId"});
  t.add("list_advance_received_settlements", Mode::Async, list_advance_received_settlements,
        {"state", "companyId", "finalReceivedId"});
}

}  // namespace

// register_advance_commands has internal linkage and is not called directly here; handing it to
// this registrar is what makes the commands reachable.
const FamilyRegistrar kAdvancesFamily("advances", register_advance_commands);

}  // namespace tavorin::cmd
