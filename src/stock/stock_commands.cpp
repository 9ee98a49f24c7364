// The stock commands: manual receipts and issues, stock locations, the stock
// queries and the cost method of a product, transfers, and the movement
// documents of the audit file.
#include <algorithm>
#include <map>
#include <regex>
#include <tuple>

#include "commands/families.h"
#include "db/row.h"
#include "ledger/journal_documents.h"
#include "stock/movement_docs.h"
#include "stock/stock_reads.h"
#include "stock/stock_store.h"
#include "stock/stock_write.h"
#include "stock/transfers.h"
#include "stock/valuation.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/text.h"
#include "support/text_limits.h"
#include "products/product_stock.h"
#include "products/products.h"

namespace tavorin::cmd {

namespace {

using stock::Dir;
using support::Decimal;

// JSON null tells the caller that the movement was recorded without a warning.
Json warning_json(const std::optional<std::string>& w) { return w ? Json(*w) : Json(nullptr); }

// The document types whose rows the program writes and keeps itself (a
// transfer's pair, a delivery note, a dismantling, a production, a stock
// count): a movement typed by hand under one of them would be taken for
// theirs, revalued or removed with them.
void check_manual_movement(const stock::StockMovementInput& in) {
  // Both lengths are checked before the early return below, so a long reference is refused even
  // when no type was given.
  text::check_max_chars(in.doc_type, text::kMaxSeries, "Tip document");
  text::check_max_chars(in.doc_ref, text::kMaxDocNumber, "Referință document");
  if (!in.doc_type) return;
  // Trimming and upper-casing make " aviz " compare equal to "AVIZ", so spacing or case does not
  // get a reserved type through.
  const std::string type = text::ascii_upper(text::trim(*in.doc_type));
  for (const char* owned : {"TRANSFER", "AVIZ", "DEZMEMBRARE", "PRODUCTION", "INVENTORY", "INVOICE"})
    if (type == owned)
      throw AppError::validation("Tipul de document '" + type +
                                 "' este rezervat documentelor generate de program (transfer, aviz, dezmembrare, "
                                 "producție, inventar, descărcarea facturii) — alegeți alt tip pentru o mișcare manuală.");
}

// The check comes first, so a refused document type never reaches record_movement. The same holds
// for issues below.
Json record_stock_receipt(Ctx&, AppState& state, stock::StockMovementInput input) {
  check_manual_movement(input);
  return warning_json(stock::record_movement(*state.pool, input, Dir::In));
}

Json record_stock_issue(Ctx&, AppState& state, stock::StockMovementInput input) {
  check_manual_movement(input);
  return warning_json(stock::record_movement(*state.pool, input, Dir::Out));
}

// ---- stock locations -----------------------------------------------------------------

struct GestiuneInput {
  std::string cod, denumire;
  // An absent optional means two things: create_gestiune fills in a default (or leaves the address
  // empty), while update_gestiune keeps the stored value.
  std::optional<std::string> tip, metoda_evaluare, cont_stoc, adresa;
  std::optional<bool> dispersata;
  // The keys are the camelCase names the caller sends, and the one for dispersata is
  // "dispersataTeritorial". Blank names are not refused here but in checked_names.
  static GestiuneInput decode(const Json& v) {
    args::expect_object(v, "GestiuneInput");
    GestiuneInput g;
    g.cod = args::field<std::string>(v, "cod");
    g.denumire = args::field<std::string>(v, "denumire");
    g.tip = args::field<std::optional<std::string>>(v, "tip");
    g.metoda_evaluare = args::field<std::optional<std::string>>(v, "metodaEvaluare");
    g.cont_stoc = args::field<std::optional<std::string>>(v, "contStoc");
    g.adresa = args::field<std::optional<std::string>>(v, "adresa");
    g.dispersata = args::field<std::optional<bool>>(v, "dispersataTeritorial");
    return g;
  }
};

// Returns the trimmed code and name, which callers must store in place of the raw input. A value
// of spaces alone trims to nothing and is refused like a missing one.
std::pair<std::string, std::string> checked_names(const GestiuneInput& in) {
  std::string cod = text::trim(in.cod);
  if (cod.empty()) throw AppError::validation("Codul gestiunii este obligatoriu.");
  std::string denumire = text::trim(in.denumire);
  if (denumire.empty()) throw AppError::validation("Denumirea gestiunii este obligatorie.");
  return {cod, denumire};
}

// Runs one write and turns a uniqueness failure into a message about the code. The failure is
// known by the word UNIQUE in the SQLite error text, so any unique constraint hit inside `write`
// is reported as a taken code; keep other writes out of it. Other database errors pass through
// unchanged.
template <class F>
void with_code_check(const std::string& cod, F&& write) {
  try {
    write();
  } catch (const db::Error& e) {
    if (std::string(e.what()).find("UNIQUE") != std::string::npos)
      throw AppError::validation("Există deja o gestiune cu codul '" + cod + "'.");
    throw;
  }
}

Json list_gestiuni(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  Json out = Json::array();
  for (const auto& g : stock::store::list_gestiuni(*c, company_id)) out.push_back(stock::store::gestiune_json(g));
  return out;
}

Json create_gestiune(Ctx&, AppState& state, std::string company_id, GestiuneInput input) {
  // The names are checked before the default location is ensured, so refused input has no effect
  // on the locations.
  auto [cod, denumire] = checked_names(input);
  // The default location comes first, so its code is never taken from it.
  stock::ensure_default_gestiune(*state.pool, company_id);
  stock::store::Gestiune g;
  g.id = new_id();
  g.company_id = company_id;
  g.cod = cod;
  g.denumire = denumire;
  g.tip = input.tip.value_or("cantitativ_valorica");
  g.metoda_evaluare = input.metoda_evaluare.value_or("CMP");
  g.cont_stoc = input.cont_stoc.value_or("371");
  g.adresa = input.adresa;
  g.dispersata_teritorial = input.dispersata.value_or(false) ? 1 : 0;
  g.created_at = now_unix();
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    with_code_check(g.cod, [&] { stock::store::insert_gestiune(c, g); });
    // Read back in the same transaction, so the answer shows the row as the table holds it and not
    // as it was put together here.
    auto stored = stock::store::load_gestiune(c, g.id, company_id);
    if (!stored) throw AppError::not_found();
    return stock::store::gestiune_json(*stored);
  });
}

