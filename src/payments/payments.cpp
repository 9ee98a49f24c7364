// The payment routines and summaries; their statements are in payments_store.cpp.
#include "payments/payments.h"

#include "ledger/fx_vat.h"
#include "ledger/gl_journals.h"
#include "payments/payment_reads.h"

#include <unordered_map>

#include "error/app_error.h"
#include "fx/document_rate.h"
#include "db/period_locks.h"
#include "db/row.h"
#include "invoices/invoices.h"
#include "ledger/posting.h"
#include "support/amount_words.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/json_text.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::payments {

namespace {

// Shared by two refusals in canonical_payment_amount: text that is no number, and a number with
// more than two decimals.
constexpr const char* kAmountFormat = "Sumă invalidă — folosiți formatul 1234.56";

// Names the kind of source under which the ledger finds a payment's journal. delete_on uses it
// both to look up the journal's date and to remove the journal, so the two must agree.
const char* source_type(Side s) { return s == Side::Issued ? "PAYMENT" : "RECEIVED_PAYMENT"; }
const char* invoice_key(Side s) { return s == Side::Issued ? "invoiceId" : "receivedInvoiceId"; }

std::string bad_date_text(std::string_view paid_at) {
  return "Data plății " + std::string(paid_at) + " este invalidă (aștept formatul YYYY-MM-DD).";
}

std::string insert_locked_text(db::Connection& c, std::string_view company_id, std::string_view period) {
  return ledger::locked_period_lead(c, company_id, period) +
         " — plata nu poate fi înregistrată. Înregistrați plata într-o perioadă "
         "deschisă sau deblocați perioada și depuneți o declarație rectificativă.";
}

std::string delete_locked_text(db::Connection& c, std::string_view company_id, std::string_view period) {
  return ledger::locked_period_lead(c, company_id, period) +
         " — plata nu poate fi ștearsă. Deblocați perioada pentru a continua.";
}

// Both sides share one set of fields and differ in the JSON key of the invoice id. The amount
// stays text, so no floating point rounding happens before canonical_payment_amount judges it;
// contents are not validated here.
AddPaymentArgs decode_args(const Json& v, const char* type_name, const char* invoice_field) {
  args::expect_object(v, type_name);
  AddPaymentArgs a;
  a.invoice_id = args::field<std::string>(v, invoice_field);
  a.company_id = args::field<std::string>(v, "companyId");
  a.amount = args::field<std::string>(v, "amount");
  a.paid_at = args::field<std::string>(v, "paidAt");
  a.currency = args::field<std::optional<std::string>>(v, "currency");
  a.method = args::field<std::optional<std::string>>(v, "method");
  a.reference = args::field<std::optional<std::string>>(v, "reference");
  a.notes = args::field<std::optional<std::string>>(v, "notes");
  a.exchange_rate = args::field<std::optional<double>>(v, "exchangeRate");
  return a;
}

// Checks run before the row is written: amount and day, period lock, invoice and company,
// currency, repeated cash document, cash in the box. A throw at any of them leaves nothing
// inserted, and the caller's transaction keeps the checks and the insert together.
PaymentRow insert_on(db::Connection& conn, Side side, const AddPaymentArgs& a) {
  db::require_transaction(conn, side == Side::Issued ? "insert_payment" : "insert_received_payment");
  PaymentRow row;
  row.amount = canonical_payment_amount(a.amount);
  row.paid_at = payment_day(a.paid_at);
  // payment_day has already returned a ten-character day, so the first seven are the month:
  // "2024-03-15" gives "2024-03".
  const std::string period = row.paid_at.substr(0, 7);
  if (db::period_lock_exists(conn, a.company_id, period))
    throw AppError::validation(insert_locked_text(conn, a.company_id, period));
  // The lookup takes the company as well as the invoice, so a missing currency is reported as an
  // invoice that does not belong to the company.
  const auto invoice_cur = invoice_currency(conn, side, a.invoice_id, a.company_id);
  if (!invoice_cur)
    throw AppError::validation(side == Side::Issued ? "Factura nu aparține companiei specificate."
                                                    : "Factura primită nu aparține companiei specificate.");
  // Every reader of a payment counts its amount in the invoice's currency: a
  // payment in another one would be booked as if it were in that currency.
  if (a.currency) {
    // A blank currency counts as not given, and letter case is ignored, so "ron" passes for an
    // invoice in "RON". The row later takes the invoice's spelling, not the typed one.
    const std::string given = text::trim(*a.currency);
    if (!given.empty() && !text::iequals_ascii(given, *invoice_cur))
      throw AppError::validation("Moneda plății (" + given + ") diferă de moneda facturii (" + *invoice_cur +
                                 ") — introduceți suma în moneda facturii.");
  }
  // A cash document (a receipt, which records its own payment) is the one
  // cash it names: typed again for the same invoice it would count twice.
  const std::string method = text::trim(a.method.value_or("transfer"));
  // A blank reference becomes empty and switches the repeat check below off, since two cash
  // payments without a document cannot be told to be the same.
  const std::string reference = a.reference ? text::trim(*a.reference) : std::string();
  // Both payments have to be in cash, so a bank transfer with the same reference is no repeat.
  // References are compared trimmed and without regard to case: " ch 12" matches "CH 12".
  if (side == Side::Issued && ledger::is_cash_method(method) && !reference.empty()) {
    for (const auto& p : load_invoice_payments(conn, side, a.invoice_id, a.company_id))
      if (ledger::is_cash_method(text::trim(p.method)) && p.reference &&
          text::iequals_ascii(text::trim(*p.reference), reference))
        throw AppError::validation("Încasarea în numerar cu documentul " + reference +
                                   " este deja înregistrată pe această factură.");
  }
  row.id = new_id();
  row.invoice_id = a.invoice_id;
  row.company_id = a.company_id;
  row.currency = *invoice_cur;
  // The method is stored as typed, while the tests around it use a trimmed copy; code that reads
  // it back has to trim too, as delete_on does.
  row.method = a.method.value_or("transfer");
  // Cash paid to a supplier leaves the cash box: never more than it holds on the day.
  // So does a refund in cash on a credit note.
  if (ledger::is_cash_method(text::trim(row.method)) && ledger::is_ron_currency(row.currency) &&
      (side == Side::Received || is_credit_note(conn, a.invoice_id)))
    ensure_cash_covers(conn, a.company_id, row.paid_at, support::parse_decimal_or_zero(row.amount));
  row.reference = a.reference;
  row.notes = a.notes;
  row.created_at = now_unix();
  // The exchange rate travels beside the row rather than in it. insert_on does not judge it; that
  // is the work of check_payment_rate, called separately.
  insert_payment_row(conn, side, row, a.exchange_rate);
  // The caller gets the row as the database holds it. A row missing right after its insert is a
  // database failure, not a mistake in the input, hence the different error type.
  auto stored = find_payment(conn, side, row.id, row.company_id);
  if (!stored) throw db::Error("the stored payment " + row.id + " cannot be read back");
  return *stored;
}

// Refusals come first, then the payment row is deleted, then its journal. The required transaction
// makes the last two one change, so a payment cannot vanish while its journal stays behind.
void delete_on(db::Connection& conn, Side side, std::string_view id, std::string_view company_id) {
  db::require_transaction(conn, side == Side::Issued ? "delete_payment_with_journal"
                                                     : "delete_received_payment_with_journal");
  // The company is part of the lookup, so a payment id under another company is answered as not
  // found.
  const auto p = find_payment(conn, side, id, company_id);
  if (!p) throw AppError::not_found();
  // Without a readable month no lock could be checked, so a stored date that does not parse stops
  // the deletion.
  const auto period = dates::month_of(p->paid_at);
  if (!period) throw AppError::validation(bad_date_text(p->paid_at));
  if (db::period_lock_exists(conn, company_id, *period)) throw AppError::validation(delete_locked_text(conn, company_id, *period));
  // The journal leaves its month as well; a journal dated elsewhere is checked too.
  if (auto jd = ledger::source_journal_date(conn, company_id, source_type(side), id)) {
    // The payment's own month has been checked above, so only a different one is tested. A payment
    // of 2024-01-31 with its journal on 2024-02-01 needs both January and February open.
    if (auto jm = dates::month_of(*jd); jm && *jm != *period && db::period_lock_exists(conn, company_id, *jm))
      throw AppError::validation(delete_locked_text(conn, company_id, *jm));
  }
  // A customer's cash in lei leaves the box with its payment: what was paid
  // out of it since must stay covered.
  if (side == Side::Issued && ledger::is_cash_method(text::trim(p->method)) &&
      ledger::is_ron_currency(p->currency) && !is_credit_note(conn, p->invoice_id)) {
    const Decimal amount = support::parse_decimal_or_zero(p->amount);
    // Applies the same cover check that insert_on uses for cash going out, as if the amount left
    // the box on the payment's day. The cut to ten characters drops a time stored after the day.
    ensure_cash_covers(conn, company_id, p->paid_at.substr(0, 10), amount,
                       "ștergerea încasării de " + support::ro_lei(amount));
  }
  // Throws before the journal is touched when no row was removed.
  if (!delete_payment_row(conn, side, id, company_id)) throw AppError::not_found();
  ledger::delete_source_journal(conn, company_id, source_type(side), id);
}

}  // namespace

