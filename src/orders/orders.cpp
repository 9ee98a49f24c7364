#include "orders/orders.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <functional>

#include "contacts/contacts.h"
#include "db/row.h"
#include "error/app_error.h"
#include "invoices/issued.h"
#include "invoices/lines.h"
#include "orders/orders_store.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::orders {

using db::json_or_null;
using support::Decimal;

// ---- JSON forms ----------------------------------------------------------------------

Json Order::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["contactId"] = json_or_null(contact_id);
  j["series"] = json_or_null(series);
  j["number"] = number;
  j["fullNumber"] = json_or_null(full_number);
  j["orderDate"] = order_date;
  j["expectedDelivery"] = json_or_null(expected_delivery);
  j["currency"] = currency;
  j["exchangeRate"] = json_or_null(exchange_rate);
  j["subtotalAmount"] = subtotal_amount;
  j["vatAmount"] = vat_amount;
  j["totalAmount"] = total_amount;
  j["status"] = status;
  j["notes"] = json_or_null(notes);
  j["convertedInvoiceId"] = json_or_null(converted_invoice_id);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

namespace {
template <class L>
Json line_json(const L& l, const char* parent_key, const std::string& parent) {
  Json j = Json::object();
  j["id"] = l.id;
  j[parent_key] = parent;
  j["position"] = l.position;
  j["name"] = l.name;
  j["description"] = json_or_null(l.description);
  j["quantity"] = l.quantity;
  j["unit"] = json_or_null(l.unit);
  j["unitPrice"] = l.unit_price;
  j["vatRate"] = l.vat_rate;
  j["vatCategory"] = json_or_null(l.vat_category);
  j["subtotalAmount"] = l.subtotal_amount;
  j["vatAmount"] = l.vat_amount;
  j["totalAmount"] = l.total_amount;
  j["revenueKind"] = json_or_null(l.revenue_kind);
  return j;
}
}  // namespace

Json OrderLine::to_json() const {
  Json j = line_json(*this, "orderId", order_id);
  j["qtyReserved"] = qty_reserved;
  return j;
}

Json Quote::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["contactId"] = json_or_null(contact_id);
  j["kind"] = kind;
  j["series"] = json_or_null(series);
  j["number"] = number;
  j["fullNumber"] = json_or_null(full_number);
  j["issueDate"] = issue_date;
  j["validUntil"] = json_or_null(valid_until);
  j["currency"] = currency;
  j["exchangeRate"] = json_or_null(exchange_rate);
  j["subtotalAmount"] = subtotal_amount;
  j["vatAmount"] = vat_amount;
  j["totalAmount"] = total_amount;
  j["status"] = status;
  j["notes"] = json_or_null(notes);
  j["acceptedAt"] = json_or_null(accepted_at);
  j["convertedInvoiceId"] = json_or_null(converted_invoice_id);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

Json QuoteLine::to_json() const {
  Json j = line_json(*this, "quoteId", quote_id);
  j["costSection"] = json_or_null(cost_section);
  return j;
}

// ---- inputs --------------------------------------------------------------------------