Json update_gestiune(Ctx&, AppState& state, std::string id, std::string company_id, GestiuneInput input) {
  return db::with_transaction(*state.pool, [&](db::Connection& c) {
    // The whole stored row is loaded, changed and written back in one transaction, so fields
    // absent from the input survive and no other write can slip in between and be overwritten.
    auto g = stock::store::load_gestiune(c, id, company_id);
    if (!g) throw AppError::not_found();
    auto [cod, denumire] = checked_names(input);
    g->cod = cod;
    g->denumire = denumire;
    if (input.tip) g->tip = *input.tip;
    if (input.metoda_evaluare) g->metoda_evaluare = *input.metoda_evaluare;
    if (input.cont_stoc) g->cont_stoc = *input.cont_stoc;
    if (input.adresa) g->adresa = *input.adresa;
    // The test is on presence, not on truth: an explicit false writes 0, while an absent value
    // leaves the stored one.
    if (input.dispersata) g->dispersata_teritorial = *input.dispersata ? 1 : 0;
    with_code_check(cod, [&] { stock::store::update_gestiune(c, *g); });
    auto stored = stock::store::load_gestiune(c, id, company_id);
    if (!stored) throw AppError::not_found();
    return stock::store::gestiune_json(*stored);
  });
}

Json delete_gestiune(Ctx&, AppState& state, std::string id, std::string company_id) {
  db::with_transaction(*state.pool, [&](db::Connection& c) {
    auto g = stock::store::load_gestiune(c, id, company_id);
    if (!g) throw AppError::not_found();
    // The default location is refused before its rows are counted, so it stays even when nothing
    // was ever recorded in it.
    if (g->is_default == 1) throw AppError::validation("Gestiunea principală (default) nu poate fi ștearsă.");
    // The count shares the transaction with the delete, so no movement can be recorded in the
    // location between the two.
    if (stock::store::count_gestiune_rows(c, company_id, id) > 0)
      throw AppError::validation("Gestiunea are mișcări de stoc înregistrate și nu poate fi ștearsă.");
    stock::store::delete_gestiune(c, company_id, id);
  });
  return nullptr;
}