AddPaymentArgs AddPaymentArgs::decode(const Json& v) { return decode_args(v, "AddPaymentArgs", "invoiceId"); }

AddReceivedPaymentArgs AddReceivedPaymentArgs::decode(const Json& v) {
  AddReceivedPaymentArgs a;
  // Fills the base part of the object, so the received invoice's id ends up in the inherited
  // invoice_id and insert_on can read either kind of arguments.
  static_cast<AddPaymentArgs&>(a) = decode_args(v, "AddReceivedPaymentArgs", "receivedInvoiceId");
  return a;
}

// Turns typed text into the form that is stored. The format is judged before the sign, so "-1.234"
// is refused for its third decimal, not for being negative.
std::string canonical_payment_amount(std::string_view typed) {
  const Decimal d = support::parse_decimal_or_refuse(typed, kAmountFormat);
  // A third decimal would be read differently by each reader of the payment.
  if (d.scale() > 2) throw AppError::validation(kAmountFormat);
  // Direction is never given by the sign: a refund on a credit note is entered as a positive
  // amount as well.
  if (d.is_zero() || d.is_negative()) throw AppError::validation("Suma plății trebuie să fie pozitivă.");
  return d.to_string();
}

// Accepts a day alone or a day followed by T or a space, and returns just the day: "
// 2024-03-05T10:00" gives "2024-03-05", while "2024-03-051" is refused. What comes after the
// separator is not examined.
std::string payment_day(std::string_view typed) {
  const std::string t = text::trim(typed);
  const std::string_view day = std::string_view(t).substr(0, 10);
  const bool time_after = t.size() > 10 && (t[10] == 'T' || t[10] == ' ');
  if (!dates::parse_date(day) || (t.size() > 10 && !time_after)) throw AppError::validation(bad_date_text(typed));
  return std::string(day);
}

