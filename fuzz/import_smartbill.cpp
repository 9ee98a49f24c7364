// The SmartBill product list reader fed arbitrary bytes: JSON that does not
// parse is refused with Validation, anything else stages products whose raw
// element is JSON; the stock quantity goes through the amount reader the
// commit uses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "import/helpers.h"
#include "import/smartbill_rest.h"

using tavorin::AppError;
namespace imp = tavorin::imports;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const imp::StagedImport r = imp::parse_smartbill_products(bytes);
    std::vector<std::string> w;
    for (const auto& p : r.products) {
      if (!nlohmann::json::accept(p.raw_json)) std::abort();
      if (p.stock_qty) (void)imp::parse_source_decimal(*p.stock_qty, "stoc", w);
    }
  } catch (const AppError& e) {
    if (e.kind() != AppError::Kind::Validation) std::abort();
  }
  return 0;
}
