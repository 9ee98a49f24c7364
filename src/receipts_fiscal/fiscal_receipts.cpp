/*
 * Decodes typed Z reports from JSON, checks their amounts, dates and VAT rates, and moves them
 * from draft to posted to reversed and back to draft. A write command opens a transaction, runs
 * its checks on the connection it gets, writes through the store functions and mostly answers with
 * the rows read back. VAT lines and invoice links change only while the report is a draft. Posting
 * checks the stored lines and links once more, since other writes may have happened since they
 * were saved, and then hands the ledger work to the posting functions.
 */
#include "receipts_fiscal/fiscal_receipts.h"

#include <set>

#include "error/app_error.h"
#include "invoices/invoices.h"
#include "receipts_fiscal/fiscal_receipt_posting.h"
#include "ledger/posting.h"
#include "payments/payments.h"
#include "receipts_fiscal/fiscal_receipts_store.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/fiscal_constants.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"
#include "support/ro_forms.h"
#include "support/text.h"
#include "support/text_limits.h"
#include "vat_rates/vat_rates.h"

namespace tavorin::fiscal {

using support::Decimal;

// ---- records ---------------------------------------------------------------------------

Json FiscalReceipt::to_json() const {
  // The JSON type keeps insertion order, so the order of these assignments is the order of the
  // keys in the output. Amounts go out as the stored text, not as JSON numbers, which keeps their
  // decimals exact.
  Json o;
  o["id"] = id;
  o["companyId"] = company_id;
  o["serieCasa"] = serie_casa;
  o["nrZ"] = nr_z;
  o["reportDate"] = report_date;
  o["nrBonuri"] = nr_bonuri;
  o["total"] = total;
  o["numerar"] = numerar;
  o["card"] = card;
  o["tichete"] = tichete;
  o["status"] = status;
  o["retailMethod"] = retail_method;
  // The key is present even without notes, with null as its value. Both branches have to be Json
  // for the conditional to have one type.
  o["notes"] = notes ? Json(*notes) : Json(nullptr);
  o["createdAt"] = created_at;
  return o;
}

Json FiscalReceiptVatLine::to_json() const {
  Json o;
  o["id"] = id;
  o["receiptId"] = receipt_id;
  o["vatCategory"] = vat_category;
  o["rate"] = rate;
  o["baza"] = baza;
  o["tva"] = tva;
  return o;
}

Json FiscalReceiptInvoiceLink::to_json() const {
  Json o;
  o["id"] = id;
  o["receiptId"] = receipt_id;
  o["invoiceId"] = invoice_id;
  o["amount"] = amount;
  o["payMeans"] = pay_means;
  return o;
}

Json FiscalReceiptDetail::to_json() const {
  Json o;
  o["receipt"] = receipt.to_json();
  // Set to an array before the loop, so that a report without lines gives [] and not null; the
  // links below are treated the same way.
  o["vatLines"] = Json::array();
  for (const auto& l : vat_lines) o["vatLines"].push_back(l.to_json());
  o["invoiceLinks"] = Json::array();
  for (const auto& l : invoice_links) o["invoiceLinks"].push_back(l.to_json());
  return o;
}

// Reads types only: amounts and the date stay text, and an optional field that is absent stays
// empty. Ranges, formats and defaults are left to the commands, so a decoded input is not yet a
// valid one.
FiscalReceiptInput FiscalReceiptInput::decode(const Json& v) {
  args::expect_object(v, "FiscalReceiptInput");
  FiscalReceiptInput in;
  in.serie_casa = args::field<std::string>(v, "serieCasa");
  in.nr_z = args::field<std::int64_t>(v, "nrZ");
  in.report_date = args::field<std::string>(v, "reportDate");
  in.nr_bonuri = args::field<std::optional<std::int64_t>>(v, "nrBonuri");
  in.total = args::field<std::string>(v, "total");
  in.numerar = args::field<std::string>(v, "numerar");
  in.card = args::field<std::string>(v, "card");
  in.tichete = args::field<OptText>(v, "tichete");
  in.retail_method = args::field<std::optional<std::int64_t>>(v, "retailMethod");
  in.notes = args::field<OptText>(v, "notes");
  return in;
}

VatLineInput VatLineInput::decode(const Json& v) {
  args::expect_object(v, "VatLineInput");
  VatLineInput in;
  // An absent category stays empty here; set_vat_lines reads it as "S".
  in.vat_category = args::field<OptText>(v, "vatCategory");
  in.rate = args::field<std::string>(v, "rate");
  in.baza = args::field<std::string>(v, "baza");
  in.tva = args::field<std::string>(v, "tva");
  return in;
}

InvoiceLinkInput InvoiceLinkInput::decode(const Json& v) {
  args::expect_object(v, "InvoiceLinkInput");
  InvoiceLinkInput in;
  in.invoice_id = args::field<std::string>(v, "invoiceId");
  in.amount = args::field<std::string>(v, "amount");
  // Taken as free text; add_invoice_link is where it is held to CASH or CARD.
  in.pay_means = args::field<std::string>(v, "payMeans");
  return in;
}

// ---- rules -----------------------------------------------------------------------------

std::string normalize_rate_text(std::string_view text) {
  // Two rates can be compared as strings once both went through here. The result serves for
  // comparing and messages; the rate stored with a VAT line keeps its typed text.
  const std::string t = text::trim(text);
  const auto d = Decimal::parse(t);
  if (!d) return t;
  return d->normalized().to_string();
}

namespace {

// A typed amount read strictly: a plain decimal of zero or more after trimming.
Decimal amount_of(std::string_view field, std::string_view text) {
  // Zero passes, so a caller that needs a positive amount has to test for it, as add_invoice_link
  // does. The message quotes the text as typed, before trimming.
  const auto d = Decimal::parse(text::trim(text));
  if (!d || d->is_negative())
    throw AppError::validation("Sumă invalidă pentru " + std::string(field) + ": '" + std::string(text) +
                               "' — folosiți formatul 1234.56.");
  return *d;
}

const Decimal& tolerance() {
  // Parsed once, at the first call. Callers refuse a difference greater than this value, so a
  // difference of exactly 0.005 is still accepted.
  static const Decimal d = Decimal::parse("0.005").value();
  return d;
}

// Written with two decimals, further ones cut off.
std::string cut2(const Decimal& d) { return d.to_fixed(2, support::Rounding::TowardZero); }

std::string checked_report_date(std::string_view text) {
  // The trimmed text is returned, not the parsed date, and it is what gets stored. Stray spaces
  // therefore cannot make one day look like two in the check for a free register day.
  const std::string t = text::trim(text);
  if (!dates::parse_date(t))
    throw AppError::validation("Data raportului Z invalidă: '" + std::string(text) +
                               "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  return t;
}

}  // namespace

void check_amount_text(std::string_view field, std::string_view text) { amount_of(field, text); }

void check_z_amounts(std::string_view total, std::string_view numerar, std::string_view card,
                     std::string_view tichete) {
  // The four amounts are parsed before the sum is compared, so a malformed or negative one is
  // reported under its own field name. Example: total 100.00 with 60.00 cash, 40.004 card and 0
  // vouchers differs by 0.004 and passes; with 40.006 it differs by 0.006 and is refused.
  const Decimal t = amount_of("total", total);
  const Decimal s = amount_of("numerar", numerar) + amount_of("card", card) + amount_of("tichete", tichete);
  if ((t - s).abs() > tolerance())
    throw AppError::validation("numerar+card+tichete (" + cut2(s) + ") ≠ total (" + cut2(t) + ")");
}

// ---- readers ---------------------------------------------------------------------------

FiscalReceipt load_fiscal_receipt(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto r = store::find_receipt(c, id, company_id);
  // An empty lookup becomes an exception, so callers get a record or NotFound and need no test of
  // their own.
  if (!r) throw AppError::not_found();
  // The record is moved out of the optional explicitly, because the function returns the record
  // and not the optional.
  return std::move(*r);
}

FiscalReceipt load_fiscal_receipt(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_fiscal_receipt(*c, id, company_id);
}

FiscalReceiptDetail load_fiscal_receipt_detail(db::Connection& c, std::string_view id, std::string_view company_id) {
  FiscalReceiptDetail d;
  // Has to come first: the two reads below take only the report id, so this is the step that ties
  // the report to the company. This form opens no transaction, so a caller that needs the three
  // reads to agree must hold one.
  d.receipt = load_fiscal_receipt(c, id, company_id);
  d.vat_lines = store::vat_lines(c, id);
  d.invoice_links = store::invoice_links(c, id);
  return d;
}

FiscalReceiptDetail load_fiscal_receipt_detail(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);  // one snapshot of the three reads
  auto d = load_fiscal_receipt_detail(*c, id, company_id);
  tx.commit();
  return d;
}

// ---- header ----------------------------------------------------------------------------

namespace {

// Builds the header shared by create and update. The id, status and creation time are not filled
// in here; the caller sets what it needs before the record goes to the store.
FiscalReceipt from_input(std::string_view company_id, const FiscalReceiptInput& in, std::string report_date) {
  text::check_max_chars(in.serie_casa, text::kMaxSeries, "Seria casei de marcat");
  text::check_max_chars(in.notes, text::kMaxNote, "Observații");
  FiscalReceipt r;
  r.company_id = std::string(company_id);
  r.serie_casa = in.serie_casa;
  r.nr_z = in.nr_z;
  r.report_date = std::move(report_date);
  r.nr_bonuri = in.nr_bonuri.value_or(0);
  r.total = in.total;
  r.numerar = in.numerar;
  r.card = in.card;
  // Vouchers may be left out of the input; the default gives check_z_amounts a number to add.
  r.tichete = in.tichete.value_or("0.00");
  r.retail_method = in.retail_method.value_or(0);
  r.notes = in.notes;
  return r;
}

void ensure_register_day_free(db::Connection& c, const FiscalReceipt& r) {
  // The report's own id goes along so that an update which keeps its register and day does not
  // clash with itself; r.id must be set before this call. The Z number is not part of the rule: a
  // second report of the same register and day is refused even under another number.
  if (store::same_register_day(c, r.company_id, r.serie_casa, r.report_date, r.id))
    throw AppError::validation("Există deja un raport Z pentru casa " + r.serie_casa + " în data " + dates::iso_to_ro_date(r.report_date) +
                               ".");
}

const char* kNotDraft = "Bonul nu mai este ciornă — nu poate fi modificat.";

}  // namespace

FiscalReceipt create_receipt(db::Pool& pool, std::string_view company_id, const FiscalReceiptInput& in) {
  // The checks that need no database run before the transaction opens, so bad input does not hold
  // the write lock.
  auto r = from_input(company_id, in, checked_report_date(in.report_date));
  check_z_amounts(r.total, r.numerar, r.card, r.tichete);
  r.id = new_id();
  r.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    ensure_register_day_free(c, r);
    store::insert_receipt(c, r);
    // Read back instead of returning r, which carries no status.
    return load_fiscal_receipt(c, r.id, company_id);
  });
}