// A payment without a typed rate has nothing to check. This takes the pool and runs apart from the
// insert, so callers must call it themselves beforehand.
void check_payment_rate(db::Pool& pool, Side side, const AddPaymentArgs& a, bool confirmed) {
  if (!a.exchange_rate) return;
  // The result is dropped on purpose; the call is made for its refusal, so a bad amount is
  // reported before any question about the rate.
  canonical_payment_amount(a.amount);
  const std::string day = payment_day(a.paid_at);
  std::optional<std::string> currency;
  {
    // The connection goes back to the pool at the end of this block, because check_typed_rate is
    // handed the pool itself and could otherwise wait for a connection this function still holds.
    auto c = pool.acquire();
    currency = invoice_currency(*c, side, a.invoice_id, a.company_id);
  }
  // An invoice that is not found is not reported here; insert_on refuses it with its own message.
  if (!currency) return;
  fx::check_typed_rate(pool, "Cursul de schimb", *currency, day, *a.exchange_rate, fx::TypedRate::Payment, confirmed);
}

// This form needs a transaction already open on the connection, so that a caller can join the
// insert to other writes; the pool form below opens its own.
PaymentRow insert_payment(db::Connection& conn, const AddPaymentArgs& a) { return insert_on(conn, Side::Issued, a); }
PaymentRow insert_payment(db::Pool& pool, const AddPaymentArgs& a) {
  return db::with_transaction(pool, [&](db::Connection& c) { return insert_on(c, Side::Issued, a); });
}
PaymentRow insert_received_payment(db::Connection& conn, const AddReceivedPaymentArgs& a) {
  return insert_on(conn, Side::Received, a);
}
PaymentRow insert_received_payment(db::Pool& pool, const AddReceivedPaymentArgs& a) {
  return db::with_transaction(pool, [&](db::Connection& c) { return insert_on(c, Side::Received, a); });
}

