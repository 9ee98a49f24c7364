/*
 * Takes the stocked goods of a sales invoice out of stock, brings them back for a credit note, and
 * keeps one ledger journal per document in step with those rows. The writers share one path: they
 * add or remove rows through a StockWrite, finish it, then call book_goods, which rebuilds the
 * journal from the rows as they stand. The journal is therefore derived data, rebuilt also by the
 * owner hook after a valuation pass and by the month's generation. invoice_stock works out an
 * invoice's state, and discharge_at_validation goes ahead only when that state is "pending".
 */
#include "stock/invoice_discharge.h"

#include <map>
#include <set>

#include "error/app_error.h"
#include "invoices/aviz_links.h"
#include "invoices/invoices.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "products/account_mappings.h"
#include "products/product_stock.h"
#include "products/products.h"
#include "stock/invoice_discharge_store.h"
#include "stock/stock_store.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::stock {

namespace {

namespace ds = discharge_store;

// A line sells a stocked article when it names a catalogue product of the
// company that keeps stock (not a service, not gone).
struct Stocked {
  std::int64_t position = 0;
  std::string product_id, name, unit;
  Decimal quantity;
};

// Filters without refusing: a line that fails a test is left out, so an empty result means the
// invoice sells nothing from stock. Lines of the same product are not merged; each keeps its
// position and later becomes a stock row of its own.
std::vector<Stocked> stocked_lines(db::Connection& c, std::string_view company_id,
                                   const std::vector<db::InvoiceLineItem>& lines) {
  std::vector<Stocked> out;
  for (const auto& l : lines) {
    if (!l.product_id) continue;
    if (!products::product_exists(c, company_id, *l.product_id)) continue;
    const auto accounts = db::product_accounts(c, company_id, *l.product_id);
    if (accounts.is_service || !accounts.uses_stock) continue;
    const Decimal qty = support::parse_decimal_or_zero(l.quantity);
    // Direction is carried by the row's receipt flag, so only quantities above zero may go on. A
    // line of -1 or 0 is dropped here.
    if (qty <= Decimal()) continue;
    out.push_back({l.position, *l.product_id, l.name, l.unit, qty});
  }
  return out;
}

// Missing or blank means no location was chosen, and the callers then pick one per line. Anything
// else is trimmed first and must belong to the company, otherwise a validation error is thrown.
std::optional<std::string> given_location(db::Connection& c, std::string_view company_id,
                                          const std::optional<std::string>& given) {
  if (!given || text::trim(*given).empty()) return std::nullopt;
  const std::string id = text::trim(*given);
  if (!gestiune_of_company(c, company_id, id)) throw AppError::validation(kForeignGestiune);
  return id;
}

// Where a line's product is taken from when no location is asked for.
// `default_id`: the default location's id as it is or will be made.
std::string location_of(db::Connection& c, std::string_view company_id, std::string_view product_id,
                        const std::string& default_id) {
  std::string best;
  Decimal most;
  // The candidates come sorted by id and the comparison below is strict, so of two equal
  // quantities the lower id wins and the choice is repeatable. With A holding 5 and B holding 8
  // the answer is B; if the default location holds 1, it is the default.
  for (const auto& g : ds::locations_of_product(c, company_id, product_id)) {
    const Decimal q = qty_on_hand(c, company_id, product_id, g);
    if (q <= Decimal()) continue;
    // Any quantity above zero is enough for the default location to win, since the line's own
    // quantity is not known here. A line is taken whole from one location, never split.
    if (g == default_id) return g;
    if (best.empty() || q > most) {
      best = g;
      most = q;
    }
  }
  return best.empty() ? default_id : best;
}

// Only reads: while the company has no default location it answers the id built from the
// company's, "gest-default-c1" for a company c1, and creates nothing. That lets invoice_stock name
// a location on a plain read; discharge_invoice calls ensure_default_gestiune before it writes a
// row there.
std::string default_location_id(db::Connection& c, std::string_view company_id) {
  if (const auto id = store::default_gestiune_id(c, company_id)) return *id;
  return "gest-default-" + std::string(company_id);
}

// The invoice's journal of its goods, from its rows as valued now: one pair
// per (stock account, its expense account), D expense / C stock for what left,
// the same in red for what a credit note brought back. None when no value moved.
std::optional<ledger::BuiltJournal> goods_journal(db::Connection& c, std::string_view company_id,
                                                  std::string_view invoice_id) {
  const auto rows = doc_rows(c, company_id, invoice_id);
  // Keyed by (stock account, expense account), so products that share a pair are summed and the
  // entries come out in account order. Issues of 60.00 and 40.00 on 371/607 give one pair: D 607
  // 100.00, C 371 100.00.
  std::map<std::pair<std::string, std::string>, Decimal> by_account;
  std::string date;
  for (const auto& r : rows) {
    if (!r.doc_type || *r.doc_type != kInvoiceDocType) continue;
    const auto p = db::product_accounts(c, company_id, r.product_id);
    const Decimal v = support::parse_decimal_or_zero(r.value);
    // A receipt counts as negative and keeps its sides: goods worth 100.00 that come back give D
    // 607 -100.00 and C 371 -100.00.
    by_account[{p.stock_account, p.expense_account}] += r.receipt ? -v : v;
    // The rows written here for one document all carry the same date, so the first one dates the
    // journal.
    if (date.empty()) date = r.entry_date;
  }
  ledger::BuiltJournal b;
  std::int64_t n = 0;
  for (const auto& [accounts, value] : by_account) {
    // Rounded once per pair, after the sum: two rows of 0.004 make 0.008 and book 0.01, where
    // rounding each row would book nothing. Both entries use the same rounded value, which keeps
    // the journal balanced.
    const Decimal v = value.round_dp(2);
    if (v.is_zero()) continue;
    b.entries.push_back(ledger::plain_gl_entry(++n, accounts.second, v, Decimal()));
    b.entries.push_back(ledger::plain_gl_entry(++n, accounts.first, Decimal(), v));
  }
  if (b.entries.empty()) return std::nullopt;
  std::string number(invoice_id);
  bool credit_note = false;
  // The stock rows can still be booked when the invoice itself is not found; its id then stands in
  // the description instead of the number. Any other error goes on to the caller.
  try {
    const db::Invoice inv = db::load_invoice(c, invoice_id, company_id);
    number = inv.full_number;
    credit_note = inv.storno_of_invoice_id.has_value();
  } catch (const AppError& e) {
    if (e.kind() != AppError::Kind::NotFound) throw;
  }
  // The id is new at each build, so what identifies the journal from one build to the next is its
  // source type together with the document's id.
  b.journal.id = new_id();
  b.journal.company_id = std::string(company_id);
  b.journal.journal_id = "VANZARI";
  b.journal.journal_type = "SALES";
  b.journal.transaction_id = std::string(invoice_id);
  b.journal.transaction_date = date;
  b.journal.description = (credit_note ? "Storno descărcare gestiune factură " : "Descărcare gestiune factură ") + number;
  b.journal.source_type = kInvoiceCogsSource;
  b.journal.source_id = std::string(invoice_id);
  return b;
}

// Makes the stored journal match the rows in either direction: deleted when no value is left,
// replaced whole otherwise. It works from the current rows and not from a difference, so the hook
// and a writer can both call it for the same change.
void book_goods(db::Connection& c, std::string_view company_id, std::string_view invoice_id) {
  auto b = goods_journal(c, company_id, invoice_id);
  if (!b) {
    ledger::delete_source_journal(c, company_id, kInvoiceCogsSource, invoice_id);
    return;
  }
  ledger::replace_gl_journal(c, std::move(b->journal), std::move(b->entries), kStockLockWhat);
}

// The owner of the invoices' rows: every valuation pass that changes one books
// its invoice's journal again, inside the writer's transaction.
void rebook_invoices(db::Connection& c, const std::vector<RevaluedRow>& rows) {
  // A set, so an invoice with several revalued rows is booked once per pass. Rows without a
  // doc_ref name no invoice and are skipped.
  std::set<std::pair<std::string, std::string>> docs;
  for (const auto& r : rows)
    if (r.doc_ref) docs.emplace(r.company_id, *r.doc_ref);
  for (const auto& [company, id] : docs) book_goods(c, company, id);
}

const OwnerHookRegistrar kInvoiceOwner(kInvoiceDocType, rebook_invoices);

// The month's generation books every invoice's goods journal dated in it as
// its rows are valued then (a valuation changed by a later receipt included).
void build_invoice_goods(ledger::JournalRun& run) {
  auto& c = run.read();
  // Chosen by the date and type of the stock rows, so credit notes that returned goods are
  // included. A document whose value comes to zero yields no journal and posts nothing.
  for (const auto& id : ds::documents_dated(c, run.company(), kInvoiceDocType, run.from(), run.to()))
    if (auto b = goods_journal(c, run.company(), id)) run.post(std::move(*b));
}

const ledger::JournalSourceRegistrar kSource(
    {.name = "invoice_goods", .order = 17, .covers = {kInvoiceCogsSource}, .build = build_invoice_goods});

// The registers and the ledger name the journal by its invoice, as the sales journal's.
std::map<std::string, ledger::JournalDocument> goods_documents(db::Connection& c, std::string_view company_id,
                                                               const std::vector<std::string>& ids) {
  // Looked up at each call and not when registering, because static objects of different source
  // files are initialised in no fixed order. If no lookup is registered for invoices, the journals
  // simply get no document.
  if (auto lookup = ledger::journal_document_lookup(kInvoiceDocType)) return (*lookup)(c, company_id, ids);
  return {};
}

const ledger::JournalDocumentRegistrar kDocuments({kInvoiceCogsSource}, goods_documents);

// Whether a line's product was issued by hand under the invoice's number (the
// stock card's "Descărcare" with the number as its document).
bool issued_by_hand(db::Connection& c, std::string_view company_id, const db::Invoice& inv,
                    const std::vector<Stocked>& lines) {
  // The store compares trimmed texts, so a blank number would match manual issues with a blank
  // reference. An invoice without a number therefore never counts as issued by hand.
  if (text::trim(inv.full_number).empty()) return false;
  const auto by_hand = ds::products_issued_by_hand_as(c, company_id, inv.full_number);
  // One matching product is enough to mark the whole invoice, even if its other lines were not
  // issued by hand.
  for (const auto& l : lines)
    if (by_hand.contains(l.product_id)) return true;
  return false;
}

// Wording for the refusal in discharge_invoice. A status not listed here is shown as its raw code.
std::string status_text(std::string_view status) {
  if (status == "DRAFT") return "ciornă";
  if (status == "QUEUED" || status == "SUBMITTED") return "trimisă la ANAF, nevalidată încă";
  if (status == "REJECTED") return "respinsă";
  if (status == "STORNED") return "stornată";
  return std::string(status);
}

}  // namespace

