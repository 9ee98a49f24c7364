#include "inventory/inventory_posting.h"

#include <map>
#include <set>

#include "support/log.h"
#include "db/document_numbers.h"
#include "error/app_error.h"
#include "inventory/inventory.h"
#include "inventory/inventory_figures.h"
#include "inventory/inventory_store.h"
#include "ledger/journal_documents.h"
#include "ledger/posting.h"
#include "products/account_mappings.h"
#include "stock/stock_write.h"
#include "support/ids.h"
#include "support/dates.h"
#include "products/product_stock.h"

namespace tavorin::inventory {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::db::inventory";
constexpr const char* kSeries = "INV";

bool counts(const InventoryLine& l) { return l.imputable == 0 && !stored_decimal(l.diff_value).is_zero(); }

// The note of a session from its lines and the stock rows it owns. A line of
// a product that has its row moves the account by the value the stock engine
// gave that row, so the stock account always equals the stock; a line
// without a product (or whose product is gone) moves it by its difference.
std::vector<AccountChange> note_changes(db::Connection& c, const InventorySession& s,
                                        const std::vector<InventoryLine>& lines) {
  const auto rows = store::session_stock_values(c, s.company_id, s.id);
  // (stock account, counter account) → change; the counter is the product
  // type's expense account while the line's account is the product's.
  std::map<std::pair<std::string, std::string>, Decimal> by_account;
  std::set<std::string> booked;
  for (const auto& l : lines) {
    if (!counts(l)) continue;
    Decimal amount;
    std::string counter = ledger::stock_expense_account(l.account_code);
    if (l.product_id && products::product_exists(c, s.company_id, *l.product_id)) {
      auto row = rows.find(*l.product_id);
      if (row == rows.end() || !booked.insert(*l.product_id).second) continue;
      amount = row->second;
      const auto accounts = db::product_accounts(c, s.company_id, *l.product_id);
      if (accounts.stock_account == l.account_code) counter = accounts.expense_account;
    } else {
      amount = stored_decimal(l.diff_value);
    }
    by_account[{l.account_code, counter}] += amount;
  }
  std::vector<AccountChange> out;
  for (auto& [accounts, amount] : by_account) out.push_back({accounts.first, amount, accounts.second});
  return out;
}

// The register says what the books say: each product's counting line takes
// the value the engine gave the session's stock rows of the product, and the
// register rows of the session are summed again from the lines.
void write_back_differences(db::Connection& c, const InventorySession& s, std::vector<InventoryLine> lines) {
  const auto posted = store::session_stock_values(c, s.company_id, s.id);
  std::map<std::string, std::vector<std::size_t>> by_product;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (counts(lines[i]) && lines[i].product_id) by_product[*lines[i].product_id].push_back(i);
  bool changed = false;
  for (const auto& [product, at] : by_product) {
    auto it = posted.find(product);
    if (it == posted.end()) continue;
    // The first line takes what the others do not already say.
    Decimal rest = it->second;
    for (std::size_t k = 1; k < at.size(); ++k) rest = rest - stored_decimal(lines[at[k]].diff_value);
    auto& l = lines[at.front()];
    const std::string diff = money_text(rest);
    if (diff == l.diff_value) continue;
    l.diff_value = diff;
    l.value_inventar = money_text(stored_decimal(l.value_contabila) + rest);
    store::set_line_difference(c, l.id, s.id, l.value_inventar, l.diff_value);
    changed = true;
  }
  if (!changed) return;
  for (const auto& g : register_groups(lines))
    store::set_register_difference(c, s.company_id, s.id, recap_text(g.account_code, s.reference_date),
                                   money_text(g.counted_value), money_text(g.difference));
}

void post_note(db::Connection& c, const InventorySession& s, const std::vector<InventoryLine>& lines) {
  const auto changes = note_changes(c, s, lines);
  if (changes.empty()) {
    ledger::delete_source_journal(c, s.company_id, "INVENTORY", s.id);
    return;
  }
  ledger::GlPosting h;
  h.company_id = s.company_id;
  const std::string number = s.full_number();
  // The journal's code, as every document's journal has one; the count itself
  // is named by its number. (A code made of the count's id read as a
  // document number whenever its eight hex digits happened to be all digits.)
  h.journal_id = "INV";
  h.journal_type = "MEM";
  h.source_type = "INVENTORY";
  h.source_id = s.id;
  h.transaction_date = s.reference_date;
  h.description = "Diferențe inventar " + (number.empty() ? std::string() : number + " ") + "din " +
                  dates::iso_to_ro_date(s.reference_date) + " — neimputabil";
  ledger::post_gl_journal(c, h, inventory_note_lines(changes));
}

void rebuild_owned_notes(db::Connection& c, const std::vector<stock::RevaluedRow>& rows) {
  std::set<std::pair<std::string, std::string>> sessions;
  for (const auto& r : rows)
    if (r.source_id) sessions.emplace(r.company_id, *r.source_id);
  for (const auto& [company, session] : sessions) rebuild_inventory_note(c, company, session);
}

const stock::OwnerHookRegistrar kInventoryOwner("INVENTORY", rebuild_owned_notes);

}  // namespace

