#pragma once
// The invoice rows of sending an invoice to e-Factura: the claim, the "upload
// started" mark, the archived XML, the moves out of QUEUED, the reads of the
// reconciliation, of the status poll and of the crash recovery. The pool form
// of each write is a transaction of its own (the pipeline holds none across
// the network); the connection form runs on the caller's. Each status move
// names the status it expects, so a change another actor made meanwhile is
// never overwritten.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

// DRAFT -> QUEUED for the invoice of that company (a draft has nothing in
// flight: a mark it still carries is dropped); answers the rows changed.
int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id);
int claim_invoice_for_upload(Connection& c, std::string_view invoice_id, std::string_view company_id);

// The archived XML: path, SHA-256 and size; answers the rows changed.
int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size);
int record_sent_xml(Connection& c, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size);

// Sets the "upload started" mark on a QUEUED invoice not marked yet, with the
// environment the upload goes to ("test" or "prod"); answers the rows changed.
int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at, std::string_view environment);
int mark_upload_started(Connection& c, std::string_view invoice_id, std::int64_t at, std::string_view environment);

// QUEUED -> DRAFT, clearing the mark: only for outcomes known to have filed
// nothing. Answers the rows changed.
int revert_queued_to_draft(Pool& pool, std::string_view invoice_id);
int revert_queued_to_draft(Connection& c, std::string_view invoice_id);

// QUEUED -> SUBMITTED with the upload index (the mark stays as a record of
// when the upload went). Answers the rows changed.
int mark_submitted(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at);
int mark_submitted(Connection& c, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at);
// Keeps the upload index of an invoice whatever its status (it left QUEUED
// under the pipeline's feet): the index must never be lost.
int store_upload_id(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                    std::int64_t at);
int store_upload_id(Connection& c, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                    std::int64_t at);

// A QUEUED invoice with the mark and without an upload index: sent, outcome unknown.
struct UnconfirmedUpload {
  std::string id;
  std::string company_id;
  std::string full_number;
  std::string issue_date;
  std::int64_t upload_started_at = 0;
  std::optional<std::string> environment;  // "test" | "prod"; none: sent before it was kept
};
std::vector<UnconfirmedUpload> list_unconfirmed_uploads(Pool& pool, std::string_view company_id);
std::optional<UnconfirmedUpload> find_unconfirmed_upload(Pool& pool, std::string_view invoice_id);

// The upload indexes the company's invoices already hold (anaf_upload_id), so
// the reconciliation downloads only messages it cannot place.
std::vector<std::string> known_upload_ids(Pool& pool, std::string_view company_id);

// Marked QUEUED -> DRAFT after the reconciliation proved no filing: clears the
// mark and writes the history row in one transaction. Answers the rows changed.
int release_unconfirmed_upload(Pool& pool, std::string_view invoice_id, std::string_view event_message,
                               std::int64_t at);
int release_unconfirmed_upload(Connection& c, std::string_view invoice_id, std::string_view event_message,
                               std::int64_t at);

// REJECTED -> DRAFT for correction and a new upload: number and date stay,
// the upload fields are cleared (the indexes stay in the history row written
// in the same transaction with `event_message`), an audit row beside it.
// Refused (AppError Validation) when the invoice is not REJECTED or its
// month is locked. Answers the rows changed.
int reopen_rejected_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                            std::string_view event_message, std::int64_t at);
int reopen_rejected_invoice(Connection& c, std::string_view invoice_id, std::string_view company_id,
                            std::string_view event_message, std::int64_t at);

// A SUBMITTED invoice whose copy `copy_index` ANAF answered as a duplicate of
// the earlier filing `earlier_index` takes the earlier index (the copy's
// stays in the history row written with it). Answers the rows changed.
int adopt_earlier_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                         std::string_view earlier_index, std::string_view copy_index, std::int64_t at);
int adopt_earlier_upload(Connection& c, std::string_view invoice_id, std::string_view company_id,
                         std::string_view earlier_index, std::string_view copy_index, std::int64_t at);

// The environment an invoice's upload went to, when it was kept.
std::optional<std::string> upload_environment(Pool& pool, std::string_view invoice_id);

// When ANAF was last asked about the invoice's upload.
void record_status_check(Pool& pool, std::string_view invoice_id, std::int64_t at);
void record_status_check(Connection& c, std::string_view invoice_id, std::int64_t at);

// One history row on its own connection.
void add_invoice_event(Pool& pool, std::string_view invoice_id, std::string_view type, std::string_view message,
                       std::int64_t at);

// --- Recovery of submissions a crash left QUEUED -------------------------------
// QUEUED invoices of the company without an upload index (NULL or ''), without
// the "upload started" mark, last changed before `older_than` (Unix seconds).
std::vector<std::string> list_stuck_queued(Pool& pool, const std::string& company_id, std::int64_t older_than);
// Back to DRAFT while still QUEUED and unmarked; the history row
// RECOVERED_FROM_QUEUED in the same transaction. False when the invoice had
// moved on meanwhile (nothing written).
bool revert_stuck_queued(Pool& pool, const std::string& invoice_id, std::int64_t now);
bool revert_stuck_queued(Connection& c, const std::string& invoice_id, std::int64_t now);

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

// The number of SUBMITTED invoices of every company.
std::int64_t count_submitted_invoices(Pool& pool);

// The recorded xml_path of every invoice that has one, of all companies;
// values that are not text are left out.
std::vector<std::string> recorded_invoice_xml_paths(Pool& pool);

}  // namespace tavorin::db
