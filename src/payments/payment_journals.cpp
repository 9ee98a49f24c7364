// The journals of payments, built for the ledger generation: the money of an
// issued invoice coming in (PAYMENT) and of a received one going out
// (RECEIVED_PAYMENT), with the cash VAT each payment makes exigible or
// deductible and, for a foreign invoice, the exchange difference against the
// rate its open balance is carried at.
#include "companies/cash_vat_regime.h"
#include "contacts/cash_vat_partners.h"
#include "contacts/partner_reads.h"
#include "invoices/document_reads.h"
#include "ledger/cash_vat.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_sources.h"
#include "payments/payment_journal_store.h"

namespace tavorin::payments {

namespace {

namespace store = payment_journal_store;
using support::Decimal;

// The invoice's side of an issued payment's journal, from the invoices and the
// partners; false when the invoice is not in the books (DRAFT, REJECTED, gone).
bool with_issued_invoice(db::Connection& read, store::PaymentRow& row) {
  auto inv = invoicing::issued_invoice_in_books(read, row.values.invoice_id);
  if (!inv) return false;
  auto& p = row.values;
  p.currency = std::move(inv->currency);
  p.partner_fallback = inv->contact_id.value_or("");
  if (inv->contact_id) p.partner_cui = contacts::partner_cui(read, *inv->contact_id);
  row.exchange_rate = inv->exchange_rate;
  row.inv_total = ledger::stored_amount(inv->total);
  row.inv_issue_date = std::move(inv->issue_date);
  row.inv_status = std::move(inv->status_at_month_end);
  row.inv_storno_ref = std::move(inv->storno_of);
  row.inv_kind = std::move(inv->invoice_kind);
  row.inv_ref = std::move(inv->ref);
  return true;
}

bool with_received_invoice(db::Connection& read, store::PaymentRow& row) {
  auto inv = invoicing::received_invoice_in_books(read, row.values.invoice_id);
  if (!inv) return false;
  auto& p = row.values;
  p.partner_cui = std::move(inv->issuer_cui);
  p.partner_fallback = p.invoice_id;
  p.currency = std::move(inv->currency);
  row.inv_issue_date = std::move(inv->issue_date);
  row.exchange_rate = inv->exchange_rate;
  row.inv_total = ledger::stored_amount(inv->total);
  row.is_advance = inv->is_advance;
  row.inv_ref = std::move(inv->ref);
  row.held_for_review = inv->held_for_review;
  return true;
}

// A payment's journal is described by the number of the invoice it pays, the
// one its reader knows the document by (the ledger's builder knows only the id).
ledger::BuiltJournal described(ledger::BuiltJournal b, const char* what, const std::string& invoice_ref) {
  b.journal.description = what + invoice_ref;
  return b;
}

void build_issued_payments(ledger::JournalRun& run) {
  const auto cash = companies::cash_vat_regime(run.read(), run.company());
  for (auto& row : store::select_payments(run.read(), run.company(), run.from(), run.to())) {
    if (!with_issued_invoice(run.read(), row)) continue;
    auto& p = row.values;
    auto rate = ledger::booking_rate(p.currency, row.exchange_rate);
    if (!rate) {
      run.no_rate(row.inv_ref);
      continue;
    }
    p.foreign = rate->has_value();
    // Money paid on a credit note goes back to the customer: the note's
    // negative total is what the refunds pay off.
    p.refund = row.inv_storno_ref.has_value();
    if (p.refund) row.inv_total = row.inv_total.abs();
    Decimal prior, carrying;
    if (p.foreign) {
      prior = store::prior_payments(run.read(), p.invoice_id, p.paid_at, p.id);
      carrying = ledger::last_month_end_rate(run.read(), run.company(), p.invoice_id, ledger::FxInvoiceKind::Issued,
                                             p.paid_at.substr(0, 7), **rate);
    }
    const auto values =
        ledger::payment_values(p.amount, *rate, ledger::usable_rate(row.pay_rate), row.inv_total, prior, carrying);
    std::vector<ledger::PaymentVatShare> shares;
    // An advance's payment too: under cash VAT its VAT waits on 4428 until collected.
    if (ledger::cash_vat_applies_to_sale(cash, row.inv_issue_date, row.inv_storno_ref.has_value(), row.inv_status))
      shares = ledger::payment_cash_vat_shares(run.read(), ledger::amount_in_ron(p.amount, p.currency, *rate),
                                               p.invoice_id, p.id, p.paid_at, p.currency, *rate);
    run.post(described(ledger::build_payment_journal(run.company(), p, values, shares),
                       p.refund ? "Restituire client factura storno " : "Incasare factura ", row.inv_ref));
  }
}

void build_received_payments(ledger::JournalRun& run) {
  const auto cash = companies::cash_vat_regime(run.read(), run.company());
  const auto partners = contacts::cash_vat_partner_codes(run.read(), run.company());
  for (auto& row : store::select_received_payments(run.read(), run.company(), run.from(), run.to())) {
    if (!with_received_invoice(run.read(), row)) continue;
    auto& p = row.values;
    auto rate = ledger::booking_rate(p.currency, row.exchange_rate);
    if (!rate) {
      run.no_rate(row.inv_ref);
      continue;
    }
    p.foreign = rate->has_value();
    Decimal prior, carrying;
    if (p.foreign) {
      prior = store::prior_received_payments(run.read(), p.invoice_id, p.paid_at, p.id);
      carrying = ledger::last_month_end_rate(run.read(), run.company(), p.invoice_id,
                                             ledger::FxInvoiceKind::Received, p.paid_at.substr(0, 7), **rate);
    }
    const auto values =
        ledger::payment_values(p.amount, *rate, ledger::usable_rate(row.pay_rate), row.inv_total, prior, carrying);
    std::vector<ledger::PaymentVatShare> shares;
    // An invoice held back for review put no VAT on 4428: its payment pays the
    // supplier only (401 = 5121), and the VAT it makes deductible is booked by
    // the month's next generation once the invoice is reviewed and in the books.
    if (!row.held_for_review &&
        ledger::cash_vat_applies_to_purchase(cash, row.inv_issue_date, row.is_advance,
                                             ledger::is_cash_vat_supplier(partners, p.partner_cui.value_or(""))))
      shares = ledger::cash_vat_deductible_on_payment(run.read(), ledger::amount_in_ron(p.amount, p.currency, *rate),
                                                      p.invoice_id, p.id, p.paid_at, p.currency, *rate);
    run.post(described(ledger::build_received_payment_journal(run.company(), p, values, shares),
                       "Plata furnizor factura ", row.inv_ref));
  }
}

// The register names a payment by its own reference (else the invoice it pays)
// and its day, and explains it by the invoice's number, not its id.
std::map<std::string, ledger::JournalDocument> payment_documents(db::Connection& c, std::string_view company_id,
                                                                 const std::vector<std::string>& ids, bool received) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto p = store::payment_document(c, company_id, id, received);
    if (!p) continue;
    const auto inv = received ? invoicing::received_invoice_reference(c, company_id, p->invoice_id)
                              : invoicing::issued_invoice_reference(c, company_id, p->invoice_id);
    ledger::JournalDocument d;
    const std::string invoice_number = inv && !inv->number.empty() ? inv->number : std::string();
    d.number = !p->reference.empty() ? p->reference : invoice_number;
    d.date = p->paid_at.substr(0, 10);
    if (inv) {
      d.partner = received ? inv->partner_name
                           : (inv->contact_id ? contacts::partner_name_code(c, *inv->contact_id).legal_name : "");
    }
    if (!invoice_number.empty()) {
      const auto issued = received ? std::nullopt : invoicing::issued_invoice_in_books(c, p->invoice_id);
      const bool refund = issued && issued->storno_of.has_value();
      d.explanation = (received ? "Plată furnizor factura " : refund ? "Restituire client factura storno "
                                                                     : "Încasare factura ") +
                      invoice_number;
    }
    out.emplace(id, std::move(d));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kIssuedDocuments(
    {"PAYMENT"}, [](db::Connection& c, std::string_view company, const std::vector<std::string>& ids) {
      return payment_documents(c, company, ids, false);
    });
const ledger::JournalDocumentRegistrar kReceivedDocuments(
    {"RECEIVED_PAYMENT"}, [](db::Connection& c, std::string_view company, const std::vector<std::string>& ids) {
      return payment_documents(c, company, ids, true);
    });

const ledger::JournalSourceRegistrar kIssued({.name = "payments", .order = 50, .covers = {"PAYMENT"},
                                              .build = build_issued_payments});
const ledger::JournalSourceRegistrar kReceived({.name = "received_payments", .order = 60,
                                                .covers = {"RECEIVED_PAYMENT"}, .build = build_received_payments});

}  // namespace

}  // namespace tavorin::payments