namespace {

DocLineInput decode_line(const Json& v, DocKind k) {
  args::expect_object(v, k == DocKind::Order ? "CreateOrderLineInput" : "CreateQuoteLineInput");
  DocLineInput l;
  l.name = args::field<std::string>(v, "name");
  l.description = args::field<OptText>(v, "description");
  l.quantity = args::field<double>(v, "quantity");
  l.unit = args::field<OptText>(v, "unit");
  l.unit_price = args::field<double>(v, "unitPrice");
  l.vat_rate = args::field<double>(v, "vatRate");
  l.vat_category = args::field<std::string>(v, "vatCategory");
  l.revenue_kind = args::field<OptText>(v, "revenueKind");
  if (k == DocKind::Order)
    l.qty_reserved = args::field<std::optional<double>>(v, "qtyReserved");
  else
    l.cost_section = args::field<OptText>(v, "costSection");
  return l;
}

// The lines as records of their document's kind, read by key, so that the
// walk of the arguments sees each of their fields.
template <DocKind K>
struct LineArg {
  DocLineInput line;
  static LineArg decode(const Json& v) { return {decode_line(v, K)}; }
};

template <DocKind K>
std::vector<DocLineInput> decode_lines(const Json& obj) {
  auto read = args::field<std::vector<LineArg<K>>>(obj, "lines");
  std::vector<DocLineInput> out;
  out.reserve(read.size());
  for (auto& l : read) out.push_back(std::move(l.line));
  return out;
}

// The fields an order's and a quote's input share, read in the order both
// read them: the company (on creation) and the client first, then, after the
// document's own fields, currency, rate, notes and lines.
template <class Input>
void decode_party(const Json& v, bool with_company, Input& in) {
  if (with_company) in.company_id = args::field<std::string>(v, "companyId");
  in.contact_id = args::field<OptText>(v, "contactId");
}
template <DocKind K, class Input>
void decode_money_and_lines(const Json& v, Input& in) {
  in.currency = args::field<OptText>(v, "currency");
  in.exchange_rate = args::field<OptText>(v, "exchangeRate");
  in.notes = args::field<OptText>(v, "notes");
  in.lines = decode_lines<K>(v);
}

OrderInput decode_order(const Json& v, bool with_company) {
  args::expect_object(v, with_company ? "CreateOrderInput" : "UpdateOrderInput");
  OrderInput in;
  decode_party(v, with_company, in);
  in.series = args::field<OptText>(v, "series");
  in.order_date = args::field<std::string>(v, "orderDate");
  in.expected_delivery = args::field<OptText>(v, "expectedDelivery");
  decode_money_and_lines<DocKind::Order>(v, in);
  return in;
}

QuoteInput decode_quote(const Json& v, bool with_company) {
  args::expect_object(v, with_company ? "CreateQuoteInput" : "UpdateQuoteInput");
  QuoteInput in;
  decode_party(v, with_company, in);
  in.kind = args::field<OptText>(v, "kind");
  in.series = args::field<OptText>(v, "series");
  in.issue_date = args::field<std::string>(v, "issueDate");
  in.valid_until = args::field<OptText>(v, "validUntil");
  decode_money_and_lines<DocKind::Quote>(v, in);
  return in;
}

}  // namespace

OrderInput OrderInput::decode_create(const Json& v) { return decode_order(v, true); }
OrderInput OrderInput::decode_update(const Json& v) { return decode_order(v, false); }
QuoteInput QuoteInput::decode_create(const Json& v) { return decode_quote(v, true); }
QuoteInput QuoteInput::decode_update(const Json& v) { return decode_quote(v, false); }

// ---- shared rules --------------------------------------------------------------------

std::string full_number(std::string_view series, std::int64_t number) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
  return std::string(series) + "-" + digits;
}

