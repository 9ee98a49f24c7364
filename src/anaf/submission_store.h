#pragma once
// The SQL of sending an invoice to e-Factura: the claim, the "upload started"
// mark, the archived XML, the moves out of QUEUED and the reads of the
// reconciliation. Each write is one statement of its own (the pipeline holds
// no transaction across the network), and each status move names the status
// it expects, so a change another actor made meanwhile is never overwritten.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

// DRAFT -> QUEUED for the invoice of that company; answers the rows changed.
int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id);

// The archived XML: path, SHA-256 and size; answers the rows changed.
int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size);

// Sets the "upload started" mark on a QUEUED invoice; answers the rows changed.
int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at);

// QUEUED -> DRAFT, clearing the mark: only for outcomes known to have filed
// nothing. Answers the rows changed.
int revert_queued_to_draft(Pool& pool, std::string_view invoice_id);

// QUEUED -> SUBMITTED with the upload index (the mark stays as a record of
// when the upload went). Answers the rows changed.
int mark_submitted(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
                   std::int64_t at);
// Keeps the upload index of an invoice whatever its status (it left QUEUED
// under the pipeline's feet): the index must never be lost.
int store_upload_id(Pool& pool, std::string_view invoice_id, std::string_view company_id, std::string_view upload_id,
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

// One history row on its own connection.
void add_invoice_event(Pool& pool, std::string_view invoice_id, std::string_view type, std::string_view message,
                       std::int64_t at);

}  // namespace tavorin::db
