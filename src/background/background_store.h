#pragma once
// The rows the background passes read and write: stuck submissions, the
// claims of SPV messages and the records of the daily synchronisation. The
// received invoices the intake stores are the invoices' own
// (invoices/received_invoices.h).
#include <cstdint>
#include <optional>
#include <string>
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
}  // namespace tavorin::db
