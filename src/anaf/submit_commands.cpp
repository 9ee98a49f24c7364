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
#include "invoices/issued.h"
#include "state/app.h"
#include "support/clock.h"

namespace tavorin::cmd {

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::commands::anaf";

Json anaf_submit_invoice(Ctx& cx, AppState& state, std::string company_id, std::string invoice_id, bool test_mode,
                         std::optional<bool> confirm_not_sent_before) {
  // A draft brought over from another program may have been sent from there:
  // sending it again would file it twice, so the user confirms first.
  if (!confirm_not_sent_before.value_or(false) && invoicing::invoice_imported_from_other_program(*state.pool, invoice_id))
    throw AppError::validation(invoicing::kImportedMaybeSent);
  return anaf::submit_invoice_to_anaf(cx.app, *state.pool, *state.token_refresh_lock, company_id, invoice_id,
                                      test_mode);
}

// A QUEUED invoice whose upload went out without an answer is looked up in
// the SPV now instead of being asked about by an index it does not have.
Json answer_reconciliation(const anaf::ReconcileResult& r) {
  switch (r.outcome) {
    case anaf::ReconcileOutcome::Matched:
      return "Trimitere confirmată în SPV. Index încărcare: " + r.upload_id.value_or("");
    case anaf::ReconcileOutcome::Released:
      return "Factura nu apare în SPV; a fost readusă la ciornă și poate fi trimisă din nou.";
    case anaf::ReconcileOutcome::Skipped:
      return "Starea facturii s-a schimbat între timp; reîncărcați factura.";
    case anaf::ReconcileOutcome::Pending:
      break;
  }
  if (r.error) throw AppError::other(*r.error == anaf::kUnauthorized ? std::string(anaf::kSignedOut) : *r.error);
  return "Trimiterea nu apare încă în SPV — starea se verifică automat; nu retrimiteți factura.";
}

// Follows a duplicate notice to the earlier filing it names; answers that
// filing's state when the invoice took it, none when the notice cannot be
// followed (another invoice holds the index, its archive is another
// invoice, or it is neither accepted nor still in processing).
template <class StatusOf>
std::optional<std::string> adopt_earlier(db::Pool& pool, const anaf::AnafClient& client, const std::string& token,
                                         StatusOf& status_of, const db::Invoice& inv, const std::string& company_id,
                                         const std::string& earlier) {
  try {
    for (const auto& k : db::known_upload_ids(pool, company_id))
      if (k == earlier) return std::nullopt;
    const anaf::StatusResponse e = status_of(earlier);
    if (e.stare == "ok") {
      if (!e.id_descarcare) return std::nullopt;
      auto zip = anaf::download_message(client, token, *e.id_descarcare);
      if (!zip.ok() ||
          !anaf::archive_holds_invoice(zip.value(), inv.full_number, inv.issue_date, db::load_company(pool, company_id).cui))
        return std::nullopt;
    } else if (e.stare != "in prelucrare") {
      return std::nullopt;
    }
    if (db::adopt_earlier_upload(pool, inv.id, company_id, earlier, *inv.anaf_upload_id, now_unix()) != 1)
      return std::nullopt;
    log::warn(kLog, "ANAF names an earlier filing of the invoice — its index is adopted",
              {{"invoice_id", inv.id}, {"upload_id", earlier}});
    if (e.stare == "ok") db::mark_validated(pool, inv.id, e.id_descarcare, company_id);
    return e.stare;
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& ex) {
    log::warn(kLog, "The earlier filing named by ANAF could not be followed", {{"invoice_id", inv.id}, {"error", ex.what()}});
    return std::nullopt;
  }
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

  // The upload is asked about where it went, whatever the setting is now.
  if (const auto env = db::upload_environment(pool, invoice_id)) test_mode = *env == "test";
  std::string token = anaf::valid_access_token(pool, lock, company_id);
  const anaf::AnafClient client = anaf::new_anaf_client(test_mode);
  bool refreshed = false;
  auto with_retry = [&](auto&& call) {
    auto reply = call();
    if (reply.unauthorized() && !refreshed) {
      refreshed = true;
      log::info(kLog, "ANAF 401 — reîmprospătăm token", {{"company_id", company_id}});
      const auto fresh = anaf::token_after_refusal(pool, lock, company_id, token, kLog);
      if (!fresh) throw AppError::other(anaf::kSignedOut);
      token = *fresh;
      reply = call();
    }
    return reply;
  };
  auto status_of = [&](const std::string& index) {
    auto reply = with_retry([&] { return anaf::check_status(client, token, index); });
    if (!reply.ok()) throw AppError::other(reply.unauthorized() ? std::string(anaf::kSignedOut) : reply.error());
    return std::move(reply).value();
  };
  const anaf::StatusResponse st = status_of(*inv.anaf_upload_id);
  db::record_status_check(pool, invoice_id, now_unix());

  if (st.stare == "ok") {
    // The download id is the index of the validated invoice in the SPV.
    db::mark_validated(pool, invoice_id, st.id_descarcare ? st.id_descarcare : st.index_incarcare, company_id);
  } else if (st.stare == "nok" || st.stare.find("erori") != std::string::npos) {
    std::optional<std::string> reason;
    std::vector<std::string> texts;
    for (const auto& t : {st.erori, st.descriere})
      if (t) texts.push_back(*t);
    if (st.id_descarcare) {
      auto archive = with_retry([&] { return anaf::download_message(client, token, *st.id_descarcare); });
      if (archive.ok()) {
        const auto messages = anaf::rejection_messages_from_archive(archive.value());
        if (!messages.empty()) reason = anaf::explain_anaf_messages(messages);
        texts.insert(texts.end(), messages.begin(), messages.end());
      } else {
        log::warn(kLog, "Rejection archive not downloaded", {{"invoice_id", invoice_id}, {"error", archive.error()}});
      }
    }
    // A copy refused as the duplicate of an earlier filing of this very
    // invoice: the invoice takes that filing's index and state.
    std::string earlier;
    for (const auto& t : texts)
      if (earlier.empty()) earlier = anaf::previously_filed_index(t);
    if (!earlier.empty() && earlier != *inv.anaf_upload_id) {
      if (auto adopted = adopt_earlier(pool, client, token, status_of, inv, company_id, earlier)) return *adopted;
    }
    if (!reason && st.descriere) reason = anaf::parse_anaf_error(*st.descriere);
    if (!reason && st.erori) reason = st.erori;
    // "XML cu erori nepreluat de sistem" has no archive: the state is the reason.
    if (!reason && st.stare != "nok") reason = st.stare;
    db::mark_rejected(pool, invoice_id, reason, std::nullopt, company_id);
  }
  return st.stare;
}

// A REJECTED invoice back to DRAFT, to be corrected and sent again under its
// own number and date.
Json anaf_reopen_rejected_invoice(Ctx& cx, AppState& state, std::string company_id, std::string invoice_id) {
  db::Pool& pool = *state.pool;
  const db::Invoice inv = db::load_invoice_by_id(pool, invoice_id);
  if (inv.company_id != company_id) throw AppError::validation("Factura nu aparține companiei selectate.");
  std::string message = "Respinsă de ANAF, readusă la ciornă pentru corectare și retrimitere. Număr fiscal păstrat: " +
                        inv.full_number + ".";
  if (inv.anaf_upload_id) message += " Index încărcare respins: " + *inv.anaf_upload_id + ".";
  if (inv.rejection_reason) message += " Motiv: " + *inv.rejection_reason;
  if (db::reopen_rejected_invoice(pool, invoice_id, company_id, message, now_unix()) != 1)
    throw AppError::validation("Factura nu mai este respinsă (posibil modificată concurent).");
  try {
    cx.app.emit("invoice_status_changed", Json{{"invoiceId", invoice_id}, {"newStatus", "DRAFT"}, {"reason", "reopened"}});
  } catch (...) {
  }
  return "DRAFT";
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
  if (!listing.ok())
    throw AppError::other(listing.unauthorized() ? std::string(anaf::kSignedOut) : listing.error());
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
  t.add("anaf_submit_invoice", Mode::Async, anaf_submit_invoice,
        {"state", "companyId", "invoiceId", "testMode", "confirmNotSentBefore"});
  t.add("anaf_check_invoice_status", Mode::Async, anaf_check_invoice_status,
        {"state", "companyId", "invoiceId", "testMode"});
  t.add("anaf_reopen_rejected_invoice", Mode::Async, anaf_reopen_rejected_invoice, {"state", "companyId", "invoiceId"});
  t.add("anaf_list_spv_inbox", Mode::Async, anaf_list_spv_inbox, {"state", "companyId", "days", "testMode"});
}

const FamilyRegistrar kFamily("anaf_submit", register_anaf_submit_commands);

}  // namespace tavorin::cmd