namespace {

// The texts each kind answers with; {} stands for the status.
struct Texts {
  const char* not_draft;
  const char* already_converted;
  const char* not_accepted;
  const char* not_deletable;
  const char* number_taken;
};

constexpr Texts kOrderTexts{
    "Comanda poate fi modificată doar în status 'draft' (curent: '{}').",
    "Comanda a fost deja convertită într-o factură.",
    "Comanda trebuie să fie în status 'accepted' pentru conversie (curent: '{}').",
    "Comanda poate fi ștearsă doar în status 'draft' sau 'cancelled' (curent: '{}').",
    "Numărul {} este deja folosit de altă comandă a companiei.",
};
constexpr Texts kQuoteTexts{
    "Oferta/devizul poate fi modificat(ă) doar în status 'draft' (curent: '{}').",
    "Oferta/devizul a fost deja convertit(ă) într-o factură.",
    "Oferta/devizul trebuie să fie în status 'accepted' pentru conversie (curent: '{}').",
    "Oferta/devizul poate fi șters(ă) doar în status 'draft', 'cancelled' sau 'expired' (curent: '{}').",
    "Numărul {} este deja folosit de altă ofertă a companiei.",
};
constexpr const char* kUnknownContact = "Clientul ales nu există în această companie.";

const Texts& texts(DocKind k) { return k == DocKind::Order ? kOrderTexts : kQuoteTexts; }

std::string fill(const char* pattern, std::string_view value) {
  std::string s(pattern);
  if (auto at = s.find("{}"); at != std::string::npos) s.replace(at, 2, value);
  return s;
}

std::string transition_text(std::string_view from, std::string_view to) {
  return "Tranziție status invalidă: '" + std::string(from) + "' → '" + std::string(to) + "'.";
}

// The line as the invoice rules take it: unit empty when none, no codes.
std::vector<invoicing::CreateLineInput> priced_inputs(const std::vector<DocLineInput>& lines) {
  std::vector<invoicing::CreateLineInput> out;
  out.reserve(lines.size());
  for (const auto& l : lines) {
    invoicing::CreateLineInput c;
    c.name = l.name;
    c.description = l.description;
    c.quantity = l.quantity;
    c.unit = l.unit.value_or("");
    c.unit_price = l.unit_price;
    c.vat_rate = l.vat_rate;
    c.vat_category = l.vat_category;
    c.revenue_kind = l.revenue_kind;
    out.push_back(std::move(c));
  }
  return out;
}

// The amounts of the lines; orders and quotes carry no date, so no rate is
// refused for its date here (the invoice made later meets that rule).
invoicing::DocumentTotals price_lines(const std::vector<DocLineInput>& lines) {
  return invoicing::compute_document_totals(priced_inputs(lines), "");
}

// The stored texts shared by both kinds of line.
template <class L>
void fill_stored_line(L& row, const DocLineInput& in, const invoicing::LineTotals& t, std::int64_t position) {
  row.id = t.id;
  row.position = position;
  row.name = in.name;
  row.description = in.description;
  row.quantity = Decimal::from_double(in.quantity).round_dp(6).to_string();
  row.unit = in.unit;
  row.unit_price = Decimal::from_double(in.unit_price).round_dp(2).to_string();
  row.vat_rate = invoicing::stored_vat_rate(in.vat_rate, in.vat_category);
  row.vat_category = in.vat_category;
  row.subtotal_amount = t.subtotal;
  row.vat_amount = t.vat;
  row.total_amount = t.total;
  row.revenue_kind = in.revenue_kind;
}

void write_order_lines(db::Connection& c, const std::string& order_id, const std::vector<DocLineInput>& lines,
                       const invoicing::DocumentTotals& totals) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    OrderLine row;
    fill_stored_line(row, lines[i], totals.lines[i], static_cast<std::int64_t>(i + 1));
    row.order_id = order_id;
    row.qty_reserved = lines[i].qty_reserved ? Decimal::from_double(*lines[i].qty_reserved).to_string() : "0";
    store::insert_order_line(c, row);
  }
}

void write_quote_lines(db::Connection& c, const std::string& quote_id, const std::vector<DocLineInput>& lines,
                       const invoicing::DocumentTotals& totals) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QuoteLine row;
    fill_stored_line(row, lines[i], totals.lines[i], static_cast<std::int64_t>(i + 1));
    row.quote_id = quote_id;
    row.cost_section = lines[i].cost_section;
    store::insert_quote_line(c, row);
  }
}

// The references a write would store, checked inside its transaction: the
// customer must be a partner of the company, and the series and number must
// be free in it (an edit may move a document into a series that holds its number).
void check_references(db::Connection& c, DocKind k, std::string_view company_id, const OptText& contact_id,
                      const std::string& series, std::int64_t number, std::string_view self_id) {
  if (contact_id && !store::contact_in_company(c, *contact_id, company_id))
    throw AppError::validation(kUnknownContact);
  if (store::number_taken(c, k, company_id, series, number, self_id))
    throw AppError::validation(fill(texts(k).number_taken, full_number(series, number)));
}

std::int64_t next_number(db::Connection& c, DocKind k, std::string_view company_id) {
  const auto n = store::take_number(c, k, company_id);
  if (n.outcome == db::TakenDocumentNumber::Outcome::NoCompany)
    throw AppError::database("company " + std::string(company_id) + " has no row for its counter");
  if (n.outcome == db::TakenDocumentNumber::Outcome::Exhausted) throw AppError::validation(db::kDocumentNumbersExhausted);
  return n.number;
}

// The write half of creating a document, in one transaction: the company's
// next number, the references checked, the row and its lines.
template <class Doc>
void write_new_document(db::Connection& c, DocKind k, Doc& d, void (*insert)(db::Connection&, const Doc&),
                        const std::function<void(db::Connection&)>& write_lines) {
  db::Transaction tx(c);
  d.number = next_number(c, k, d.company_id);
  d.full_number = full_number(*d.series, d.number);
  check_references(c, k, d.company_id, d.contact_id, *d.series, d.number, d.id);
  insert(c, d);
  write_lines(c);
  tx.commit();
}