Json get_default_gestiune_id(Ctx&, AppState& state, std::string company_id) {
  return stock::ensure_default_gestiune(*state.pool, company_id);
}

// ---- queries and the cost method ------------------------------------------------------------

Json stock_on_hand(Ctx&, AppState& state, std::string company_id, std::string product_id,
                   std::optional<std::string> gestiune_id) {
  auto c = state.pool->acquire();
  // These texts stand for no stock, with six decimals for the quantity and two for the value. With
  // a location, the figures are the last running ones of its card; without one, they come from the
  // product's cached figures, where quantity and value are replaced separately, so one may be
  // missing without losing the other. The answer is the pair [quantity, value].
  std::string q = "0.000000", v = "0.00";
  if (gestiune_id) {
    if (auto f = stock::store::last_figures(*c, company_id, product_id, *gestiune_id)) {
      q = f->first;
      v = f->second;
    }
  } else if (auto f = products::product_cache(*c, company_id, product_id)) {
    if (f->first) q = *f->first;
    if (f->second) v = *f->second;
  }
  return Json::array({q, v});
}

namespace {

// The movement's document as the stock card names it: the registered lookup
// of its document (or of its source), else its kind and the reference typed
// with it, never an id of the program; the row's note when nothing else says it.
std::string movement_document(const stock::store::LedgerView& r,
                              const std::map<std::pair<std::string, std::string>, ledger::JournalDocument>& docs) {
  // Looks up one (type, id) pair and gives an empty string when half of it is missing or the pair
  // is not in `docs`, which sends the caller on to its next choice. The document is copied because
  // its kind may be filled in from the type, and the map is shared by all rows.
  auto named = [&](const std::optional<std::string>& type, const std::optional<std::string>& id) -> std::string {
    if (!type || !id) return {};
    const auto it = docs.find({*type, *id});
    if (it == docs.end()) return {};
    ledger::JournalDocument d = it->second;
    if (d.kind.empty()) d.kind = stock::document_kind(*type);
    return ledger::document_name(d);
  };
  if (auto s = named(r.doc_type, r.doc_ref); !s.empty()) return s;
  if (auto s = named(r.source_type, r.source_id); !s.empty()) return s;
  // Removing record ids can leave nothing of the reference; the note is then tried, and after it
  // the bare kind.
  const std::string ref = r.doc_ref ? ledger::without_record_ids(*r.doc_ref) : std::string();
  const std::string kind = r.doc_type ? stock::document_kind(*r.doc_type) : std::string();
  // A reference typed with its own kind ("BC 7", "NIR 123") is shown as typed.
  auto begins = [&](const std::string& prefix) {
    // An empty prefix is ruled out because every text begins with it, which would drop the kind
    // from references that need it.
    return !prefix.empty() && text::ascii_upper(ref).rfind(text::ascii_upper(prefix), 0) == 0;
  };
  // If the kind reads "Aviz", a reference "12" becomes "Aviz 12", while "aviz 12" stays as typed
  // because the comparison ignores case. The raw document type is tested too, since its wording
  // may differ from the kind shown.
  if (!ref.empty()) return kind.empty() || begins(kind) || begins(r.doc_type.value_or("")) ? ref : kind + " " + ref;
  const std::string note = r.notes ? ledger::without_record_ids(*r.notes) : std::string();
  if (!note.empty()) return note;
  return kind;
}

// A stored sum in units of the last of `dp` decimals (millionths, bani) as
// the decimal the rows add up to.
Decimal units_decimal(std::int64_t units, int dp) {
  const bool negative = units < 0;
  // The sign is taken off in unsigned arithmetic, because negating the smallest 64-bit value as a
  // signed number would overflow.
  std::string digits = std::to_string(negative ? -static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units));
  // Pads so that at least one digit stands before the point. With dp 2, 5 becomes "005" and then
  // "0.05"; with dp 6, -1234567 needs no padding and becomes "-1.234567".
  if (digits.size() <= static_cast<std::size_t>(dp)) digits.insert(0, static_cast<std::size_t>(dp) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(dp), ".");
  return Decimal::parse((negative ? "-" : "") + digits).value();
}

