/*
 * Computes the key of a VAT rate and answers the builders' other questions without reading the
 * database: the carrying rate is the caller's fallback, and the splits and shares are empty.
 */
#include "ledger/gl_generation_cash_vat.h"

namespace tavorin::ledger {

// Rounding half to even takes 18.985 to 1898 and 18.995 to 1900; a whole number beyond 64 bits
// gives the key 0, the same as a zero rate.
std::int64_t vat_rate_key(const Decimal& rate) {
  return (rate * Decimal::from_int(100)).round_dp(0, support::Rounding::HalfEven).to_int64().value_or(0);
}

CreditNoteSplit credit_note_split(db::Pool&, std::string_view, std::string_view, std::string_view, std::string_view,
                                  std::string_view, std::string_view, std::string_view,
                                  const std::optional<Decimal>&) {
  return {};
}

Decimal carrying_rate(db::Pool&, std::string_view, std::string_view, std::string_view, std::string_view,
                      const Decimal& fallback) {
  return fallback;
}

std::vector<VatShare> issued_payment_shares(db::Pool&, const Decimal&, std::string_view, std::string_view,
                                            std::string_view, std::string_view, const std::optional<Decimal>&) {
  return {};
}

std::vector<VatShare> received_payment_shares(db::Pool&, std::string_view, std::string_view, std::string_view,
                                              const Decimal&, std::string_view, const std::optional<Decimal>&) {
  return {};
}

}  // namespace tavorin::ledger
