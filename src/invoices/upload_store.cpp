/*
 * Moves an invoice through its upload to ANAF, from DRAFT to QUEUED to SUBMITTED, and back to
 * DRAFT when an attempt is given up or rejected. Apart from add_invoice_event, each write has a
 * form that runs inside the caller's transaction and a Pool form that opens one around it. Most
 * status changes name the expected state in their WHERE clause, and the returned row count tells
 * whether the invoice was still in it. While QUEUED, anaf_upload_started_at separates an upload
 * not yet begun from one whose outcome is unknown until an upload id is stored.
 */
#include "ledger/posting.h"
#include "invoices/uploads.h"

#include "db/audit.h"
#include "db/period_locks.h"
#include "error/app_error.h"
#include "invoices/invoices_store.h"
#include "support/dates.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::db {

// The status test and the change are one statement, so of two callers claiming the same draft one
// gets 1 and the other 0. A 0 also covers an unknown id or another company's invoice. The start
// mark is cleared so that mark_upload_started can succeed in this round.
int claim_invoice_for_upload(Connection& c, std::string_view invoice_id, std::string_view company_id) {
  require_transaction(c, "claim_invoice_for_upload");
  return c.prepare(
              "UPDATE invoices SET status = 'QUEUED', anaf_upload_started_at = NULL, updated_at = ?3 "
              "WHERE id = ?1 AND status = 'DRAFT' AND company_id = ?2")
      .bind(1, invoice_id)
      .bind(2, company_id)
      .bind(3, now_unix())
      .run();
}

int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  return with_transaction(pool, [&](Connection& c) { return claim_invoice_for_upload(c, invoice_id, company_id); });
}

// Path, hash and size are written in one update so that they describe the same file. The status is
// not tested, so the result is 0 only when the id does not exist. The bind numbers follow the
// parameters, not their order in the SQL: ?2 is the invoice id.
int record_sent_xml(Connection& c, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size) {
  require_transaction(c, "record_sent_xml");
  return c.prepare(
              "UPDATE invoices SET xml_path = ?1, xml_sha256 = ?3, xml_size = ?4, updated_at = ?5 WHERE id = ?2")
      .bind(1, path)
      .bind(2, invoice_id)
      .bind(3, sha256)
      .bind(4, size)
      .bind(5, now_unix())
      .run();
}

int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size) {
  return with_transaction(pool, [&](Connection& c) { return record_sent_xml(c, invoice_id, path, sha256, size); });
}

// Succeeds once per claim, because a start mark already set makes the update match nothing. From
// here until an upload id is stored, the invoice is listed by list_unconfirmed_uploads and passed
// over by list_stuck_queued. The time of the last status check is cleared because it belongs to an
// earlier attempt.
int mark_upload_started(Connection& c, std::string_view invoice_id, std::int64_t at, std::string_view environment) {
  require_transaction(c, "mark_upload_started");
  return c.prepare(
              "UPDATE invoices SET anaf_upload_started_at = ?2, anaf_environment = ?3, anaf_status_checked_at = NULL, "
              "updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED' AND anaf_upload_started_at IS NULL")
      .bind(1, invoice_id)
      .bind(2, at)
      .bind(3, environment)
      .run();
}

int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at, std::string_view environment) {
  return with_transaction(pool, [&](Connection& c) { return mark_upload_started(c, invoice_id, at, environment); });
}