// Writes nothing, yet can throw: for an invoice that is not found or a location of another
// company. Each line shows the present stock of its location without counting the other lines:
// with 10 on hand, lines of 6 and 7 of one product both show 10.
InvoiceStock invoice_stock(db::Connection& c, std::string_view company_id, std::string_view invoice_id,
                           const std::optional<std::string>& gestiune_id) {
  const db::Invoice inv = db::load_invoice(c, invoice_id, company_id);
  InvoiceStock out;
  out.rows = doc_rows(c, company_id, invoice_id);
  const auto lines = stocked_lines(c, company_id, db::list_invoice_lines(c, invoice_id));
  const auto asked = given_location(c, company_id, gestiune_id);
  if (asked) out.gestiune_id = *asked;
  const std::string fallback = default_location_id(c, company_id);
  for (const auto& l : lines) {
    const std::string g = asked ? *asked : location_of(c, company_id, l.product_id, fallback);
    out.lines.push_back({l.position, l.product_id, l.name, l.unit, l.quantity, g,
                         qty_on_hand(c, company_id, l.product_id, g)});
  }
  // The first match wins, so the order matters. A credit note comes before the rows test, or its
  // returned goods would read as "discharged"; the rows come before the lines test, so a
  // discharged invoice stays so even if its products no longer keep stock.
  if (inv.storno_of_invoice_id)
    out.state = "credit_note";
  else if (!out.rows.empty())
    out.state = "discharged";
  else if (lines.empty())
    out.state = "none";
  else if (db::aviz_of_invoice(c, company_id, invoice_id))
    out.state = "aviz";
  else if (inv.status != "VALIDATED")
    out.state = "not_validated";
  else if (issued_by_hand(c, company_id, inv, lines))
    out.state = "by_hand";
  else
    out.state = "pending";
  return out;
}

