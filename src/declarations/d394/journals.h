#pragma once
// The VAT journals of a period as CSV files: the sales journal (one line per
// issued invoice) and the purchase journal (one line per received invoice,
// its VAT by rate and kind of operation, and the period's totals). Amounts
// are in lei: a foreign document is converted per (category, rate) group
// once, as the posting converts it, and keeps its currency in "Moneda".
#include <string>
#include <vector>

#include "invoices/declaration_reads.h"

namespace tavorin::decl::journals {

// The file's bytes: byte-order mark, lines joined by CR LF, no final line end.
// A foreign document without a usable rate refuses the journal with AppError
// Validation ledger::missing_rate_text.
std::string sales_journal_csv(const std::vector<invoicing::SalesJournalInvoice>& invoices,
                              const std::vector<invoicing::JournalVatLine>& lines);
std::string purchase_journal_csv(const std::vector<invoicing::PurchaseJournalInvoice>& invoices,
                                 const std::vector<invoicing::JournalVatLine>& lines);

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
