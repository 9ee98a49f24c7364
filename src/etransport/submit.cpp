// The submission of one e-Transport declaration (see etransport.h for the
// exactly-once rules).
#include <chrono>

#include "anaf/client.h"
#include "anaf/tokens.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "error/app_error.h"
#include "etransport/checks.h"
#include "etransport/etransport.h"
#include "etransport/etransport_api.h"
#include "etransport/etransport_store.h"
#include "etransport/etransport_xml.h"
#include "etransport/reconcile.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/fiscal_code.h"
#include "support/fiscal_constants.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::etransport {

namespace {

constexpr std::string_view kLog = "rovendra_desktop_lib::etransport::submit";

std::string already_sent(const store::DeclarationRow& twin) {
  const std::string uit = twin.uit && !twin.uit->empty() ? *twin.uit : "încă neconfirmat";
  return "Această declarație a fost deja transmisă (UIT " + uit + ") — nu o retrimiteți.";
}

void announce(App& app, const std::string& id, const std::string& company_id, const std::string& state) {
  try {
    app.emit("etransport_declaration_changed", Json{{"id", id}, {"companyId", company_id}, {"state", state}});
  } catch (...) {
  }
}

// Removes the mark of an upload that filed nothing; a failure leaves it for
// the reconciliation, which then finds no filing and releases it.
void remove_mark(db::Pool& pool, const std::string& id) {
  try {
    db::with_transaction(pool, [&](db::Connection& c) { store::remove_unfiled(c, id); });
  } catch (const std::exception& e) {
    log::error(kLog, "Failed to remove the mark of an e-Transport upload that filed nothing",
               {{"id", id}, {"error", e.what()}});
  }
}

}  // namespace

std::int64_t uit_expires_at(const std::string& data_transport, const std::string& operation) {
  const int days = fiscal::uit_validity_days(data_transport, operation);
  if (const auto d = dates::parse_date(text::trim(data_transport))) {
    const dates::Date end{std::chrono::sys_days(*d) + std::chrono::days(days)};
    const auto at = local_instants(static_cast<int>(end.year()), static_cast<int>(static_cast<unsigned>(end.month())),
                                   static_cast<int>(static_cast<unsigned>(end.day())), 0, 0, 0);
    if (!at.empty()) return to_unix(at.front());
  }
  return now_unix() + static_cast<std::int64_t>(days) * 86400;
}

