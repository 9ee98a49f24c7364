#pragma once
// The record of the invoices sent to SmartBill (table smartbill_pushes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::db {

struct SmartbillPush {
  std::string state;  // SENDING, PUSHED, UNCONFIRMED
  std::optional<std::string> number;
  std::optional<std::string> url;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> finished_at;
  // SmartBill's next number of the series when the push left, if it told.
  std::optional<std::string> series_next;
};

// The invoice's push, if any.
std::optional<SmartbillPush> find_smartbill_push(Connection& c, std::string_view invoice_id);

// Marks the invoice SENDING on the caller's transaction; false when the
// invoice has a push already (the unique key keeps a second one out).
bool mark_smartbill_sending(Connection& c, std::string_view company_id, std::string_view invoice_id,
                            const std::optional<std::string>& series_next, std::int64_t now);

// SmartBill answered with its invoice (or, for an unsettled push, SmartBill
// was found to hold it, or the user said so).
void mark_smartbill_pushed(Connection& c, std::string_view invoice_id, const std::optional<std::string>& number,
                           const std::optional<std::string>& url, std::int64_t now);
// Its answer could not be read: SmartBill may hold the invoice.
void mark_smartbill_unconfirmed(Connection& c, std::string_view invoice_id, std::int64_t now);
// SmartBill refused it, or the request never left: nothing was created there.
void clear_smartbill_sending(Connection& c, std::string_view invoice_id);
// An unsettled push (SENDING or UNCONFIRMED) found not to be in SmartBill:
// the record goes, so the invoice may be pushed again. False when the push
// was settled meanwhile.
bool forget_unsettled_smartbill_push(Connection& c, std::string_view invoice_id);

}  // namespace tavorin::db
