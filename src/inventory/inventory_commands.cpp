// The commands of stock-taking sessions, the inventory register and the
// posting of counted differences.
#include "commands/families.h"
#include "inventory/inventory.h"
#include "inventory/inventory_posting.h"
#include <map>

#include "stock/invoice_discharge.h"
#include "stock/stock_write.h"
#include "support/dates.h"
#include "support/json_args.h"
#include "support/ro_forms.h"

namespace tavorin::cmd {

namespace {

using support::Decimal;

// Works for any row type with a to_json method; no rows give an empty array, not null.
template <class T>
Json json_list(const std::vector<T>& rows) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(r.to_json());
  return out;
}

Json create_inventory_session(Ctx&, AppState& state, inventory::CreateSessionInput input) {
  return inventory::create_session(*state.pool, input).to_json();
}

// The company id travels with the session id, so a session of another company is answered as not
// found.
Json get_inventory_session(Ctx&, AppState& state, std::string id, std::string company_id) {
  return inventory::load_inventory_session(*state.pool, id, company_id).to_json();
}

Json list_inventory_sessions(Ctx&, AppState& state, std::string company_id,
                             std::optional<std::int64_t> fiscal_year) {
  return json_list(inventory::list_sessions(*state.pool, company_id, fiscal_year));
}

Json delete_inventory_session(Ctx&, AppState& state, std::string id, std::string company_id) {
  inventory::delete_session(*state.pool, id, company_id);
  // Becomes a JSON null: success carries no data, and a refusal leaves as an exception.
  return nullptr;
}

// These are the plain lines; the undischarged invoices and the shortage note come only from
// list_inventory_lines.
Json prefill_inventory_session(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  return json_list(inventory::prefill_session(*state.pool, session_id, company_id));
}

// Each counted article with the validated invoices dated up to the count that
// sold it and never took it out of stock: a shortage of goods sold is no loss,
// and the line says so before it is written off.
Json list_inventory_lines(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  // One connection serves all three reads below; the overloads that take the pool would acquire
  // one for each call.
  auto c = state.pool->acquire();
  // Needed for its reference date, which limits the invoices looked up below.
  const auto session = inventory::load_inventory_session(*c, session_id, company_id);
  const auto lines = inventory::list_session_lines(*c, session_id, company_id);
  // Grouped by product first, so the invoices are queried once and not once for each line.
  std::map<std::string, std::vector<stock::UndischargedLine>> sold;
  for (auto& u : stock::undischarged_invoice_lines(*c, company_id, session.reference_date))
    sold[u.product_id].push_back(std::move(u));
  Json out = Json::array();
  for (const auto& l : lines) {
    Json j = l.to_json();
    Json invoices = Json::array();
    // Adds up the quantities of all invoices of this article for the note: invoices of 2 and 1
    // pieces give 3, with both named in the list.
    Decimal qty;
    std::string names;
    // A line without a product cannot be matched to invoices, so it keeps an empty array and gets
    // no note.
    if (l.product_id)
      if (auto it = sold.find(*l.product_id); it != sold.end())
        for (const auto& u : it->second) {
          Json x = Json::object();
          x["invoiceId"] = u.invoice_id;
          x["fullNumber"] = u.full_number;
          x["issueDate"] = u.issue_date;
          x["quantity"] = stock::qty_text(u.quantity);
          invoices.push_back(std::move(x));
          qty += u.quantity;
          names += (names.empty() ? "" : ", ") + u.full_number + " din " + dates::iso_to_ro_date(u.issue_date) + " (" +
                   support::ro_number(u.quantity) + ")";
        }
    // Compared as decimals because as texts "9" would sort after "10". An unreadable quantity
    // counts as zero.
    const bool shortage =
        support::parse_decimal_or_zero(l.qty_faptic) < support::parse_decimal_or_zero(l.qty_scriptic);
    j["undischargedInvoices"] = std::move(invoices);
    // The note needs both a shortage and an invoice. With 10 in the books, 7 counted and 3 sold
    // but not taken out, it appears; with 10 counted it is null, though the invoices are still
    // listed.
    j["shortageNote"] = shortage && !names.empty()
                            ? Json("Lipsa cuprinde mărfuri facturate și nedescărcate din gestiune (" +
                                   support::ro_number(qty) + "): " + names +
                                   ". Descărcați facturile înainte de a înregistra lipsa.")
                            : Json(nullptr);
    out.push_back(std::move(j));
  }
  return out;
}

Json update_inventory_line_faptic(Ctx&, AppState& state, inventory::UpdateLineFapticInput input) {
  return inventory::update_line_faptic(*state.pool, input).to_json();
}

Json finalize_inventory_session(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  return inventory::finalize_session(*state.pool, session_id, company_id).to_json();
}

Json list_registru_inventar(Ctx&, AppState& state, std::string company_id, std::int64_t fiscal_year) {
  return json_list(inventory::list_register(*state.pool, company_id, fiscal_year));
}

Json post_inventory_diffs(Ctx&, AppState& state, std::string session_id, std::string company_id) {
  // The namespace has to be written out: the bare name would find this command, not the function
  // that posts.
  inventory::post_inventory_diffs(*state.pool, session_id, company_id);
  return nullptr;
}

// Each list names the handler's parameters after Ctx, in their order. Two neighbouring ids are
// both strings, so swapping their names would still compile and pass the wrong value to each. An
// added parameter needs its name at the same position.
void register_inventory_commands(CommandTable& t) {
  t.add("create_inventory_session", Mode::Async, create_inventory_session, {"state", "input"});
  t.add("get_inventory_session", Mode::Async, get_inventory_session, {"state", "id", "companyId"});
  t.add("list_inventory_sessions", Mode::Async, list_inventory_sessions, {"state", "companyId", "fiscalYear"});
  t.add("delete_inventory_session", Mode::Async, delete_inventory_session, {"state", "id", "companyId"});
  t.add("prefill_inventory_session", Mode::Async, prefill_inventory_session, {"state", "sessionId", "companyId"});
  t.add("list_inventory_lines", Mode::Async, list_inventory_lines, {"state", "sessionId", "companyId"});
  t.add("update_inventory_line_faptic", Mode::Async, update_inventory_line_faptic, {"state", "input"});
  t.add("finalize_inventory_session", Mode::Async, finalize_inventory_session,
        {"state", "sessionId", "companyId"});
  t.add("list_registru_inventar", Mode::Async, list_registru_inventar, {"state", "companyId", "fiscalYear"});
  t.add("post_inventory_diffs", Mode::Async, post_inventory_diffs, {"state", "sessionId", "companyId"});
}

}  // namespace

// Constructed with the program's static objects, it hands over the register function under the
// family's name; no call in this code does so explicitly.
const FamilyRegistrar kInventoryFamily("inventory", register_inventory_commands);

}  // namespace tavorin::cmd
