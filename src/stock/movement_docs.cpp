/*
 * Decodes, checks, stores, lists and deletes stock movement documents. A creation request passes
 * the length, date and number checks before a transaction opens; the checks that need the database
 * run inside it, just ahead of the inserts. The header goes in before its lines, which carry its
 * id. Creation and deletion both test the period lock on the movement date, and both answer not
 * found when the stored document belongs to another company.
 */
#include "stock/movement_docs.h"

#include "support/text_limits.h"

#include "error/app_error.h"
#include "db/period_locks.h"
#include "ledger/posting.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/text.h"
#include "products/product_stock.h"

namespace tavorin::stock {

namespace {

using OptText = std::optional<std::string>;

std::string line_prefix(std::size_t n) { return "Linia " + std::to_string(n) + ": "; }

// The parsed number is thrown away: this tests only the form of the trimmed text, and the caller
// stores the text as it was sent. n counts from 1, as the user sees the lines.
void check_decimal(std::size_t n, const char* what, const std::string& value) {
  if (!Decimal::parse(text::trim(value)))
    throw AppError::validation(line_prefix(n) + what + " nu este un număr zecimal valid: '" + value + "'.");
}

std::string duplicate_ref_text(const std::string& ref) {
  return "Există deja o mișcare cu referința '" + ref + "' pentru această companie.";
}

// Recognises the failure by the word SQLite puts in its message, "UNIQUE constraint failed", so it
// depends on the error keeping that text.
bool is_unique_failure(const db::Error& e) { return std::string(e.what()).find("UNIQUE") != std::string::npos; }

}  // namespace

// Optional fields stay empty here; their defaults are filled in by create_stock_movement, so a
// decoded line still shows what was left out.
MovementLineInput MovementLineInput::decode(const Json& v) {
  args::expect_object(v, "StockMovementLineInput");
  MovementLineInput l;
  l.product_id = args::field<OptText>(v, "productId");
  l.product_code = args::field<std::string>(v, "productCode");
  l.account_id = args::field<OptText>(v, "accountId");
  l.customer_id = args::field<OptText>(v, "customerId");
  l.supplier_id = args::field<OptText>(v, "supplierId");
  l.quantity = args::field<std::string>(v, "quantity");
  l.unit_of_measure = args::field<OptText>(v, "unitOfMeasure");
  l.uom_conv_factor = args::field<OptText>(v, "uomConvFactor");
  l.book_value = args::field<OptText>(v, "bookValue");
  l.movement_subtype = args::field<std::string>(v, "movementSubtype");
  l.comments = args::field<OptText>(v, "comments");
  return l;
}

MovementDocInput MovementDocInput::decode(const Json& v) {
  args::expect_object(v, "StockMovementInput");
  MovementDocInput in;
  in.movement_ref = args::field<std::string>(v, "movementRef");
  in.movement_date = args::field<std::string>(v, "movementDate");
  in.posting_date = args::field<OptText>(v, "postingDate");
  in.movement_type = args::field<std::string>(v, "movementType");
  in.direction = args::field<OptText>(v, "direction");
  in.document_type = args::field<OptText>(v, "documentType");
  in.document_number = args::field<OptText>(v, "documentNumber");
  in.source_type = args::field<OptText>(v, "sourceType");
  in.source_id = args::field<OptText>(v, "sourceId");
  in.notes = args::field<OptText>(v, "notes");
  in.lines = args::field<std::vector<MovementLineInput>>(v, "lines");
  return in;
}

store::Movement create_stock_movement(db::Pool& pool, const std::string& company_id, const MovementDocInput& in) {
  if (in.lines.empty()) throw AppError::validation("O mișcare de stoc trebuie să aibă cel puțin o linie.");
  text::check_max_chars(in.movement_ref, text::kMaxDocNumber, "Referința mișcării");
  text::check_max_chars(in.movement_type, text::kMaxSeries, "Tipul mișcării");
  text::check_max_chars(in.document_type, text::kMaxSeries, "Tip document");
  text::check_max_chars(in.document_number, text::kMaxDocNumber, "Număr document");
  text::check_max_chars(in.source_type, text::kMaxSeries, "Tip sursă");
  text::check_max_chars(in.source_id, text::kMaxDocNumber, "Sursă");
  text::check_max_chars(in.notes, text::kMaxNote, "Observații");
  for (std::size_t i = 0; i < in.lines.size(); ++i) {
    const std::string at = " (linia " + std::to_string(i + 1) + ")";
    text::check_max_chars(in.lines[i].comments, text::kMaxNote, "Comentarii" + at);
    text::check_max_chars(in.lines[i].unit_of_measure, text::kMaxSeries, "U.M." + at);
  }
  const std::string date = checked_movement_date(in.movement_date);
  // Without a posting date the movement date stands in, already checked. A posting date that was
  // sent is validated under its own label.
  const std::string posting =
      in.posting_date ? ledger::validate_iso_date("Data înregistrării", *in.posting_date) : date;
  for (std::size_t i = 0; i < in.lines.size(); ++i) {
    const auto& l = in.lines[i];
    check_decimal(i + 1, "cantitatea", l.quantity);
    if (l.uom_conv_factor) check_decimal(i + 1, "factorul de conversie", *l.uom_conv_factor);
    if (l.book_value) check_decimal(i + 1, "valoarea contabilă", *l.book_value);
  }

  store::Movement m;
  m.id = new_id();
  m.company_id = company_id;
  m.movement_ref = in.movement_ref;
  m.movement_date = date;
  m.posting_date = posting;
  m.movement_type = in.movement_type;
  m.direction = in.direction.value_or("IN");
  m.document_type = in.document_type;
  m.document_number = in.document_number;
  m.source_type = in.source_type;
  m.source_id = in.source_id;
  m.notes = in.notes;
  m.created_at = now_unix();
  // Copied rather than read from the clock again, so a new document has equal creation and update
  // times.
  m.updated_at = m.created_at;

  db::with_transaction(pool, [&](db::Connection& c) {
    // Gives the usual duplicate its readable message before anything is written; the catch around
    // the insert gives the same text if the database itself refuses the reference.
    if (store::movement_ref_taken(c, company_id, in.movement_ref))
      throw AppError::validation(duplicate_ref_text(in.movement_ref));
    ledger::ensure_period_unlocked(c, company_id, date, "mișcarea de stoc nu poate fi înregistrată");
    // A line without a product id passes and is stored with its product code alone; an id that is
    // given must exist in this company.
    for (std::size_t i = 0; i < in.lines.size(); ++i)
      if (const auto& p = in.lines[i].product_id; p && !products::product_exists(c, company_id, *p))
        throw AppError::validation(line_prefix(i + 1) + "produsul nu există sau nu aparține companiei.");
    try {
      store::insert_movement(c, m);
    } catch (const db::Error& e) {
      // Only a uniqueness failure is reported as a duplicate reference; other database errors go
      // on unchanged, so they are not mistaken for one.
      if (is_unique_failure(e)) throw AppError::validation(duplicate_ref_text(in.movement_ref));
      throw;
    }
    for (std::size_t i = 0; i < in.lines.size(); ++i) {
      const auto& l = in.lines[i];
      store::MovementLine x;
      x.id = new_id();
      x.movement_id = m.id;
      // Numbered by position in the request, from 1: the third line sent is stored as 3, the
      // number its error messages use too.
      x.line_number = static_cast<std::int64_t>(i + 1);
      x.product_id = l.product_id;
      x.product_code = l.product_code;
      // The defaults here and below replace only a missing value. An empty string that was sent
      // counts as present and is kept, so it does not become "371".
      x.account_id = l.account_id.value_or("371");
      x.customer_id = l.customer_id.value_or("0");
      x.supplier_id = l.supplier_id.value_or("0");
      x.quantity = l.quantity;
      x.unit_of_measure = l.unit_of_measure.value_or("H87");
      x.uom_conv_factor = l.uom_conv_factor.value_or("1");
      x.book_value = l.book_value.value_or("0.00");
      x.movement_subtype = l.movement_subtype;
      x.comments = l.comments;
      store::insert_movement_line(c, x);
    }
  });
  // Read back after the transaction, so the caller gets the document as the database holds it
  // rather than the values built above.
  auto c = pool.acquire();
  auto stored = store::load_movement(*c, m.id);
  if (!stored || stored->company_id != company_id) throw AppError::not_found();
  return *stored;
}

std::vector<store::Movement> list_stock_movements(db::Pool& pool, const std::string& company_id,
                                                  const std::string& from, const std::string& to) {
  auto c = pool.acquire();
  return store::list_movements(*c, company_id, from, to);
}

void delete_stock_movement(db::Pool& pool, const std::string& id, const std::string& company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    auto m = store::load_movement(c, id);
    // The document is loaded by id alone, so its company is compared here; another company's
    // document gets the same answer as a missing one.
    if (!m || m->company_id != company_id) throw AppError::not_found();
    const std::string& d = m->movement_date;
    // The cut below keeps seven bytes, so a shorter date is refused, and so is one whose eighth
    // byte continues a UTF-8 character, which the cut would split.
    if (d.size() < 7 || (d.size() > 7 && text::is_continuation_byte(d[7])))
      throw AppError::validation("Data mișcării invalidă — folosiți formatul AAAA-LL-ZZ.");
    // Year and month, the key of the period lock: "2026-03-15" gives "2026-03". A text of exactly
    // seven bytes is used whole.
    const std::string period = d.substr(0, 7);
    if (db::period_lock_exists(c, company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, company_id, period) +
                                 " — mișcarea de stoc nu poate fi ștearsă.");
    // Zero rows deleted is reported as not found, so the caller is never told of a deletion that
    // did not happen.
    if (store::delete_movement(c, id, company_id) == 0) throw AppError::not_found();
  });
}

}  // namespace tavorin::stock
