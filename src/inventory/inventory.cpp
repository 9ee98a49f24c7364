/*
 * Carries a stock-taking session from its draft to the inventory register. create_session stores a
 * DRAFT, prefill_session fills it with lines from the book stock, update_line_faptic records what
 * was counted, and finalize_session freezes it and writes the register rows. Each change loads the
 * session by id and company inside its own transaction and refuses a finalised one before it
 * writes. Quantities and amounts are kept as texts: they are parsed to Decimal for arithmetic and
 * formatted again before storing.
 */
#include "inventory/inventory.h"

#include "error/app_error.h"
#include "inventory/inventory_figures.h"
#include "inventory/inventory_store.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/text.h"

namespace tavorin::inventory {

namespace {

// The refusal text in create_session spells out the same values, so a new kind has to be added in
// both places. The comparison is exact, and "anual" is refused.
constexpr std::string_view kKinds[] = {"ANUAL", "INCEPERE", "INCETARE", "PREDARE_GESTIUNE", "CALAMITATE"};

// Call this with a session read in the transaction that will write; a status read earlier could be
// out of date by the time of the write.
void ensure_open(const InventorySession& s, const char* refusal) {
  if (s.finalized()) throw AppError::validation(refusal);
}

}  // namespace

Json InventorySession::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["referenceDate"] = reference_date;
  j["fiscalYear"] = fiscal_year;
  j["type"] = type;
  j["gestiune"] = gestiune ? Json(*gestiune) : Json(nullptr);
  j["status"] = status;
  // The members go out as the stored text, not as a parsed array: a session created without any
  // sends the string "[]".
  j["comisieMembers"] = comisie_members;
  j["notes"] = notes ? Json(*notes) : Json(nullptr);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  // A session that has not taken its number yet has an empty full number, which is sent as null
  // and not as an empty text.
  const std::string full = full_number();
  j["fullNumber"] = full.empty() ? Json(nullptr) : Json(full);
  return j;
}

std::string InventorySession::full_number() const { return db::series_number(series.value_or(""), number); }

Json InventoryLine::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["sessionId"] = session_id;
  j["accountCode"] = account_code;
  j["itemName"] = item_name;
  j["um"] = um;
  j["qtyScriptic"] = qty_scriptic;
  j["qtyFaptic"] = qty_faptic;
  j["unitPrice"] = unit_price;
  j["valueContabila"] = value_contabila;
  j["valueInventar"] = value_inventar;
  j["diffValue"] = diff_value;
  j["diffCause"] = diff_cause ? Json(*diff_cause) : Json(nullptr);
  // This is the stored integer, so it is sent as a number, although UpdateLineFapticInput takes it
  // as a boolean.
  j["imputable"] = imputable;
  j["productId"] = product_id ? Json(*product_id) : Json(nullptr);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

Json RegistruInventarEntry::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["fiscalYear"] = fiscal_year;
  j["seqNo"] = seq_no;
  j["recapText"] = recap_text;
  j["valueContabila"] = value_contabila;
  j["valueInventar"] = value_inventar;
  j["diffValue"] = diff_value;
  j["diffCause"] = diff_cause;
  j["sourceSessionId"] = source_session_id ? Json(*source_session_id) : Json(nullptr);
  j["createdAt"] = created_at;
  return j;
}

CreateSessionInput CreateSessionInput::decode(const Json& v) {
  args::expect_object(v, "CreateSessionInput");
  CreateSessionInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.reference_date = args::field<std::string>(v, "referenceDate");
  in.fiscal_year = args::field<std::int64_t>(v, "fiscalYear");
  in.type = args::field<OptText>(v, "type");
  in.gestiune = args::field<OptText>(v, "gestiune");
  in.comisie_members = args::field<OptText>(v, "comisieMembers");
  in.notes = args::field<OptText>(v, "notes");
  return in;
}

UpdateLineFapticInput UpdateLineFapticInput::decode(const Json& v) {
  args::expect_object(v, "UpdateLineFapticInput");
  UpdateLineFapticInput in;
  in.line_id = args::field<std::string>(v, "lineId");
  in.session_id = args::field<std::string>(v, "sessionId");
  in.company_id = args::field<std::string>(v, "companyId");
  // The quantity stays text here; update_line_faptic parses it, so a bad number is refused there
  // with its own message.
  in.qty_faptic = args::field<std::string>(v, "qtyFaptic");
  in.diff_cause = args::field<OptText>(v, "diffCause");
  in.imputable = args::field<std::optional<bool>>(v, "imputable");
  return in;
}