// Repeats the tests of invoice_stock as refusals, since the state a user saw may have changed
// since. They all come before the first row is added, and on the caller's transaction, so they see
// what that transaction has already written.
std::optional<std::string> discharge_invoice(db::Connection& c, std::string_view company_id,
                                             std::string_view invoice_id,
                                             const std::optional<std::string>& gestiune_id) {
  db::require_transaction(c, "discharge_invoice");
  const db::Invoice inv = db::load_invoice(c, invoice_id, company_id);
  if (inv.storno_of_invoice_id)
    throw AppError::validation("O factură storno nu descarcă gestiunea: mărfurile facturii stornate revin în stoc "
                               "prin stornare.");
  // This is what makes the discharge happen once: rows already filed under the invoice refuse a
  // second run. After take_back_invoice_discharge has removed them, the invoice can be discharged
  // again.
  if (!doc_rows(c, company_id, invoice_id).empty())
    throw AppError::validation("Mărfurile facturii " + inv.full_number + " au fost deja descărcate din gestiune.");
  if (inv.status != "VALIDATED")
    throw AppError::validation("Doar o factură validată descarcă gestiunea (factura " + inv.full_number + " este " +
                               status_text(inv.status) + ").");
  if (db::aviz_of_invoice(c, company_id, invoice_id))
    throw AppError::validation("Mărfurile facturii " + inv.full_number +
                               " au ieșit din gestiune prin avizul de însoțire din care a fost facturată.");
  const auto lines = stocked_lines(c, company_id, db::list_invoice_lines(c, invoice_id));
  if (lines.empty())
    throw AppError::validation("Factura " + inv.full_number + " nu are linii cu articole din stoc.");
  if (issued_by_hand(c, company_id, inv, lines))
    throw AppError::validation("Mărfurile facturii " + inv.full_number +
                               " au fost descărcate manual din fișa de magazie, cu numărul facturii ca document: "
                               "ștergeți descărcarea manuală pentru a le descărca prin factură.");
  const std::string date = checked_movement_date(inv.issue_date);
  const auto asked = given_location(c, company_id, gestiune_id);
  // Looked up at most once, and only when no location was asked for.
  std::optional<std::string> fallback;
  StockWrite w(c);
  for (const auto& l : lines) {
    NewStockRow r;
    r.company_id = std::string(company_id);
    r.product_id = l.product_id;
    if (asked) {
      r.gestiune_id = *asked;
    } else {
      if (!fallback) fallback = default_location_id(c, company_id);
      r.gestiune_id = location_of(c, company_id, l.product_id, *fallback);
      // The fallback may be an id that has no location behind it yet, so the default location is
      // ensured before a row refers to it.
      if (r.gestiune_id == *fallback) r.gestiune_id = ensure_default_gestiune(c, company_id);
    }
    r.entry_date = date;
    r.receipt = false;
    // No cost or value is set on an issue, unlike the receipts in return_credited_goods: an issue
    // is valued by the stock writer.
    r.qty = l.quantity;
    r.doc_type = kInvoiceDocType;
    r.doc_ref = std::string(invoice_id);
    r.source_type = kInvoiceDocType;
    r.source_id = std::string(invoice_id);
    w.add_row(r);
  }
  // Must come before book_goods, which reads the rows' values back to build the journal.
  const WriteOutcome outcome = w.finish();
  // The owner hook booked it if a value changed; booking again covers a pass that changed none.
  book_goods(c, company_id, invoice_id);
  return outcome.warning();
}

