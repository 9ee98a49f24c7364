// The commands of sending invoices to e-Factura and of reading what the
// authority answered: the submission, the status of one invoice and the SPV
// inbox.
#include <cctype>

#include "anaf/client.h"
#include "anaf/errors.h"
#include "anaf/reconcile.h"
#include "anaf/spv_api.h"
#include "anaf/status.h"
#include "invoices/uploads.h"
#include "anaf/submit.h"
#include "anaf/tokens.h"
#include "support/log.h"
#include "commands/families.h"
#include "companies/companies.h"
#include "invoices/invoices.h"
#include "state/app.h"

namespace tavorin::cmd {

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::commands::anaf";

Json anaf_submit_invoice(Ctx& cx, AppState& state, std::string company_id, std::string invoice_id, bool test_mode) {
  return anaf::submit_invoice_to_anaf(cx.app, *state.pool, *state.token_refresh_lock, company_id, invoice_id,
                                      test_mode);
}

// A QUEUED invoice whose upload went out without an answer is looked up in
// the SPV now instead of being asked about by an index it does not have.
Json answer_reconciliation(const anaf::ReconcileResult& r) {
  switch (r.outcome) {
    case anaf::ReconcileOutcome::Matched:
      return "Trimitere confirmată în SPV. Upload ID: " + r.upload_id.value_or("");
    case anaf::ReconcileOutcome::Released:
      return "Factura nu apare în SPV; a fost readusă la ciornă și poate fi trimisă din nou.";
    case anaf::ReconcileOutcome::Skipped:
      return "Starea facturii s-a schimbat între timp; reîncărcați factura.";
    case anaf::ReconcileOutcome::Pending:
      break;
  }
  if (r.error) throw AppError::other(*r.error);
  return "Trimiterea nu apare încă în SPV — starea se verifică automat; nu retrimiteți factura.";
}

Json anaf_check_invoice_status(Ctx& cx, AppState& state, std::string company_id, std::string invoice_id,
                               bool test_mode) {
  db::Pool& pool = *state.pool;
  std::mutex& lock = *state.token_refresh_lock;
  const db::Invoice inv = db::load_invoice_by_id(pool, invoice_id);
  if (inv.company_id != company_id) throw AppError::validation("Factura nu aparține companiei selectate.");
  if (db::find_unconfirmed_upload(pool, invoice_id))
    return answer_reconciliation(anaf::reconcile_unconfirmed_upload(cx.app, pool, lock, invoice_id, test_mode));
  if (!inv.anaf_upload_id || inv.anaf_upload_id->empty())
    throw AppError::validation("Factura nu are un upload ID ANAF.");

  std::string token = anaf::valid_access_token(pool, lock, company_id);
  const anaf::AnafClient client = anaf::new_anaf_client(test_mode);
  auto reply = anaf::check_status(client, token, *inv.anaf_upload_id);
  if (reply.unauthorized()) {
    log::info(kLog, "ANAF 401 on check_status — reîmprospătăm token", {{"company_id", company_id}});
    const auto fresh = anaf::token_after_refusal(pool, lock, company_id, token, kLog);
    if (!fresh) throw AppError::other(anaf::kUnauthorized);
    token = *fresh;
    reply = anaf::check_status(client, token, *inv.anaf_upload_id);
  }
  if (!reply.ok()) throw AppError::other(reply.error());
  const anaf::StatusResponse& st = reply.value();

  if (st.stare == "ok") {
    // The download id is the index of the validated invoice in the SPV.
    db::mark_validated(pool, invoice_id, st.id_descarcare ? st.id_descarcare : st.index_incarcare, company_id);
  } else if (st.stare == "nok" || st.stare.find("erori") != std::string::npos) {
    std::optional<std::string> reason;
    if (st.id_descarcare) {
      auto archive = anaf::download_message(client, token, *st.id_descarcare);
      if (archive.ok()) reason = anaf::rejection_reason_from_archive(archive.value());
      else log::warn(kLog, "Rejection archive not downloaded", {{"invoice_id", invoice_id}, {"error", archive.error()}});
    }
    if (!reason && st.descriere) reason = anaf::parse_anaf_error(*st.descriere);
    if (!reason && st.erori) reason = st.erori;
    db::mark_rejected(pool, invoice_id, reason, std::nullopt, company_id);
  }
  return st.stare;
}

std::string spv_inbox_category(std::string_view tip) {
  std::string up(tip);
  for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> order[] = {
      {"SOMA", "somatie"}, {"RECIP", "recipisa"}, {"DECIZ", "decizie"}, {"NOTIF", "notificare"}, {"FACTUR", "factura"}};
  for (const auto& [fragment, category] : order)
    if (up.find(fragment) != std::string::npos) return category;
  return "altele";
}

Json anaf_list_spv_inbox(Ctx&, AppState& state, std::string company_id, std::uint32_t days, bool test_mode) {
  db::Pool& pool = *state.pool;
  std::mutex& lock = *state.token_refresh_lock;
  const db::Company company = db::load_company(pool, company_id);
  std::string token = anaf::valid_access_token(pool, lock, company_id);
  const anaf::AnafClient client = anaf::new_anaf_client(test_mode);
  const std::uint32_t window = days == 0 ? 1 : days > 60 ? 60 : days;
  auto listing = anaf::list_spv_messages(client, token, company.cui, window);
  if (listing.unauthorized()) {
    std::optional<std::string> fresh;
    try {
      fresh = anaf::force_token_refresh(pool, lock, company_id, token);
    } catch (const std::exception&) {
    }
    if (fresh) listing = anaf::list_spv_messages(client, *fresh, company.cui, window);
  }
  if (!listing.ok()) throw AppError::other(listing.error());
  Json out = Json::array();
  for (const auto& m : listing.value()) {
    auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
    out.push_back(Json{{"id", m.id},
                       {"tip", m.tip},
                       {"dataCreare", m.data_creare},
                       {"cif", m.cif},
                       {"idSolicitare", opt(m.id_solicitare)},
                       {"detalii", opt(m.detalii)},
                       {"category", spv_inbox_category(m.tip)}});
  }
  return out;
}

}  // namespace

static void register_anaf_submit_commands(CommandTable& t) {
  t.add("anaf_submit_invoice", Mode::Async, anaf_submit_invoice, {"state", "companyId", "invoiceId", "testMode"});
  t.add("anaf_check_invoice_status", Mode::Async, anaf_check_invoice_status,
        {"state", "companyId", "invoiceId", "testMode"});
  t.add("anaf_list_spv_inbox", Mode::Async, anaf_list_spv_inbox, {"state", "companyId", "days", "testMode"});
}

const FamilyRegistrar kFamily("anaf_submit", register_anaf_submit_commands);

}  // namespace tavorin::cmd