FiscalReceipt update_receipt(db::Pool& pool, std::string_view id, std::string_view company_id,
                             const FiscalReceiptInput& in) {
  // A bad date or an overlong text is reported before the report is even looked up. The amounts
  // are checked after the status, so someone editing a posted report learns that first and not
  // that a sum is off.
  auto r = from_input(company_id, in, checked_report_date(in.report_date));
  r.id = std::string(id);
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto cur = load_fiscal_receipt(c, id, company_id);
    if (cur.status != "DRAFT") throw AppError::validation(kNotDraft);
    check_z_amounts(r.total, r.numerar, r.card, r.tichete);
    ensure_register_day_free(c, r);
    store::update_receipt(c, r);
    return load_fiscal_receipt(c, id, company_id);
  });
}

void delete_receipt(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // Deletes first and looks for the reason afterwards. A count of 1 means done; otherwise the
    // load below tells an absent report from one that is still there, and the latter can only have
    // been kept because it is posted.
    if (store::delete_unposted(c, id, company_id) == 1) return;
    load_fiscal_receipt(c, id, company_id);  // NotFound when absent
    throw AppError::validation("Bonul este contabilizat — stornați-l înainte de ștergere.");
  });
}

std::string list_receipts(db::Pool& pool, std::string_view company_id, const OptText& from, const OptText& to) {
  auto bound = [](const OptText& v, const char* label) -> OptText {
    // A missing or blank bound leaves that side of the range open; any other text must be a real
    // date.
    if (!v) return std::nullopt;
    const std::string t = text::trim(*v);
    if (t.empty()) return std::nullopt;
    if (!dates::parse_date(t))
      throw AppError::validation(std::string(label) + " invalidă: '" + *v +
                                 "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
    return t;
  };
  // Both bounds are checked before a connection is taken from the pool.
  const auto f = bound(from, "Data de început");
  const auto t = bound(to, "Data de sfârșit");
  auto c = pool.acquire();
  return store::list_json(*c, company_id, f, t);
}

// ---- VAT lines -------------------------------------------------------------------------

namespace {

// A rate of the law is the one in force on the report's day (19 % before
// 2025-08-01, 21 % from then), whatever the catalogue holds active today; any
// other rate (0 for the categories without VAT) is the catalogue's active one.
void check_rate_on_day(std::string_view report_date, std::string_view rate, const std::vector<std::string>& active) {
  // The normalized text serves both paths: parsed as a number for the legal rates, compared as a
  // string with the catalogue. A text that is no decimal skips the legal path and can only match a
  // catalogue entry of the same text.
  const std::string n = normalize_rate_text(rate);
  const auto as_number = Decimal::parse(n);
  // A legal rate is decided here for good, without a look at the catalogue. Example: "19.00" on a
  // report of 2025-07-31 becomes 19 and passes even when the catalogue no longer has it active,
  // while "21" on that day is refused even when it is active.
  if (const auto legal = as_number ? fiscal::known_vat_rate(*as_number) : std::nullopt) {
    if (!fiscal::vat_rate_window_on(report_date, *legal))
      throw AppError::validation("Cota TVA " + support::ro_number(*as_number) + "% nu este în vigoare la data raportului Z (" +
                                 dates::iso_to_ro_date(report_date) + ") — se aplică " + fiscal::vat_rate_window_text(*legal) +
                                 ".");
    return;
  }
  for (const auto& a : active)
    if (a == n) return;
  throw AppError::validation("Cota TVA " + std::string(rate) + "% nu este activă în catalogul de cote.");
}

std::vector<std::string> active_rates(db::Connection& c) {
  std::vector<std::string> active;
  // Normalized here once, so that check_rate_on_day can compare plain strings for each line; a
  // catalogue entry 9.50 then matches a typed 9.5.
  for (const auto& a : vat_rates::active_rate_texts(c)) active.push_back(normalize_rate_text(a));
  return active;
}

}  // namespace

std::vector<FiscalReceiptVatLine> set_vat_lines(db::Pool& pool, std::string_view receipt_id,
                                                std::string_view company_id, const std::vector<VatLineInput>& lines) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto r = load_fiscal_receipt(c, receipt_id, company_id);
    Decimal sum;
    // The lines must add up to the report's total, within the shared tolerance: 100.00 + 21.00 and
    // 30.00 + 0.00 give 151.00 and need a total of 151.00. An empty list sums to zero and so
    // passes only for a report whose total is zero within that tolerance.
    for (const auto& l : lines) sum += amount_of("baza", l.baza) + amount_of("tva", l.tva);
    const Decimal total = ledger::parse_gl_amount(r.total);
    if ((sum - total).abs() > tolerance())
      throw AppError::validation("Σ(baza+tva) pe liniile TVA (" + cut2(sum) + ") ≠ total Z (" + cut2(total) + ")");
    if (r.status != "DRAFT") throw AppError::validation("Liniile TVA pot fi modificate doar pe bonurile în ciornă.");
    const std::vector<std::string> active = active_rates(c);
    std::vector<FiscalReceiptVatLine> rows;
    // One line per category and rate, the rate read as a number: "21" and
    // "21.00" are the same rate and would make two lines of it.
    std::set<std::string> seen;
    for (const auto& l : lines) {
      const auto n = normalize_rate_text(l.rate);
      // Trimmed and upper-cased for the key only, so " s" with 21.00 and "S" with 21 both give
      // "S|21" and the second is refused. The same rate under two different categories is allowed.
      const std::string category = text::ascii_upper(text::trim(l.vat_category.value_or("S")));
      if (!seen.insert(category + "|" + n).second)
        throw AppError::validation("Cota TVA " + n + "% apare de mai multe ori pe liniile TVA — treceți-o o singură "
                                   "dată, cu baza și TVA-ul adunate.");
      check_rate_on_day(r.report_date, l.rate, active);
      rows.push_back({new_id(), std::string(receipt_id), l.vat_category.value_or("S"), l.rate, l.baza, l.tva});
    }
    test_hooks::pause_point("fiscal.vat_lines.before_write");
    // The given lines take the place of the whole former set, which is why the rows are collected
    // and checked in full before this first write.
    store::replace_vat_lines(c, receipt_id, rows);
    return store::vat_lines(c, receipt_id);
  });
}