// For callers without a transaction of their own: the rows and the journal are committed together
// or not at all.
std::optional<std::string> discharge_invoice(db::Pool& pool, std::string_view company_id,
                                             std::string_view invoice_id,
                                             const std::optional<std::string>& gestiune_id) {
  return db::with_transaction(pool,
                              [&](db::Connection& c) { return discharge_invoice(c, company_id, invoice_id, gestiune_id); });
}

// Serves invoices and credit notes alike, because both file their rows under kInvoiceDocType with
// their own id as doc_ref.
void take_back_invoice_discharge(db::Connection& c, std::string_view company_id, std::string_view invoice_id) {
  db::require_transaction(c, "take_back_invoice_discharge");
  bool any = false;
  for (const auto& r : doc_rows(c, company_id, invoice_id))
    if (r.doc_type && *r.doc_type == kInvoiceDocType) any = true;
  if (!any) return;
  StockWrite w(c);
  w.remove_doc_rows(company_id, invoice_id);
  w.finish();
  // With the rows gone there is no value to book, so this call deletes the journal.
  book_goods(c, company_id, invoice_id);
}

// Mirrors the issue rows of the credited invoice and does not look at the note's own lines: the
// whole discharge comes back, row by row.
void return_credited_goods(db::Connection& c, std::string_view company_id, std::string_view credit_note_id,
                           std::string_view credited_invoice_id, std::string_view note_date) {
  db::require_transaction(c, "return_credited_goods");
  std::vector<DocStockRow> left;
  for (const auto& r : doc_rows(c, company_id, credited_invoice_id))
    if (r.doc_type && *r.doc_type == kInvoiceDocType && !r.receipt) left.push_back(r);
  if (left.empty()) return;
  // Checked only once there is something to return, so the date cannot refuse a note that moves no
  // goods.
  const std::string date = checked_movement_date(note_date);
  StockWrite w(c);
  for (const auto& r : left) {
    NewStockRow in;
    in.company_id = std::string(company_id);
    in.product_id = r.product_id;
    in.gestiune_id = r.gestiune_id;
    in.entry_date = date;
    in.receipt = true;
    in.qty = support::parse_decimal_or_zero(r.qty);
    // Cost and value are copied from the issue, not worked out from the stock on the note's day.
    // Goods issued as 3 at 10.00 return as 30.00 even if the product costs 12.00 by then, so the
    // red journal offsets what the discharge booked.
    in.unit_cost = support::parse_decimal_or_zero(r.unit_cost);
    in.stated_value = support::parse_decimal_or_zero(r.value);
    in.doc_type = kInvoiceDocType;
    // Filed under the note's id, so taking the return back leaves the invoice's own rows alone.
    in.doc_ref = std::string(credit_note_id);
    in.source_type = kInvoiceDocType;
    in.source_id = std::string(credit_note_id);
    w.add_row(in);
  }
  w.finish();
  book_goods(c, company_id, credit_note_id);
}

