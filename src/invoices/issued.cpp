#include "invoices/issued.h"

#include <chrono>
#include <thread>

#include "advances/advance_reads.h"
#include "advances/advances.h"
#include "stock_documents/stock_documents.h"
#include "db/audit.h"
#include "db/document_numbers.h"
#include "db/period_locks.h"
#include "db/sqlite.h"
#include "fx/document_rate.h"
#include "invoices/invoices_store.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/json_args.h"
#include "support/entry_rules.h"
#include "support/text.h"
#include "companies/companies.h"
#include "ledger/posting.h"
#include "payments/payment_reads.h"
#include "products/product_stock.h"
#include "stock/invoice_discharge.h"

#include <mutex>
#include <set>

namespace tavorin::invoicing {

namespace {

constexpr const char* kPaymentMeans[] = {"10", "20", "30", "42", "48", "49", "57", "58", "59"};

std::string lock_message(db::Connection& c, std::string_view company_id, std::string_view period) {
  return ledger::locked_period_lead(c, company_id, period) +
         " — factura datată în ea nu poate fi modificată. Deblocați perioada pentru a continua.";
}

std::string changed_meanwhile(std::string_view expected, std::string_view found) {
  return "Statusul facturii s-a schimbat între timp (" + std::string(expected) + " → " + std::string(found) +
         "). Reîncărcați factura și reîncercați.";
}

// Inside the write transaction (BEGIN IMMEDIATE): a lock taken after this
// read waits for the write to commit, and one taken before is seen.
void check_period_lock(db::Connection& c, std::string_view company_id, std::string_view issue_date) {
  if (auto period = dates::month_of(issue_date); period && db::period_lock_exists(c, company_id, *period))
    throw AppError::validation(lock_message(c, company_id, *period));
}

std::string checked_payment_means(const std::optional<std::string>& given) {
  const std::string code = given.value_or("30");
  for (auto c : kPaymentMeans)
    if (code == c) return code;
  throw AppError::validation("Cod mod de plată invalid: " + code);
}

// The company's next invoice number free in `series`, inside the caller's
// transaction, so a rollback gives the number back. The company has one
// counter for every series: numbers an import brought in a series other than
// the company's own leave it where it was, so the counter moves past them
// here instead of running into them.
std::int64_t next_invoice_number(db::Connection& c, std::string_view company_id, std::string_view series) {
  for (;;) {
    const auto number = db::take_invoice_number(c, company_id);
    if (!number) throw AppError::validation(kInvoiceNumbersExhausted);
    if (!db::invoice_number_in_use(c, company_id, series, *number)) return *number;
  }
}

// The stored rows of input lines paired with their computed amounts.
std::vector<db::InvoiceLineItem> line_rows(const std::vector<DecimalLineInput>& in, const DocumentTotals& totals,
                                           std::string_view invoice_id) {
  std::vector<db::InvoiceLineItem> out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto& l = in[i];
    db::InvoiceLineItem r;
    r.id = totals.lines[i].id;
    r.invoice_id = std::string(invoice_id);
    r.position = static_cast<std::int64_t>(i + 1);
    r.name = l.name;
    r.description = l.description;
    r.quantity = stored_decimals_value(l.quantity).to_string();
    r.unit = l.unit;
    r.unit_price = stored_decimals_value(l.unit_price).to_string();
    r.vat_rate = stored_vat_rate(l.vat_rate, l.vat_category);
    r.vat_category = l.vat_category;
    r.subtotal_amount = totals.lines[i].subtotal;
    r.vat_amount = totals.lines[i].vat;
    r.total_amount = totals.lines[i].total;
    r.cpv_code = l.cpv_code;
    r.art331_code = l.art331_code;
    r.revenue_kind = l.revenue_kind.value_or("goods");
    r.product_id = l.product_id;
    out.push_back(std::move(r));
  }
  return out;
}

// A line's catalogue product must be one of the company's: its stock is what
// the invoice discharges.
void check_line_products(db::Connection& c, std::string_view company_id, const std::vector<db::InvoiceLineItem>& rows) {
  for (const auto& r : rows)
    if (r.product_id && !products::product_exists(c, company_id, *r.product_id))
      throw AppError::validation("Produsul liniei " + std::to_string(r.position) +
                                 " nu există în catalogul companiei.");
}

// After a conditional update changed nothing: the "changed meanwhile" answer
// when the row is there with another status, NotFound otherwise.
[[noreturn]] void refuse_changed(db::Connection& c, std::string_view id, std::string_view company_id,
                                 std::string_view expected) {
  auto now = db::invoice_status(c, id, company_id);
  if (now && *now != expected) throw AppError::validation(changed_meanwhile(expected, *now));
  throw AppError::not_found();
}

// Whether a given number continues the company's own numbering: its series is
// the company's invoice series (letter case aside), its number text is digits
// alone, and it lies beyond the counter. One that lies too far beyond is refused.
bool continues_numbering(const GivenNumberInvoiceInput& in, std::int64_t number, std::string_view company_series,
                         std::int64_t last) {
  const std::string text_number = text::trim(in.number_text);
  if (text_number.empty() || text_number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (text::ascii_upper(text::trim(in.series)) != text::ascii_upper(text::trim(company_series))) return false;
  if (number <= last) return false;
  if (number - last > kMaxImportedNumberGap) {
    std::string m = kNumberBeyondContinuation;
    auto put = [&](std::string_view key, const std::string& v) {
      if (auto at = m.find(key); at != std::string::npos) m.replace(at, key.size(), v);
    };
    put("{number}", text_number);
    put("{series}", text::trim(in.series));
    put("{last}", std::to_string(last));
    throw AppError::validation(m);
  }
  return true;
}

// A final invoice that states advances is due net of them: its base and VAT
// are the goods' less each advance's own base and VAT (Cod fiscal art. 287:
// the taxable amount is reduced by the advance already taxed). Its lines stay
// the goods' lines; the ledger reverses the advances through their
// settlements.
void net_of_stated_advances(DocumentTotals& t, const std::vector<advances::StatedAdvance>& stated) {
  if (stated.empty()) return;
  Decimal sub = Decimal::parse(t.subtotal).value_or(Decimal{});
  Decimal vat = Decimal::parse(t.vat).value_or(Decimal{});
  Decimal taken;
  for (const auto& a : stated) {
    sub -= a.base;
    vat -= a.vat;
    taken += a.base + a.vat;
  }
  if (sub + vat < Decimal{})
    throw AppError::validation("Avansul dedus (" + taken.round_dp(2).to_fixed(2) +
                               ") depășește valoarea facturii — factura finală nu poate avea total negativ.");
  t.subtotal = sub.round_dp(2).to_string();
  t.vat = vat.round_dp(2).to_string();
  t.total = (sub + vat).round_dp(2).to_string();
}

}  // namespace

CreateInvoiceInput CreateInvoiceInput::decode(const Json& v) {
  args::expect_object(v, "CreateInvoiceInput");
  CreateInvoiceInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.contact_id = args::field<std::string>(v, "contactId");
  in.series = args::field<std::string>(v, "series");
  in.issue_date = args::field<std::string>(v, "issueDate");
  in.due_date = args::field<std::string>(v, "dueDate");
  in.currency = args::field<std::optional<std::string>>(v, "currency");
  in.exchange_rate = args::field<std::optional<double>>(v, "exchangeRate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.payment_means_code = args::field<std::optional<std::string>>(v, "paymentMeansCode");
  in.invoice_kind = args::field<std::optional<std::string>>(v, "invoiceKind");
  in.lines = args::field<std::vector<CreateLineInput>>(v, "lines");
  return in;
}

namespace {
// The row of a draft as the page's input and the computed totals give it (the
// caller sets the checked currency); a new draft and an edited one differ only
// in where series and number come from.
db::NewInvoiceRow draft_row(std::string id, std::string company_id, const std::string& series, std::int64_t number,
                            const InvoiceDraftHeader& in, const DocumentTotals& totals,
                            const std::string& payment_means) {
  db::NewInvoiceRow row;
  row.id = std::move(id);
  row.company_id = std::move(company_id);
  row.contact_id = in.contact_id;
  row.series = series;
  row.number = number;
  row.full_number = db::invoice_full_number(series, number);
  row.issue_date = in.issue_date;
  row.due_date = in.due_date;
  row.exchange_rate = in.exchange_rate;
  row.subtotal_amount = totals.subtotal;
  row.vat_amount = totals.vat;
  row.total_amount = totals.total;
  row.notes = in.notes;
  row.payment_means_code = payment_means;
  return row;
}
}  // namespace

void check_series_date_order(db::Connection& c, std::string_view company_id, std::string_view series,
                             std::int64_t number, std::string_view full_number, std::string_view issue_date) {
  const std::string date = text::trim(issue_date).substr(0, 10);
  if (const auto prev = db::series_neighbour(c, company_id, series, number, true);
      prev && !prev->issue_date.empty() && date < prev->issue_date.substr(0, 10))
    throw AppError::validation("Data facturii " + std::string(full_number) + " (" + dates::iso_to_ro_date(date) +
                               ") este anterioară facturii " + prev->full_number + " din " +
                               dates::iso_to_ro_date(prev->issue_date.substr(0, 10)) +
                               " — facturile unei serii se datează în ordinea numerelor.");
  if (const auto next = db::series_neighbour(c, company_id, series, number, false);
      next && !next->issue_date.empty() && date > next->issue_date.substr(0, 10))
    throw AppError::validation("Data facturii " + std::string(full_number) + " (" + dates::iso_to_ro_date(date) +
                               ") este ulterioară facturii " + next->full_number + " din " +
                               dates::iso_to_ro_date(next->issue_date.substr(0, 10)) +
                               " — facturile unei serii se datează în ordinea numerelor.");
}

void check_series_date_order(db::Connection& c, const db::Invoice& inv) {
  check_series_date_order(c, inv.company_id, inv.series, inv.number, inv.full_number, inv.issue_date);
}

namespace {

// The source's line amounts in place of the arithmetic's, the document's
// totals their sums.
DocumentTotals with_source_amounts(DocumentTotals t, const std::vector<SourceLineAmounts>& src) {
  if (src.size() != t.lines.size()) throw AppError::validation("Sumele din fișier nu corespund liniilor facturii.");
  Decimal sub, vat;
  for (std::size_t i = 0; i < src.size(); ++i) {
    t.lines[i].subtotal = src[i].subtotal.to_string();
    t.lines[i].vat = src[i].vat.to_string();
    t.lines[i].total = (src[i].subtotal + src[i].vat).to_string();
    sub += src[i].subtotal;
    vat += src[i].vat;
  }
  t.subtotal = sub.to_string();
  t.vat = vat.to_string();
  t.total = (sub + vat).to_string();
  return t;
}

}  // namespace

db::Invoice insert_invoice_draft(db::Connection& c, const CreateInvoiceInput& in, bool record_audit) {
  db::require_transaction(c, "insert_invoice_draft");
  const std::vector<DecimalLineInput> lines = checked_decimal_lines(in.lines, in.issue_date);
  DocumentTotals totals = compute_document_totals(lines, in.issue_date);
  if (in.source_amounts) totals = with_source_amounts(std::move(totals), *in.source_amounts);
  const std::string payment_means = checked_payment_means(in.payment_means_code);
  const std::optional<std::string> currency = entry::checked_currency(in.currency);
  const std::string kind = in.invoice_kind.value_or("standard");
  if (kind != "standard" && kind != "advance")
    throw AppError::validation("Tip factură invalid: '" + kind + "'. Valori permise: standard, advance.");
  const std::string id = new_id();
  const std::int64_t now = now_unix();
  const auto rows = line_rows(lines, totals, id);

  check_period_lock(c, in.company_id, in.issue_date);
  check_line_products(c, in.company_id, rows);
  const std::int64_t number = next_invoice_number(c, in.company_id, in.series);
  // Crash tests stop here: the counter is raised and no row holds the number yet.
  test_hooks::pause_point("invoice.create.after_number");
  db::NewInvoiceRow row =
      draft_row(id, in.company_id, in.series, number, in, totals, payment_means);
  check_series_date_order(c, in.company_id, in.series, number, row.full_number, in.issue_date);
  row.currency = currency.value_or("RON");
  row.invoice_kind = kind;
  row.created_at = now;
  db::insert_invoice_row(c, row);
  for (const auto& r : rows) db::insert_invoice_line(c, r);
  db::insert_invoice_event(c, id, "CREATED", "Factură creată ca ciornă", now);
  if (record_audit) {
    // Under a savepoint: a refused audit row leaves the draft's rows alone.
    db::Savepoint sp(c, "invoice_audit");
    db::insert_audit_log(c, "invoice_created", "invoice", id, in.company_id, std::nullopt);
    sp.release();
  }
  return db::load_invoice_by_id(c, id);
}

namespace {

// A document brought from another program carries money as money is
// written: two decimals for every amount ("35.00", not "35"), and a price at
// least two ("10.50", "0.125"). The values are those of the arithmetic or of
// the source; only their text is padded.
DocumentTotals in_money_form(DocumentTotals t) {
  auto money = [](const std::string& v) { return Decimal::parse(v).value_or(Decimal{}).to_fixed(2); };
  for (auto& l : t.lines) {
    l.subtotal = money(l.subtotal);
    l.vat = money(l.vat);
    l.total = money(l.total);
  }
  t.subtotal = money(t.subtotal);
  t.vat = money(t.vat);
  t.total = money(t.total);
  return t;
}

// A draft's row and lines as a given number makes them.
struct GivenRows {
  db::NewInvoiceRow row;
  std::vector<db::InvoiceLineItem> lines;
  bool continues = false;  // the number continues the company's own numbering
};

std::string price_in_money_form(const Decimal& stored) {
  return stored.scale() < 2 ? stored.to_fixed(2) : stored.to_string();
}

// The rows of a draft with a given number, after insert_invoice_with_number's
// checks in their order: `locked` answers whether a month is locked, `taken`
// whether the series and number are the company's already, `continues` whether
// the number continues the company's numbering (or refuses it).
template <class Locked, class Taken, class Continues>
GivenRows given_number_rows(db::Connection& c, const GivenNumberInvoiceInput& in, std::int64_t number,
                            Locked&& locked, Taken&& taken, Continues&& continues) {
  if (number < 1) throw AppError::validation(kInvoiceNumberBelowOne);
  DocumentTotals totals = compute_document_totals(in.lines, in.issue_date);
  if (in.source_amounts) totals = with_source_amounts(std::move(totals), *in.source_amounts);
  totals = in_money_form(std::move(totals));
  const std::string payment_means = checked_payment_means(in.payment_means_code);
  const std::optional<std::string> currency = entry::checked_currency(in.currency);
  const std::string kind = in.invoice_kind.value_or("standard");
  if (kind != "standard" && kind != "advance")
    throw AppError::validation("Tip factură invalid: '" + kind + "'. Valori permise: standard, advance.");
  GivenRows out;
  const std::string id = new_id();
  out.lines = line_rows(in.lines, totals, id);
  for (std::size_t i = 0; i < out.lines.size(); ++i)
    out.lines[i].unit_price = price_in_money_form(stored_decimals_value(in.lines[i].unit_price));

  if (auto period = dates::month_of(in.issue_date); period && locked(*period))
    throw AppError::validation(lock_message(c, in.company_id, *period));
  if (taken()) throw AppError::validation(kInvoiceNumberTaken);
  out.continues = continues();
  out.row = draft_row(id, in.company_id, in.series, number, in, totals, payment_means);
  if (in.full_number) out.row.full_number = *in.full_number;
  check_series_date_order(c, in.company_id, in.series, number, out.row.full_number, in.issue_date);
  out.row.currency = currency.value_or("RON");
  out.row.invoice_kind = kind;
  return out;
}

}  // namespace

db::Invoice insert_invoice_with_number(db::Connection& c, const GivenNumberInvoiceInput& in, std::int64_t number) {
  db::require_transaction(c, "insert_invoice_with_number");
  GivenRows g = given_number_rows(
      c, in, number, [&](std::string_view period) { return db::period_lock_exists(c, in.company_id, period); },
      [&] { return db::invoice_number_in_use(c, in.company_id, in.series, number); },
      [&] {
        const db::Company company = db::load_company(c, in.company_id);
        return continues_numbering(in, number, company.invoice_series, company.last_invoice_number);
      });
  const std::int64_t now = now_unix();
  g.row.created_at = now;
  db::insert_invoice_row(c, g.row);
  for (const auto& r : g.lines) db::insert_invoice_line(c, r);
  db::insert_invoice_event(c, g.row.id, "CREATED", "Factură importată ca ciornă", now);
  if (g.continues) db::raise_document_number(c, in.company_id, db::DocumentCounter::Invoice, number);
  return db::load_invoice_by_id(c, g.row.id);
}

GivenNumberBatch::GivenNumberBatch(db::Connection& c, std::string company_id)
    : c_(&c), company_id_(std::move(company_id)) {
  const db::Company company = db::load_company(c, company_id_);
  company_series_ = company.invoice_series;
  last_ = company.last_invoice_number;
  db::begin_given_number_drafts(c);
}

bool GivenNumberBatch::period_locked(std::string_view period) {
  if (auto it = locks_.find(period); it != locks_.end()) return it->second;
  const bool locked = db::period_lock_exists(*c_, company_id_, period);
  locks_.emplace(std::string(period), locked);
  return locked;
}

std::optional<IssuedByNumber> GivenNumberBatch::by_number(std::string_view series, std::int64_t number) {
  series_.emplace(series);
  if (auto it = taken_.find({std::string(series), number}); it != taken_.end()) return it->second;
  return issued_invoice_by_number(*c_, company_id_, series, number);
}

std::string GivenNumberBatch::add_draft(const GivenNumberInvoiceInput& in, std::int64_t number,
                                      std::string_view contact_key) {
  if (in.company_id != company_id_) throw AppError::validation("Factura nu este a companiei importului.");
  series_.emplace(in.series);
  GivenRows g = given_number_rows(
      *c_, in, number, [&](std::string_view period) { return period_locked(period); },
      [&] {
        return taken_.contains({in.series, number}) || db::invoice_number_in_use(*c_, company_id_, in.series, number);
      },
      [&] { return continues_numbering(in, number, company_series_, last_); });
  if (g.continues) {
    last_ = std::max(last_, number);
    highest_continuing_ = std::max(highest_continuing_, number);
  }
  db::keep_given_number_draft(*c_, g.row, g.lines, contact_key, new_id());
  ++prepared_;
  taken_[{in.series, number}] = IssuedByNumber{g.row.id, g.row.full_number, g.row.issue_date, g.row.total_amount};
  return g.row.id;
}

std::string GivenNumberBatch::witness(db::Connection& c) const {
  const db::Company company = db::load_company(c, company_id_);
  std::string out = company.invoice_series + "|" + std::to_string(company.last_invoice_number) + "\n";
  for (const auto& [period, _] : locks_)
    out += period + (db::period_lock_exists(c, company_id_, period) ? " locked\n" : " open\n");
  for (const auto& series : series_) out += "series " + series + "\n" + db::issued_series_state(c, company_id_, series);
  return out;
}

void GivenNumberBatch::write(db::Connection& c, const std::map<std::string, std::string>& contacts,
                             std::string_view batch_id) {
  db::require_transaction(c, "GivenNumberBatch::write");
  if (prepared_ == 0) return;
  for (const auto& [key, id] : contacts) db::add_given_number_contact(c, key, id);
  if (db::write_given_number_drafts(c, now_unix(), batch_id) != prepared_)
    throw AppError::other("Facturile pregătite nu au fost scrise toate: partenerul unora lipsește.");
  if (highest_continuing_ > 0)
    db::raise_document_number(c, company_id_, db::DocumentCounter::Invoice, highest_continuing_);
}

void GivenNumberBatch::write_search_rows(db::Connection& c, std::string_view batch_id) const {
  if (prepared_ == 0) return;
  // In pieces of a transaction each, and a writer that waited for the lock
  // gets it before each piece: SQLite's wait for a lock sleeps up to 100 ms
  // between its tries, and taking the lock again at once would keep it
  // waiting through them all. A batch of a few invoices holds the lock too
  // briefly to keep anyone waiting.
  constexpr std::int64_t kPiece = 20000;
  const bool large = prepared_ >= 1000;
  const std::int64_t kept = db::given_number_drafts_kept(c);
  for (std::int64_t after = 0;; after += kPiece) {
    if (large) std::this_thread::sleep_for(std::chrono::milliseconds(110));
    db::Transaction tx(c);
    db::write_given_number_search_rows(c, after, after + kPiece);
    const bool done = after + kPiece >= kept;
    if (done) db::given_number_search_rows_written(c, batch_id);
    tx.commit();
    if (done) break;
  }
}

void GivenNumberBatch::discard(db::Connection& c) { db::end_given_number_drafts(c); }

std::int64_t mend_imported_invoice_search(db::Pool& pool) { return db::mend_invoice_search(pool); }

db::Invoice insert_invoice_draft(db::Pool& pool, const CreateInvoiceInput& in, bool record_audit) {
  auto c = pool.acquire();
  // Whatever was read before this point may be stale: the lock and the number
  // are read inside the transaction.
  test_hooks::pause_point("invoice.create.before_transaction");
  db::Transaction tx(*c);
  db::Invoice stored = insert_invoice_draft(*c, in, record_audit);
  tx.commit();
  return stored;
}

db::Invoice update_invoice_draft(db::Connection& c, std::string_view id, std::string_view company_id,
                                 const CreateInvoiceInput& in) {
  db::require_transaction(c, "update_invoice_draft");
  const db::Invoice stored = db::load_invoice_by_id(c, id);
  if (stored.company_id != company_id) throw AppError::not_found();
  if (stored.status != "DRAFT")
    throw AppError::validation(std::string(kNotDraftEdit) + stored.status + "). Doar ciornele pot fi modificate.");
  check_period_lock(c, company_id, in.issue_date);
  const std::vector<DecimalLineInput> lines = checked_decimal_lines(in.lines, in.issue_date);
  const std::string payment_means = checked_payment_means(in.payment_means_code);
  const std::optional<std::string> currency = entry::checked_currency(in.currency);
  DocumentTotals totals = compute_document_totals(lines, in.issue_date);
  const auto rows = line_rows(lines, totals, id);
  check_line_products(c, company_id, rows);
  // The advances it states were chosen for this partner and currency.
  const auto stated = advances::stated_advances(c, company_id, id);
  if (!stated.empty()) {
    if (in.contact_id != stored.contact_id)
      throw AppError::validation(
          "Factura deduce un avans al partenerului ales — scoateți avansul dedus înainte de a schimba clientul.");
    if (text::ascii_upper(text::trim(currency.value_or("RON"))) !=
        text::ascii_upper(text::trim(stored.currency.empty() ? std::string("RON") : stored.currency)))
      throw AppError::validation(
          "Factura deduce un avans în moneda ei — scoateți avansul dedus înainte de a schimba moneda.");
    net_of_stated_advances(totals, stated);
  }

  db::NewInvoiceRow row = draft_row(std::string(id), std::string(company_id), stored.series, stored.number, in,
                                    totals, payment_means);
  check_series_date_order(c, company_id, stored.series, stored.number, stored.full_number, in.issue_date);
  row.currency = currency.value_or("RON");
  // Only a row that is still a draft is rewritten: one taken by the ANAF
  // submission in the meantime keeps the content that was sent.
  if (db::rewrite_draft_invoice_row(c, row) == 0) refuse_changed(c, id, company_id, "DRAFT");
  db::delete_draft_invoice_lines(c, id, company_id);
  for (const auto& r : rows) db::insert_invoice_line(c, r);
  db::Invoice after = db::load_invoice_by_id(c, id);
  if (after.company_id != company_id) throw AppError::not_found();
  return after;
}

db::Invoice update_invoice_draft(db::Pool& pool, std::string_view id, std::string_view company_id,
                                 const CreateInvoiceInput& in) {
  auto c = pool.acquire();
  test_hooks::pause_point("invoice.edit.before_transaction");
  db::Transaction tx(*c);
  db::Invoice after = update_invoice_draft(*c, id, company_id, in);
  tx.commit();
  return after;
}

bool can_transition(std::string_view from, std::string_view to) {
  if (from == to) return true;
  if (from == "DRAFT") return to == "QUEUED";
  if (from == "QUEUED") return to == "SUBMITTED" || to == "VALIDATED" || to == "REJECTED";
  if (from == "SUBMITTED") return to == "VALIDATED" || to == "REJECTED";
  if (from == "VALIDATED") return to == "STORNED";
  return false;
}

namespace {
std::mutex g_queued_mu;
std::set<std::string, std::less<>> g_queued;
}  // namespace

bool queued_by_this_run(std::string_view id) {
  std::lock_guard lk(g_queued_mu);
  return g_queued.contains(id);
}

void set_invoice_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status,
                        const std::optional<std::string>& message) {
  const db::Invoice stored = db::load_invoice_by_id(pool, id);
  if (stored.company_id != company_id) throw AppError::not_found();
  if (!can_transition(stored.status, status))
    throw AppError::validation("Tranziție de status nepermisă: " + stored.status + " → " + std::string(status) + ".");
  // Its rate held to the BNR rate of its day, as its save is: a draft saved before that leaves it no other way.
  if (stored.status == "DRAFT" && status != "DRAFT")
    fx::check_invoice_rate(pool, id, stored.currency, stored.issue_date, stored.exchange_rate,
                           stored.storno_of_invoice_id.has_value());
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  test_hooks::pause_point("invoice.status.before_transaction");
  db::Transaction tx(*c);
  check_period_lock(*c, company_id, stored.issue_date);
  // An invoice leaves its draft only dated in the order of its series' numbers.
  if (stored.status == "DRAFT" && status != "DRAFT") check_series_date_order(*c, stored);
  const int changed = db::update_invoice_status(*c, id, company_id, stored.status, status, now);
  if (changed == 0) refuse_changed(*c, id, company_id, stored.status);
  db::insert_invoice_event(*c, id, "STATUS_" + std::string(status),
               message ? *message : "Status schimbat în " + std::string(status), now);
  if (status == "VALIDATED" && stored.status != "VALIDATED") stock::discharge_at_validation(*c, company_id, id);
  // Noted before the commit: the recovery must never see the queued row without it.
  if (status == "QUEUED") {
    std::lock_guard lk(g_queued_mu);
    g_queued.emplace(id);
  }
  tx.commit();
}

void delete_invoice_draft(db::Pool& pool, std::string_view id, std::string_view company_id) {
  const db::Invoice stored = db::load_invoice_by_id(pool, id);
  if (stored.company_id != company_id) throw AppError::not_found();
  if (stored.status != "DRAFT")
    throw AppError::validation("Se pot șterge doar ciornele. Pentru facturile trimise folosiți Storno.");
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  test_hooks::pause_point("invoice.delete.before_transaction");
  db::Transaction tx(*c);
  check_period_lock(*c, company_id, stored.issue_date);
  // The cascade takes the invoice's settlements; their reversal journals go with them.
  advances::remove_storno_journals_of_invoice(*c, company_id, id, true);
  // A credit note's draft gives back the goods it returned to stock.
  stock::take_back_invoice_discharge(*c, company_id, id);
  const int deleted = db::delete_draft_invoice(*c, id, company_id);
  if (deleted == 0) refuse_changed(*c, id, company_id, "DRAFT");
  // A credit note that never left the draft cancelled nothing: the invoice it
  // was made for is valid again and can be credited anew.
  if (stored.storno_of_invoice_id) {
    const int restored =
        db::update_invoice_status(*c, *stored.storno_of_invoice_id, company_id, "STORNED", "VALIDATED", now);
    if (restored == 1)
      db::insert_invoice_event(*c, *stored.storno_of_invoice_id, "STATUS_VALIDATED",
                   "Storno " + stored.full_number + " șters — factura revine la starea VALIDATED.", now);
  }
  tx.commit();
}

std::vector<db::InvoiceLineItem> build_storno_lines(const std::vector<db::InvoiceLineItem>& credited,
                                                    Decimal& running_subtotal, Decimal& running_vat) {
  std::vector<db::InvoiceLineItem> out;
  std::vector<VatShareInput> shares;
  out.reserve(credited.size());
  for (std::size_t i = 0; i < credited.size(); ++i) {
    const auto& src = credited[i];
    const Decimal q = -Decimal::parse_or_zero(src.quantity).round_dp(kStoredDecimals);
    const Decimal price = Decimal::parse_or_zero(src.unit_price).round_dp(kStoredDecimals);
    const Decimal rate = Decimal::parse_or_zero(src.vat_rate);
    const Decimal subtotal = (q * price).round_dp(2);
    db::InvoiceLineItem l;
    l.id = new_id();
    l.position = static_cast<std::int64_t>(i + 1);
    l.name = src.name;
    l.description = "Storno: " + src.name;
    l.quantity = q.to_string();
    l.unit = src.unit;
    l.unit_price = price.to_string();
    l.vat_rate = rate.round_dp(2).to_string();
    l.vat_category = src.vat_category;
    l.subtotal_amount = subtotal.to_string();
    l.cpv_code = src.cpv_code;
    l.art331_code = src.art331_code;
    l.revenue_kind = src.revenue_kind;
    l.product_id = src.product_id;
    shares.push_back({subtotal, rate, src.vat_category + "|" + rate.normalized().to_string()});
    out.push_back(std::move(l));
  }
  // The same group rule as the invoice's own amounts, so the credit note's
  // VAT is exactly the negated VAT of the invoice it reverses.
  const auto vats = spread_group_vat(shares);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].vat_amount = vats[i].to_string();
    out[i].total_amount = (shares[i].subtotal + vats[i]).to_string();
    running_subtotal += shares[i].subtotal;
    running_vat += vats[i];
  }
  return out;
}