// ---- invoice links ---------------------------------------------------------------------

namespace {

// An invoice is collected once: what a report links of it may not exceed what
// its payments and the other reports that collect it leave open, or 4111 would
// be credited twice for one sale.
void ensure_left_to_collect(db::Connection& c, std::string_view company_id, std::string_view receipt_id,
                            std::string_view invoice_id, const Decimal& amount, const Decimal& inv_total) {
  // Example: for an invoice of 1000 with 300 linked by another report and 500 paid, 200 is left,
  // so 200 passes and 200.01 does not; no tolerance applies. This report's id goes into the query
  // so that its own link is not counted against itself when set_status runs the check again at
  // posting.
  Decimal collected;
  for (const auto& a : store::collecting_link_amounts(c, company_id, invoice_id, receipt_id))
    collected += ledger::parse_gl_amount(a);
  // No balance means nothing is added for payments.
  if (const auto bal = payments::invoice_balance(c, payments::Side::Issued, invoice_id, company_id))
    collected += bal->paid;
  // Can fall below zero when more was collected than the invoice is worth; the message then shows
  // 0 as the rest.
  const Decimal left = inv_total - collected;
  if (amount > left)
    throw AppError::validation("Factura este deja încasată (prin alt raport Z sau prin plăți): rămân de încasat " +
                               support::ro_lei(left.is_negative() ? Decimal() : left) + ", iar suma legată este " +
                               support::ro_lei(amount) + ".");
}

}  // namespace

