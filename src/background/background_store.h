#pragma once
// The rows the background passes read and write: stuck submissions, the
// claims of SPV messages and the records of the daily synchronisation. The
// received invoices the intake stores are the invoices' own
// (invoices/received_invoices.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::db {

// --- SPV message claims -----------------------------------------------------------
// The SPV_MESSAGE notification keyed "spv_msg_<id>", with its pending mark,
// in one transaction; answers its id, or none when the key is already taken
// (another pass, or an earlier one, has it).
std::optional<std::string> claim_spv_message(Pool& pool, const std::string& company_id, const std::string& message_id,
                                             const std::string& title, const std::string& body, std::int64_t now);
std::optional<std::string> claim_spv_message(Connection& c, const std::string& company_id,
                                             const std::string& message_id, const std::string& title,
                                             const std::string& body, std::int64_t now);
// The claim's message is settled (taken in, or not an invoice): the
// notification stays, the pending mark goes.
void settle_spv_claim(Pool& pool, const std::string& notification_id);
void settle_spv_claim(Connection& c, const std::string& notification_id);
// Gives a claim back (its notification removed) so a later pass takes the
// message again.
void release_spv_claim(Pool& pool, const std::string& notification_id);
void release_spv_claim(Connection& c, const std::string& notification_id);
// Gives back the company's claims still pending: at start, before any pass
// runs, they are what a crash interrupted. Answers how many.
std::int64_t release_pending_spv_claims(Pool& pool, const std::string& company_id);
std::int64_t release_pending_spv_claims(Connection& c, const std::string& company_id);
// --- supplier files that cannot be read, and totals that disagree -----------------
// A file of the SPV inbox kept apart: the message, its folder's files, why
// it could not be read.
struct UnreadableReceivedFile {
  std::string id;
  std::string company_id;
  std::string anaf_download_id;
  std::optional<std::string> anaf_index;
  std::optional<std::string> message_date;
  std::string archive_path;
  std::optional<std::string> xml_path;
  std::string archive_sha256;
  std::int64_t archive_size = 0;
  std::string reason;
  std::int64_t created_at = 0;
};
// On the caller's write transaction; false when the company has the message
// kept already (nothing written).
bool insert_unreadable_received_file(Connection& c, const UnreadableReceivedFile& f);
// Whether the company keeps the message apart already.
bool unreadable_received_file_exists(Connection& c, std::string_view company_id, std::string_view anaf_download_id);
// The company's files kept apart, newest first.
std::vector<UnreadableReceivedFile> list_unreadable_received_files(Pool& pool, std::string_view company_id);

// The received invoice's payable total disagrees with its lines: why, on the
// caller's write transaction.
void flag_received_total(Connection& c, std::string_view received_invoice_id, std::string_view why);
// The company's received invoices so flagged that are not reviewed yet
// (status NEW): id, number as the supplier wrote it, supplier, total, why.
struct FlaggedReceivedTotal {
  std::string id, number, issuer_name, total_amount, currency, reason;
};
std::vector<FlaggedReceivedTotal> list_flagged_received_totals(Pool& pool, std::string_view company_id);

}  // namespace tavorin::db