// Matches a QUEUED invoice whether or not its upload has started and writes no event, so the
// caller has to know how the attempt ended. release_unconfirmed_upload and revert_stuck_queued
// each test one of the two cases themselves.
int revert_queued_to_draft(Connection& c, std::string_view invoice_id) {
  require_transaction(c, "revert_queued_to_draft");
  return c.prepare(
              "UPDATE invoices SET status = 'DRAFT', anaf_upload_started_at = NULL, anaf_environment = NULL, "
              "updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, now_unix())
      .run();
}

int revert_queued_to_draft(Pool& pool, std::string_view invoice_id) {
  return with_transaction(pool, [&](Connection& c) { return revert_queued_to_draft(c, invoice_id); });
}

// Stores the upload id and the new status together, so an invoice made SUBMITTED here carries its
// id. A result of 0 means the invoice was no longer QUEUED, or not this company's, and then the id
// has not been stored.
int mark_submitted(Connection& c, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at) {
  require_transaction(c, "mark_submitted");
  return c.prepare(
              "UPDATE invoices SET status = 'SUBMITTED', anaf_upload_id = ?2, anaf_submitted_at = ?3, "
              "updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, upload_id)
      .bind(3, at)
      .bind(4, company_id)
      .run();
}

int mark_submitted(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at) {
  return with_transaction(pool, [&](Connection& c) { return mark_submitted(c, invoice_id, company_id, upload_id, at); });
}

// Unlike mark_submitted, this keeps the id whatever the status is and leaves the status alone. An
// invoice that stays QUEUED with an id drops out of both the unconfirmed and the stuck lists,
// since both ask for an empty id.
int store_upload_id(Connection& c, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                    std::int64_t at) {
  require_transaction(c, "store_upload_id");
  return c.prepare("UPDATE invoices SET anaf_upload_id = ?2, updated_at = ?3 WHERE id = ?1 AND company_id = ?4")
      .bind(1, invoice_id)
      .bind(2, upload_id)
      .bind(3, at)
      .bind(4, company_id)
      .run();
}

int store_upload_id(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                    std::int64_t at) {
  return with_transaction(pool, [&](Connection& c) { return store_upload_id(c, invoice_id, company_id, upload_id, at); });
}

namespace {

// Ends in a space so that callers can append a further "AND ..." condition. NULL and '' both count
// as no upload id. release_unconfirmed_upload repeats these conditions in its own update, so a
// change here has to be made there as well.
constexpr const char* kUnconfirmedSelect =
    "SELECT id, company_id, full_number, issue_date, anaf_upload_started_at, anaf_environment FROM invoices "
    "WHERE status != 'DRAFT' AND status = 'QUEUED' AND anaf_upload_started_at IS NOT NULL "
    "AND (anaf_upload_id IS NULL OR anaf_upload_id = '') ";

// Fills the struct by position, so the SELECT list above and the fields of UnconfirmedUpload must
// keep the same order. The environment alone may be absent.
UnconfirmedUpload read_unconfirmed(const Statement& st) {
  return {st.get_text(0), st.get_text(1), st.get_text(2), st.get_text(3), st.get_int(4), st.opt_text(5)};
}

}  // namespace

// The longest-waiting upload comes first, and the id settles ties so that the order is stable.
std::vector<UnconfirmedUpload> list_unconfirmed_uploads(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kUnconfirmedSelect) + "AND company_id = ?1 ORDER BY anaf_upload_started_at, id");
  st.bind(1, company_id);
  std::vector<UnconfirmedUpload> out;
  while (st.step()) out.push_back(read_unconfirmed(st));
  return out;
}

std::optional<UnconfirmedUpload> find_unconfirmed_upload(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kUnconfirmedSelect) + "AND id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return read_unconfirmed(st);
}

