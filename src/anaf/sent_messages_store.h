#pragma once
// The sent messages the reconciliation already downloaded and read, by
// environment and message id, so a message is downloaded once (the service
// limits the downloads of one message per day).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"

namespace tavorin::db {

struct SentMessageRead {
  std::string upload_id;
  std::optional<std::string> invoice_number, issue_date, seller_code;  // none: not an invoice of ours
};
std::optional<SentMessageRead> find_sent_message_read(Pool& pool, std::string_view environment,
                                                      std::string_view message_id);
void record_sent_message_read(Pool& pool, std::string_view environment, std::string_view message_id,
                              std::string_view company_id, const SentMessageRead& read, std::int64_t at);
void record_sent_message_read(Connection& c, std::string_view environment, std::string_view message_id,
                              std::string_view company_id, const SentMessageRead& read, std::int64_t at);

}  // namespace tavorin::db