// The write half of editing a draft, in one transaction: the references
// checked, the row rewritten only while it is still a draft (a status changed
// since the read leaves row and lines as they are), the lines replaced.
template <class Doc>
void write_edited_draft(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                        const Doc& d, int (*rewrite)(db::Connection&, const Doc&),
                        const std::function<void(db::Connection&)>& write_lines) {
  db::Transaction tx(c);
  check_references(c, k, company_id, d.contact_id, *d.series, d.number, d.id);
  if (rewrite(c, d) == 0) {
    tx.rollback();
    auto now = store::document_status(c, k, id, company_id);
    if (!now) throw AppError::not_found();
    throw AppError::validation(fill(texts(k).not_draft, *now));
  }
  store::delete_lines(c, k, d.id);
  write_lines(c);
  tx.commit();
}

std::optional<Order> find_stored(db::Connection& c, std::string_view id, std::string_view company_id, Order*) {
  return store::find_order(c, id, company_id);
}
std::optional<Quote> find_stored(db::Connection& c, std::string_view id, std::string_view company_id, Quote*) {
  return store::find_quote(c, id, company_id);
}
std::optional<Order> find_stored(db::Connection& c, std::string_view id, Order*) { return store::find_order(c, id); }
std::optional<Quote> find_stored(db::Connection& c, std::string_view id, Quote*) { return store::find_quote(c, id); }
int rewrite_stored(db::Connection& c, const Order& o) { return store::rewrite_draft_order(c, o); }
int rewrite_stored(db::Connection& c, const Quote& q) { return store::rewrite_draft_quote(c, q); }

// The edit of a draft order or quote, one road for both: the stored draft
// (refused unless it is a draft), the document's own fields set by `apply`,
// the shared head fields and the lines priced again, then the rewrite and the
// row as stored.
template <class Doc, class Input, class Apply>
Doc update_draft(db::Pool& pool, DocKind k, std::string_view id, std::string_view company_id, const Input& in,
                 void (*write_lines)(db::Connection&, const std::string&, const std::vector<DocLineInput>&,
                                     const invoicing::DocumentTotals&),
                 Apply&& apply) {
  auto c = pool.acquire();
  const auto stored = find_stored(*c, id, company_id, static_cast<Doc*>(nullptr));
  if (!stored) throw AppError::not_found();
  if (stored->status != "draft") throw AppError::validation(fill(texts(k).not_draft, stored->status));
  const auto totals = price_lines(in.lines);
  Doc d = *stored;
  apply(d, *stored);
  d.contact_id = in.contact_id;
  d.currency = in.currency.value_or(stored->currency);
  d.exchange_rate = in.exchange_rate;
  d.subtotal_amount = totals.subtotal;
  d.vat_amount = totals.vat;
  d.total_amount = totals.total;
  d.notes = in.notes;
  d.updated_at = now_unix();
  test_hooks::pause_point("orders.update.before_write");
  write_edited_draft<Doc>(*c, k, id, company_id, d, rewrite_stored,
                          [&](db::Connection& conn) { write_lines(conn, d.id, in.lines, totals); });
  auto back = find_stored(*c, id, static_cast<Doc*>(nullptr));
  if (!back) throw AppError::not_found();
  return std::move(*back);
}

// The creation of an order or quote, one road for both: a new row with the
// document's own fields set by `apply`, the shared head fields and the priced
// lines, written in one transaction, then the row as stored.
template <class Doc, class Input, class Apply>
Doc create_document(db::Pool& pool, DocKind k, const Input& in, void (*insert)(db::Connection&, const Doc&),
                    void (*write_lines)(db::Connection&, const std::string&, const std::vector<DocLineInput>&,
                                        const invoicing::DocumentTotals&),
                    Apply&& apply) {
  const auto totals = price_lines(in.lines);
  Doc d;
  d.id = new_id();
  d.company_id = in.company_id;
  d.contact_id = in.contact_id;
  apply(d);
  d.currency = in.currency.value_or("RON");
  d.exchange_rate = in.exchange_rate;
  d.subtotal_amount = totals.subtotal;
  d.vat_amount = totals.vat;
  d.total_amount = totals.total;
  d.notes = in.notes;
  d.created_at = d.updated_at = now_unix();
  auto c = pool.acquire();
  write_new_document<Doc>(*c, k, d, insert, [&](db::Connection& conn) { write_lines(conn, d.id, in.lines, totals); });
  auto back = find_stored(*c, d.id, static_cast<Doc*>(nullptr));
  if (!back) throw AppError::not_found();
  return std::move(*back);
}

}  // namespace

