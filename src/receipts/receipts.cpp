/*
 * Validates, numbers, stores, lists and deletes a company's cash receipts, and ties a receipt for
 * an invoice to a cash payment. Input passes from ReceiptInput::decode through checked into one
 * transaction that tests ownership, takes the number, inserts the row and links the payment. The
 * order matters there: the payment's reference is built from the number, and the link updates a
 * row that must already exist. Deletion follows the stored link and removes the payment before the
 * receipt.
 */
#include "receipts/receipts.h"

#include "error/app_error.h"
#include "ledger/gl_journals.h"
#include "payments/payment_reads.h"
#include "payments/payments.h"
#include "receipts/receipts_store.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::receipts {

// Absent optionals are written as explicit nulls, so the record has the same keys for every
// receipt.
Json Receipt::to_json() const {
  Json o;
  o["id"] = id;
  o["companyId"] = company_id;
  o["series"] = series;
  o["number"] = number;
  o["contactId"] = contact_id ? Json(*contact_id) : Json(nullptr);
  o["invoiceId"] = invoice_id ? Json(*invoice_id) : Json(nullptr);
  o["amount"] = amount;
  o["currency"] = currency;
  o["issueDate"] = issue_date;
  o["payerName"] = payer_name ? Json(*payer_name) : Json(nullptr);
  o["notes"] = notes ? Json(*notes) : Json(nullptr);
  o["pdfPath"] = pdf_path ? Json(*pdf_path) : Json(nullptr);
  o["createdAt"] = created_at;
  return o;
}

std::string Receipt::document_number() const {
  // An empty series drops the dash too: number 12 reads "12", not "-12".
  return series.empty() ? std::to_string(number) : series + "-" + std::to_string(number);
}

ReceiptInput ReceiptInput::decode(const Json& v) {
  args::expect_object(v, "ReceiptInput");
  ReceiptInput in;
  // The amount travels as text and is parsed as a decimal in checked, so it never passes through
  // floating point.
  in.amount = args::field<std::string>(v, "amount");
  in.issue_date = args::field<std::string>(v, "issueDate");
  in.series = args::field<OptText>(v, "series");
  in.contact_id = args::field<OptText>(v, "contactId");
  in.invoice_id = args::field<OptText>(v, "invoiceId");
  in.currency = args::field<OptText>(v, "currency");
  in.payer_name = args::field<OptText>(v, "payerName");
  in.notes = args::field<OptText>(v, "notes");
  return in;
}