std::vector<std::string> known_upload_ids(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT anaf_upload_id FROM invoices WHERE company_id = ?1 AND anaf_upload_id IS NOT NULL "
      "AND anaf_upload_id <> ''");
  st.bind(1, company_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// Gives up on an upload whose outcome is unknown and makes the invoice a draft again. The
// unconfirmed conditions are tested again here because an upload id may have been stored since the
// caller read the list; the result is then 0 and the invoice stays as it is.
int release_unconfirmed_upload(Connection& c, std::string_view invoice_id, std::string_view event_message,
                               std::int64_t at) {
  require_transaction(c, "release_unconfirmed_upload");
  const int n = c.prepare(
                     "UPDATE invoices SET status = 'DRAFT', anaf_upload_started_at = NULL, anaf_environment = NULL, "
                     "updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED' AND anaf_upload_started_at IS NOT NULL "
                     "AND (anaf_upload_id IS NULL OR anaf_upload_id = '')")
                    .bind(1, invoice_id)
                    .bind(2, at)
                    .run();
  // The event is written in the same transaction as the status change and only when a row changed,
  // so the history does not show a release that did not happen.
  if (n == 1) insert_invoice_event(c, invoice_id, "UPLOAD_RELEASED", event_message, at);
  return n;
}

int release_unconfirmed_upload(Pool& pool, std::string_view invoice_id, std::string_view event_message,
                               std::int64_t at) {
  return with_transaction(pool, [&](Connection& c) { return release_unconfirmed_upload(c, invoice_id, event_message, at); });
}

// Brings a rejected invoice back to DRAFT. An unknown invoice, or one of another company, throws
// not_found; a status other than REJECTED or a locked month throws a validation error with a
// message for the user. The checks come before the update, so a refusal leaves the row untouched.
int reopen_rejected_invoice(Connection& c, std::string_view invoice_id, std::string_view company_id,
                            std::string_view event_message, std::int64_t at) {
  require_transaction(c, "reopen_rejected_invoice");
  auto st = c.prepare("SELECT status, issue_date, full_number FROM invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  // The values are copied into strings before the reset, which ends the read before the same table
  // is updated.
  const std::string status = st.get_text(0), issue_date = st.get_text(1), number = st.get_text(2);
  st.reset();
  if (status != "REJECTED")
    throw AppError::validation("Doar o factură respinsă de ANAF poate fi readusă la ciornă (status curent: " + status +
                               ").");
  // The lock looked up is that of the month of issue: an invoice dated 15 March is held by March's
  // lock, whatever the day it is reopened.
  if (auto period = dates::month_of(issue_date); period && period_lock_exists(c, company_id, *period))
    throw AppError::validation(ledger::locked_period_lead(c, company_id, *period) +
                               " — factura nu poate fi readusă la ciornă. Deblocați "
                               "perioada mai întâi.");
  // Clears the ids, times, environment and rejection details of the refused attempt, so that they
  // are not taken for those of the next one. The status is tested once more in the update itself.
  const int n = c.prepare(
                     "UPDATE invoices SET status = 'DRAFT', anaf_upload_id = NULL, anaf_index = NULL, "
                     "anaf_submitted_at = NULL, anaf_rejected_at = NULL, anaf_upload_started_at = NULL, "
                     "anaf_environment = NULL, anaf_status_checked_at = NULL, rejection_reason = NULL, "
                     "rejection_code = NULL, updated_at = ?3 WHERE id = ?1 AND company_id = ?2 AND status = 'REJECTED'")
                    .bind(1, invoice_id)
                    .bind(2, company_id)
                    .bind(3, at)
                    .run();
  // The invoice's own history and the audit log are both written, within the transaction that
  // reopened it, so they are kept or rolled back with the change.
  if (n == 1) {
    insert_invoice_event(c, invoice_id, "REOPENED_AFTER_REJECTION", event_message, at);
    insert_audit_log(c, "invoice_reopened_after_rejection", "invoice", std::string(invoice_id),
                     std::string(company_id), number);
  }
  return n;
}

int reopen_rejected_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                            std::string_view event_message, std::int64_t at) {
  return with_transaction(pool,
                          [&](Connection& c) { return reopen_rejected_invoice(c, invoice_id, company_id, event_message, at); });
}

// Points a SUBMITTED invoice back at its earlier upload after ANAF refused the later copy as a
// duplicate. With copy "502" and earlier "498", a row holding "502" changes to "498"; a second
// call finds "498" where it expects "502" and returns 0 without another event. The status stays
// SUBMITTED and the check time is cleared, so the invoice remains in list_submitted_uploads, now
// under the earlier id.
int adopt_earlier_upload(Connection& c, std::string_view invoice_id, std::string_view company_id,
                         std::string_view earlier_index, std::string_view copy_index, std::int64_t at) {
  require_transaction(c, "adopt_earlier_upload");
  const int n = c.prepare(
                     "UPDATE invoices SET anaf_upload_id = ?3, anaf_status_checked_at = NULL, updated_at = ?5 "
                     "WHERE id = ?1 AND company_id = ?2 AND status = 'SUBMITTED' AND anaf_upload_id = ?4")
                    .bind(1, invoice_id)
                    .bind(2, company_id)
                    .bind(3, earlier_index)
                    .bind(4, copy_index)
                    .bind(5, at)
                    .run();
  if (n == 1)
    insert_invoice_event(c, invoice_id, "DUPLICATE_ADOPTED",
                         "ANAF a refuzat copia trimisă (Index încărcare: " + std::string(copy_index) +
                             ") ca duplicat al trimiterii anterioare (Index încărcare: " + std::string(earlier_index) +
                             "); factura preia starea trimiterii anterioare.",
                         at);
  return n;
}

int adopt_earlier_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                         std::string_view earlier_index, std::string_view copy_index, std::int64_t at) {
  return with_transaction(pool, [&](Connection& c) {
    return adopt_earlier_upload(c, invoice_id, company_id, earlier_index, copy_index, at);
  });
}

// An unknown invoice and one without a recorded environment both give none, so the result does not
// tell them apart.
std::optional<std::string> upload_environment(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT anaf_environment FROM invoices WHERE id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return st.opt_text(0);
}

// Leaves updated_at alone, so that asking ANAF for a status does not count as a change to the
// invoice.
void record_status_check(Connection& c, std::string_view invoice_id, std::int64_t at) {
  require_transaction(c, "record_status_check");
  c.prepare("UPDATE invoices SET anaf_status_checked_at = ?2 WHERE id = ?1").bind(1, invoice_id).bind(2, at).run();
}