// ---- readers -------------------------------------------------------------------------

Order load_order_by_id(db::Pool& pool, std::string_view id) {
  auto c = pool.acquire();
  auto o = store::find_order(*c, id);
  if (!o) throw AppError::not_found();
  return std::move(*o);
}

Quote load_quote_by_id(db::Pool& pool, std::string_view id) {
  auto c = pool.acquire();
  auto q = store::find_quote(*c, id);
  if (!q) throw AppError::not_found();
  return std::move(*q);
}

namespace {
OrderWithLines fetch_order(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto o = store::find_order(c, id, company_id);
  if (!o) throw AppError::not_found();
  OrderWithLines out{std::move(*o), {}};
  out.lines = store::order_lines(c, id);
  return out;
}
QuoteWithLines fetch_quote(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto q = store::find_quote(c, id, company_id);
  if (!q) throw AppError::not_found();
  QuoteWithLines out{std::move(*q), {}};
  out.lines = store::quote_lines(c, id);
  return out;
}
}  // namespace

OrderWithLines fetch_order_with_lines(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  // One read transaction: the document and its lines as of one moment.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  auto out = fetch_order(*c, id, company_id);
  tx.commit();
  return out;
}

QuoteWithLines fetch_quote_with_lines(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  auto out = fetch_quote(*c, id, company_id);
  tx.commit();
  return out;
}

// ---- creation and update -------------------------------------------------------------

Order create_order(db::Pool& pool, const OrderInput& in) {
  return create_document<Order>(pool, DocKind::Order, in, store::insert_order, write_order_lines, [&](Order& o) {
    o.series = in.series && !in.series->empty() ? *in.series : std::string("CMD");
    o.order_date = in.order_date;
    o.expected_delivery = in.expected_delivery;
  });
}

Order update_order(db::Pool& pool, std::string_view id, std::string_view company_id, const OrderInput& in) {
  return update_draft<Order>(pool, DocKind::Order, id, company_id, in, write_order_lines,
                             [&](Order& o, const Order& stored) {
                               o.series = in.series && !in.series->empty() ? *in.series : stored.series.value_or("CMD");
                               o.order_date = in.order_date;
                               o.expected_delivery = in.expected_delivery;
                             });
}

namespace {
std::string checked_kind(const OptText& kind) {
  const std::string k = kind.value_or("quote");
  if (k != "quote" && k != "deviz")
    throw AppError::validation("kind invalid: '" + k + "' — acceptat: 'quote', 'deviz'.");
  return k;
}
std::string default_quote_series(std::string_view kind) { return kind == "deviz" ? "DEV" : "OFR"; }
}  // namespace

Quote create_quote(db::Pool& pool, const QuoteInput& in) {
  const std::string kind = checked_kind(in.kind);
  return create_document<Quote>(pool, DocKind::Quote, in, store::insert_quote, write_quote_lines, [&](Quote& q) {
    q.kind = kind;
    q.series = in.series && !in.series->empty() ? *in.series : default_quote_series(kind);
    q.issue_date = in.issue_date;
    q.valid_until = in.valid_until;
  });
}

Quote update_quote(db::Pool& pool, std::string_view id, std::string_view company_id, const QuoteInput& in) {
  return update_draft<Quote>(pool, DocKind::Quote, id, company_id, in, write_quote_lines,
                             [&](Quote& q, const Quote& stored) {
                               // Not tested here: a kind outside the two is refused by the table itself.
                               q.kind = in.kind.value_or(stored.kind);
                               q.series = in.series && !in.series->empty()
                                              ? *in.series
                                              : stored.series.value_or(default_quote_series(q.kind));
                               q.issue_date = in.issue_date;
                               q.valid_until = in.valid_until;
                             });
}

// ---- status --------------------------------------------------------------------------

