// The journals of issued invoices and credit notes (source INVOICE), built
// for the ledger generation from the invoices of the range.
#include "companies/cash_vat_regime.h"
#include "contacts/partner_reads.h"
#include "invoices/document_reads.h"
#include "invoices/sales_journal_store.h"
#include "ledger/cash_vat.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_sources.h"

namespace tavorin::invoices {

namespace {

namespace store = sales_journal_store;

// Takes each invoice from its header to a posted journal: booking rate, lines, cash VAT split,
// then build and post. An invoice that cannot be converted is reported and skipped, so the rest of
// the range is still booked.
void build_sales(ledger::JournalRun& run) {
  const auto cash = companies::cash_vat_regime(run.read(), run.company());
  for (auto& row : store::select_sales_invoices(run.read(), run.company(), run.from(), run.to())) {
    auto& inv = row.values;
    auto rate = ledger::booking_rate(row.currency, row.exchange_rate);
    // The report uses the full number, or the id when the invoice has no number.
    if (!rate) {
      run.no_rate(inv.full_number.empty() ? inv.id : inv.full_number);
      continue;
    }
    // Currency and rate must be set before the split and the journal are computed, since both take
    // them from inv.
    inv.currency = row.currency;
    inv.rate = *rate;
    const auto lines = store::sales_lines(run.read(), inv.id);
    // Without lines there is nothing to build from, so the run is given the invoice's source and
    // id instead of a journal.
    if (lines.empty()) {
      run.keep("INVOICE", inv.id);
      continue;
    }
    // The split stays empty unless the invoice reverses another one and the company's regime has
    // cash VAT; the first condition also guards the dereference of storno_of_invoice_id.
    ledger::CashVatSplitMap split;
    if (inv.storno_of_invoice_id && cash.cash_vat)
      split = ledger::credit_note_cash_vat_split(run.read(), run.company(), inv.id, inv.issue_date, inv.currency,
                                                 *inv.storno_of_invoice_id, inv.rate);
    auto built = ledger::build_sales_journal(run.company(), inv, lines, cash, split);
    if (built) run.post(std::move(*built));
  }
}

// The register names an invoice by its number, day and client.
std::map<std::string, ledger::JournalDocument> sales_documents(db::Connection& c, std::string_view company_id,
                                                               const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto inv = invoicing::issued_invoice_reference(c, company_id, id);
    // An id that no longer resolves is left out of the map, so callers must expect fewer entries
    // than ids.
    if (!inv) continue;
    ledger::JournalDocument d;
    d.number = inv->number;
    d.date = inv->issue_date;
    if (inv->contact_id) d.partner = contacts::partner_name_code(c, *inv->contact_id).legal_name;
    out.emplace(id, std::move(d));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"INVOICE"}, sales_documents);

// The source name in covers has to match the one passed to run.keep and to kDocuments.
const ledger::JournalSourceRegistrar kSource({.name = "sales", .order = 10, .covers = {"INVOICE"}, .build = build_sales});

}  // namespace

}  // namespace tavorin::invoices
