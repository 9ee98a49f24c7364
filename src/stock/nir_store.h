#pragma once
// The SQL of goods reception notes. Reads take any connection; the writes run
// on the caller's open transaction (db::require_transaction) and neither
// commit nor roll back.
#include <cstdint>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"
#include "stock/nir.h"
#include "vat_rates/vat_rates.h"

namespace tavorin::stock::nir::store {

std::optional<NirDocument> load_nir_document(db::Connection& c, std::string_view company_id, std::string_view nir_id);
// The note's lines by line number. No company condition: callers load the
// header with its company first.
std::vector<NirLine> load_nir_lines(db::Connection& c, std::string_view nir_id);
// Newest date first, then highest number.
std::vector<NirDocument> list_nir(db::Connection& c, std::string_view company_id);
// The value at cost of every note of the company (its lines' value_cost added
// exactly), by note id; a note without lines is absent.
std::map<std::string, support::Decimal> nir_cost_values(db::Connection& c, std::string_view company_id);

bool gestiune_in_company(db::Connection& c, std::string_view gestiune_id, std::string_view company_id);

using VatRateRow = vat_rates::CatalogueRate;

// Raises the company's note counter and answers the new number with the
// company's series; none when the company has no row.
struct TakenNumber {
  bool exhausted = false;  // the counter stands at the largest number: none taken
  std::int64_t number = 0;
  OptText series;
};
std::optional<TakenNumber> take_nir_number(db::Connection& c, std::string_view company_id);

void insert_nir_document(db::Connection& c, const NirDocument& d);
void insert_nir_line(db::Connection& c, const NirLine& l);

struct ReceivedInvoiceHead {
  std::string id;
  std::string issuer_name;
  std::string issuer_cui;
  std::string issue_date;
  std::string currency;                // "RON" when none is stored
  std::optional<double> exchange_rate;
};
std::optional<ReceivedInvoiceHead> received_invoice_head(db::Connection& c, std::string_view company_id,
                                                         std::string_view received_invoice_id);
// The company's received invoices that are not rejected: (id, issuer's code), oldest first.
struct ReceivedHead {
  std::string id, issuer_cui;
};
std::vector<ReceivedHead> received_heads(db::Connection& c, std::string_view company_id);
struct ReceivedVatLine {
  std::string vat_rate;
  std::string base_amount;
};
// In the text order of the rates.
std::vector<ReceivedVatLine> received_vat_lines(db::Connection& c, std::string_view received_invoice_id);

// The notes made from a received invoice, oldest first.
std::vector<std::string> notes_of_received_invoice(db::Connection& c, std::string_view company_id,
                                                   std::string_view received_invoice_id);
// The currency and rate a note's lei values were made at.
void set_note_rate(db::Connection& c, std::string_view nir_id, const OptText& currency, const OptText& rate);
// A line's lei cost and the values made from it.
void set_line_cost(db::Connection& c, const NirLine& l);

// ---- finalisation ---------------------------------------------------------------

// Moves the note from draft to finalized; answers the rows changed (0 when it
// is no longer a draft).
int mark_finalized(db::Connection& c, std::string_view company_id, std::string_view nir_id, std::int64_t now);

struct ProductStockData {
  std::string product_type;   // "marfa" when NULL
  std::string stock_account;  // "371" when NULL
};
// None when the product is not one of the company's.
std::optional<ProductStockData> product_stock_data(db::Connection& c, std::string_view product_id,
                                                   std::string_view company_id);

}  // namespace tavorin::stock::nir::store