bool transition_allowed(DocKind kind, std::string_view from, std::string_view to) {
  if (from == "draft") return to == "sent" || to == "accepted" || to == "cancelled";
  if (from == "sent") return to == "accepted" || to == "cancelled" || (kind == DocKind::Quote && to == "expired");
  if (from == "accepted") return to == "cancelled";
  return false;
}

namespace {
// Read, check, then write only while the status is the one checked: a change
// that won meanwhile (a conversion, another status change) is answered with
// the status it left, never overwritten.
void change_status(db::Pool& pool, DocKind k, std::string_view id, std::string_view company_id,
                   std::string_view to) {
  auto c = pool.acquire();
  auto current = store::document_status(*c, k, id, company_id);
  if (!current) throw AppError::not_found();
  if (!transition_allowed(k, *current, to)) throw AppError::validation(transition_text(*current, to));
  {
    db::Transaction tx(*c);
    if (store::set_status_if(*c, k, id, company_id, *current, to, now_unix()) == 1) {
      tx.commit();
      return;
    }
  }
  current = store::document_status(*c, k, id, company_id);
  if (!current) throw AppError::not_found();
  throw AppError::validation(transition_text(*current, to));
}
}  // namespace

Order set_order_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status) {
  change_status(pool, DocKind::Order, id, company_id, status);
  return load_order_by_id(pool, id);
}

Quote set_quote_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status) {
  change_status(pool, DocKind::Quote, id, company_id, status);
  return load_quote_by_id(pool, id);
}

// ---- conversion ----------------------------------------------------------------------

namespace {

double number_or(const std::string& text, double fallback) {
  double v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e ? v : fallback;
}

template <class L>
invoicing::CreateLineInput invoice_line(const L& l) {
  invoicing::CreateLineInput c;
  c.name = l.name;
  c.description = l.description;
  c.quantity = number_or(l.quantity, 1);
  c.unit = l.unit.value_or("");
  c.unit_price = number_or(l.unit_price, 0);
  c.vat_rate = number_or(l.vat_rate, 0);
  c.vat_category = l.vat_category.value_or("S");
  c.revenue_kind = l.revenue_kind;
  return c;
}

// The term of a new invoice whose client names none, as the invoice editor has it.
constexpr std::int64_t kDefaultPaymentTermDays = 30;

// The due date of a new invoice of that client, as the invoice editor
// proposes it: the client's payment term after the issue date, else 30 days.
std::string due_date_for(db::Connection& c, const std::string& contact_id, std::string_view company_id,
                         const dates::Date& issue) {
  std::int64_t days = kDefaultPaymentTermDays;
  if (!contact_id.empty() && db::contact_in_company(c, contact_id, company_id))
    if (const auto term = db::load_contact(c, contact_id, company_id).payment_term_days; term && *term >= 0)
      days = *term;
  return dates::to_text(dates::Date(std::chrono::sys_days(issue) + std::chrono::days(days)));
}

// The invoice a document asks for: today's local date from the program's
// clock (the day the user sees, and the month whose lock applies), the
// company's own invoice series, no exchange rate.
template <class Doc, class Lines>
invoicing::CreateInvoiceInput invoice_input(db::Connection& c, const Doc& d, const Lines& lines,
                                            std::string_view company_id) {
  invoicing::CreateInvoiceInput in;
  in.company_id = std::string(company_id);
  in.contact_id = d.contact_id.value_or("");
  in.series = store::invoice_series(c, company_id);
  in.issue_date = dates::local_today_text();
  in.due_date = due_date_for(c, in.contact_id, company_id, dates::local_today());
  in.currency = d.currency;
  in.notes = d.notes;
  in.lines.reserve(lines.size());
  for (const auto& l : lines) in.lines.push_back(invoice_line(l));
  // The invoice states the amounts the document stored, which the customer
  // accepted: computed from the unrounded quantity and price, they can differ
  // by a ban from the stored quantity × the stored price. A document with an
  // amount that does not read leaves the invoice to its arithmetic.
  std::vector<invoicing::SourceLineAmounts> amounts;
  for (const auto& l : lines) {
    const auto sub = Decimal::parse(text::trim(l.subtotal_amount));
    const auto vat = Decimal::parse(text::trim(l.vat_amount));
    if (!sub || !vat) return in;
    amounts.push_back({*sub, *vat});
  }
  in.source_amounts = std::move(amounts);
  return in;
}

// The refusal while another conversion holds the latch, or a crashed one left
// it: when the latch frees itself, in Romania's time.
std::string latch_text(DocKind k, std::int64_t claimed_at) {
  const LocalDateTime local = to_local(Clock::time_point(std::chrono::seconds(claimed_at + 300)));
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", local.hour, local.minute);
  return std::string(k == DocKind::Order ? "O conversie a acestei comenzi" : "O conversie a acestei oferte/acestui deviz") +
         " este în curs sau a fost întreruptă; reîncercați după " + hhmm + ".";
}

// The answer when the claim took nothing: why the document cannot be converted.
// The document and its latch are read in one snapshot: read one after the
// other, a winner committing between them shows an accepted document with no
// latch, and the refusal then names its status as the reason.
[[noreturn]] void refuse_conversion(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id) {
  db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
  std::string status;
  bool converted = false;
  if (k == DocKind::Order) {
    auto o = store::find_order(c, id, company_id);
    if (!o) throw AppError::not_found();
    status = o->status;
    converted = o->converted_invoice_id.has_value();
  } else {
    auto q = store::find_quote(c, id, company_id);
    if (!q) throw AppError::not_found();
    status = q->status;
    converted = q->converted_invoice_id.has_value();
  }
  if (converted || status == "invoiced") throw AppError::validation(texts(k).already_converted);
  if (status == "accepted")
    if (const auto claimed = store::conversion_latch(c, k, id, company_id))
      throw AppError::validation(latch_text(k, *claimed));
  throw AppError::validation(fill(texts(k).not_accepted, status));
}

}  // namespace