db::Invoice storno_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id,
                           std::string_view reason, const std::optional<std::string>& due_date) {
  if (due_date) dates::read_date_short_parts(*due_date, "Data scadență invalidă: " + *due_date);
  const db::InvoiceWithLines credited = db::load_invoice_with_lines_by_id(pool, invoice_id);
  const db::Invoice& orig = credited.invoice;
  if (orig.company_id != company_id) throw AppError::not_found();
  if (orig.storno_of_invoice_id)
    throw AppError::validation("Nu se poate storna o factură care este deja un storno.");

  const std::string series = !orig.series.empty() && orig.series[0] == 'S' ? orig.series : "S" + orig.series;
  Decimal sub, vat;
  std::vector<db::InvoiceLineItem> lines;
  try {
    lines = build_storno_lines(credited.lines, sub, vat);
  } catch (const support::DecimalOverflow&) {
    throw AppError::validation("Sumele facturii depășesc domeniul permis — stornarea nu poate fi calculată.");
  }
  const std::string issue = dates::local_today_text();
  const std::string due = due_date.value_or(issue);
  const std::string id = new_id();
  const std::int64_t now = now_unix();
  const std::string notes = "STORNO_OF:" + orig.full_number + "|Storno pentru factura " + orig.full_number +
                            ". Motiv: " + std::string(reason);

  auto c = pool.acquire();
  test_hooks::pause_point("invoice.storno.before_transaction");
  db::Transaction tx(*c);
  check_period_lock(*c, orig.company_id, issue);
  const int marked = db::update_invoice_status(*c, invoice_id, orig.company_id, "VALIDATED", "STORNED", now);
  if (marked != 1)
    throw AppError::validation(
        "Factura originală nu mai este în stare VALIDATED (este posibil să fi fost deja stornată).");
  const std::int64_t number = next_invoice_number(*c, orig.company_id, series);
  const std::string full_number = db::invoice_full_number(series, number);
  // An invoice that deducts an advance on its face is reversed as issued:
  // the note states the advance back (the settlement is undone the day the
  // note annuls the invoice), its totals net of it as the invoice's were.
  for (const auto& a : advances::stated_advances(*c, orig.company_id, orig.id)) {
    sub += a.base;
    vat += a.vat;
  }
  db::NewInvoiceRow row;
  row.id = id;
  row.company_id = orig.company_id;
  row.contact_id = orig.contact_id;
  row.series = series;
  row.number = number;
  row.full_number = full_number;
  row.issue_date = issue;
  row.due_date = due;
  check_series_date_order(*c, orig.company_id, series, number, full_number, issue);
  row.currency = orig.currency;
  row.exchange_rate = orig.exchange_rate;
  row.subtotal_amount = sub.round_dp(2).to_string();
  row.vat_amount = vat.round_dp(2).to_string();
  row.total_amount = (sub + vat).round_dp(2).to_string();
  row.notes = notes;
  row.payment_means_code = orig.payment_means_code;
  row.invoice_kind = orig.invoice_kind;
  row.storno_of_invoice_id = orig.id;
  row.created_at = now;
  db::insert_invoice_row(*c, row);
  for (auto& l : lines) {
    l.invoice_id = id;
    db::insert_invoice_line(*c, l);
  }
  // What the invoice took out of stock comes back with its credit note.
  stock::return_credited_goods(*c, orig.company_id, id, orig.id, issue);
  db::insert_invoice_event(*c, orig.id, "STATUS_STORNED", "Stornată prin " + full_number + ". Motiv: " + std::string(reason),
               now);
  db::insert_invoice_event(*c, id, "STORNO_CREATED",
               "Factură storno pentru " + orig.full_number + ". Motiv: " + std::string(reason), now);
  tx.commit();
  db::Invoice note = db::load_invoice_by_id(*c, id);
  if (note.company_id != company_id) throw AppError::not_found();
  return note;
}

