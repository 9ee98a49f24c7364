// The commands of goods reception notes: drafting, the proposal from a
// received invoice, finalisation, reading and listing.
#include "commands/families.h"
#include "stock/nir.h"

namespace tavorin::cmd {

namespace {

namespace nir = stock::nir;

Json create_nir(Ctx&, AppState& state, std::string company_id, nir::NirInput input) {
  return nir::create_nir(*state.pool, company_id, input).to_json();
}

Json nir_from_received_invoice(Ctx&, AppState& state, std::string company_id, std::string received_invoice_id) {
  return nir::nir_from_received_invoice(*state.pool, company_id, received_invoice_id).to_json();
}

// An absent confirmation counts as false, so nothing short of an explicit true reaches
// finalize_nir_document as a confirmed repeat.
Json finalize_nir(Ctx&, AppState& state, std::string company_id, std::string nir_id,
                  std::optional<bool> confirm_received_again) {
  return nir::finalize_nir_document(*state.pool, company_id, nir_id, confirm_received_again.value_or(false)).to_json();
}

Json list_nir_sources(Ctx&, AppState& state, std::string company_id) {
  // Made as an array before the loop, so a company with no sources answers [] and not null.
  Json out = Json::array();
  for (const auto& id : nir::nir_source_ids(*state.pool, company_id)) out.push_back(id);
  return out;
}

Json list_nir(Ctx&, AppState& state, std::string company_id) { return nir::list_nir_json(*state.pool, company_id); }

Json get_nir(Ctx&, AppState& state, std::string company_id, std::string nir_id) {
  const auto got = nir::get_nir(*state.pool, company_id, nir_id);
  // Header and lines leave under two separate keys; a note without lines still carries an empty
  // lines array.
  Json lines = Json::array();
  for (const auto& l : got.lines) lines.push_back(l.to_json());
  Json out = Json::object();
  out["document"] = got.document.to_json();
  out["lines"] = std::move(lines);
  return out;
}

// Each name list follows its handler's parameters after Ctx, in order: "companyId" stands second
// because company_id comes right after state. A parameter added to or moved in a handler has to
// change here as well.
void register_nir_commands(CommandTable& t) {
  t.add("create_nir", Mode::Async, create_nir, {"state", "companyId", "input"});
  t.add("nir_from_received_invoice", Mode::Async, nir_from_received_invoice,
        {"state", "companyId", "receivedInvoiceId"});
  t.add("finalize_nir", Mode::Async, finalize_nir, {"state", "companyId", "nirId", "confirmReceivedAgain"});
  t.add("list_nir", Mode::Async, list_nir, {"state", "companyId"});
  t.add("list_nir_sources", Mode::Async, list_nir_sources, {"state", "companyId"});
  t.add("get_nir", Mode::Async, get_nir, {"state", "companyId", "nirId"});
}

}  // namespace

// Constructing this object at program start hands over the register function; nothing else here
// calls it.
const FamilyRegistrar kNirFamily("nir", register_nir_commands);

}  // namespace tavorin::cmd
