// The SAGA DBF reader fed arbitrary bytes, with and without a column map. It
// either stages rows or refuses the file as unopenable (Other); nothing else
// may escape, and what it stages holds together: every raw record is JSON, a
// fiscal code's canonical form is that of the code read. The value readers
// the commit uses run over every staged text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "import/helpers.h"
#include "import/saga_dbf.h"

using tavorin::AppError;
namespace imp = tavorin::imports;

namespace {

void values(const std::optional<std::string>& s) {
  if (!s) return;
  std::vector<std::string> w;
  (void)imp::parse_source_decimal(*s, "f", w);
  (void)imp::normalize_source_date(*s, "f", w);
}

void check(const imp::StagedImport& r) {
  for (const auto& c : r.contacts) {
    if (!nlohmann::json::accept(c.raw_json)) std::abort();
    if (c.cui_raw && (!c.cui_canonical || *c.cui_canonical != imp::canonical_cui(*c.cui_raw))) std::abort();
    values(c.cui_raw);
  }
  for (const auto& p : r.products) {
    if (!nlohmann::json::accept(p.raw_json)) std::abort();
    values(p.unit_price);
    values(p.vat_rate);
    values(p.stock_qty);
  }
  if (!r.invoices.empty() || !r.accounts.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const imp::ColumnMap map = {{"DENUMIRE", "cui"}, {"COD", "name"}, {"X", "(skip)"}};
  for (const auto& m : {std::optional<imp::ColumnMap>(), std::optional<imp::ColumnMap>(map)}) {
    try {
      check(imp::read_saga_dbf(bytes, m));
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Other) std::abort();
    }
  }
  try {
    (void)imp::detect_dbf_columns(bytes);
  } catch (const AppError& e) {
    if (e.kind() != AppError::Kind::Other) std::abort();
  }
  return 0;
}