// Over all locations a row's own running figures are its location's; the
// card's balance is the stock of every location after that row: the last
// figures of each location so far, plus the rows kept without a location,
// as the product's stock on hand is added up. It starts from the figures
// before the first row listed.
struct CardBalance {
  // Holds one (quantity, value) pair for each location, the latest running figures seen for it.
  std::map<std::string, std::pair<Decimal, Decimal>> by_location;
  Decimal unlocated_qty, unlocated_value;

  // A location's figures replace its earlier ones, because they are already running totals, while
  // those without a location are added up. With location A at 10, then B at 4, then A at 7, the
  // balance goes 10, 14, 11. Rows must therefore be added in ledger order, as the last one for a
  // location wins.
  void add(const std::optional<std::string>& gestiune_id, std::string_view run_qty, std::string_view run_value) {
    const Decimal q = support::parse_decimal_or_zero(run_qty), v = support::parse_decimal_or_zero(run_value);
    if (gestiune_id) {
      by_location[*gestiune_id] = {q, v};
    } else {
      unlocated_qty = unlocated_qty + q;
      unlocated_value = unlocated_value + v;
    }
  }
  // Rounding is applied once to the total, so the rounding differences of single locations do not
  // add up.
  std::pair<std::string, std::string> figures() const {
    Decimal all_qty = unlocated_qty, all_value = unlocated_value;
    for (const auto& [g, f] : by_location) {
      all_qty = all_qty + f.first;
      all_value = all_value + f.second;
    }
    return {stock::qty_text(all_qty.round_dp(6)), stock::money_text(all_value.round_dp(2))};
  }
};

// Changes both arguments it takes by reference: over all locations each row's running figures are
// overwritten with the balance of the card, and `balance` ends at the last row. On entry `balance`
// must hold the figures before the first row, or every balance listed is off by that amount. For a
// single location the stored figures are shown as they are.
Json card_rows(std::vector<stock::store::LedgerView>& rows, bool all_locations, CardBalance& balance,
               const std::map<std::pair<std::string, std::string>, ledger::JournalDocument>& docs) {
  Json out = Json::array();
  for (auto& r : rows) {
    if (all_locations) {
      balance.add(r.gestiune_id, r.run_qty, r.run_value);
      std::tie(r.run_qty, r.run_value) = balance.figures();
    }
    Json j = Json::object();
    j["id"] = r.id;
    j["entryDate"] = r.entry_date;
    j["direction"] = r.direction;
    j["qty"] = r.qty;
    j["unitCost"] = r.unit_cost;
    j["value"] = r.value;
    j["runQty"] = r.run_qty;
    j["runValue"] = r.run_value;
    j["docType"] = db::json_or_null(r.doc_type);
    j["docRef"] = db::json_or_null(r.doc_ref);
    j["gestiuneId"] = db::json_or_null(r.gestiune_id);
    j["document"] = movement_document(r, docs);
    out.push_back(std::move(j));
  }
  return out;
}

// Gathers both pairs that movement_document may look up, the row's document and its source, so
// that one call names the documents of all the rows. A pair with a missing half is left out, as it
// could not be looked up either.
std::map<std::pair<std::string, std::string>, ledger::JournalDocument> card_documents(
    db::Connection& c, const std::string& company_id, const std::vector<stock::store::LedgerView>& rows) {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& r : rows) {
    if (r.doc_type && r.doc_ref) keys.emplace_back(*r.doc_type, *r.doc_ref);
    if (r.source_type && r.source_id) keys.emplace_back(*r.source_type, *r.source_id);
  }
  return ledger::named_documents(c, company_id, keys);
}

constexpr std::int64_t kMaxCardPage = 1000;

}  // namespace