void rebuild_inventory_note(db::Connection& c, std::string_view company_id, std::string_view session_id) {
  auto s = store::find_session(c, session_id, company_id);
  // Rows of a session that is gone keep their value in stock; nothing books
  // them any more than before.
  if (!s) return;
  post_note(c, *s, store::session_lines(c, s->id));
}

void post_inventory_diffs(db::Pool& pool, std::string_view session_id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    auto s = load_inventory_session(c, session_id, company_id);
    if (!s.finalized())
      throw AppError::validation("Postarea diferențelor este permisă doar pentru sesiuni FINALIZATE.");
    const auto lines = store::session_lines(c, s.id);
    bool any = false;
    for (const auto& l : lines) {
      if (l.imputable != 0) {
        log::warn(kTarget,
                  "INVENTORY GL: linie imputabilă — postarea 461/4282 = 7588 + 4427 este DEFERITĂ; postați "
                  "manual via nota manuală (Contabilitate → Note manuale).",
                  {{"line_id", l.id}});
        continue;
      }
      any = any || counts(l);
    }
    if (!any) return;

    // Differences land where they were counted: the session's location. A
    // count of all locations takes a shortage from the locations that hold
    // the product (largest quantity first) and puts a surplus in the default one.
    auto where = session_gestiune_id(c, s);
    const std::string location = where ? *where : stock::ensure_default_gestiune(c, company_id);

    // One row per product, for the product's net counted difference; a
    // product that already has its row from this session gets none.
    struct Net {
      Decimal qty, value, unit_price;
    };
    std::map<std::string, Net> per_product;
    std::vector<std::string> order;
    for (const auto& l : lines) {
      if (!counts(l) || !l.product_id) continue;
      const Decimal q = stored_decimal(l.qty_faptic) - stored_decimal(l.qty_scriptic);
      if (q.is_zero()) continue;
      auto [it, fresh] = per_product.try_emplace(*l.product_id);
      if (fresh) {
        order.push_back(*l.product_id);
        it->second.unit_price = stored_decimal(l.unit_price);
      }
      it->second.qty += q;
      it->second.value += stored_decimal(l.diff_value);
    }
    stock::StockWrite w(c);
    for (const auto& product : order) {
      const auto& n = per_product[product];
      if (n.qty.is_zero() || n.value.is_zero()) continue;
      if (!products::product_exists(c, company_id, product)) continue;
      if (store::session_has_stock_row(c, company_id, s.id, product)) continue;
      const bool receipt = !n.qty.is_negative();
      // The count takes its number with its first row into stock, on this
      // transaction, so the counts that moved stock are numbered without gaps.
      if (s.number <= 0) {
        const auto taken = db::take_document_number(c, company_id, db::DocumentCounter::StockCount);
        if (taken.outcome == db::TakenDocumentNumber::Outcome::NoCompany) throw AppError::not_found();
        if (taken.outcome == db::TakenDocumentNumber::Outcome::Exhausted)
          throw AppError::validation(db::kDocumentNumbersExhausted);
        s.series = kSeries;
        s.number = taken.number;
        store::set_session_number(c, s.id, company_id, kSeries, taken.number);
      }
      auto add = [&](const std::string& gestiune, const Decimal& qty) {
        stock::NewStockRow r;
        r.company_id = std::string(company_id);
        r.product_id = product;
        r.gestiune_id = gestiune;
        r.entry_date = s.reference_date;
        r.receipt = receipt;
        r.qty = qty;
        r.unit_cost = n.unit_price;
        r.doc_type = "TRANSFER";
        r.source_type = "INVENTORY";
        r.source_id = s.id;
        r.notes = std::string("Ajustare inventar ") + (r.receipt ? "plus" : "minus") + " — inventarul " +
                  s.full_number() + " din " + dates::iso_to_ro_date(s.reference_date);
        w.add_row(r);
      };
      if (receipt || where) {
        add(location, n.qty.abs());
        continue;
      }
      Decimal missing = n.qty.abs();
      for (const auto& [gestiune, held] : store::locations_holding(c, company_id, product, s.reference_date)) {
        if (missing.is_zero()) break;
        const Decimal take = held < missing ? held : missing;
        add(gestiune, take);
        missing = missing - take;
      }
      // More missing than any location holds: the rest leaves the default location.
      if (!missing.is_zero()) add(location, missing);
    }
    // The engine values the rows and calls the session's note back for the
    // ones it changed; the note is posted here as well for a session whose
    // rows were all written before (a re-run) or that has none.
    w.finish();
    write_back_differences(c, s, lines);
    post_note(c, s, store::session_lines(c, s.id));
  });
}

namespace {

// A stock-taking is named by its number (once its differences went into
// stock) and its day.
std::map<std::string, ledger::JournalDocument> session_documents(db::Connection& c, std::string_view company_id,
                                                                 const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto s = store::find_session(c, id, company_id);
    if (!s) continue;
    ledger::JournalDocument d;
    d.kind = "Inventar";
    d.number = s->full_number();
    d.date = s->reference_date;
    out.emplace(id, std::move(d));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"INVENTORY"}, session_documents);

}  // namespace

}  // namespace tavorin::inventory