void discharge_at_validation(db::Connection& c, std::string_view company_id, std::string_view invoice_id) {
  db::require_transaction(c, "discharge_at_validation");
  if (!ds::discharge_at_validation(c, company_id)) return;
  const InvoiceStock s = invoice_stock(c, company_id, invoice_id);
  // The invoice must already be stored as VALIDATED on this connection, or its state is
  // "not_validated" and nothing happens. Credit notes, delivery-note invoices and goods already
  // issued are passed over here quietly, without a logged refusal.
  if (s.state != "pending") return;
  // The validation stands whatever happens to the discharge (ANAF's answer is
  // recorded all the same): a refused or failed discharge is rolled back alone.
  db::Savepoint sp(c, "invoice_discharge");
  try {
    discharge_invoice(c, company_id, invoice_id, std::nullopt);
    // Reached only when the discharge returned normally. After a throw the savepoint stays
    // unreleased, and its rows and journal entries are undone while the caller's transaction goes
    // on.
    sp.release();
  } catch (const AppError& e) {
    log::warn("rovendra_desktop_lib", "The validated invoice's goods stay in stock: the discharge was refused",
              {{"invoice_id", std::string(invoice_id)}, {"reason", e.text()}});
  } catch (const std::exception& e) {
    log::warn("rovendra_desktop_lib", "The validated invoice's goods stay in stock: the discharge failed",
              {{"invoice_id", std::string(invoice_id)}, {"reason", e.what()}});
  }
}

