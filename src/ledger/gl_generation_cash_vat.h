#pragma once
// What the ledger generation asks of the cash-VAT and exchange-rate rules: a
// thin seam over cash_vat.h, in the shapes the journal builders take.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "ledger/gl_journals.h"
#include "support/decimal.h"

namespace tavorin::ledger {

// The key of a VAT rate: percent × 100, half to even.
std::int64_t vat_rate_key(const Decimal& rate);

// The split of a credit note's VAT between exigible and deferred, per rate key;
// empty when there is none.
CreditNoteSplit credit_note_split(db::Pool& pool, std::string_view company_id, std::string_view credit_note_id,
                                  std::string_view credit_note_date, std::string_view credit_note_currency,
                                  std::string_view invoice_id, std::string_view from, std::string_view to,
                                  const std::optional<Decimal>& credit_note_rate);

// The rate an invoice's open foreign balance is carried at in a month: that of
// its latest month-end revaluation before the month, else `fallback`.
Decimal carrying_rate(db::Pool& pool, std::string_view company_id, std::string_view invoice_id,
                      std::string_view kind, std::string_view month, const Decimal& fallback);

// The VAT a payment of an issued invoice makes exigible.
std::vector<VatShare> issued_payment_shares(db::Pool& pool, const Decimal& amount_ron, std::string_view invoice_id,
                                            std::string_view payment_id, std::string_view paid_at,
                                            std::string_view currency, const std::optional<Decimal>& rate);

// The VAT a payment of a received invoice makes deductible.
std::vector<VatShare> received_payment_shares(db::Pool& pool, std::string_view received_invoice_id,
                                              std::string_view payment_id, std::string_view paid_at,
                                              const Decimal& amount, std::string_view currency,
                                              const std::optional<Decimal>& rate);

}  // namespace tavorin::ledger