InventorySession load_inventory_session(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto s = store::find_session(c, id, company_id);
  if (!s) throw AppError::not_found();
  return std::move(*s);
}

InventorySession load_inventory_session(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_inventory_session(*c, id, company_id);
}

std::vector<InventoryLine> list_session_lines(db::Connection& c, std::string_view session_id,
                                              std::string_view company_id) {
  // Called only for its NotFound: the query for the lines takes no company, so without this check
  // any session id would give its lines.
  load_inventory_session(c, session_id, company_id);
  return store::session_lines(c, session_id);
}

std::vector<InventoryLine> list_session_lines(db::Pool& pool, std::string_view session_id,
                                              std::string_view company_id) {
  auto c = pool.acquire();
  return list_session_lines(*c, session_id, company_id);
}

// Blank text counts as no location, while a name that matches nothing is refused. Returning none
// for an unknown name instead would silently widen the count to all locations.
std::optional<std::string> session_gestiune_id(db::Connection& c, const InventorySession& s) {
  if (!s.gestiune) return std::nullopt;
  const std::string name = text::trim(*s.gestiune);
  if (name.empty()) return std::nullopt;
  auto id = store::find_gestiune(c, s.company_id, name);
  if (!id) throw AppError::validation("Gestiunea '" + *s.gestiune + "' nu există în companie.");
  return id;
}

// The date and the kind are checked before the transaction opens, so bad input of that sort never
// reaches the database.
InventorySession create_session(db::Pool& pool, const CreateSessionInput& in) {
  InventorySession s;
  // Stored trimmed: the date is compared with stock dates and printed in the
  // register, where surrounding spaces would only mislead.
  s.reference_date = ledger::validate_iso_date("Data de referință", in.reference_date);
  s.type = in.type.value_or("ANUAL");
  bool known = false;
  for (auto k : kKinds) known = known || s.type == k;
  if (!known)
    throw AppError::validation("Tip inventariere invalid: " + s.type +
                               ". Valori: ANUAL|INCEPERE|INCETARE|PREDARE_GESTIUNE|CALAMITATE");
  s.id = new_id();
  s.company_id = in.company_id;
  s.fiscal_year = in.fiscal_year;
  s.gestiune = in.gestiune;
  s.status = "DRAFT";
  s.comisie_members = in.comisie_members.value_or("[]");
  s.notes = in.notes;
  s.created_at = s.updated_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Called for its refusal only; the id is dropped and the session keeps the text as given.
    // prefill_session resolves that text again and can therefore still refuse it later.
    session_gestiune_id(c, s);
    store::insert_session(c, s);
    return load_inventory_session(c, s.id, s.company_id);
  });
}

void delete_session(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // The check and the delete share one transaction, so the session cannot be finalised between
    // them.
    ensure_open(load_inventory_session(c, id, company_id), "Sesiunea finalizată nu poate fi ștearsă.");
    store::delete_session(c, id, company_id);
  });
}

std::vector<InventoryLine> prefill_session(db::Pool& pool, std::string_view session_id,
                                           std::string_view company_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto s = load_inventory_session(c, session_id, company_id);
    ensure_open(s, "Sesiunea finalizată nu poate fi re-pre-completată.");
    const auto where = session_gestiune_id(c, s);
    const auto positions = store::book_positions(c, company_id, where, s.reference_date);
    // The old lines go with any counts entered in them, so running the prefill again starts the
    // count afresh.
    store::delete_session_lines(c, session_id);
    const std::int64_t now = now_unix();
    for (const auto& b : positions) {
      const Decimal q = stored_decimal(b.qty);
      // Besides leaving out articles without stock, this keeps a zero divisor away from the price
      // below.
      if (q.is_zero()) continue;
      // The book value is the ledger's value on hand; the price only shows it per unit.
      const Decimal value = stored_decimal(b.value);
      // The price is rounded but the value is not rebuilt from it: 100.00 over 3 pieces shows
      // 33.33 each, and the line still carries 100.00, not 99.99.
      const Decimal price = Decimal::divide(value, q, 2);
      const Decimal v = round_money(value);
      InventoryLine l;
      l.id = new_id();
      l.session_id = std::string(session_id);
      l.account_code = b.stock_account;
      l.item_name = b.name;
      l.um = b.unit;
      // The counted quantity and value start equal to the book ones, so a line nobody touches
      // shows no difference. Only update_line_faptic makes one appear.
      l.qty_scriptic = l.qty_faptic = qty_text(q);
      l.unit_price = money_text(price);
      l.value_contabila = l.value_inventar = money_text(v);
      l.diff_value = "0.00";
      l.product_id = b.product_id;
      l.created_at = l.updated_at = now;
      store::insert_line(c, l);
    }
    return store::session_lines(c, session_id);
  });
}