FiscalReceiptInvoiceLink add_invoice_link(db::Pool& pool, std::string_view receipt_id, std::string_view company_id,
                                          const InvoiceLinkInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto r = load_fiscal_receipt(c, receipt_id, company_id);
    if (r.status != "DRAFT") throw AppError::validation("Legăturile pot fi adăugate doar pe bonurile în ciornă.");
    if (in.pay_means != "CASH" && in.pay_means != "CARD")
      throw AppError::validation("pay_means invalid: '" + in.pay_means + "' — se acceptă CASH sau CARD");
    std::optional<db::Invoice> inv;
    // A failed lookup gives the same Validation message whatever AppError it raised; other
    // exceptions are not caught and end the command.
    try {
      inv = db::load_invoice(c, in.invoice_id, company_id);
    } catch (const AppError&) {
    }
    if (!inv) throw AppError::validation("Factura nu aparține companiei curente sau nu există.");
    // Only an invoice whose own journal carries its revenue may be deducted:
    // a draft or reversed one has none, a credit note or a foreign currency
    // amount is no RON sale of the register.
    const Decimal inv_total = ledger::parse_gl_amount(inv->total_amount);
    if (inv->status != "VALIDATED" || inv->currency != "RON" || inv->storno_of_invoice_id ||
        !(inv_total > Decimal()))
      throw AppError::validation("Se pot lega doar facturi validate, în lei, care nu sunt facturi de stornare.");
    const Decimal amount = amount_of("amount", in.amount);
    // amount_of lets zero through, so it is refused here. An amount above the invoice total gets
    // its own message before the open rest is worked out.
    if (amount.is_zero() || amount > inv_total)
      throw AppError::validation("Suma legată (" + support::ro_amount(amount) +
                                 ") trebuie să fie mai mare decât 0 și cel mult totalul facturii (" +
                                 support::ro_amount(inv_total) + ").");
    ensure_left_to_collect(c, company_id, receipt_id, in.invoice_id, amount, inv_total);
    FiscalReceiptInvoiceLink l{new_id(), std::string(receipt_id), in.invoice_id, in.amount, in.pay_means};
    store::insert_link(c, l);
    // Relies on the row just inserted being visible on the same connection, and so takes the
    // result without a test.
    return *store::find_link(c, l.id);
  });
}

