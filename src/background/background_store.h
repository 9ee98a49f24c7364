#pragma once
// The rows the background passes read and write: stuck submissions, the
// claims of SPV messages, the received invoices the intake stores, and the
// records of the daily synchronisation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "ubl/reader.h"

namespace tavorin::db {

// --- Recovery of submissions a crash left QUEUED -------------------------------
// QUEUED invoices of the company without an upload index (NULL or ''), without
// the "upload started" mark, last changed before `older_than` (Unix seconds).
std::vector<std::string> list_stuck_queued(Pool& pool, const std::string& company_id, std::int64_t older_than);
// Back to DRAFT while still QUEUED and unmarked; the history row
// RECOVERED_FROM_QUEUED in the same transaction. False when the invoice had
// moved on meanwhile (nothing written).
bool revert_stuck_queued(Pool& pool, const std::string& invoice_id, std::int64_t now);

// --- Status poll -------------------------------------------------------------------
struct SubmittedUpload {
  std::string id, full_number;
  std::optional<std::string> upload_id;
  std::optional<std::string> environment;  // "test" | "prod"; none: sent before it was kept
  std::int64_t submitted_at = 0;
  std::optional<std::int64_t> status_checked_at;
  std::string issue_date;
};
// The company's SUBMITTED invoices, oldest submission first.
std::vector<SubmittedUpload> list_submitted_uploads(Pool& pool, const std::string& company_id);

// --- SPV message claims -----------------------------------------------------------
// The SPV_MESSAGE notification keyed "spv_msg_<id>", with its pending mark,
// in one transaction; answers its id, or none when the key is already taken
// (another pass, or an earlier one, has it).
std::optional<std::string> claim_spv_message(Pool& pool, const std::string& company_id, const std::string& message_id,
                                             const std::string& title, const std::string& body, std::int64_t now);
// The claim's message is settled (taken in, or not an invoice): the
// notification stays, the pending mark goes.
void settle_spv_claim(Pool& pool, const std::string& notification_id);
void settle_spv_claim(Connection& c, const std::string& notification_id);
// Gives a claim back (its notification removed) so a later pass takes the
// message again.
void release_spv_claim(Pool& pool, const std::string& notification_id);
// Gives back the company's claims still pending: at start, before any pass
// runs, they are what a crash interrupted. Answers how many.
std::int64_t release_pending_spv_claims(Pool& pool, const std::string& company_id);
void rewrite_notification(Pool& pool, const std::string& notification_id, const std::string& title,
                          const std::string& body);
// A notification of `type` whose `data` is `data`, unless one already exists.
bool insert_notification_once(Pool& pool, const std::string& type, const std::string& title, const std::string& body,
                              const std::string& data, std::int64_t now);

// --- Received invoices -------------------------------------------------------------
struct ReceivedIntake {
  std::string company_id;
  std::string anaf_download_id;
  std::optional<std::string> anaf_index;
  std::string xml_path;
  const ubl::ReceivedUblSummary* summary = nullptr;
  std::int64_t now = 0;
};
bool received_invoice_exists(Pool& pool, const std::string& anaf_download_id);
// On the caller's transaction: the NEW row (ignored when the message is
// stored already); its id, none for a duplicate.
std::optional<std::string> insert_received_invoice(Connection& c, const ReceivedIntake& r);
void insert_received_vat_lines(Connection& c, const std::string& received_id,
                               const std::vector<ubl::ReceivedUblVatLine>& lines);

// --- The daily synchronisation's records ----------------------------------------------
std::int64_t count_submitted_invoices(Pool& pool);  // every company
std::int64_t count_unread_notifications(Pool& pool, const std::string& type);

}  // namespace tavorin::db