namespace {

Receipt load_receipt(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto r = store::find_receipt(c, id);
  // Both cases give the same error, so a caller cannot tell another company's receipt from a
  // missing one.
  if (!r || r->company_id != company_id) throw AppError::not_found();
  return std::move(*r);
}

// An id the page left empty names nothing: a payer contact or an invoice of
// "" is no contact and no invoice.
OptText present(const OptText& id) {
  // Only the test trims; an id that is not blank is returned exactly as it came.
  if (!id || text::trim(*id).empty()) return std::nullopt;
  return id;
}

// The checks that need no database, in the order the user is told of them.
Receipt checked(std::string_view company_id, const ReceiptInput& in) {
  text::check_max_chars(in.series, text::kMaxSeries, "Serie");
  text::check_max_chars(in.payer_name, text::kMaxName, "Plătitor");
  text::check_max_chars(in.notes, text::kMaxLongText, "Observații");
  const auto amount = support::parse_decimal_or_refuse(in.amount, "Sumă invalidă — folosiți formatul 1234.56");
  if (amount.is_zero() || amount.is_negative()) throw AppError::validation("Suma trebuie să fie pozitivă.");

  const std::string date = text::trim(in.issue_date);
  if (date.empty()) throw AppError::validation("Data emiterii este obligatorie.");
  // The date is printed on the receipt and orders nothing, but a day that does
  // not exist is a typing error the user should hear of.
  if (!dates::parse_date(date))
    throw AppError::validation("Data emiterii invalidă: '" + in.issue_date +
                               "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");

  Receipt r;
  r.contact_id = present(in.contact_id);
  r.invoice_id = present(in.invoice_id);
  // A name made of blanks counts as no name, so without a contact it is refused below.
  const bool named = in.payer_name && !text::trim(*in.payer_name).empty();
  if (!r.contact_id && !named) throw AppError::validation("Specificați plătitorul (contact sau nume).");

  r.company_id = std::string(company_id);
  // The default replaces only an absent series. One sent as "" stays empty and is numbered as a
  // series of its own.
  r.series = in.series.value_or("CH");
  r.amount = amount.to_string();
  r.currency = in.currency.value_or("RON");
  // The trimmed date is kept because typed_payment_of compares it character by character with a
  // payment's day.
  r.issue_date = date;
  r.payer_name = in.payer_name;
  r.notes = in.notes;
  return r;
}

// A cash payment of the invoice typed for this receipt's cash: same amount,
// same day, no reference or the receipt's own, recorded by no other receipt.
std::optional<std::string> typed_payment_of(db::Connection& c, const Receipt& r) {
  const auto amount = support::Decimal::parse(r.amount);
  const std::string number = r.document_number();
  for (const auto& p : payments::list_payments(c, payments::Side::Issued, *r.invoice_id, r.company_id)) {
    if (!ledger::is_cash_method(text::trim(p.method))) continue;
    // Only the first ten characters count, so a time after the day does not matter:
    // "2024-05-03T10:15" matches "2024-05-03".
    if (p.paid_at.substr(0, 10) != r.issue_date) continue;
    const auto paid = support::Decimal::parse(text::trim(p.amount));
    // An amount that does not parse on either side is no match rather than an error.
    if (!amount || !paid || *paid != *amount) continue;
    const std::string reference = p.reference ? text::trim(*p.reference) : std::string();
    // Letter case is ignored: for receipt CH-12 a payment marked "ch-12" qualifies, one marked
    // "CH-13" does not.
    if (!reference.empty() && !text::iequals_ascii(reference, number)) continue;
    if (store::payment_recorded_by_receipt(c, r.company_id, p.id)) continue;
    return p.id;
  }
  return std::nullopt;
}

// The invoice's cash payment the receipt records, on the receipt's transaction.
std::string record_cash_payment(db::Connection& c, const Receipt& r) {
  if (auto typed = typed_payment_of(c, r)) return *typed;
  payments::AddPaymentArgs a;
  a.invoice_id = *r.invoice_id;
  a.company_id = r.company_id;
  a.amount = r.amount;
  a.paid_at = r.issue_date;
  a.currency = r.currency;
  a.method = "numerar";
  a.reference = r.document_number();
  a.notes = "Chitanța " + r.document_number();
  return payments::insert_payment(c, a).id;
}

}  // namespace

Receipt load_receipt(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_receipt(*c, id, company_id);
}

// The input is checked before the transaction opens, so a typing error never takes the write lock.
Receipt create_receipt(db::Pool& pool, std::string_view company_id, const ReceiptInput& in) {
  Receipt r = checked(company_id, in);
  r.id = new_id();
  r.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Ownership is tested inside the transaction, so the contact or invoice cannot be removed
    // between the test and the insert.
    if (r.contact_id && !store::company_has_contact(c, company_id, *r.contact_id))
      throw AppError::validation("Plătitorul ales nu este un contact al companiei specificate.");
    if (r.invoice_id && !store::company_has_invoice(c, company_id, *r.invoice_id))
      throw AppError::validation("Factura asociată nu aparține companiei specificate.");
    r.number = store::next_number(c, company_id, r.series);
    store::insert_receipt(c, r);
    // The receipt's own row has no payment_id yet, so it cannot count as another receipt that
    // already records the payment.
    if (r.invoice_id) store::set_payment_id(c, r.id, record_cash_payment(c, r));
    // Read back from the table because r never receives the payment id that was just stored.
    return load_receipt(c, r.id, company_id);
  });
}

std::vector<Receipt> list_receipts(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_receipts(*c, company_id);
}

void delete_receipt(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // Loading first refuses another company's receipt before its payment is touched, and supplies
    // the payment id that goes with the row.
    const Receipt r = load_receipt(c, id, company_id);
    // A payment the user already deleted by itself leaves nothing to remove.
    if (r.payment_id && payments::invoice_of_payment(c, *r.payment_id))
      payments::delete_payment_with_journal(c, *r.payment_id, company_id);
    if (store::delete_receipt(c, id, company_id) == 0) throw AppError::not_found();
  });
}

}  // namespace tavorin::receipts