void remove_invoice_link(db::Pool& pool, std::string_view link_id, std::string_view receipt_id,
                         std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // Also the company check of this command, as the delete below knows only the link and the
    // report. That delete's outcome is not looked at here.
    const auto r = load_fiscal_receipt(c, receipt_id, company_id);
    if (r.status != "DRAFT") throw AppError::validation("Legăturile pot fi eliminate doar pe bonurile în ciornă.");
    store::delete_link(c, link_id, receipt_id);
  });
}

// ---- status and postings ---------------------------------------------------------------

namespace {

// A report's state as its page names it; an unknown one as it was given.
std::string status_words(std::string_view status) {
  if (status == "DRAFT") return "„Ciornă”";
  if (status == "POSTED") return "„Contabilizat”";
  if (status == "STORNAT") return "„Stornat”";
  // The requested status comes from the caller unchecked, so a value outside the three states can
  // reach the error text.
  return "„" + std::string(status) + "”";
}

}  // namespace

FiscalReceipt set_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto r = load_fiscal_receipt(c, id, company_id);
    // Three moves are accepted: DRAFT to POSTED, POSTED to STORNAT and STORNAT to DRAFT. A
    // reversed report has to return to draft before it can be edited or posted again.
    if (r.status == "DRAFT" && status == "POSTED") {
      const auto lines = store::vat_lines(c, id);
      if (lines.empty())
        throw AppError::validation("Bonul nu are linii TVA — completați defalcarea pe cote înainte de postare.");
      // The report's day may have moved since its lines were set.
      const std::vector<std::string> active = active_rates(c);
      for (const auto& l : lines) check_rate_on_day(r.report_date, l.rate, active);
      // Another report may have collected a linked invoice while this one was
      // reversed: checked again as it enters the books.
      for (const auto& l : store::invoice_links(c, id)) {
        // An AppError from this load is not caught, so a linked invoice that can no longer be read
        // stops the posting.
        const auto inv = db::load_invoice(c, l.invoice_id, company_id);
        ensure_left_to_collect(c, company_id, id, l.invoice_id, ledger::parse_gl_amount(l.amount),
                               ledger::parse_gl_amount(inv.total_amount));
      }
      // Comes after the checks because the journal is built from the stored lines and links. It
      // may still refuse, for instance for a locked month; the status below is then never written.
      fiscal::post_fiscal_receipt(c, company_id, id);
      test_hooks::pause_point("fiscal.post.before_status");
    } else if (r.status == "POSTED" && status == "STORNAT") {
      // Takes the card settlement away together with the sales journal, so a report that is
      // reopened and posted again needs its settlement posted anew.
      fiscal::storno_fiscal_receipt(c, company_id, id);
    } else if (!(r.status == "STORNAT" && status == "DRAFT")) {
      // Asking for the state the report already has is an error too, with its own wording; it is
      // not silently accepted.
      throw AppError::validation(r.status == status
                                     ? "Raportul Z este deja în starea " + status_words(status) + "."
                                     : "Raportul Z în starea " + status_words(r.status) + " nu poate trece în starea " +
                                           status_words(status) + ".");
    }
    // Written last and in the same transaction as the journals, so a report does not show as
    // posted without its journal. Reopening a reversed report has no ledger step and comes
    // straight here.
    store::set_status(c, id, company_id, status);
    return load_fiscal_receipt(c, id, company_id);
  });
}