// The claim is its own commit: while it holds (up to 300 seconds) every other
// conversion of the document is refused without waiting for the write lock.
// Reading the document, the invoice insert (with its lock check and number)
// and the marking are then one transaction, the marking conditioned on the
// document being exactly as the claim left it. So an invoice exists only
// together with its invoiced document: a crash before the commit leaves no
// invoice (the latch ages out and the next conversion retries), and a
// document cancelled or taken over meanwhile gets none.
db::Invoice convert_to_invoice(db::Pool& pool, DocKind k, std::string_view company_id, std::string_view id) {
  auto c = pool.acquire_for_write();
  const std::int64_t claimed_at = now_unix();
  const int claimed = db::with_transaction(*c, [&](db::Connection& conn) {
    return store::claim_conversion(conn, k, id, company_id, claimed_at);
  });
  if (claimed == 0) refuse_conversion(*c, k, id, company_id);
  test_hooks::pause_point("orders.convert.after_claim");
  db::Invoice invoice;
  try {
    db::Transaction tx(*c);
    invoicing::CreateInvoiceInput in;
    if (k == DocKind::Order) {
      const auto d = fetch_order(*c, id, company_id);
      in = invoice_input(*c, d.order, d.lines, company_id);
    } else {
      const auto d = fetch_quote(*c, id, company_id);
      in = invoice_input(*c, d.quote, d.lines, company_id);
    }
    invoice = invoicing::insert_invoice_draft(*c, in);
    test_hooks::pause_point("orders.convert.after_invoice");
    if (store::mark_invoiced(*c, k, id, company_id, invoice.id, claimed_at) == 0) {
      tx.rollback();
      refuse_conversion(*c, k, id, company_id);
    }
    test_hooks::pause_point("orders.convert.before_commit");
    tx.commit();
  } catch (...) {
    // Whatever stopped the conversion, the latch it took goes back (a
    // document no longer as claimed keeps what the winner left).
    try {
      db::with_transaction(*c, [&](db::Connection& conn) {
        store::release_conversion(conn, k, id, company_id, claimed_at);
      });
    } catch (...) {
    }
    throw;
  }
  return invoice;
}

// ---- deletion ------------------------------------------------------------------------

void delete_document(db::Pool& pool, DocKind k, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  const int deleted = db::with_transaction(
      *c, [&](db::Connection& conn) { return store::delete_if_deletable(conn, k, id, company_id); });
  if (deleted == 1) return;
  auto status = store::document_status(*c, k, id, company_id);
  if (!status) throw AppError::not_found();
  throw AppError::validation(fill(texts(k).not_deletable, *status));
}

}  // namespace tavorin::orders