void delete_payment_with_journal(db::Connection& conn, std::string_view id, std::string_view company_id) {
  delete_on(conn, Side::Issued, id, company_id);
}
// Opens the transaction that delete_on insists on; the connection form above leaves that to the
// caller.
void delete_payment_with_journal(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { delete_on(c, Side::Issued, id, company_id); });
}
void delete_received_payment_with_journal(db::Connection& conn, std::string_view id, std::string_view company_id) {
  delete_on(conn, Side::Received, id, company_id);
}
void delete_received_payment_with_journal(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { delete_on(c, Side::Received, id, company_id); });
}

// Amounts go out as text, which keeps their decimals exact. A missing reference or note is sent as
// null, so the keys are present on every payment.
Json payment_json(const PaymentRow& p, Side side) {
  Json j = Json::object();
  j["id"] = p.id;
  j[invoice_key(side)] = p.invoice_id;
  j["companyId"] = p.company_id;
  j["amount"] = p.amount;
  j["currency"] = p.currency;
  j["paidAt"] = p.paid_at;
  j["method"] = p.method;
  j["reference"] = db::json_or_null(p.reference);
  j["notes"] = db::json_or_null(p.notes);
  j["createdAt"] = p.created_at;
  return j;
}

Json payments_json(const std::vector<PaymentRow>& rows, Side side) {
  Json out = Json::array();
  for (const auto& p : rows) out.push_back(payment_json(p, side));
  return out;
}

// The order of the tests decides the edge cases: nothing paid on a total of zero is UNPAID,
// because the first test wins. For a total of 100.00, a paid 99.99 is PARTIAL, and 100.00 or more
// is PAID.
const char* payment_status_for(const Decimal& paid, const Decimal& total) {
  if (paid <= Decimal{}) return "UNPAID";
  if (paid >= total) return "PAID";
  return "PARTIAL";
}

std::vector<PaymentRow> list_payments(db::Pool& pool, Side side, std::string_view invoice_id,
                                      std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice_payments(*c, side, invoice_id, company_id);
}

// For callers that already hold a connection, for instance to read inside their own transaction.
std::vector<PaymentRow> list_payments(db::Connection& conn, Side side, std::string_view invoice_id,
                                      std::string_view company_id) {
  return load_invoice_payments(conn, side, invoice_id, company_id);
}

