#pragma once
// Cash receipts (chitanțe): money a company received in cash from a payer (one
// of its contacts or a name typed as text), optionally against one of its
// invoices. Numbered per company and series; no status. A receipt for an
// invoice records the invoice's cash payment (through the payments domain,
// which books it): the cash that came in is then in the invoice's balance
// and in the cash box, and it leaves them with the receipt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"

namespace tavorin::receipts {

using Json = nlohmann::ordered_json;
using OptText = std::optional<std::string>;

struct Receipt {
  std::string id, company_id, series;
  std::int64_t number = 0;
  OptText contact_id, invoice_id;
  std::string amount, currency, issue_date;
  OptText payer_name, notes, pdf_path;
  std::int64_t created_at = 0;
  // The invoice's cash payment the receipt records (not in the JSON record).
  OptText payment_id;
  Json to_json() const;
  // How the receipt is named as a payment's reference: "CH-12".
  std::string document_number() const;
};

// The input of a new receipt; keys other than these are ignored.
struct ReceiptInput {
  std::string amount, issue_date;
  OptText series, contact_id, invoice_id, currency, payer_name, notes;
  static ReceiptInput decode(const Json& v);
};

// The receipt of that company; a receipt of another company is as missing as
// one that does not exist (AppError NotFound).
Receipt load_receipt(db::Pool& pool, std::string_view id, std::string_view company_id);

// Checks the input, then numbers and writes the receipt in one BEGIN IMMEDIATE
// transaction, so two receipts issued together never take the same number.
// For an invoice, the same transaction records its cash payment: method
// "numerar", dated the issue day, the receipt's number as its reference, in
// the invoice's currency (a receipt in another currency is refused by the
// payment's own check). A cash payment of the invoice already typed for the
// same cash (same amount and day, no reference or this one, recorded by no
// other receipt) is taken over instead of a second one. A refused payment
// (a locked month, another currency) refuses the receipt.
Receipt create_receipt(db::Pool& pool, std::string_view company_id, const ReceiptInput& in);
// The company's receipts, newest first (by creation, then number).
std::vector<Receipt> list_receipts(db::Pool& pool, std::string_view company_id);
// Deletes the receipt and, in the same transaction, the payment it records
// (with its journal; the payment's own lock and cash-box checks refuse both).
void delete_receipt(db::Pool& pool, std::string_view id, std::string_view company_id);

// ---- the printed receipt -----------------------------------------------------------------

struct ReceiptPrint {
  Receipt receipt;
  std::string company_name, company_cui, company_address, company_city, company_country;
  OptText contact_name;    // the payer contact's legal name, when it could be read
  OptText invoice_number;  // the settled invoice's full number, when it could be read
};

// The one-page PDF (210 × 148 mm) of a receipt. Throws AppError(Pdf) with the
// writer's text on a failure.
std::string render_receipt_pdf(const ReceiptPrint& print);

// How many of the company's receipts name the partner (its delete check).
// Implemented in receipts_store.cpp.
std::int64_t partner_receipt_count(db::Connection& c, std::string_view contact_id, std::string_view company_id);

}  // namespace tavorin::receipts
