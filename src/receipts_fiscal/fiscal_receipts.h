#pragma once
// Daily closing reports of cash registers (Z reports): the records, their VAT
// breakdown and linked invoices, the status with the ledger posting and the
// card settlement. Every write is one BEGIN IMMEDIATE transaction that reads
// the report's status inside it, so a check and its write cannot be split by
// another call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"

namespace tavorin::fiscal {

using Json = nlohmann::ordered_json;
using OptText = std::optional<std::string>;

struct FiscalReceipt {
  std::string id, company_id, serie_casa;
  std::int64_t nr_z = 0;
  std::string report_date;
  std::int64_t nr_bonuri = 0;
  std::string total, numerar, card, tichete, status;
  std::int64_t retail_method = 0;
  OptText notes;
  std::int64_t created_at = 0;
  Json to_json() const;
};

struct FiscalReceiptVatLine {
  std::string id, receipt_id, vat_category, rate, baza, tva;
  Json to_json() const;
};

struct FiscalReceiptInvoiceLink {
  std::string id, receipt_id, invoice_id, amount, pay_means;
  Json to_json() const;
};

struct FiscalReceiptDetail {
  FiscalReceipt receipt;
  std::vector<FiscalReceiptVatLine> vat_lines;
  std::vector<FiscalReceiptInvoiceLink> invoice_links;
  Json to_json() const;
};

struct FiscalReceiptInput {
  std::string serie_casa;
  std::int64_t nr_z = 0;
  std::string report_date;
  std::optional<std::int64_t> nr_bonuri;
  std::string total, numerar, card;
  OptText tichete;
  std::optional<std::int64_t> retail_method;
  OptText notes;
  static FiscalReceiptInput decode(const Json& v);
};

struct VatLineInput {
  OptText vat_category;
  std::string rate, baza, tva;
  static VatLineInput decode(const Json& v);
};

struct InvoiceLinkInput {
  std::string invoice_id, amount, pay_means;
  static InvoiceLinkInput decode(const Json& v);
};

// ---- rules -----------------------------------------------------------------------------

// The comparison form of a rate: 21.00 → 21, 9.50 → 9.5; a text that is no
// decimal comes back trimmed.
std::string normalize_rate_text(std::string_view text);
// A typed amount: trimmed, a plain decimal of zero or more, else Validation
// "Sumă invalidă pentru {field}: '{text}' — folosiți formatul 1234.56.".
void check_amount_text(std::string_view field, std::string_view text);
// numerar + card + tichete within 0.005 of total (amounts already checked).
void check_z_amounts(std::string_view total, std::string_view numerar, std::string_view card,
                     std::string_view tichete);

// ---- readers ---------------------------------------------------------------------------

FiscalReceipt load_fiscal_receipt(db::Pool& pool, std::string_view id, std::string_view company_id);
FiscalReceipt load_fiscal_receipt(db::Connection& c, std::string_view id, std::string_view company_id);
FiscalReceiptDetail load_fiscal_receipt_detail(db::Connection& c, std::string_view id, std::string_view company_id);
FiscalReceiptDetail load_fiscal_receipt_detail(db::Pool& pool, std::string_view id, std::string_view company_id);

// ---- commands --------------------------------------------------------------------------

FiscalReceipt create_receipt(db::Pool& pool, std::string_view company_id, const FiscalReceiptInput& in);
FiscalReceipt update_receipt(db::Pool& pool, std::string_view id, std::string_view company_id,
                             const FiscalReceiptInput& in);
void delete_receipt(db::Pool& pool, std::string_view id, std::string_view company_id);
// The JSON text of the list.
std::string list_receipts(db::Pool& pool, std::string_view company_id, const OptText& from, const OptText& to);
std::vector<FiscalReceiptVatLine> set_vat_lines(db::Pool& pool, std::string_view receipt_id,
                                                std::string_view company_id, const std::vector<VatLineInput>& lines);
FiscalReceiptInvoiceLink add_invoice_link(db::Pool& pool, std::string_view receipt_id, std::string_view company_id,
                                          const InvoiceLinkInput& in);
void remove_invoice_link(db::Pool& pool, std::string_view link_id, std::string_view receipt_id,
                         std::string_view company_id);
FiscalReceipt set_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status);
FiscalReceipt settle_pos(db::Pool& pool, std::string_view id, std::string_view company_id, const OptText& commission);

}  // namespace tavorin::fiscal