void record_status_check(Pool& pool, std::string_view invoice_id, std::int64_t at) {
  with_transaction(pool, [&](Connection& c) { record_status_check(c, invoice_id, at); });
}

void add_invoice_event(Pool& pool, std::string_view invoice_id, std::string_view type, std::string_view message,
                       std::int64_t at) {
  with_transaction(pool, [&](Connection& c) { insert_invoice_event(c, invoice_id, type, message, at); });
}

// ---- the background passes: recovery, status poll, archive check ----------------

std::vector<std::string> list_stuck_queued(Pool& pool, const std::string& company_id, std::int64_t older_than) {
  auto c = pool.acquire();
  // Finds invoices that were claimed but whose upload never began. claim_invoice_for_upload sets
  // updated_at, so the cut-off leaves out the ones claimed recently, which may still be on their
  // way; a row exactly at older_than is left out too.
  auto st = c->prepare(
      "SELECT id FROM invoices WHERE company_id = ?1 AND status != 'DRAFT' AND status = 'QUEUED' "
      "AND (anaf_upload_id IS NULL OR anaf_upload_id = '') AND anaf_upload_started_at IS NULL "
      "AND updated_at < ?2 ORDER BY updated_at, id");
  st.bind(1, company_id).bind(2, older_than);
  std::vector<std::string> out;
  while (st.step())
    if (auto id = st.opt_text(0)) out.push_back(*id);
  return out;
}

// Repeats the conditions of list_stuck_queued except the age, because an upload may have started
// between the listing and this call. The update then matches nothing, and the function returns
// false without writing an event.
bool revert_stuck_queued(Connection& c, const std::string& invoice_id, std::int64_t now) {
  require_transaction(c, "revert_stuck_queued");
  auto up = c.prepare(
      "UPDATE invoices SET status = 'DRAFT', updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED' "
      "AND (anaf_upload_id IS NULL OR anaf_upload_id = '') AND anaf_upload_started_at IS NULL");
  up.bind(1, invoice_id).bind(2, now);
  if (up.run() == 0) return false;
  insert_invoice_event(c, invoice_id, "RECOVERED_FROM_QUEUED",
                       "Factura resetata la DRAFT dupa esec de incarcare ANAF (crash recovery)", now);
  return true;
}

bool revert_stuck_queued(Pool& pool, const std::string& invoice_id, std::int64_t now) {
  return with_transaction(pool, [&](Connection& c) { return revert_stuck_queued(c, invoice_id, now); });
}

std::vector<SubmittedUpload> list_submitted_uploads(Pool& pool, const std::string& company_id) {
  auto c = pool.acquire();
  // SQLite sorts NULL before any number, so rows without a submission time come first.
  auto st = c->prepare(
      "SELECT id, full_number, anaf_upload_id, anaf_environment, anaf_submitted_at, anaf_status_checked_at, "
      "issue_date FROM invoices WHERE company_id = ?1 AND status != 'DRAFT' AND status = 'SUBMITTED' ORDER BY anaf_submitted_at");
  st.bind(1, company_id);
  std::vector<SubmittedUpload> out;
  while (st.step()) {
    // The braces fill the first four fields by position and the rest are set by name. A missing
    // submission time becomes 0, while a missing check time leaves status_checked_at at its
    // default, so "not yet checked" is not confused with a time.
    SubmittedUpload u{st.get_text(0), st.get_text(1), st.opt_text(2), st.opt_text(3)};
    u.submitted_at = st.is_null(4) ? 0 : st.get_int(4);
    if (!st.is_null(5)) u.status_checked_at = st.get_int(5);
    u.issue_date = st.get_text(6);
    out.push_back(std::move(u));
  }
  return out;
}

// Counts across all companies, unlike the lists above, which take one company.
std::int64_t count_submitted_invoices(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT COUNT(*) FROM invoices WHERE status != 'DRAFT' AND status = 'SUBMITTED'");
  return st.step() ? st.get_int(0) : 0;
}

// Also covers all companies and every status. A path of another storage class is skipped rather
// than converted to text, and a path recorded on two invoices appears twice.
std::vector<std::string> recorded_invoice_xml_paths(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT xml_path FROM invoices WHERE xml_path IS NOT NULL");
  std::vector<std::string> out;
  while (st.step())
    if (st.column_type(0) == SQLITE_TEXT) out.push_back(st.get_text(0));
  return out;
}

}  // namespace tavorin::db