std::string duplicate_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  const db::InvoiceWithLines src = db::load_invoice_with_lines_by_id(pool, invoice_id);
  if (src.invoice.company_id != company_id) throw AppError::not_found();
  if (src.lines.empty()) throw AppError::validation("Factura sursă nu are linii — nu poate fi duplicată.");
  const std::string id = new_id();
  const std::string today = dates::local_today_text();
  const std::int64_t now = now_unix();
  const auto& s = src.invoice;

  auto c = pool.acquire();
  test_hooks::pause_point("invoice.duplicate.before_transaction");
  db::Transaction tx(*c);
  check_period_lock(*c, s.company_id, today);
  const std::int64_t number = next_invoice_number(*c, s.company_id, s.series);
  db::NewInvoiceRow row;
  row.id = id;
  row.company_id = s.company_id;
  row.contact_id = s.contact_id;
  row.series = s.series;
  row.number = number;
  row.full_number = db::invoice_full_number(s.series, number);
  row.issue_date = today;
  row.due_date = today;
  check_series_date_order(*c, s.company_id, s.series, number, row.full_number, today);
  row.currency = s.currency;
  row.exchange_rate = s.exchange_rate;
  row.subtotal_amount = s.subtotal_amount;
  row.vat_amount = s.vat_amount;
  row.total_amount = s.total_amount;
  row.notes = "Duplicat din " + s.full_number;
  row.payment_means_code = s.payment_means_code;
  row.created_at = now;
  db::insert_invoice_row(*c, row);
  std::int64_t position = 0;
  for (auto l : src.lines) {
    l.id = new_id();
    l.invoice_id = id;
    l.position = ++position;
    db::insert_invoice_line(*c, l);
  }
  db::insert_invoice_event(*c, id, "DUPLICATED", "Duplicat din factura " + s.full_number, now);
  tx.commit();
  return id;
}

