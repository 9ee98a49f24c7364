// The reader of received UBL invoices, fed arbitrary bytes. It promises never
// to fail: no exception, and every field it hands on holds a usable value (the
// amounts are decimal texts of at most two decimals, the rate a whole number).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"
#include "ubl/reader.h"

using tavorin::support::Decimal;

namespace {

void check_amount(std::string_view text, int max_scale) {
  auto d = Decimal::parse(text);
  if (!d || d->scale() > max_scale) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto s = tavorin::ubl::parse_received_invoice_xml(bytes, "2024-03-15");
  if (s.issuer_cui.empty() || s.issuer_name.empty() || s.issue_date.empty())
    std::abort();
  check_amount(s.total_amount, 2);
  for (const auto* a : {&s.net_amount, &s.vat_amount, &s.vat_amount_ron})
    if (*a) check_amount(**a, 2);
  for (const auto& l : s.vat_lines) {
    check_amount(l.vat_rate, 0);
    check_amount(l.base_amount, 2);
    check_amount(l.vat_amount, 2);
    if (l.vat_category.empty()) std::abort();
  }
  if (s.exchange_rate && !std::isfinite(*s.exchange_rate)) std::abort();
  if (s.invoice_id) {
    if (!s.number || s.number->empty()) std::abort();
    if (s.series && s.series->size() + s.number->size() > s.invoice_id->size()) std::abort();
    if (s.invoice_id->size() < s.number->size() ||
        s.invoice_id->compare(s.invoice_id->size() - s.number->size(), std::string::npos, *s.number) != 0)
      std::abort();
  } else if (s.series || s.number) {
    std::abort();
  }
  return 0;
}
