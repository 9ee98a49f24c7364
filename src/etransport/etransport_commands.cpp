// The e-Transport commands: the checks, the XML preview, the submission and
// the register of the company's declarations.
#include "commands/families.h"
#include "db/row.h"
#include "error/app_error.h"
#include "etransport/checks.h"
#include "etransport/etransport.h"
#include "etransport/etransport_store.h"
#include "etransport/etransport_xml.h"
#include "state/app.h"
#include "support/dates.h"

namespace tavorin::cmd {

namespace {

using etransport::EtransportDeclaration;

// The register answers at most its newest rows.
constexpr int kRegisterRows = 200;

// An empty array means that the checks found nothing. They are given today's local date, so the
// answer for an unchanged declaration can differ on another day.
Json etransport_validate(Ctx&, EtransportDeclaration declaration) {
  Json out = Json::array();
  for (auto& m : etransport::check_etransport_declaration(declaration, dates::local_today())) out.push_back(std::move(m));
  return out;
}

// The writer cuts long texts and refuses nothing, so the checks have to come first. A declaration
// with a blank reference is previewed without one, while the submission sends the row id in its
// place.
Json etransport_generate_xml(Ctx&, EtransportDeclaration declaration) {
  if (const auto m = etransport::check_etransport_declaration(declaration, dates::local_today()); !m.empty())
    throw AppError::validation(etransport::invalid_declaration_text(m));
  return etransport::write_etransport_xml(declaration);
}

Json etransport_submit(Ctx& cx, AppState& state, std::string company_id, EtransportDeclaration declaration,
                       bool test_mode) {
  // The lock comes from the shared state, not from this call, so concurrent submissions use the
  // same mutex for the token.
  const auto r = etransport::submit_declaration(cx.app, *state.pool, *state.token_refresh_lock, company_id,
                                                declaration, test_mode);
  Json out = Json::object();
  out["index_incarcare"] = r.index;
  // The key is "UIT" here but "uit" in the register; it is null when the answer brought no code.
  out["UIT"] = db::json_or_null(r.uit);
  return out;
}

Json list_etransport_declarations(Ctx&, AppState& state, std::string company_id) {
  std::vector<etransport::store::DeclarationRow> rows;
  try {
    // The connection lives only inside the try block. The rows own their texts, so the JSON is
    // built after it is gone.
    auto c = state.pool->acquire();
    rows = etransport::store::list_recent(*c, company_id, kRegisterRows);
  } catch (const AppError&) {
    // This handler stands first so that an AppError keeps its own kind; other exceptions become
    // database errors.
    throw;
  } catch (const std::exception& e) {
    throw AppError::database(e.what());
  }
  // A row in flight shows a null `submittedAt` and an empty `indexIncarcare`. The creation time
  // and the document's hash are not passed on.
  Json out = Json::array();
  for (const auto& r : rows) {
    Json j = Json::object();
    j["id"] = r.id;
    j["companyId"] = r.company_id;
    j["uit"] = db::json_or_null(r.uit);
    j["indexIncarcare"] = r.index_incarcare;
    j["codTipOperatiune"] = r.cod_tip_operatiune;
    j["partnerName"] = r.partner_name;
    j["vehicle"] = r.vehicle;
    j["testMode"] = r.test_mode;
    j["submittedAt"] = db::json_or_null(r.submitted_at);
    j["expiresAt"] = db::json_or_null(r.expires_at);
    j["state"] = r.state;
    j["refDeclarant"] = r.ref_declarant;
    j["dataTransport"] = r.data_transport;
    j["anafErrors"] = db::json_or_null(r.anaf_errors);
    j["statusCheckedAt"] = db::json_or_null(r.status_checked_at);
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace

// The names follow the order of each handler's parameters after Ctx. The two commands that use the
// pool are Async.
static void register_etransport_commands(CommandTable& t) {
  t.add("etransport_validate", Mode::Sync, etransport_validate, {"declaration"});
  t.add("etransport_generate_xml", Mode::Sync, etransport_generate_xml, {"declaration"});
  t.add("etransport_submit", Mode::Async, etransport_submit, {"state", "companyId", "declaration", "testMode"});
  t.add("list_etransport_declarations", Mode::Async, list_etransport_declarations, {"state", "companyId"});
}

const FamilyRegistrar kFamily("etransport", register_etransport_commands);

}  // namespace tavorin::cmd