// Gives none when the invoice's total or currency cannot be read, where payment_summary throws for
// a missing total. It opens no transaction, so its three reads agree with one another only if the
// caller holds one.
std::optional<InvoiceBalance> invoice_balance(db::Connection& conn, Side side, std::string_view invoice_id,
                                              std::string_view company_id) {
  const auto total_text = invoice_total_text(conn, side, invoice_id, company_id);
  const auto currency = invoice_currency(conn, side, invoice_id, company_id);
  if (!total_text || !currency) return std::nullopt;
  const bool issued = side == Side::Issued;
  InvoiceBalance b;
  for (const auto& p : load_invoice_payments(conn, side, invoice_id, company_id))
    b.paid += support::parse_money_or_zero(issued ? "payments.balance.amount" : "received_payments.balance.amount",
                                           p.amount);
  // Rounded once, after adding: 0.004 and 0.004 make 0.008 and so 0.01, whereas rounding each
  // first would give 0.00.
  b.paid = b.paid.round_dp(2);
  b.total = support::parse_money_or_zero(issued ? "payments.balance.total" : "received_payments.balance.total",
                                         *total_text)
                .round_dp(2);
  b.currency = *currency;
  return b;
}

Json payment_summary(db::Pool& pool, Side side, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  // One snapshot: the paid sum and the list agree.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto total_text = invoice_total_text(*c, side, invoice_id, company_id);
  if (!total_text) throw AppError::not_found();
  const auto rows = load_invoice_payments(*c, side, invoice_id, company_id);
  // The rest works on values already in memory, so the snapshot need not be held longer.
  tx.commit();
  const bool issued = side == Side::Issued;
  Decimal paid;
  for (const auto& p : rows)
    paid += support::parse_money_or_zero(issued ? "payments.summary.amount" : "received_payments.summary.amount",
                                         p.amount);
  paid = paid.round_dp(2);
  const Decimal total =
      support::parse_money_or_zero(issued ? "payments.summary.total" : "received_payments.summary.total", *total_text)
          .round_dp(2);
  Json j = Json::object();
  j[issued ? "invoiceId" : "receivedInvoiceId"] = std::string(invoice_id);
  // The total is sent as stored, while paidAmount and the status come from values rounded to two
  // decimals.
  j["totalAmount"] = *total_text;
  j["paidAmount"] = paid.to_string();
  j["paymentStatus"] = payment_status_for(paid, total);
  j["payments"] = payments_json(rows, side);
  return j;
}

namespace {

// Appends one object and no comma; separating payments is the caller's job. The keys repeat those
// of payment_json for an issued invoice, so a field added to one belongs in the other as well.
void write_payment(std::string& out, const PaymentView& p) {
  support::JsonText w(out);
  w.begin_object();
  w.key("id");
  w.string(p.id);
  w.key("invoiceId");
  w.string(p.invoice_id);
  w.key("companyId");
  w.string(p.company_id);
  w.key("amount");
  w.string(p.amount);
  w.key("currency");
  w.string(p.currency);
  w.key("paidAt");
  w.string(p.paid_at);
  w.key("method");
  w.string(p.method);
  w.key("reference");
  if (p.reference)
    w.string(*p.reference);
  else
    w.null();
  w.key("notes");
  if (p.notes)
    w.string(*p.notes);
  else
    w.null();
  w.key("createdAt");
  w.integer(p.created_at);
  w.end_object();
}

// One summary: the invoice, its rounded sums and status, and its payments
// already written as JSON (comma-separated, latest first).
void write_summary(std::string& out, const db::InvoiceTotal& inv, const Decimal& sum, std::string_view payments_json) {
  const Decimal total = support::parse_money_or_zero("payments.summaries.total", inv.total).round_dp(2);
  const Decimal paid = sum.round_dp(2);
  // The buffer starts as "[", so a size above one means a summary has already been written and a
  // comma is due.
  if (out.size() > 1) out.push_back(',');
  {
    // The writer's scope ends after the "payments" key, before the buffer is appended to directly.
    // The object it opened is left without an end and is closed by hand below.
    support::JsonText w(out);
    w.begin_object();
    w.key("invoiceId");
    w.string(inv.id);
    w.key("totalAmount");
    w.string(inv.total);
    w.key("paidAmount");
    w.string(paid.to_string());
    w.key("paymentStatus");
    w.string(payment_status_for(paid, total));
    w.key("payments");
  }
  // The payments are already JSON text, so they are appended raw; passing them through the writer
  // as a string would quote them.
  out.push_back('[');
  out.append(payments_json);
  out.append("]}");
}

}  // namespace