db::Invoice devalidate_invoice(db::Connection& c, std::string_view invoice_id, std::string_view company_id) {
  db::require_transaction(c, "devalidate_invoice");
  const db::Invoice inv = db::load_invoice(c, invoice_id, company_id);
  if (inv.status != "VALIDATED")
    throw AppError::validation("Devalidarea este permisă doar pentru facturi VALIDATE (status curent: " + inv.status +
                               ").");
  if (inv.anaf_upload_id)
    throw AppError::validation(
        "Factura a fost deja transmisă la ANAF/SPV — nu poate fi devalidată. Corectați prin storno (notă de credit) "
        "sau rectificativă.");
  if (auto period = dates::month_of(inv.issue_date); period && db::period_lock_exists(c, company_id, *period))
    throw AppError::validation(ledger::locked_period_lead(c, company_id, *period) +
                               " — devalidarea este interzisă. Corectați prin "
                               "storno/rectificativă sau deblocați perioada mai întâi.");
  if (const std::int64_t n = payments::issued_payment_count(c, invoice_id, company_id); n > 0)
    throw AppError::validation("Factura are " + std::to_string(n) +
                               " plată/plăți înregistrată/înregistrate — ștergeți plățile înainte de devalidare.");
  const std::int64_t now = now_unix();
  const int changed = db::update_invoice_status(c, invoice_id, company_id, "VALIDATED", "DRAFT", now);
  if (changed != 1)
    throw AppError::validation("Factura nu mai este în stare VALIDATED (posibil modificată concurent).");
  advances::remove_storno_journals_of_invoice(c, company_id, invoice_id, false);
  ledger::delete_source_journal(c, company_id, "INVOICE", invoice_id);
  stock_documents::release_invoice_avize(c, company_id, invoice_id);
  // Its goods go back into stock; a credit note's return stays while the invoice it credits stays cancelled.
  if (!inv.storno_of_invoice_id) stock::take_back_invoice_discharge(c, company_id, invoice_id);
  db::insert_invoice_event(c, invoice_id, "STATUS_DEVALIDATED",
                           "Devalidată: GL anulat, factură redeschisă pentru corectare. Număr fiscal păstrat: " +
                               inv.full_number + ".",
                           now);
  return db::load_invoice(c, invoice_id, company_id);
}