bool discharges_at_validation(db::Connection& c, std::string_view company_id) {
  return ds::discharge_at_validation(c, company_id);
}

void set_discharge_at_validation(db::Pool& pool, std::string_view company_id, bool on) {
  // The store insists on an open transaction for this write, so one is opened around the single
  // statement.
  db::with_transaction(pool, [&](db::Connection& c) { ds::put_discharge_at_validation(c, company_id, on, now_unix()); });
}

std::vector<std::string> stock_shortfall_warnings(db::Connection& c, std::string_view company_id,
                                                  std::string_view invoice_id, const std::vector<StockNeed>& lines) {
  std::vector<std::string> out;
  // A draft that is not saved yet has no id and goes straight to the check of its lines.
  if (!invoice_id.empty()) {
    const auto s = invoice_stock(c, company_id, invoice_id);
    if (s.state == "discharged" || s.state == "aviz" || s.state == "credit_note" || s.state == "by_hand") return out;
  }
  // What the lines take, product by product, against the whole stock of each.
  std::map<std::string, std::pair<std::string, Decimal>> need;
  // Keeps the products in the order the lines name them, since the map sorts by id. Quantities are
  // summed per product: lines of 6 and 7 against a stock of 10 each fit alone, but together need
  // 13 and give one warning.
  std::vector<std::string> order;
  for (const auto& l : lines) {
    if (l.product_id.empty() || l.quantity <= Decimal()) continue;
    if (!products::product_exists(c, company_id, l.product_id)) continue;
    const auto accounts = db::product_accounts(c, company_id, l.product_id);
    if (accounts.is_service || !accounts.uses_stock) continue;
    // On a repeated product try_emplace changes nothing, so the first line's name is the one
    // shown.
    auto [it, fresh] = need.try_emplace(l.product_id, l.name, Decimal());
    if (fresh) order.push_back(l.product_id);
    it->second.second += l.quantity;
  }
  for (const auto& id : order) {
    const auto& [name, qty] = need.at(id);
    const auto cache = products::product_cache(c, company_id, id);
    // A product without a cached quantity counts as having none in stock.
    const Decimal on_hand = cache && cache->first ? support::parse_decimal_or_zero(*cache->first) : Decimal();
    // Taking exactly what is there leaves zero, which is no shortfall.
    if (qty <= on_hand) continue;
    out.push_back("Stocul articolului „" + name + "” ar deveni negativ la descărcarea facturii: în stoc " +
                  support::ro_number(on_hand) + ", pe factură " + support::ro_number(qty) + ".");
  }
  return out;
}

std::vector<UndischargedLine> undischarged_invoice_lines(db::Connection& c, std::string_view company_id,
                                                         std::string_view up_to) {
  std::vector<UndischargedLine> out;
  // Read once for the company, so the loop needs no query per invoice to tell which ones have
  // rows.
  const auto discharged = ds::documents_with_rows(c, company_id, kInvoiceDocType);
  for (const auto& id : db::validated_invoices_selling_products(c, company_id, up_to)) {
    if (discharged.contains(id)) continue;
    const db::Invoice inv = db::load_invoice(c, id, company_id);
    const auto lines = stocked_lines(c, company_id, db::list_invoice_lines(c, id));
    // Skips the invoice as a whole, by the same rule that gives it the state "by_hand".
    if (issued_by_hand(c, company_id, inv, lines)) continue;
    for (const auto& l : lines) out.push_back({id, inv.full_number, inv.issue_date, l.product_id, l.quantity});
  }
  return out;
}

}  // namespace tavorin::stock
