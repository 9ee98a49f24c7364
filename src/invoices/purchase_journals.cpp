// The journals of received invoices (source RECEIVED_INVOICE), built for the
// ledger generation from the received invoices of the range.
#include "companies/cash_vat_regime.h"
#include "contacts/cash_vat_partners.h"
#include "db/sqlite.h"
#include "invoices/document_reads.h"
#include "invoices/purchase_journal_store.h"
#include "ledger/cash_vat.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_sources.h"

namespace tavorin::invoices {

namespace {

namespace store = purchase_journal_store;

void build_purchases(ledger::JournalRun& run) {
  const auto cash = companies::cash_vat_regime(run.read(), run.company());
  const auto partners = contacts::cash_vat_partner_codes(run.read(), run.company());
  const auto rows = store::select_received_invoices(run.read(), run.company(), run.from(), run.to());
  auto& skipped = run.summary().skipped_received_refs;
  try {
    skipped = store::unrecorded_received_refs(run.read(), run.company(), run.from(), run.to());
  } catch (const db::Error&) {
    // The list is a courtesy to the user: without it the run still holds.
    skipped.clear();
  }
  for (auto row : rows) {
    auto& inv = row.values;
    auto rate = ledger::booking_rate(row.currency, row.exchange_rate);
    if (!rate) {
      run.no_rate(inv.doc_ref);
      continue;
    }
    inv.currency = row.currency;
    inv.rate = *rate;
    const auto lines = store::purchase_lines(run.read(), inv.id);
    if (lines.empty()) {
      skipped.push_back(inv.doc_ref);
      continue;
    }
    const bool cash_vat_purchase = ledger::cash_vat_applies_to_purchase(
        cash, inv.issue_date, inv.is_advance, ledger::is_cash_vat_supplier(partners, inv.issuer_cui));
    auto built = ledger::build_purchase_journal(run.company(), inv, lines, cash_vat_purchase);
    if (built) run.post(std::move(*built));
  }
}

// The register names a received invoice by the supplier's number, its day and the supplier.
std::map<std::string, ledger::JournalDocument> purchase_documents(db::Connection& c, std::string_view company_id,
                                                                  const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto inv = invoicing::received_invoice_reference(c, company_id, id);
    if (!inv) continue;
    ledger::JournalDocument d;
    d.number = inv->number;
    d.date = inv->issue_date;
    d.partner = inv->partner_name;
    // The stored explanation named the invoice by its id while it had no number.
    if (!inv->number.empty()) d.explanation = "Factura primita " + inv->number;
    out.emplace(id, std::move(d));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"RECEIVED_INVOICE"}, purchase_documents);

const ledger::JournalSourceRegistrar kSource({.name = "purchases", .order = 30, .covers = {"RECEIVED_INVOICE"},
                                              .build = build_purchases});

}  // namespace

}  // namespace tavorin::invoices