FiscalReceipt settle_pos(db::Pool& pool, std::string_view id, std::string_view company_id, const OptText& commission) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto r = load_fiscal_receipt(c, id, company_id);
    if (r.status != "POSTED") throw AppError::validation("Decontul POS se poate posta doar pe un bon contabilizat.");
    // Stays zero when the commission is absent or blank; the settlement then carries no commission
    // entry.
    Decimal fee;
    if (commission && !text::trim(*commission).empty()) {
      fee = amount_of("commission", *commission);
      const Decimal card = ledger::parse_gl_amount(r.card);
      // The commission may equal the card amount but not exceed it: with 50.00 by card, 50.00
      // passes and 50.01 is refused.
      if (fee > card)
        throw AppError::validation("Comisionul (" + support::ro_amount(fee) + ") nu poate depăși suma încasată cu cardul (" +
                                   support::ro_amount(card) + ").");
    }
    test_hooks::pause_point("fiscal.settle.before_write");
    // Replaces an earlier settlement, so calling this again with another commission corrects the
    // entry and does not add a second one. The report's status stays POSTED.
    fiscal::post_fiscal_receipt_settlement(c, company_id, id, fee);
    return load_fiscal_receipt(c, id, company_id);
  });
}

}  // namespace tavorin::fiscal
