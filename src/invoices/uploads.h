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

// DRAFT -> QUEUED for the invoice of that company; answers the rows changed.
int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id);
int claim_invoice_for_upload(Connection& c, std::string_view invoice_id, std::string_view company_id);

// The archived XML: path, SHA-256 and size; answers the rows changed.
int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size);
int record_sent_xml(Connection& c, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size);

// Sets the "upload started" mark on a QUEUED invoice; answers the rows changed.
int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at);
int mark_upload_started(Connection& c, std::string_view invoice_id, std::int64_t at);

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
};
// The company's SUBMITTED invoices, oldest submission first.
std::vector<SubmittedUpload> list_submitted_uploads(Pool& pool, const std::string& company_id);

// The number of SUBMITTED invoices of every company.
std::int64_t count_submitted_invoices(Pool& pool);

// The recorded xml_path of every invoice that has one, of all companies;
// values that are not text are left out.
std::vector<std::string> recorded_invoice_xml_paths(Pool& pool);

}  // namespace tavorin::db
