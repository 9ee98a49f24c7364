#pragma once
// Customer orders and quotes (offers and cost estimates): their records, the
// inputs of their forms, and the operations the commands run on them. Both
// kinds of document share one design with tables of their own; what differs
// lives in a DocKind, the rest is written once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "invoices/invoices.h"

namespace tavorin::orders {

using Json = nlohmann::ordered_json;
using OptText = std::optional<std::string>;

// ---- records ---------------------------------------------------------------------

struct Order {
  std::string id, company_id;
  OptText contact_id, series;
  std::int64_t number = 0;
  OptText full_number;
  std::string order_date;
  OptText expected_delivery;
  std::string currency;
  OptText exchange_rate;
  std::string subtotal_amount, vat_amount, total_amount, status;
  OptText notes, converted_invoice_id;
  std::int64_t created_at = 0, updated_at = 0;
  Json to_json() const;
};

struct OrderLine {
  std::string id, order_id;
  std::int64_t position = 0;
  std::string name;
  OptText description;
  std::string quantity;
  OptText unit;
  std::string unit_price, vat_rate;
  OptText vat_category;
  std::string subtotal_amount, vat_amount, total_amount;
  OptText revenue_kind;
  std::string qty_reserved;
  Json to_json() const;
};

struct Quote {
  std::string id, company_id;
  OptText contact_id;
  std::string kind;
  OptText series;
  std::int64_t number = 0;
  OptText full_number;
  std::string issue_date;
  OptText valid_until;
  std::string currency;
  OptText exchange_rate;
  std::string subtotal_amount, vat_amount, total_amount, status;
  OptText notes;
  std::optional<std::int64_t> accepted_at;
  OptText converted_invoice_id;
  std::int64_t created_at = 0, updated_at = 0;
  Json to_json() const;
};

struct QuoteLine {
  std::string id, quote_id;
  std::int64_t position = 0;
  std::string name;
  OptText description;
  std::string quantity;
  OptText unit;
  std::string unit_price, vat_rate;
  OptText vat_category;
  std::string subtotal_amount, vat_amount, total_amount;
  OptText revenue_kind, cost_section;
  Json to_json() const;
};

struct OrderWithLines {
  Order order;
  std::vector<OrderLine> lines;
};
struct QuoteWithLines {
  Quote quote;
  std::vector<QuoteLine> lines;
};

// ---- inputs ----------------------------------------------------------------------

// One line of either form. `extra` is the reserved quantity of an order line
// (a number) or the cost section of a quote line (a text); each kind reads
// only its own key.
struct DocLineInput {
  std::string name;
  OptText description;
  double quantity = 0;
  OptText unit;
  double unit_price = 0;
  double vat_rate = 0;
  std::string vat_category;
  OptText revenue_kind;
  std::optional<double> qty_reserved;
  OptText cost_section;
};

struct OrderInput {
  std::string company_id;  // creation only
  OptText contact_id, series;
  std::string order_date;
  OptText expected_delivery, currency, exchange_rate, notes;
  std::vector<DocLineInput> lines;
  // `args` of create_order (with companyId) and `input` of update_order.
  static OrderInput decode_create(const Json& v);
  static OrderInput decode_update(const Json& v);
};

struct QuoteInput {
  std::string company_id;  // creation only
  OptText contact_id, kind, series;
  std::string issue_date;
  OptText valid_until, currency, exchange_rate, notes;
  std::vector<DocLineInput> lines;
  static QuoteInput decode_create(const Json& v);
  static QuoteInput decode_update(const Json& v);
};

// ---- the two kinds of document ---------------------------------------------------

enum class DocKind { Order, Quote };

// ---- operations ------------------------------------------------------------------

Order create_order(db::Pool& pool, const OrderInput& in);
Order update_order(db::Pool& pool, std::string_view id, std::string_view company_id, const OrderInput& in);
Quote create_quote(db::Pool& pool, const QuoteInput& in);
Quote update_quote(db::Pool& pool, std::string_view id, std::string_view company_id, const QuoteInput& in);

// A status change by hand, checked against the kind's table of transitions
// and written only while the document still has the status it was read with.
Order set_order_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status);
Quote set_quote_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status);
bool transition_allowed(DocKind kind, std::string_view from, std::string_view to);

// The conversion of an accepted document into a draft invoice: at most one
// invoice per document, also across a crash (see orders.cpp).
db::Invoice convert_to_invoice(db::Pool& pool, DocKind kind, std::string_view company_id, std::string_view id);

// Deletes a document in a deletable status (with its lines).
void delete_document(db::Pool& pool, DocKind kind, std::string_view id, std::string_view company_id);

Order load_order_by_id(db::Pool& pool, std::string_view id);
Quote load_quote_by_id(db::Pool& pool, std::string_view id);
OrderWithLines fetch_order_with_lines(db::Pool& pool, std::string_view id, std::string_view company_id);
QuoteWithLines fetch_quote_with_lines(db::Pool& pool, std::string_view id, std::string_view company_id);

// "CMD-0001": the series, a hyphen and the number with at least four digits.
std::string full_number(std::string_view series, std::int64_t number);

// How many of the company's orders or quotes name the partner (its delete
// check). Implemented in orders_store.cpp.
std::int64_t partner_document_count(db::Connection& c, DocKind k, std::string_view contact_id,
                                    std::string_view company_id);

}  // namespace tavorin::orders
