#pragma once
// Stock documents that own their stock rows and their journals: disassemblies
// ("dezmembrări": one product leaves stock, its components come back at fair
// value) and delivery notes ("avize de însoțire a mărfii": goods leave stock
// before the invoice, the sale is booked on 418/4428 and reclassified when
// the invoice is linked).
//
// Every write is one BEGIN IMMEDIATE transaction. Posting a disassembly and
// issuing a note claim the document first (UPDATE ... WHERE status = 'DRAFT'),
// so of two parallel calls only one moves stock; then the stock rows
// (doc_type "DEZMEMBRARE" / "AVIZ", doc_ref = the document id, the note's
// aviz_id written with the row), the valuation (StockWrite::finish) and the
// document's journals. A refusal anywhere leaves nothing.
//
// The stock engine books no journal of its own for these rows: the document
// does. Whenever a later write changes the value of one of them (a back-dated
// receipt, a change of cost method), the owner hook of its kind rebuilds the
// document's journal in that write's transaction, so the stock accounts keep
// equal to the stock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "invoices/invoices.h"
#include "support/decimal.h"
#include "support/json_args.h"

namespace tavorin::stock_documents {

using args::Json;
using support::Decimal;

// ---- disassemblies -------------------------------------------------------------

struct Dezmembrare {
  std::string id, company_id, gestiune_id, dismantled_product_id, dismantled_qty, dismantled_carrying_cost,
      dezmembrare_date, status;
  std::optional<std::string> notes;
  std::int64_t created_at = 0, updated_at = 0;
  // The number it takes when posted ("DZM-0001"); none on a draft.
  std::optional<std::string> series;
  std::int64_t number = 0;
  std::string full_number() const;
};
struct DezmembrareLine {
  std::string id, dezmembrare_id;
  std::int64_t position = 0;
  std::string product_id, qty, unit_fair_value, total_fair_value;
};
struct DezmembrareWithLines {
  Dezmembrare dezmembrare;
  std::vector<DezmembrareLine> lines;
};
Json dezmembrare_json(const Dezmembrare& d);
Json dezmembrare_with_lines_json(const DezmembrareWithLines& d);

struct DezmembrareLineInput {
  std::string product_id;
  double qty = 0, unit_fair_value = 0;
  static DezmembrareLineInput decode(const Json& v);
};
struct CreateDezmembrareInput {
  std::string company_id;
  std::optional<std::string> gestiune_id;
  std::string dismantled_product_id;
  double dismantled_qty = 0;
  std::string dezmembrare_date;
  std::optional<std::string> notes;
  std::vector<DezmembrareLineInput> lines;
  static CreateDezmembrareInput decode(const Json& v);
};

DezmembrareWithLines create_dezmembrare(db::Pool& pool, const CreateDezmembrareInput& in);
DezmembrareWithLines get_dezmembrare(db::Pool& pool, const std::string& company_id, const std::string& id);
std::vector<Dezmembrare> list_dezmembrari(db::Pool& pool, const std::string& company_id);
Dezmembrare post_dezmembrare(db::Pool& pool, const std::string& company_id, const std::string& id);

// ---- delivery notes ------------------------------------------------------------

struct Aviz {
  std::string id, company_id, contact_id, series;
  std::int64_t number = 0;
  std::string full_number, aviz_date;
  std::optional<std::string> transport_means, driver_name, vehicle_plate, destination;
  std::string status;
  std::optional<std::string> invoice_id, gestiune_id;
  std::string currency;
  std::optional<double> exchange_rate;
  std::string subtotal_amount, vat_amount, total_amount;
  std::optional<std::string> notes;
  std::int64_t created_at = 0, updated_at = 0;
};
struct AvizLine {
  std::string id, aviz_id;
  std::int64_t position = 0;
  std::optional<std::string> product_id;
  std::string name;
  std::optional<std::string> description;
  std::string quantity, unit, unit_price, vat_rate, vat_category, subtotal_amount, vat_amount, total_amount,
      revenue_kind;
};
struct AvizWithLines {
  Aviz aviz;
  std::vector<AvizLine> lines;
};
Json aviz_json(const Aviz& a);
Json aviz_with_lines_json(const AvizWithLines& a);

struct CreateAvizLineInput {
  std::optional<std::string> product_id;
  std::string name;
  std::optional<std::string> description;
  double quantity = 0;
  std::string unit;
  double unit_price = 0, vat_rate = 0;
  std::string vat_category;
  std::optional<std::string> revenue_kind;
  static CreateAvizLineInput decode(const Json& v);
};
struct CreateAvizInput {
  std::string company_id, contact_id, series, aviz_date;
  std::optional<std::string> transport_means, driver_name, vehicle_plate, destination, gestiune_id, currency;
  std::optional<double> exchange_rate;
  std::optional<std::string> notes;
  std::vector<CreateAvizLineInput> lines;
  static CreateAvizInput decode(const Json& v);
};

AvizWithLines create_aviz(db::Pool& pool, const CreateAvizInput& in);
AvizWithLines get_aviz(db::Pool& pool, const std::string& company_id, const std::string& id);
std::vector<Aviz> list_avize(db::Pool& pool, const std::string& company_id);
Aviz issue_aviz(db::Pool& pool, const std::string& company_id, const std::string& id);
Aviz convert_aviz_to_invoice(db::Pool& pool, const std::string& company_id, const std::string& aviz_id,
                             const std::string& invoice_id);
// The invoice of an issued note made from its lines: a draft of today in the
// company's series, to the note's client, in its currency at its rate, its
// notes naming the note. Linked to the note from the start, so the month's
// sales generation books nothing for it (the note booked the sale on 418);
// once ANAF validates it, convert_aviz_to_invoice moves 418 to 4111. One
// transaction; refused for a note not issued or that has its invoice already.
db::Invoice invoice_from_aviz(db::Pool& pool, const std::string& company_id, const std::string& aviz_id);

// On the caller's transaction: the notes linked to an invoice that is opened
// again go back to ISSUED without it (their sale again on 418 / 4428, the
// reclassification to 4111 / 4427 removed) and the invoice names no note, so
// validated again it books its own sale until it is linked again.
void release_invoice_avize(db::Connection& conn, std::string_view company_id, std::string_view invoice_id);

// ---- pure rules (aviz_rules.cpp) ----------------------------------------------------

// A JSON number as the exact decimal of its shortest round-trip text (1.005
// stays 1.005); none when it is not finite or does not fit.
std::optional<Decimal> json_number(double v);

// One line's amounts, rounded half away from zero to two decimals:
// subtotal = r2(qty × price), vat = r2(subtotal × rate / 100), total = r2(subtotal + vat).
struct LineAmounts {
  Decimal subtotal, vat, total;
};
LineAmounts line_amounts(const Decimal& qty, const Decimal& price, const Decimal& vat_rate);

// The sales account of a revenue kind (trimmed): product 701, service 704,
// reduction 709, anything else 707.
std::string revenue_account(std::string_view revenue_kind);
// The revenue kind whose account is that income account (701, 704, 707, 709
// and their analytics); none for another account or none.
std::optional<std::string> revenue_kind_of_income(const std::optional<std::string>& income_account);

// The sale of an issued note in lei. RON: the stored amounts. Another currency
// at its rate: each revenue account's sum and each (VAT category, rate) group's
// VAT converted and rounded once; 418 is their sum, so the journal balances.
struct SaleLine {
  std::string revenue_kind, vat_category;
  Decimal vat_rate, subtotal, vat;
  std::string account;  // the revenue account; blank: the revenue kind's
};
// The sale's VAT of one (category, rate) group, in lei.
struct SaleVatPart {
  std::string category;  // trimmed
  Decimal rate;          // percent
  Decimal vat;
};
struct SaleFigures {
  Decimal receivable;                                      // 418
  std::vector<std::pair<std::string, Decimal>> revenue;    // account → lei, by (kind, account) ascending bytes
  Decimal vat;                                             // 4428
  Decimal standard_vat;  // of it, the standard-rated ("S") VAT: what cash VAT leaves due on payment
  std::vector<SaleVatPart> vat_parts;  // vat by group (zero groups left out), by rate then category
};
SaleFigures sale_figures(const std::vector<SaleLine>& lines, std::string_view currency,
                         const std::optional<Decimal>& rate);

// "Avizul în {currency} nu are curs de schimb — nu poate fi emis."
std::string no_rate_text(std::string_view currency);

}  // namespace tavorin::stock_documents