InventoryLine update_line_faptic(db::Pool& pool, const UpdateLineFapticInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    ensure_open(load_inventory_session(c, in.session_id, in.company_id),
                "Sesiunea finalizată nu poate fi modificată.");
    // Zero is a valid count, meaning that nothing was found; only unreadable and negative texts
    // are refused.
    const auto q = Decimal::parse(text::trim(in.qty_faptic));
    if (!q) throw AppError::validation("Cantitate faptică invalidă.");
    if (q->is_negative()) throw AppError::validation("Cantitatea faptică nu poate fi negativă.");
    // The line is looked up within the session that was just checked, so a line id from another
    // session gives NotFound.
    const auto line = store::find_session_line(c, in.line_id, in.session_id);
    if (!line) throw AppError::not_found();
    // The book quantity, price and book value come from the stored line, and the update below
    // leaves them alone. Counting a line twice therefore gives the same result as entering the
    // last count once.
    const auto v = line_values(stored_decimal(line->qty_scriptic), *q, stored_decimal(line->unit_price),
                               stored_decimal(line->value_contabila));
    // This replaces the whole count: a call without a cause or without the imputable flag clears
    // what an earlier call stored.
    store::CountedUpdate u{qty_text(*q), money_text(v.counted_value), money_text(v.difference), in.diff_cause,
                           in.imputable.value_or(false)};
    store::update_line_counted(c, in.line_id, in.session_id, u, now_unix());
    return *store::find_line(c, in.line_id);
  });
}

// Takes every line as it stands, sums them into groups and gives each group one register row. The
// lines are read in the transaction that changes the status, so the rows match the frozen lines.
InventorySession finalize_session(db::Pool& pool, std::string_view session_id, std::string_view company_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto s = load_inventory_session(c, session_id, company_id);
    if (s.finalized()) throw AppError::validation("Sesiunea este deja finalizată.");
    const auto lines = store::session_lines(c, session_id);
    if (lines.empty())
      throw AppError::validation(
          "Sesiunea nu are linii — pre-completați sau adăugați linii înainte de finalizare.");
    const std::int64_t now = now_unix();
    // Conditional on the status, so of two finalisations only one writes.
    if (store::finalize_session(c, session_id, company_id, now) == 0)
      throw AppError::validation("Sesiunea este deja finalizată.");
    // Read after the status change and in the same transaction, so no other finalisation can take
    // the same numbers. With 4 as the last number, two groups get 5 and 6.
    std::int64_t seq = store::max_register_seq(c, company_id, s.fiscal_year);
    for (const auto& g : register_groups(lines)) {
      RegistruInventarEntry e;
      e.id = new_id();
      e.company_id = std::string(company_id);
      e.fiscal_year = s.fiscal_year;
      e.seq_no = ++seq;
      e.recap_text = recap_text(g.account_code, s.reference_date);
      e.value_contabila = money_text(g.book_value);
      e.value_inventar = money_text(g.counted_value);
      e.diff_value = money_text(g.difference);
      e.diff_cause = g.cause;
      e.source_session_id = std::string(session_id);
      e.created_at = now;
      store::insert_register_entry(c, e);
    }
    // Read again because s was loaded before the update and still has the old status.
    return load_inventory_session(c, session_id, company_id);
  });
}

std::vector<RegistruInventarEntry> list_register(db::Pool& pool, std::string_view company_id,
                                                 std::int64_t fiscal_year) {
  auto c = pool.acquire();
  return store::list_register(*c, company_id, fiscal_year);
}

std::vector<InventorySession> list_sessions(db::Pool& pool, std::string_view company_id,
                                            std::optional<std::int64_t> fiscal_year) {
  auto c = pool.acquire();
  return store::list_sessions(*c, company_id, fiscal_year);
}

}  // namespace tavorin::inventory
