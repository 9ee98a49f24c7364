// The commands of customer orders and of quotes and estimates: creation and
// editing, status, conversion into an invoice, reading, listing and deletion.
#include <cmath>

#include "commands/families.h"
#include "fx/document_rate.h"
#include "orders/orders.h"
#include "orders/orders_store.h"
#include "support/dates.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::cmd {

namespace {

using orders::DocKind;

// ---- what the forms may send ------------------------------------------------------------

// The value as the refusal quotes it: a long paste is cut, so the answer stays small.
std::string quoted(const std::string& v) {
  // The limit counts characters while substr takes a byte position, so char_offset converts it and
  // a letter such as ă is not split. A name of 41 characters shows its first 40 and the ellipsis;
  // one of 40 is quoted whole.
  constexpr std::size_t kShown = 40;
  if (text::char_count(v) <= kShown) return v;
  return v.substr(0, text::char_offset(v, kShown)) + "…";
}

// The word invalidă follows the label, so a label has to be a feminine phrase such as Data
// comenzii. Callers pass the text as it was sent, not the trimmed copy.
[[noreturn]] void refuse_date(const char* label, const std::string& given) {
  throw AppError::validation(std::string(label) + " invalidă: '" + quoted(given) +
                             "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
}

// A date the document needs: a real calendar day, stored trimmed.
std::string required_date(const std::string& given, const char* label) {
  // ' 2024-03-05 ' is returned as 2024-03-05; a blank text is no date and is refused, unlike in
  // optional_date.
  std::string t = text::trim(given);
  if (!dates::parse_date(t)) refuse_date(label, given);
  return t;
}

// A date that may be left out: absent or blank is none.
std::optional<std::string> optional_date(const std::optional<std::string>& given, const char* label) {
  if (!given) return std::nullopt;
  std::string t = text::trim(*given);
  // Blank has to leave before the parse, which would refuse it: a date field left empty is not an
  // error here.
  if (t.empty()) return std::nullopt;
  if (!dates::parse_date(t)) refuse_date(label, *given);
  return t;
}

// A reserved quantity past this is no business figure (the line's own
// quantity and price are checked with its pricing).
constexpr double kMaxReserved = 1e12;

void check_lines(const std::vector<orders::DocLineInput>& lines) {
  for (const auto& l : lines) {
    // Written as "not in range" so that NaN, which fails the comparison, is refused along with the
    // infinities. Both ends are allowed: 1e12 and -1e12 pass, and a line with no reserved quantity
    // is skipped.
    if (l.qty_reserved && !(std::isfinite(*l.qty_reserved) && std::abs(*l.qty_reserved) <= kMaxReserved))
      throw AppError::validation("Cantitatea rezervată de pe linia '" + quoted(l.name) + "' este în afara domeniului permis.");
    text::check_max_chars(l.unit, text::kMaxSeries, "Unitate de măsură");
    text::check_max_chars(l.cost_section, text::kMaxName, "Capitol de cost");
  }
}

void check_common(const std::optional<std::string>& series, const std::optional<std::string>& notes,
                  const std::vector<orders::DocLineInput>& lines) {
  text::check_max_chars(series, text::kMaxSeries, "Serie");
  text::check_max_chars(notes, text::kMaxNote, "Observații");
  check_lines(lines);
}

// Rewrites the dates in place, so it has to run before check_rate, which takes the order date as
// the day of the rate. Edits pass through it too, so an update without a valid order date is
// refused.
void check_order(orders::OrderInput& in) {
  check_common(in.series, in.notes, in.lines);
  in.order_date = required_date(in.order_date, "Data comenzii");
  in.expected_delivery = optional_date(in.expected_delivery, "Data de livrare estimată");
}

// Same contract as check_order, with the issue date as the day of the rate: a blank valid_until
// becomes none, while a blank issue_date is refused.
void check_quote(orders::QuoteInput& in) {
  check_common(in.series, in.notes, in.lines);
  in.issue_date = required_date(in.issue_date, "Data emiterii");
  in.valid_until = optional_date(in.valid_until, "Data de valabilitate");
}

// The rate a document keeps as its text is one the books can compute with: a
// plain decimal, held to the BNR rate of the document's day (orders and
// quotes hold it as a document's rate). Blank is no rate.
void check_rate(AppState& state, std::optional<std::string>& rate, std::string_view currency, std::string_view day,
                std::optional<bool> confirm_rate) {
  if (!rate) return;
  const std::string t = text::trim(*rate);
  if (t.empty()) {
    // Reset rather than left blank, so the functions that store the document receive no rate
    // instead of an empty text.
    rate.reset();
    return;
  }
  const auto d = support::Decimal::parse(t);
  // 0 and -4.97 are numbers but cannot convert an amount, so they are refused together with text
  // that does not parse.
  if (!d || d->is_zero() || d->is_negative())
    throw AppError::validation("Cursul de schimb: '" + (quoted)(*rate) + "' nu este un curs — scrieți-l ca 4.9750.");
  fx::check_typed_rate(*state.pool, "Cursul de schimb", currency, day, *d, fx::TypedRate::Document,
                       confirm_rate.value_or(false));
}

// The currency an edit leaves the document in: the one sent, else the stored one.
template <class Find>
std::string edited_currency(AppState& state, const std::optional<std::string>& sent, Find&& find) {
  // A sent currency avoids the database read. Otherwise a rate of 4.97 sent alone for a stored EUR
  // order is checked against EUR, not RON. The connection's scope ends with this function, before
  // check_rate goes to the same pool.
  if (sent) return *sent;
  auto c = state.pool->acquire();
  const auto stored = find(*c);
  // A document that is not found is not refused here; RON lets the rate check go on, and the
  // update call then gets the same id.
  return stored ? stored->currency : "RON";
}

// The whole argument object of a creation, and the `input` of an edit.
struct CreateOrderArgs {
  // Creation and edit share OrderInput and differ in the decoder; the wrapper type is what selects
  // decode_create or decode_update for a command's argument.
  orders::OrderInput in;
  static CreateOrderArgs decode(const Json& v) { return {orders::OrderInput::decode_create(v)}; }
};
struct UpdateOrderArgs {
  orders::OrderInput in;
  static UpdateOrderArgs decode(const Json& v) { return {orders::OrderInput::decode_update(v)}; }
};
struct CreateQuoteArgs {
  orders::QuoteInput in;
  static CreateQuoteArgs decode(const Json& v) { return {orders::QuoteInput::decode_create(v)}; }
};
struct UpdateQuoteArgs {
  orders::QuoteInput in;
  static UpdateQuoteArgs decode(const Json& v) { return {orders::QuoteInput::decode_update(v)}; }
};

// ---- orders ----------------------------------------------------------------------------

Json create_order(Ctx&, AppState& state, CreateOrderArgs args, std::optional<bool> confirm_rate) {
  check_order(args.in);
  check_rate(state, args.in.exchange_rate, args.in.currency.value_or("RON"), args.in.order_date, confirm_rate);
  return orders::create_order(*state.pool, args.in).to_json();
}

Json update_order(Ctx&, AppState& state, std::string id, std::string company_id, UpdateOrderArgs input,
                  std::optional<bool> confirm_rate) {
  check_order(input.in);
  // With no rate sent there is nothing to check, and the lookup of the stored currency is skipped.
  if (input.in.exchange_rate)
    check_rate(state, input.in.exchange_rate,
               edited_currency(state, input.in.currency,
                               [&](db::Connection& c) { return orders::store::find_order(c, id, company_id); }),
               input.in.order_date, confirm_rate);
  return orders::update_order(*state.pool, id, company_id, input.in).to_json();
}

Json set_order_status(Ctx&, AppState& state, std::string id, std::string company_id, std::string status) {
  return orders::set_order_status(*state.pool, id, company_id, status).to_json();
}

// The company comes before the document here, unlike in the other commands on one order; both are
// strings, so a swapped pair would compile.
Json convert_order_to_invoice(Ctx&, AppState& state, std::string company_id, std::string order_id) {
  return db::write_invoice_json(orders::convert_to_invoice(*state.pool, DocKind::Order, company_id, order_id));
}

JsonReply list_orders(Ctx&, AppState& state, std::string company_id) {
  // The connection stays held until the store has built the list, which goes into the reply as it
  // is.
  auto c = state.pool->acquire();
  return {orders::store::list_orders_json(*c, company_id)};
}

Json get_order(Ctx&, AppState& state, std::string id, std::string company_id) {
  const auto d = orders::fetch_order_with_lines(*state.pool, id, company_id);
  // Starts as an array so that an order without lines answers [] and not null.
  Json lines = Json::array();
  for (const auto& l : d.lines) lines.push_back(l.to_json());
  Json out = Json::object();
  out["order"] = d.order.to_json();
  out["lines"] = std::move(lines);
  return out;
}

Json delete_order(Ctx&, AppState& state, std::string id, std::string company_id) {
  orders::delete_document(*state.pool, DocKind::Order, id, company_id);
  return nullptr;
}

// ---- quotes and estimates --------------------------------------------------------------

Json create_quote(Ctx&, AppState& state, CreateQuoteArgs args, std::optional<bool> confirm_rate) {
  check_quote(args.in);
  check_rate(state, args.in.exchange_rate, args.in.currency.value_or("RON"), args.in.issue_date, confirm_rate);
  return orders::create_quote(*state.pool, args.in).to_json();
}

Json update_quote(Ctx&, AppState& state, std::string id, std::string company_id, UpdateQuoteArgs input,
                  std::optional<bool> confirm_rate) {
  check_quote(input.in);
  if (input.in.exchange_rate)
    check_rate(state, input.in.exchange_rate,
               edited_currency(state, input.in.currency,
                               [&](db::Connection& c) { return orders::store::find_quote(c, id, company_id); }),
               input.in.issue_date, confirm_rate);
  return orders::update_quote(*state.pool, id, company_id, input.in).to_json();
}

Json set_quote_status(Ctx&, AppState& state, std::string id, std::string company_id, std::string status) {
  return orders::set_quote_status(*state.pool, id, company_id, status).to_json();
}

Json convert_quote_to_invoice(Ctx&, AppState& state, std::string company_id, std::string quote_id) {
  // The same conversion as for orders; DocKind tells it which kind of document the id belongs to.
  return db::write_invoice_json(orders::convert_to_invoice(*state.pool, DocKind::Quote, company_id, quote_id));
}

JsonReply list_quotes(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  return {orders::store::list_quotes_json(*c, company_id)};
}

Json get_quote(Ctx&, AppState& state, std::string id, std::string company_id) {
  const auto d = orders::fetch_quote_with_lines(*state.pool, id, company_id);
  Json lines = Json::array();
  for (const auto& l : d.lines) lines.push_back(l.to_json());
  Json out = Json::object();
  out["quote"] = d.quote.to_json();
  out["lines"] = std::move(lines);
  return out;
}

Json delete_quote(Ctx&, AppState& state, std::string id, std::string company_id) {
  orders::delete_document(*state.pool, DocKind::Quote, id, company_id);
  return nullptr;
}

// The names are listed in the order of the handler's parameters after Ctx. Neighbours are often
// strings, so swapping id and companyId here would still compile and send each value to the wrong
// parameter.
void register_order_commands(CommandTable& t) {
  t.add("create_order", Mode::Async, create_order, {"state", "args", "confirmRate"});
  t.add("update_order", Mode::Async, update_order, {"state", "id", "companyId", "input", "confirmRate"});
  t.add("set_order_status", Mode::Async, set_order_status, {"state", "id", "companyId", "status"});
  t.add("convert_order_to_invoice", Mode::Async, convert_order_to_invoice, {"state", "companyId", "orderId"});
  t.add("list_orders", Mode::Async, list_orders, {"state", "companyId"});
  t.add("get_order", Mode::Async, get_order, {"state", "id", "companyId"});
  t.add("delete_order", Mode::Async, delete_order, {"state", "id", "companyId"});
  t.add("create_quote", Mode::Async, create_quote, {"state", "args", "confirmRate"});
  t.add("update_quote", Mode::Async, update_quote, {"state", "id", "companyId", "input", "confirmRate"});
  t.add("set_quote_status", Mode::Async, set_quote_status, {"state", "id", "companyId", "status"});
  t.add("convert_quote_to_invoice", Mode::Async, convert_quote_to_invoice, {"state", "companyId", "quoteId"});
  t.add("list_quotes", Mode::Async, list_quotes, {"state", "companyId"});
  t.add("get_quote", Mode::Async, get_quote, {"state", "id", "companyId"});
  t.add("delete_quote", Mode::Async, delete_quote, {"state", "id", "companyId"});
}

}  // namespace

// A namespace-scope object: its constructor runs during static initialisation and takes the
// register function, so the handlers can stay in the anonymous namespace.
const FamilyRegistrar kOrdersFamily("orders", register_order_commands);

}  // namespace tavorin::cmd
