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

// DRAFT -> QUEUED for the invoice of that company (a draft has nothing in
// flight: a mark it still carries is dropped); answers the rows changed.
int claim_invoice_for_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id);

// The archived XML: path, SHA-256 and size; answers the rows changed.
int record_sent_xml(Pool& pool, std::string_view invoice_id, const std::string& path, const std::string& sha256,
                    std::int64_t size);

// Sets the "upload started" mark on a QUEUED invoice not marked yet, with the
// environment the upload goes to ("test" or "prod"); answers the rows changed.
int mark_upload_started(Pool& pool, std::string_view invoice_id, std::int64_t at, std::string_view environment);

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

// REJECTED -> DRAFT for correction and a new upload: number and date stay,
// the upload fields are cleared (the indexes stay in the history row written
// in the same transaction with `event_message`), an audit row beside it.
// Refused (AppError Validation) when the invoice is not REJECTED or its
// month is locked. Answers the rows changed.
int reopen_rejected_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                            std::string_view event_message, std::int64_t at);

// A SUBMITTED invoice whose copy `copy_index` ANAF answered as a duplicate of
// the earlier filing `earlier_index` takes the earlier index (the copy's
// stays in the history row written with it). Answers the rows changed.
int adopt_earlier_upload(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                         std::string_view earlier_index, std::string_view copy_index, std::int64_t at);

// The environment an invoice's upload went to, when it was kept.
std::optional<std::string> upload_environment(Pool& pool, std::string_view invoice_id);

// When ANAF was last asked about the invoice's upload.
void record_status_check(Pool& pool, std::string_view invoice_id, std::int64_t at);

// A sent message the reconciliation already downloaded and read.
struct SentMessageRead {
  std::string upload_id;
  std::optional<std::string> invoice_number, issue_date, seller_code;  // none: not an invoice of ours
};
std::optional<SentMessageRead> find_sent_message_read(Pool& pool, std::string_view environment,
                                                      std::string_view message_id);
void record_sent_message_read(Pool& pool, std::string_view environment, std::string_view message_id,
                              std::string_view company_id, const SentMessageRead& read, std::int64_t at);

// One history row on its own connection.
void add_invoice_event(Pool& pool, std::string_view invoice_id, std::string_view type, std::string_view message,
                       std::int64_t at);

}  // namespace tavorin::db
