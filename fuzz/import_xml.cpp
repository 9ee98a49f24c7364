// The readers of SAGA's and SmartBill's XML exports fed arbitrary bytes, the
// same bytes to both: malformed XML is refused with AppError Other naming
// the section it failed in, anything else stages rows whose raw element is a
// JSON object, invoices of one direction or the other with their lines
// numbered from 1, and amounts the commit reads as exact decimals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "import/helpers.h"
#include "import/xml_common.h"
#include "support/decimal.h"

using tavorin::AppError;
namespace imp = tavorin::imports;

namespace {

void check_amount(const imp::Opt& v) {
  if (v && !tavorin::support::Decimal::parse(*v)) std::abort();
}

void check(const imp::StagedImport& r) {
  for (const auto& c : r.contacts)
    if (!nlohmann::json::accept(c.raw_json)) std::abort();
  for (const auto& p : r.products)
    if (!nlohmann::json::accept(p.raw_json)) std::abort();
  for (const auto& inv : r.invoices) {
    if (!nlohmann::json::accept(inv.raw_json)) std::abort();
    if (inv.direction != "ISSUED" && inv.direction != "RECEIVED") std::abort();
    check_amount(inv.subtotal_amount);
    check_amount(inv.vat_amount);
    check_amount(inv.total_amount);
    std::int32_t expected = 1;
    for (const auto& l : inv.lines) {
      if (l.position != expected++) std::abort();
      check_amount(l.subtotal_amount);
      check_amount(l.vat_amount);
      check_amount(l.total_amount);
    }
  }
}

void refused(const AppError& e) {
  if (e.kind() != AppError::Kind::Other) std::abort();
  const std::string& t = e.text();
  if (!t.starts_with("XML parse error: ") && !t.starts_with("XML CLI parse error: ") &&
      !t.starts_with("XML ART parse error: "))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    check(imp::read_saga_xml(bytes, "12345674"));
  } catch (const AppError& e) {
    refused(e);
  }
  try {
    check(imp::read_smartbill_xml(bytes, "12345674"));
  } catch (const AppError& e) {
    refused(e);
  }
  return 0;
}