// Without invoice_ids the whole company is covered; with them, just those invoices. Invoices
// without payments still get a summary, with a paid sum of zero and an empty list.
std::string payment_summaries_text(db::Pool& pool, std::string_view company_id,
                                   const std::optional<std::vector<std::string>>& invoice_ids) {
  // Both lists come ordered by invoice id, so the summaries are written in
  // one merge as the payments are read: no payment is held beyond its
  // invoice, and the reply is the only large buffer.
  std::string out = "[";
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const std::vector<db::InvoiceTotal> invoices = invoice_ids ? db::company_invoice_totals(*c, company_id, *invoice_ids)
                                                             : db::company_invoice_totals(*c, company_id);
  // About 150 bytes a summary and 300 a payment: room for a payment and a
  // half each, so that a reply of tens of megabytes is rarely copied to grow.
  out.reserve(invoices.size() * 600);
  std::size_t next = 0;      // the first invoice not yet written
  bool pending = false;      // invoices[next] has payments in `current`
  std::string current;       // its payments as JSON
  Decimal sum;
  // Writes the current invoice and moves next past it. The text and the sum must both be reset
  // here, or the next invoice would inherit them.
  auto finish_pending = [&] {
    write_summary(out, invoices[next++], sum, current);
    pending = false;
    current.clear();
    sum = Decimal{};
  };
  // These views point into the strings of invoices, which is const and outlives the loop.
  std::vector<std::string_view> ids;
  ids.reserve(invoices.size());
  for (const auto& inv : invoices) ids.push_back(inv.id);
  // With invoices A, B, C and two payments of B, the first payment writes A as unpaid and makes B
  // pending, the second adds to B, and the lines after the loop write B and then C.
  for_each_payment_of(*c, ids, invoice_ids.has_value(), [&](const PaymentView& p) {
    if (pending && p.invoice_id != invoices[next].id) finish_pending();
    if (!pending) {
      // Compares ids byte by byte, so the payments must arrive in that same order; under any other
      // order the merge would pass over payments.
      while (next < invoices.size() && std::string_view(invoices[next].id) < p.invoice_id)
        write_summary(out, invoices[next++], Decimal{}, {});
      // A payment of an invoice not read cannot occur in one snapshot; it is passed over.
      if (next == invoices.size() || invoices[next].id != p.invoice_id) return;
      pending = true;
    }
    sum += support::parse_money_or_zero("payments.paid_map", p.amount);
    if (!current.empty()) current.push_back(',');
    write_payment(current, p);
  });
  // An invoice is finished when a payment of another one arrives, so the last pending one has to
  // be finished here, before the invoices behind it are written.
  if (pending) finish_pending();
  while (next < invoices.size()) write_summary(out, invoices[next++], Decimal{}, {});
  tx.commit();
  out.push_back(']');
  return out;
}

