// The journals of received invoices (source RECEIVED_INVOICE), built for the
// ledger generation from the received invoices of the range.
#include <algorithm>
#include <variant>

#include "companies/cash_vat_regime.h"
#include "contacts/cash_vat_partners.h"
#include "db/sqlite.h"
#include "invoices/document_reads.h"
#include "invoices/purchase_accounts.h"
#include "invoices/purchase_journal_store.h"
#include "invoices/received_posting.h"
#include "ledger/cash_vat.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_sources.h"
#include "ledger/fx_vat.h"
#include "ledger/posting.h"
#include "support/text.h"

namespace tavorin::invoices {

namespace {

namespace store = purchase_journal_store;
using invoicing::PurchaseAccounts;
using invoicing::ReceivedLineAccount;
using support::Decimal;

// The expense accounts of each VAT line: the invoice's lines of that VAT
// category and rate, by the account each is booked on, weighted by their
// amounts; a VAT line that no invoice line covers goes to the fallback. A line
// whose rate is none of its category's VAT lines (a reverse-charge line states
// 0 % while its VAT line carries the rate the buyer self-assessed) weighs in
// every VAT line of its category, so its account is kept whatever the rate.
void add_expense_shares(std::vector<ledger::PurchaseLineValues>& vat_lines,
                        const std::vector<ReceivedLineAccount>& lines, const std::string& fallback) {
  const auto category_of = [](const ReceivedLineAccount& l) {
    return l.line.vat_category ? text::trim(*l.line.vat_category) : std::string("S");
  };
  const auto rate_of = [](const ReceivedLineAccount& l) {
    return ledger::vat_rate_key(support::parse_decimal_or_zero(l.line.vat_rate.value_or("0")));
  };
  std::vector<bool> matched(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const auto& v : vat_lines)
      if (category_of(lines[i]) == text::trim(v.category) && rate_of(lines[i]) == ledger::vat_rate_key(v.rate))
        matched[i] = true;
  for (auto& v : vat_lines) {
    const std::string category = text::trim(v.category);
    const auto key = ledger::vat_rate_key(v.rate);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& l = lines[i];
      if (category_of(l) != category || (matched[i] && rate_of(l) != key)) continue;
      const Decimal amount = support::parse_decimal_or_zero(l.line.line_amount);
      auto it = std::find_if(v.expense.begin(), v.expense.end(),
                             [&](const ledger::ExpenseShare& s) { return s.account == l.account; });
      if (it == v.expense.end())
        v.expense.push_back({l.account, amount});
      else
        it->weight += amount;
    }
    if (v.expense.empty()) v.expense.push_back({fallback, Decimal::from_int(1)});
  }
}

// Why a selected invoice books nothing.
enum class NotBooked { NoRate, NoLines };

// The journal of one selected invoice, read through `read`.
std::variant<ledger::BuiltJournal, NotBooked> purchase_journal_of(db::Connection& read, std::string_view company_id,
                                                                  store::ReceivedInvoiceRow row,
                                                                  const ledger::CashVatSettings& cash,
                                                                  const std::set<std::string>& partners,
                                                                  PurchaseAccounts& accounts, bool vat_payer) {
  auto& inv = row.values;
  auto rate = ledger::booking_rate(row.currency, row.exchange_rate);
  if (!rate) return NotBooked::NoRate;
  inv.currency = row.currency;
  inv.rate = *rate;
  auto lines = store::purchase_lines(read, inv.id);
  if (!inv.is_advance && !lines.empty())
    add_expense_shares(lines, accounts.lines(inv.id, inv.issuer_cui), accounts.fallback(inv.issuer_cui));
  const bool cash_vat_purchase = ledger::cash_vat_applies_to_purchase(
      cash, row.issue_date, inv.is_advance, ledger::is_cash_vat_supplier(partners, inv.issuer_cui));
  auto built = ledger::build_purchase_journal(company_id, inv, lines, cash_vat_purchase, vat_payer);
  if (!built) return NotBooked::NoLines;
  return std::move(*built);
}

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
  PurchaseAccounts accounts(run.read(), run.company());
  const bool vat_payer = companies::vat_payer(run.read(), run.company());
  for (const auto& row : rows) {
    auto built = purchase_journal_of(run.read(), run.company(), row, cash, partners, accounts, vat_payer);
    if (auto* j = std::get_if<ledger::BuiltJournal>(&built))
      run.post(std::move(*j));
    else if (std::get<NotBooked>(built) == NotBooked::NoRate)
      run.no_rate(row.values.doc_ref);
    else
      skipped.push_back(row.values.doc_ref);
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
    if (!inv->number.empty()) d.explanation = "Factura primită " + inv->number;
    out.emplace(id, std::move(d));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"RECEIVED_INVOICE"}, purchase_documents);

const ledger::JournalSourceRegistrar kSource({.name = "purchases", .order = 30, .covers = {"RECEIVED_INVOICE"},
                                              .build = build_purchases});

}  // namespace

void repost_received_invoice(db::Connection& tx, std::string_view company_id, std::string_view received_invoice_id) {
  constexpr std::string_view kWhat = "factura primită nu poate fi înregistrată";
  const auto row = store::select_received_invoice(tx, company_id, received_invoice_id);
  std::optional<ledger::BuiltJournal> built;
  if (row) {
    PurchaseAccounts accounts(tx, std::string(company_id));
    auto j = purchase_journal_of(tx, company_id, *row, companies::cash_vat_regime(tx, company_id),
                                 contacts::cash_vat_partner_codes(tx, company_id), accounts,
                                 companies::vat_payer(tx, company_id));
    if (auto* b = std::get_if<ledger::BuiltJournal>(&j)) built = std::move(*b);
  }
  if (built) {
    ledger::replace_gl_journal(tx, std::move(built->journal), std::move(built->entries), kWhat);
    return;
  }
  if (const auto old = ledger::source_journal_date(tx, company_id, "RECEIVED_INVOICE", received_invoice_id)) {
    ledger::ensure_period_unlocked(tx, company_id, *old, kWhat);
    ledger::delete_source_journal(tx, company_id, "RECEIVED_INVOICE", received_invoice_id);
  }
}

}  // namespace tavorin::invoices
