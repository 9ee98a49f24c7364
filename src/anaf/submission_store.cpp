/*
 * Moves an invoice through the upload states in the database and records what was sent. The usual
 * path is claim, archive the XML, mark the upload as started, then mark as submitted; a failed
 * attempt goes back to draft. Most state changes are an UPDATE whose WHERE names the expected
 * state, so the returned count is the answer: 1 means the move happened, 0 that the invoice was
 * not in that state. Moves that also write history do both in one transaction, and write the
 * history row only when the count is 1.
 */
#include "anaf/submission_store.h"

#include "db/audit.h"
#include "db/period_locks.h"
#include "error/app_error.h"
#include "invoices/invoices_store.h"
#include "support/dates.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::db {

// Test and change are one statement, so of two callers claiming the same draft one gets 1 and the
// other 0. Only the caller that got 1 may go on to upload.
int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET status = 'QUEUED', anaf_upload_started_at = NULL, updated_at = ?3 "
              "WHERE id = ?1 AND status = 'DRAFT' AND company_id = ?2")
      .bind(1, invoice_id)
      .bind(2, company_id)
      .bind(3, now_unix())
      .run();
}

// Matches by id alone, whatever the status, and replaces the path, hash and size of an earlier
// attempt together, so the three describe the same file.
int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET xml_path = ?1, xml_sha256 = ?3, xml_size = ?4, updated_at = ?5 WHERE id = ?2")
      .bind(1, path)
      .bind(2, invoice_id)
      .bind(3, sha256)
      .bind(4, size)
      .bind(5, now_unix())
      .run();
}

// To be called before the request leaves: a crash afterwards then leaves a marked invoice that the
// reconciliation can find. A second call changes nothing and answers 0, so the first time and
// environment stand. The last status check is cleared because it belonged to an earlier upload.
int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at, std::string_view environment) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET anaf_upload_started_at = ?2, anaf_environment = ?3, anaf_status_checked_at = NULL, "
              "updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED' AND anaf_upload_started_at IS NULL")
      .bind(1, invoice_id)
      .bind(2, at)
      .bind(3, environment)
      .run();
}

// Accepts a QUEUED invoice with or without the mark and does not look at the upload index. For an
// upload with an unknown outcome, release_unconfirmed_upload is the stricter move, and it leaves a
// history row.
int revert_queued_to_draft(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET status = 'DRAFT', anaf_upload_started_at = NULL, anaf_environment = NULL, "
              "updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, now_unix())
      .run();
}

// Answers 0 when the invoice is no longer QUEUED; the index is not stored then, and the caller
// still has to keep it through store_upload_id.
int mark_submitted(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at) {
  auto c = pool.acquire();
  return c->prepare(
              "UPDATE invoices SET status = 'SUBMITTED', anaf_upload_id = ?2, anaf_submitted_at = ?3, "
              "updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status = 'QUEUED'")
      .bind(1, invoice_id)
      .bind(2, upload_id)
      .bind(3, at)
      .bind(4, company_id)
      .run();
}

// Has no status condition and leaves the status as it is; an index already stored is replaced.
int store_upload_id(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                    std::int64_t at) {
  auto c = pool.acquire();
  return c->prepare("UPDATE invoices SET anaf_upload_id = ?2, updated_at = ?3 WHERE id = ?1 AND company_id = ?4")
      .bind(1, invoice_id)
      .bind(2, upload_id)
      .bind(3, at)
      .bind(4, company_id)
      .run();
}

namespace {

// Defines "unconfirmed" for both reads below; an empty index counts as missing, like NULL. The
// trailing space matters, because callers append their own "AND ..." straight after it.
constexpr const char* kUnconfirmedSelect =
    "SELECT id, company_id, full_number, issue_date, anaf_upload_started_at, anaf_environment FROM invoices "
    "WHERE status = 'QUEUED' AND anaf_upload_started_at IS NOT NULL "
    "AND (anaf_upload_id IS NULL OR anaf_upload_id = '') ";

// Reads by position, so a change in the column order of kUnconfirmedSelect must be repeated here.
UnconfirmedUpload read_unconfirmed(const Statement& st) {
  return {st.get_text(0), st.get_text(1), st.get_text(2), st.get_text(3), st.get_int(4), st.opt_text(5)};
}

}  // namespace