namespace {

// A plain amount of at most two decimals in whole bani; none for any other text.
std::optional<std::int64_t> plain_bani(std::string_view text) {
  // The sign is taken off first and applied to the finished number, so "-0.07" gives -7 even
  // though its whole part is zero.
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // Fifteen whole digits and two decimals stay below 10^17, well within 64 bits, so the sums below
  // cannot overflow. Texts such as "12." and ".5" are turned away here, and a plus sign by the
  // digit test.
  if (whole.empty() || whole.size() > 15 || fraction.size() > 2 || (dot != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  std::int64_t bani = 0;
  for (const char ch : whole) {
    if (ch < '0' || ch > '9') return std::nullopt;
    bani = bani * 10 + (ch - '0');
  }
  // Runs twice whatever the length of the fraction, filling with zeros: "12.5" goes from 12 to 125
  // to 1250, and "12" becomes 1200.
  for (std::size_t i = 0; i < 2; ++i) {
    const char ch = i < fraction.size() ? fraction[i] : '0';
    if (ch < '0' || ch > '9') return std::nullopt;
    bani = bani * 10 + (ch - '0');
  }
  return negative ? -bani : bani;
}

}  // namespace

CollectedTotal collected_total(db::Pool& pool, std::string_view company_id) {
  // A lei payment of a plain amount is added in whole bani (an invoice's sum
  // of such is its own rounded sum): most are in the sum the payments' writes
  // keep, and those it leaves out are added here the same way. Any other lei
  // amount, and every foreign one, is summed by its invoice first; a foreign
  // invoice's rate is then read once. A payment takes its invoice's currency,
  // so its own names it. One snapshot holds the kept sum and the rest.
  std::map<std::string, Decimal, std::less<>> odd_lei, foreign;
  CollectedTotal out;
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  // Starts from the sum kept in the database; the callback below then receives just the payments
  // that sum leaves out, so nothing is counted twice.
  std::int64_t plain = plain_lei_payments_bani(*c, company_id);
  for_each_company_payment_not_plain(*c, company_id,
                                  [&](std::string_view invoice_id, std::string_view amount, std::string_view currency) {
                                    const bool lei = ledger::is_ron_currency(text::trim(currency));
                                    if (lei) {
                                      // An amount such as "10.005" is not plain and falls through
                                      // to odd_lei, where it waits to be rounded with the rest of
                                      // its invoice.
                                      if (const auto bani = plain_bani(text::trim(amount))) {
                                        plain += *bani;
                                        return;
                                      }
                                    }
                                    auto& sums = lei ? odd_lei : foreign;
                                    // The map's transparent comparison finds a view directly, so a
                                    // string is built only for an invoice's first payment.
                                    auto it = sums.find(invoice_id);
                                    if (it == sums.end()) it = sums.emplace(std::string(invoice_id), Decimal{}).first;
                                    it->second += support::parse_money_or_zero("payments.collected.amount", amount);
                                  });
  // Back from bani to lei: 1250 becomes 12.50.
  Decimal lei = Decimal::from_int(plain).div100();
  // Rounding goes invoice by invoice, as in the summaries. Two invoices with 0.004 each add
  // nothing, though together they would round to 0.01.
  for (const auto& [id, sum] : odd_lei) lei += sum.round_dp(2);
  for (const auto& [id, sum] : foreign) {
    const Decimal paid = sum.round_dp(2);
    // Skipped before the rate is looked up, so an invoice whose payments come to zero is not
    // listed as lacking one.
    if (paid.is_zero()) continue;
    const auto invoice = issued_invoice_rate(*c, id, company_id);
    if (!invoice) continue;  // not the company's invoice: no summary of its names it
    // The payment named a foreign currency but its invoice is in lei; the invoice decides, so the
    // sum is added without a rate.
    if (ledger::is_ron_currency(invoice->currency)) {
      lei += paid;
      continue;
    }
    // A missing, zero or negative rate counts as none, and so does one that turns to zero as a
    // decimal. Such an invoice goes to without_rate and adds nothing to lei; otherwise 100.00 at
    // 4.9765 adds 497.65.
    const auto rate = invoice->rate && *invoice->rate > 0
                          ? Decimal::from_double_text(*invoice->rate, Decimal::kMaxScale)
                          : std::nullopt;
    if (!rate || rate->is_zero())
      out.without_rate.push_back(id);
    else
      lei += (paid * *rate).round_dp(2);
  }
  tx.commit();
  out.lei = lei.round_dp(2);
  return out;
}

// The result has an entry for each invoice the totals query returns, so a requested id it does not
// return is simply absent.
std::map<std::string, std::string> payment_statuses(db::Pool& pool, std::string_view company_id,
                                                    const std::vector<std::string>& invoice_ids) {
  std::map<std::string, std::string> out;
  // Returns before taking a connection, as there is nothing to look up.
  if (invoice_ids.empty()) return out;
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const std::vector<db::InvoiceTotal> invoices = db::company_invoice_totals(*c, company_id, invoice_ids);
  // The keys are views into invoices, which must stay unchanged while the map is in use. Each
  // invoice is entered with zero, so one without payments comes out as UNPAID.
  std::map<std::string_view, Decimal> paid;
  std::vector<std::string_view> ids;
  ids.reserve(invoices.size());
  for (const auto& inv : invoices) {
    ids.push_back(inv.id);
    paid.emplace(inv.id, Decimal{});
  }
  for_each_payment_of(*c, ids, true, [&](const PaymentView& p) {
    auto it = paid.find(p.invoice_id);
    if (it != paid.end()) it->second += support::parse_money_or_zero("payments.paid_map", p.amount);
  });
  tx.commit();
  // Uses the same rounding and the same status rule as write_summary, so both report one status
  // for the same data.
  for (const auto& inv : invoices) {
    const Decimal total = support::parse_money_or_zero("payments.summaries.total", inv.total).round_dp(2);
    out.emplace(inv.id, payment_status_for(paid[inv.id].round_dp(2), total));
  }
  return out;
}

// Collects the data of a payment order: the company pays and the invoice's issuer is paid. A
// missing payment or payer is not found.
Json ordin_plata_data(db::Pool& pool, std::string_view payment_id, std::string_view company_id) {
  auto c = pool.acquire();
  const auto p = order_payment(*c, payment_id, company_id);
  if (!p) throw AppError::not_found();
  const auto payer = active_company_party(*c, company_id);
  if (!payer) throw AppError::not_found();
  // Only the IBAN and bank come from the contact matched by the issuer's CUI; the beneficiary's
  // name and CUI are taken from the payment's own record.
  const BankParty beneficiary = contact_bank_by_cui(*c, company_id, p->issuer_cui);

  // The outer trim removes the joining space when one part is empty: "AB" and "12" give "AB 12",
  // and "12" alone gives "12".
  std::string label;
  if (!p->series.empty() || !p->number.empty())
    label = text::trim(text::trim(p->series) + " " + text::trim(p->number));
  // A typed reference wins and is kept as typed; otherwise the text is made from the invoice
  // label, and with neither it stays empty.
  std::string reference;
  if (p->reference && !text::trim(*p->reference).empty())
    reference = *p->reference;
  else if (!label.empty())
    reference = "Plată factură " + label;

  // The words are written in lei, so for any other currency they stay empty while the figure and
  // currency are still sent.
  const std::string cur = text::trim(p->currency);
  std::string words;
  if (cur.size() == 3 && text::iequals_ascii(cur, "ron"))
    words = support::amount_in_words_lei(Decimal::parse_or_zero(text::trim(p->amount)));

  Json j = Json::object();
  // The last eight hex digits: the first eight of a time-ordered id are the
  // same for every payment of several weeks.
  j["opNumber"] = short_id(payment_id, true);
  // Keeps just the day when paid_at carries a time.
  j["issueDate"] = p->paid_at.substr(0, 10);
  j["platitorName"] = payer->legal_name;
  j["platitorCui"] = payer->cui;
  j["platitorIban"] = payer->iban;
  j["platitorBanca"] = payer->bank_name;
  j["beneficiarName"] = p->issuer_name;
  j["beneficiarCui"] = p->issuer_cui;
  j["beneficiarIban"] = beneficiary.iban;
  j["beneficiarBanca"] = beneficiary.bank_name;
  j["amount"] = p->amount;
  j["currency"] = p->currency;
  j["amountWords"] = words;
  j["reference"] = reference;
  // Missing notes become an empty string here, not null as in payment_json.
  j["notes"] = p->notes.value_or("");
  return j;
}

}  // namespace tavorin::payments
