// The journals of opening receipts in the ledger generation. A product's
// opening quantity books stock account = 891 on its row's own STOCK journal;
// books written when it was booked on the product's expense account
// (371 = 607, a profit of the month with no sale) get the opening balance the
// next time their months are generated. Only these rows are rebuilt here: the
// other stock rows keep the journal their writer gives them, and no STOCK
// journal is removed by a run.
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "products/account_mappings.h"
#include "stock/opening_stock.h"
#include "stock/opening_stock_store.h"
#include "support/ids.h"

namespace tavorin::stock {

namespace {

using support::Decimal;

// The journal the stock write posts for a receipt, with the opening balance on the other side.
void build_opening_stock(ledger::JournalRun& run) {
  const auto rows = opening_store::opening_receipts(run.read(), run.company(), kOpeningDocType, run.from(), run.to());
  for (const auto& r : rows) {
    const Decimal value = ledger::gl_stored_amount(ledger::parse_gl_amount(r.value));
    if (value.is_zero() || value.is_negative()) continue;
    const auto accounts = db::product_accounts(run.read(), run.company(), r.product_id);
    ledger::BuiltJournal b;
    b.journal.id = new_id();
    b.journal.company_id = run.company();
    b.journal.journal_id = "STOCURI";
    b.journal.journal_type = "STOCK";
    b.journal.transaction_id = "STK-" + r.id;
    b.journal.transaction_date = r.entry_date;
    b.journal.description = "Recepție stoc";
    b.journal.source_type = "STOCK";
    b.journal.source_id = r.id;
    const Decimal zero;
    b.entries.push_back(ledger::plain_gl_entry(1, accounts.stock_account, value, zero));
    b.entries.push_back(ledger::plain_gl_entry(2, kOpeningBalanceAccount, zero, value));
    run.post(std::move(b));
  }
}

const ledger::JournalSourceRegistrar kSource({.name = "opening_stock", .order = 80, .covers = {}, .build = build_opening_stock});

}  // namespace

}  // namespace tavorin::stock