// Oldest upload first; the id settles equal start times, so the order is the same on each call.
std::vector<UnconfirmedUpload> list_unconfirmed_uploads(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kUnconfirmedSelect) + "AND company_id = ?1 ORDER BY anaf_upload_started_at, id");
  st.bind(1, company_id);
  std::vector<UnconfirmedUpload> out;
  while (st.step()) out.push_back(read_unconfirmed(st));
  return out;
}

// None covers both an unknown id and an invoice that is no longer unconfirmed.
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

// Repeats the conditions of kUnconfirmedSelect instead of relying on an earlier read. If an index
// was stored in the meantime, the update matches nothing, no history row is written and the answer
// is 0. A change to the meaning of "unconfirmed" must be made in both places.
int release_unconfirmed_upload(Pool& pool, std::string_view invoice_id, std::string_view event_message,
                               std::int64_t at) {
  auto c = pool.acquire();
  Transaction tx(*c);
  const int n = c->prepare(
                     "UPDATE invoices SET status = 'DRAFT', anaf_upload_started_at = NULL, anaf_environment = NULL, "
                     "updated_at = ?2 WHERE id = ?1 AND status = 'QUEUED' AND anaf_upload_started_at IS NOT NULL "
                     "AND (anaf_upload_id IS NULL OR anaf_upload_id = '')")
                    .bind(1, invoice_id)
                    .bind(2, at)
                    .run();
  // Written through `*c`, the connection that holds the transaction. A function taking the pool
  // would acquire its own connection and write outside it.
  if (n == 1) insert_invoice_event(*c, invoice_id, "UPLOAD_RELEASED", event_message, at);
  tx.commit();
  return n;
}

// Unlike the other moves it reads the invoice first, so that a refusal can say why: not found,
// wrong status or locked month. Each refusal throws before the update, so nothing has been changed
// by then.
int reopen_rejected_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                            std::string_view event_message, std::int64_t at) {
  auto c = pool.acquire();
  Transaction tx(*c);
  auto st = c->prepare("SELECT status, issue_date, full_number FROM invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  // An invoice of another company gets the same "not found" as an unknown id, so its existence is
  // not revealed.
  if (!st.step()) throw AppError::not_found();
  const std::string status = st.get_text(0), issue_date = st.get_text(1), number = st.get_text(2);
  // The three texts are already copied, so the read can be ended here before the update and the
  // commit on the same connection.
  st.reset();
  if (status != "REJECTED")
    throw AppError::validation("Doar o factură respinsă de ANAF poate fi readusă la ciornă (status curent: " + status +
                               ").");
  if (auto period = dates::month_of(issue_date); period && period_lock_exists(*c, company_id, *period))
    throw AppError::validation("Perioada " + *period +
                               " este blocată (declarație depusă) — factura nu poate fi readusă la ciornă. Deblocați "
                               "perioada mai întâi.");
  // Clears what belonged to the rejected upload, so the next one starts without an old index, mark
  // or reason. The columns of the archived XML are not touched and keep describing the last file
  // until record_sent_xml replaces them.
  const int n = c->prepare(
                     "UPDATE invoices SET status = 'DRAFT', anaf_upload_id = NULL, anaf_index = NULL, "
                     "anaf_submitted_at = NULL, anaf_rejected_at = NULL, anaf_upload_started_at = NULL, "
                     "anaf_environment = NULL, anaf_status_checked_at = NULL, rejection_reason = NULL, "
                     "rejection_code = NULL, updated_at = ?3 WHERE id = ?1 AND company_id = ?2 AND status = 'REJECTED'")
                    .bind(1, invoice_id)
                    .bind(2, company_id)
                    .bind(3, at)
                    .run();
  if (n == 1) {
    insert_invoice_event(*c, invoice_id, "REOPENED_AFTER_REJECTION", event_message, at);
    // The number is kept in the audit row beside the id, so the entry can be read without looking
    // up the invoice.
    insert_audit_log(*c, "invoice_reopened_after_rejection", "invoice", std::string(invoice_id),
                     std::string(company_id), number);
  }
  tx.commit();
  return n;
}

// The WHERE requires the copy's index to be the one stored. With copy 5002 and earlier filing
// 5001, the row goes from 5002 to 5001; a repeated call no longer finds 5002, answers 0 and adds
// no second history row. The check time is cleared because it concerned the copy, not the filing
// now followed.
int adopt_earlier_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                         std::string_view earlier_index, std::string_view copy_index, std::int64_t at) {
  auto c = pool.acquire();
  Transaction tx(*c);
  const int n = c->prepare(
                     "UPDATE invoices SET anaf_upload_id = ?3, anaf_status_checked_at = NULL, updated_at = ?5 "
                     "WHERE id = ?1 AND company_id = ?2 AND status = 'SUBMITTED' AND anaf_upload_id = ?4")
                    .bind(1, invoice_id)
                    .bind(2, company_id)
                    .bind(3, earlier_index)
                    .bind(4, copy_index)
                    .bind(5, at)
                    .run();
  if (n == 1)
    insert_invoice_event(*c, invoice_id, "DUPLICATE_ADOPTED",
                         "ANAF a refuzat copia trimisă (Upload ID: " + std::string(copy_index) +
                             ") ca duplicat al trimiterii anterioare (Upload ID: " + std::string(earlier_index) +
                             "); factura preia starea trimiterii anterioare.",
                         at);
  tx.commit();
  return n;
}