// Without `limit` every row of the card, in ledger order (what an export
// takes). With it (and `offset`, 0 when absent) one page of them, beside the
// number of rows of the whole card, what came in and went out over all of
// them and the balance after its last row: the page's balances start from
// the stored running figures before it, and no row outside the page is read
// whole.
Json stock_ledger(Ctx&, AppState& state, std::string company_id, std::string product_id,
                  std::optional<std::string> gestiune_id, std::optional<std::int64_t> offset,
                  std::optional<std::int64_t> limit) {
  auto c = state.pool->acquire();
  CardBalance balance;
  // No location means the whole card, where running figures have to be combined across locations;
  // with a location the stored ones serve directly.
  const bool all = !gestiune_id;
  // This form answers with a plain array and ignores `offset`; the paged form answers with an
  // object. The balance may start empty because the list begins at the card's first row.
  if (!limit) {
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    auto rows = stock::store::ledger_view(*c, company_id, product_id, gestiune_id);
    const auto docs = card_documents(*c, company_id, rows);
    // The rows and document names are already in memory, so the read transaction can end before
    // the JSON is built.
    tx.commit();
    return card_rows(rows, all, balance, docs);
  }
  // A negative offset is read as 0. A limit of 5000 is cut to 1000, and 0 or less is raised to 1,
  // so a page request cannot ask for the whole card.
  const std::int64_t from = std::max<std::int64_t>(0, offset.value_or(0));
  const std::int64_t count = std::clamp<std::int64_t>(*limit, 1, kMaxCardPage);
  // One snapshot: the page, the figures before it and the totals agree.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  auto rows = stock::store::ledger_page(*c, company_id, product_id, gestiune_id, from, count);
  const std::vector<std::string> locations =
      all ? stock::store::card_locations(*c, company_id, product_id) : std::vector<std::string>{};
  // The card's totals from its stored sums; only a card with a row they cannot
  // stand for adds up its rows.
  const auto sums = stock::store::card_sums(*c, company_id, product_id, gestiune_id);
  std::int64_t total = 0;
  Decimal in_qty, in_value, out_qty, out_value;
  // Over all locations, rows without one are assumed to exist until the stored sums show
  // otherwise, so a card without usable sums still has them read.
  bool unlocated = all;
  if (sums) {
    total = sums->rows;
    in_qty = units_decimal(sums->in_qty, 6);
    in_value = units_decimal(sums->in_value, 2);
    out_qty = units_decimal(sums->out_qty, 6);
    out_value = units_decimal(sums->out_value, 2);
    if (all) {
      const auto located = stock::store::card_sums(*c, company_id, product_id, std::string());
      // Missing sums count as "there may be some". A stored count of 0 is what spares both reads
      // of unlocated figures below.
      unlocated = !located || located->rows > 0;
    }
  } else {
    // The slow path goes through the amounts of every row of the card, not just the page, since
    // the totals describe the whole card.
    stock::store::for_each_ledger_amount(*c, company_id, product_id, gestiune_id,
                                         [&](std::string_view direction, std::string_view qty, std::string_view value) {
                                           ++total;
                                           const Decimal q = support::parse_decimal_or_zero(qty);
                                           const Decimal v = support::parse_decimal_or_zero(value);
                                           // As in the audit reads, whatever is not "IN" counts as
                                           // going out.
                                           if (direction == "IN") {
                                             in_qty = in_qty + q;
                                             in_value = in_value + v;
                                           } else {
                                             out_qty = out_qty + q;
                                             out_value = out_value + v;
                                           }
                                         });
  }
  // Starting figures are needed just for a later page over all locations: at offset 0 nothing
  // comes before the page, a single location's rows carry their own figures, and an empty page has
  // no first row to measure from. This must run before card_rows, which overwrites the running
  // figures of the rows.
  if (all && from > 0 && !rows.empty()) {
    // A location that gives no figures before the first row adds nothing, which is the same as
    // starting it at zero.
    for (const auto& g : locations)
      if (auto f = stock::store::figures_before(*c, company_id, product_id, g, rows.front()))
        balance.add(g, f->first, f->second);
    // Added one at a time under no location, so that CardBalance sums them instead of keeping the
    // last.
    if (unlocated)
      for (const auto& f : stock::store::unlocated_figures_before(*c, company_id, product_id, rows.front()))
        balance.add(std::nullopt, f.first, f.second);
  }
  // Kept apart from `balance`, which stops at the end of the page: this one is built from the last
  // figures of the whole card, so it does not depend on the page asked for. It comes from the
  // running figures and not from the in and out totals.
  CardBalance closing;
  if (gestiune_id) {
    if (auto f = stock::store::last_figures(*c, company_id, product_id, *gestiune_id))
      closing.add(gestiune_id, f->first, f->second);
  } else {
    for (const auto& g : locations)
      if (auto f = stock::store::last_figures(*c, company_id, product_id, g)) closing.add(g, f->first, f->second);
    if (unlocated)
      for (const auto& f : stock::store::unlocated_figures(*c, company_id, product_id))
        closing.add(std::nullopt, f.first, f.second);
  }
  // Names are looked up for the page's rows alone, and before the commit so that they belong to
  // the same snapshot.
  const auto docs = card_documents(*c, company_id, rows);
  tx.commit();
  Json out = Json::object();
  out["rows"] = card_rows(rows, all, balance, docs);
  // The offset actually used, so a negative request comes back as 0.
  out["offset"] = from;
  out["totalRows"] = total;
  out["inQty"] = stock::qty_text(in_qty.round_dp(6));
  out["inValue"] = stock::money_text(in_value.round_dp(2));
  out["outQty"] = stock::qty_text(out_qty.round_dp(6));
  out["outValue"] = stock::money_text(out_value.round_dp(2));
  const auto [q, v] = closing.figures();
  out["balanceQty"] = q;
  out["balanceValue"] = v;
  return out;
}