UploadReply submit_declaration(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                               const EtransportDeclaration& d, bool test_mode) {
  // 1. Checks: nothing is read, sent or stored for a declaration that fails them.
  if (const auto messages = check_etransport_declaration(d, dates::local_today()); !messages.empty())
    throw AppError::validation(invalid_declaration_text(messages));
  // 2. Company, document and its fingerprint (without a generated reference,
  // so the same declaration sent twice has the same fingerprint).
  const db::Company company = db::load_company(pool, company_id);
  // The declaration goes out under this company's token: it declares for
  // this company and for no other.
  if (const std::string code = fiscal::without_ro_prefix(d.cod_declarant);
      fiscal::cui_match_key(code) != fiscal::cui_match_key(company.cui))
    throw AppError::validation("Codul declarantului " + code + " nu este codul fiscal al firmei " + company.legal_name +
                               " (" + company.cui + ") — declarația nu a fost trimisă.");
  const std::string plain = write_etransport_xml(d);
  const std::string sha = support::sha256_hex(plain);
  // 3. Token and client: no client, no upload.
  const std::string token = anaf::valid_access_token(pool, token_lock, company_id);
  const anaf::AnafClient client = anaf::new_anaf_client(test_mode);
  if (!client.http) throw AppError::other("Upload e-Transport request eșuat: " + client.build_error);

  // 4. The document sent carries a reference the authority's list echoes.
  const std::string id = new_id();
  EtransportDeclaration sent = d;
  if (blank(sent.ref_declarant)) sent.ref_declarant = id;
  const std::string xml = write_etransport_xml(sent);
  store::DeclarationRow row;
  row.id = id;
  row.company_id = company_id;
  row.cod_tip_operatiune = operation_code(d);
  row.partner_name = d.partner.denumire;
  row.vehicle = clean_vehicle_number(d.transport.nr_vehicul);
  row.test_mode = test_mode;
  row.ref_declarant = sent_reference(sent);
  row.xml_sha256 = sha;
  row.data_transport = text::trim(d.transport.data_transport);

  // 5. The twin check and the mark, in one transaction. An unconfirmed twin
  // is settled first: found, its answer is this call's; released, the
  // declaration may go.
  test_hooks::pause_point("etransport.submit.before_mark");
  for (int round = 0;; ++round) {
    std::optional<store::DeclarationRow> unconfirmed;
    db::with_transaction(pool, [&](db::Connection& c) {
      const std::int64_t now = now_unix();
      if (auto twin = store::find_twin(c, company_id, sha, test_mode, now)) {
        if (twin->state == store::kUnconfirmed && round == 0) {
          unconfirmed = std::move(twin);
          return;
        }
        throw AppError::conflict(twin->state == store::kUnconfirmed ? kUnconfirmedText : already_sent(*twin));
      }
      row.created_at = now;
      store::insert_started(c, row);
    });
    if (!unconfirmed) break;
    const auto settled = reconcile_rows(app, pool, token_lock, company_id, {*unconfirmed}, test_mode);
    if (!settled.empty() && settled.front().kind == Settled::Kind::Adopted)
      return {settled.front().index, settled.front().uit};
    if (settled.empty() || settled.front().kind != Settled::Kind::Released) throw AppError::other(kUnconfirmedText);
  }
  announce(app, id, company_id, store::kUploadStarted);
  test_hooks::pause_point("etransport.submit.before_upload");

  // 6. The upload; a refused token is the one outcome sent again. A failure
  // of our own once the request may have left is an unknown outcome too.
  UploadOutcome out;
  try {
    out = upload_etransport(client, xml, token, company.cui);
    if (out.kind == UploadOutcome::Kind::Unauthorized) {
      log::info(kLog, "ANAF 401 on e-Transport upload — the token is refreshed", {{"company_id", company_id}});
      if (const auto fresh = anaf::token_after_refusal(pool, token_lock, company_id, token, kLog))
        out = upload_etransport(client, xml, *fresh, company.cui);
    }
  } catch (const std::exception& e) {
    out = UploadOutcome{};
    out.kind = UploadOutcome::Kind::Unknown;
    out.error = e.what();
  }
  test_hooks::pause_point("etransport.submit.after_upload");

  // 7. Outcome.
  switch (out.kind) {
    case UploadOutcome::Kind::Accepted: {
      const std::int64_t now = now_unix();
      try {
        db::with_transaction(pool, [&](db::Connection& c) {
          store::mark_submitted(c, id, out.uit, out.index, now, uit_expires_at(row.data_transport, row.cod_tip_operatiune));
        });
      } catch (const std::exception& e) {
        // The row stays marked: the next start settles it from the authority's list.
        log::error(kLog, "Failed to record an accepted e-Transport upload", {{"id", id}, {"error", e.what()}});
      }
      try {
        db::insert_audit_log(pool, "etransport_submitted", "etransport_declaration", id, company_id, out.index);
      } catch (const std::exception& e) {
        log::warn(kLog, "Failed to write the audit row of an e-Transport upload", {{"id", id}, {"error", e.what()}});
      }
      announce(app, id, company_id, store::kSubmitted);
      return {out.index, out.uit};
    }
    case UploadOutcome::Kind::NotFiled:
    case UploadOutcome::Kind::Unauthorized:
      remove_mark(pool, id);
      announce(app, id, company_id, "REMOVED");
      throw AppError::other(out.error);
    case UploadOutcome::Kind::Unknown:
      break;
  }
  log::warn(kLog, "e-Transport upload outcome unknown — kept for reconciliation", {{"id", id}, {"error", out.error}});
  try {
    db::with_transaction(pool, [&](db::Connection& c) { store::mark_unconfirmed(c, id); });
  } catch (const std::exception& e) {
    log::error(kLog, "Failed to mark an e-Transport upload unconfirmed", {{"id", id}, {"error", e.what()}});
  }
  announce(app, id, company_id, store::kUnconfirmed);
  throw AppError::other(kUnconfirmedText);
}

}  // namespace tavorin::etransport
