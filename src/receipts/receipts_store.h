#pragma once
// The statements of cash receipts. The writes run on the caller's open
// transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "receipts/receipts.h"

namespace tavorin::receipts::store {

// The receipt with that id whatever its company (the caller compares it).
std::optional<Receipt> find_receipt(db::Connection& c, std::string_view id);
// The number the next receipt of the company's series takes.
std::int64_t next_number(db::Connection& c, std::string_view company_id, std::string_view series);
void insert_receipt(db::Connection& c, const Receipt& r);
// Answers the rows deleted.
std::int64_t delete_receipt(db::Connection& c, std::string_view id, std::string_view company_id);
void set_pdf_path(db::Connection& c, std::string_view id, std::string_view path);
void set_payment_id(db::Connection& c, std::string_view id, std::string_view payment_id);
// Whether one of the company's receipts records that payment.
bool payment_recorded_by_receipt(db::Connection& c, std::string_view company_id, std::string_view payment_id);
// Whether the company has a contact / an invoice with that id.
bool company_has_contact(db::Connection& c, std::string_view company_id, std::string_view contact_id);
bool company_has_invoice(db::Connection& c, std::string_view company_id, std::string_view invoice_id);
std::vector<Receipt> list_receipts(db::Connection& c, std::string_view company_id);

}  // namespace tavorin::receipts::store