db::Invoice devalidate_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  test_hooks::pause_point("invoice.devalidate.before_transaction");
  db::Transaction tx(*c);
  db::Invoice after = devalidate_invoice(*c, invoice_id, company_id);
  tx.commit();
  return after;
}


void refresh_draft_totals(db::Connection& c, std::string_view company_id, std::string_view invoice_id) {
  db::require_transaction(c, "refresh_draft_totals");
  const db::InvoiceWithLines w = db::load_invoice_with_lines(c, invoice_id, company_id);
  if (w.invoice.status != "DRAFT")
    throw AppError::validation(std::string(kNotDraftEdit) + w.invoice.status + "). Doar ciornele pot fi modificate.");
  DocumentTotals t;
  Decimal sub, vat;
  for (const auto& l : w.lines) {
    sub += Decimal::parse(text::trim(l.subtotal_amount)).value_or(Decimal{});
    vat += Decimal::parse(text::trim(l.vat_amount)).value_or(Decimal{});
  }
  t.subtotal = sub.round_dp(2).to_string();
  t.vat = vat.round_dp(2).to_string();
  t.total = (sub + vat).round_dp(2).to_string();
  net_of_stated_advances(t, advances::stated_advances(c, company_id, invoice_id));
  if (db::set_draft_invoice_totals(c, invoice_id, company_id, t.subtotal, t.vat, t.total) == 0)
    refuse_changed(c, invoice_id, company_id, "DRAFT");
}

}  // namespace tavorin::invoicing