Json set_stock_valuation(Ctx&, AppState& state, std::string company_id, std::string product_id, std::string method,
                         std::string stock_account) {
  // Accepts a 3 followed by at least two more digits and nothing else: "371" passes, while "37",
  // "401" and "371.01" are refused.
  static const std::regex account_form("^3[0-9]{2,}$");
  if (!std::regex_match(stock_account, account_form))
    throw AppError::validation("Cont de stoc invalid: '" + stock_account + "'.");
  // The method goes through method_of and back, so what is stored is the program's own name for it
  // and not the caller's spelling.
  const std::string chosen = stock::method_name(stock::method_of(method));
  db::with_transaction(*state.pool, [&](db::Connection& c) {
    stock::ensure_product_exists(c, company_id, product_id);
    // Must be read before the new setting is written, or the account comparison below would find
    // no change.
    const auto before = products::product_valuation(c, company_id, product_id);
    products::set_product_valuation(c, company_id, product_id, chosen, stock_account);
    stock::StockWrite w(c);
    // The flag is true when the stock account changed or when there was no earlier valuation to
    // compare with. The product is touched after its new method is stored, and finish closes the
    // write in the same transaction, so the setting and what follows from it go in together.
    w.touch_product(company_id, product_id, !before || before->stock_account != stock_account);
    w.finish();
  });
  return nullptr;
}

// ---- transfers --------------------------------------------------------------------------------

// A transfer as the screen shows it: the stored row and its product as named
// now, with its code and unit (productName, productCode, productUnit; "",
// null and "" when the product is gone), so the list and the printed slip need
// not read the whole catalogue. Each product is read once a list.
class TransferProducts {
 public:
  // The connection is borrowed and must outlive this object; the company id is copied.
  TransferProducts(db::Connection& c, std::string_view company_id) : c_(c), company_id_(company_id) {}
  Json row(const stock::store::Transfer& t) {
    auto at = products_.find(t.product_id);
    // The map also keeps the blank entry of a product that is gone, so a list with many transfers
    // of it looks for it once.
    if (at == products_.end()) {
      Json p = {{"productName", ""}, {"productCode", nullptr}, {"productUnit", ""}};
      try {
        const auto product = db::get_product_row(c_, t.product_id, company_id_);
        p = {{"productName", product.name}, {"productCode", db::json_or_null(product.code)}, {"productUnit", product.unit}};
      } catch (const AppError& e) {
        // Just a missing product is tolerated and leaves the blanks set above; any other error
        // still fails the command.
        if (e.kind() != AppError::Kind::NotFound) throw;
      }
      at = products_.emplace(t.product_id, std::move(p)).first;
    }
    Json out = stock::store::transfer_json(t);
    // Product fields are laid over the transfer's own, so a key of the same name would be
    // replaced.
    for (const auto& [key, value] : at->second.items()) out[key] = value;
    return out;
  }

