#pragma once
// The SQL of orders and quotes. Reads take any connection; the writes that
// belong to a larger change run on the caller's open transaction
// (db::require_transaction) and neither commit nor roll back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/document_numbers.h"
#include "db/sqlite.h"
#include "orders/orders.h"

namespace tavorin::orders::store {

std::optional<Order> find_order(db::Connection& c, std::string_view id);
std::optional<Order> find_order(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<OrderLine> order_lines(db::Connection& c, std::string_view order_id);
// The company's orders, newest first, written straight as the JSON array of `Order` objects: a
// company's whole list is answered at once, and a tree of it costs more than
// reading the rows. Each row also names its client as the partner is named
// now (contactName, contactCui; both null without a client), so the list is
// shown without every partner of the company. The same for the quotes.
std::string list_orders_json(db::Connection& c, std::string_view company_id);

std::optional<Quote> find_quote(db::Connection& c, std::string_view id);
std::optional<Quote> find_quote(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<QuoteLine> quote_lines(db::Connection& c, std::string_view quote_id);
std::string list_quotes_json(db::Connection& c, std::string_view company_id);

// The status of the document of that id and company; none when there is none.
std::optional<std::string> document_status(db::Connection& c, DocKind k, std::string_view id,
                                           std::string_view company_id);

// Raises the company's order (quote) counter inside the caller's transaction.
db::TakenDocumentNumber take_number(db::Connection& c, DocKind k, std::string_view company_id);
// Whether another document of the company (not `except_id`) holds that series and number.
bool number_taken(db::Connection& c, DocKind k, std::string_view company_id, std::string_view series,
                  std::int64_t number, std::string_view except_id);
bool contact_in_company(db::Connection& c, std::string_view contact_id, std::string_view company_id);
// The company's configured invoice series; "FACT" when it has none.
std::string invoice_series(db::Connection& c, std::string_view company_id);

void insert_order(db::Connection& c, const Order& o);
void insert_order_line(db::Connection& c, const OrderLine& l);
void insert_quote(db::Connection& c, const Quote& q);
void insert_quote_line(db::Connection& c, const QuoteLine& l);

// Rewrites the editable fields of a document that is still a draft; answers
// the number of rows changed (0: gone or no longer a draft).
int rewrite_draft_order(db::Connection& c, const Order& o);
int rewrite_draft_quote(db::Connection& c, const Quote& q);
void delete_lines(db::Connection& c, DocKind k, std::string_view doc_id);

// Compare-and-set of the status: only a row still in `from` changes. A quote
// moved to `accepted` records the time too. Answers the rows changed.
int set_status_if(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                  std::string_view from, std::string_view to, std::int64_t now);
// Deletes the document when its status is one of the deletable ones; the rows changed.
int delete_if_deletable(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id);

// The conversion latch. The claim takes an idle latch, or one older than 300
// seconds, of an accepted document not yet converted.
int claim_conversion(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                     std::int64_t now);
// Gives back the latch this conversion took (the claim time tells it apart
// from a later one that took over a stale latch).
void release_conversion(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                        std::int64_t claimed_at);
// The claim time of a latch still held (none when the latch is idle).
std::optional<std::int64_t> conversion_latch(db::Connection& c, DocKind k, std::string_view id,
                                             std::string_view company_id);
// Frees every latch of the company's unconverted documents: at start-up no
// conversion of this process runs, so each one held is a crashed one's.
// Answers the latches freed.
int clear_conversion_latches(db::Connection& c, DocKind k, std::string_view company_id);
// Marks the document invoiced, only while it is exactly as the claim left it.
int mark_invoiced(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                  std::string_view invoice_id, std::int64_t claimed_at);

}  // namespace tavorin::orders::store