// None means either that no such invoice exists or that no environment is stored for it; callers
// cannot tell which.
std::optional<std::string> upload_environment(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT anaf_environment FROM invoices WHERE id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return st.opt_text(0);
}

// Leaves updated_at alone, so asking for the status does not count as a change of the invoice.
void record_status_check(Pool& pool, std::string_view invoice_id, std::int64_t at) {
  auto c = pool.acquire();
  c->prepare("UPDATE invoices SET anaf_status_checked_at = ?2 WHERE id = ?1").bind(1, invoice_id).bind(2, at).run();
}

// None means no row for this message, so it still has to be downloaded. A row with empty invoice
// fields is a different answer: read, and not ours.
std::optional<SentMessageRead> find_sent_message_read(Pool& pool, std::string_view environment,
                                                      std::string_view message_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT upload_id, invoice_number, issue_date, seller_code FROM anaf_sent_messages_read "
      "WHERE environment = ?1 AND message_id = ?2");
  st.bind(1, environment).bind(2, message_id);
  if (!st.step()) return std::nullopt;
  return SentMessageRead{st.get_text(0), st.opt_text(1), st.opt_text(2), st.opt_text(3)};
}

void record_sent_message_read(Pool& pool, std::string_view environment, std::string_view message_id,
                              std::string_view company_id, const SentMessageRead& r, std::int64_t at) {
  auto c = pool.acquire();
  // Where the table's unique key already holds the message, the new row takes the old one's place
  // whole, instead of the insert failing.
  c->prepare(
       "INSERT OR REPLACE INTO anaf_sent_messages_read (environment, message_id, company_id, upload_id, "
       "invoice_number, issue_date, seller_code, read_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind(1, environment)
      .bind(2, message_id)
      .bind(3, company_id)
      .bind(4, r.upload_id)
      .bind(5, r.invoice_number)
      .bind(6, r.issue_date)
      .bind(7, r.seller_code)
      .bind(8, at)
      .run();
}

// For events with no status move beside them; a move and its event belong in one transaction, as
// in the functions above.
void add_invoice_event(Pool& pool, std::string_view invoice_id, std::string_view type, std::string_view message,
                       std::int64_t at) {
  auto c = pool.acquire();
  Transaction tx(*c);
  insert_invoice_event(*c, invoice_id, type, message, at);
  tx.commit();
}

}  // namespace tavorin::db
