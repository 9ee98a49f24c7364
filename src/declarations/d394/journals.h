#pragma once
// The VAT journals of a period as CSV files: the sales journal (one line per
// issued invoice) and the purchase journal (one line per received invoice,
// its VAT by rate and kind of operation, and the period's totals). Amounts
// are in lei: a foreign document is converted per (category, rate) group
// once, as the posting converts it. "Moneda" names the currency of the
// amounts (RON) and is followed by the document's own currency, its rate and
// its own total, so a lei amount never sits under "EUR".
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "invoices/declaration_reads.h"
#include "support/decimal.h"

namespace tavorin::decl::journals {

// One invoice of the sales journal, its amounts in lei. A foreign invoice
// also carries its rate and its total in its own currency.
struct SalesJournalRow {
  std::string id, number, date, client, cui, status;
  support::Decimal net, vat, total;
  std::string currency;  // the invoice's own, "RON" for a lei invoice
  std::optional<support::Decimal> rate, total_in_currency;
};
struct SalesJournal {
  std::vector<SalesJournalRow> rows;
  support::Decimal net, vat, total;  // the period's, in lei
};

// The journal of the invoices with their lines. A foreign document without a
// usable rate (and with any amount) refuses the journal with AppError
// Validation ledger::missing_rate_text.
SalesJournal sales_journal(const std::vector<invoicing::SalesJournalInvoice>& invoices,
                           const std::vector<invoicing::JournalVatLine>& lines);
// The file's bytes: byte-order mark, lines joined by CR LF, no final line end.
std::string sales_journal_csv(const SalesJournal& journal);
// {rows: [{id, number, date, client, cui, net, vat, total, currency,
// exchangeRate, totalInCurrency, status}], net, vat, total}: amounts as
// two-decimal texts, exchangeRate a number and totalInCurrency a text for a
// foreign invoice, both null for a lei one.
Json sales_journal_json(const SalesJournal& journal);

// One received invoice of the purchase journal in lei: its total, its bases
// and VAT in seven pairs (21 %, 11 %, 9 %, 19 %, art. 331 reverse charge,
// intra-Community acquisition, unallocated), their sums; a foreign one also
// carries its rate and its own total. `unparsed`: no VAT read from its file
// yet, its total stands unallocated.
struct PurchaseJournalRow {
  std::string id, supplier, cui, series, number, date;
  support::Decimal total, net, deductible;
  std::array<support::Decimal, 14> pairs{};
  std::string currency;
  std::optional<support::Decimal> rate, total_in_currency;
  bool unparsed = false;
};
struct PurchaseJournal {
  std::vector<PurchaseJournalRow> rows;
  std::array<support::Decimal, 14> pairs{};
  support::Decimal total, net, deductible;  // the period's
};
// A foreign document without a usable rate (and with any amount) refuses the
// journal with AppError Validation ledger::missing_rate_text.
PurchaseJournal purchase_journal(const std::vector<invoicing::PurchaseJournalInvoice>& invoices,
                                 const std::vector<invoicing::JournalVatLine>& lines);
std::string purchase_journal_csv(const PurchaseJournal& journal);
// {rows: [{id, supplier, cui, series, number, date, net, vat, total, currency,
// exchangeRate, totalInCurrency, unparsed}], net, vat, total}: lei amounts as
// two-decimal texts, vat the deductible VAT.
Json purchase_journal_json(const PurchaseJournal& journal);

// The purchase journal's opening comment (239 bytes with the mark).
inline constexpr const char* kPurchaseComment =
    "# JURNAL CUMPARARI — art.321 CF, pct.101 norme. Defalcare TVA din received_invoice_vat_lines (XML UBL "
    "parsat). Facturile fara defalcare apar in coloanele Nealocat. Suma TVA Deductibila totala = rulaj D 4426 = "
    "deductibil D300 perioada.";

// A journal date: the text trimmed, a real "%Y-%m-%d" day, else AppError
// Validation "{label} invalidă: '{text}' — folosiți o dată calendaristică
// reală (AAAA-LL-ZZ)."
std::string checked_date(const std::string& text, const char* label);

}  // namespace tavorin::decl::journals
