#pragma once
// The payments received against issued invoices and those made against
// received ones, as the D406 audit file reads them: one ordered statement over
// the period each, streamed (the invoice each pays is the invoices' to read). Lenient reads; db::Error on a failing
// statement or a payment whose id or date is not text.
#include <functional>
#include <optional>
#include <string_view>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::payments {

struct SaftPaymentRow {
  std::string_view id, invoice_id, paid_at, method;
  std::optional<std::string_view> reference;
  bool method_text = false;  // false: NULL or not text
  support::Decimal amount;
  std::optional<double> payment_rate;
};
// Payments of the company with paid_at in [from, to] (compared as text), by
// paid_at and id.
void for_each_saft_payment(db::Connection& c, std::string_view company_id, std::string_view from,
                           std::string_view to, const std::function<void(const SaftPaymentRow&)>& f);
// The same of the payments the company made to its suppliers against received
// invoices; `invoice_id` is then the received invoice's.
void for_each_saft_supplier_payment(db::Connection& c, std::string_view company_id, std::string_view from,
                                    std::string_view to, const std::function<void(const SaftPaymentRow&)>& f);
// Those payments, of both kinds, as one short text, cheap to read again: how
// many, the highest row and the sum of their amounts as stored. A payment
// added, removed or changed in [from, to] gives another text.
std::string saft_payments_mark(db::Connection& c, std::string_view company_id, std::string_view from,
                               std::string_view to);

}  // namespace tavorin::payments