 private:
  db::Connection& c_;
  std::string company_id_;
  std::map<std::string, Json, std::less<>> products_;
};

Json transfer_stock(Ctx&, AppState& state, std::string company_id, stock::TransferInput input) {
  // The transfer is made through the pool before a connection is taken here, so this command does
  // not hold one while transfer_stock asks for its own. An error while naming the product comes
  // after the transfer was made.
  const auto made = stock::transfer_stock(*state.pool, company_id, input);
  auto c = state.pool->acquire();
  return TransferProducts(*c, company_id).row(made);
}

Json list_stock_transfers(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  // One object serves the whole list, which is what lets its rows share the products already read.
  TransferProducts named(*c, company_id);
  Json out = Json::array();
  for (const auto& t : stock::store::list_transfers(*c, company_id)) out.push_back(named.row(t));
  return out;
}

Json get_stock_transfer(Ctx&, AppState& state, std::string company_id, std::string id) {
  auto c = state.pool->acquire();
  auto t = stock::store::get_transfer(*c, company_id, id);
  // An id not found for this company is an error and not a null answer.
  if (!t) throw AppError::not_found();
  return TransferProducts(*c, company_id).row(*t);
}

// ---- movement documents -------------------------------------------------------------------------

Json create_stock_movement(Ctx&, AppState& state, std::string company_id, stock::MovementDocInput input) {
  return stock::store::movement_json(stock::create_stock_movement(*state.pool, company_id, input));
}

Json list_stock_movements(Ctx&, AppState& state, std::string company_id, std::string from, std::string to) {
  Json out = Json::array();
  for (const auto& m : stock::list_stock_movements(*state.pool, company_id, from, to))
    out.push_back(stock::store::movement_json(m));
  return out;
}

Json delete_stock_movement(Ctx&, AppState& state, std::string id, std::string company_id) {
  stock::delete_stock_movement(*state.pool, id, company_id);
  return nullptr;
}

// Each list of names must follow the order of the handler's parameters after Ctx. Many of them are
// plain strings, so a swap would compile and pass the wrong values: delete_stock_movement takes
// the id before the company, get_stock_transfer the company before the id.
void register_stock_commands(CommandTable& t) {
  t.add("record_stock_receipt", Mode::Async, record_stock_receipt, {"state", "input"});
  t.add("record_stock_issue", Mode::Async, record_stock_issue, {"state", "input"});
  t.add("list_gestiuni", Mode::Async, list_gestiuni, {"state", "companyId"});
  t.add("create_gestiune", Mode::Async, create_gestiune, {"state", "companyId", "input"});
  t.add("update_gestiune", Mode::Async, update_gestiune, {"state", "id", "companyId", "input"});
  t.add("delete_gestiune", Mode::Async, delete_gestiune, {"state", "id", "companyId"});
  t.add("get_default_gestiune_id", Mode::Async, get_default_gestiune_id, {"state", "companyId"});
  t.add("stock_on_hand", Mode::Async, stock_on_hand, {"state", "companyId", "productId", "gestiuneId"});
  t.add("stock_ledger", Mode::Async, stock_ledger, {"state", "companyId", "productId", "gestiuneId", "offset", "limit"});
  t.add("set_stock_valuation", Mode::Async, set_stock_valuation,
        {"state", "companyId", "productId", "method", "stockAccount"});
  t.add("transfer_stock", Mode::Async, transfer_stock, {"state", "companyId", "input"});
  t.add("list_stock_transfers", Mode::Async, list_stock_transfers, {"state", "companyId"});
  t.add("get_stock_transfer", Mode::Async, get_stock_transfer, {"state", "companyId", "id"});
  t.add("create_stock_movement", Mode::Async, create_stock_movement, {"state", "companyId", "input"});
  t.add("list_stock_movements", Mode::Async, list_stock_movements, {"state", "companyId", "dateFrom", "dateTo"});
  t.add("delete_stock_movement", Mode::Async, delete_stock_movement, {"state", "id", "companyId"});
}

}  // namespace

// Being a namespace-scope object, it hands the register function to the registrar when it is
// constructed, with no call needed in this code.
const FamilyRegistrar kStockFamily("stock", register_stock_commands);

}  // namespace tavorin::cmd
