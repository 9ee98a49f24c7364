// The WinMentor package reader fed arbitrary bytes: it never fails, every
// section it stages keeps its keys as a JSON object, invoices come in
// ascending order with their lines numbered from 1, and the value readers run
// over every quantity, price and date it stages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/helpers.h"
#include "import/winmentor.h"
#include "support/dates.h"

namespace imp = tavorin::imports;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const imp::StagedImport r = imp::read_winmentor_txt(bytes);
  std::vector<std::string> w;
  for (const auto& c : r.contacts)
    if (!nlohmann::json::accept(c.raw_json)) std::abort();
  for (const auto& inv : r.invoices) {
    if (!nlohmann::json::accept(inv.raw_json)) std::abort();
    if (inv.direction != "ISSUED" && inv.direction != "RECEIVED") std::abort();
    // A date that is not a day of the calendar stays as the file wrote it
    // (the commit refuses the batch with its row), but never silently.
    if (inv.issue_date && !tavorin::dates::parse_date(*inv.issue_date) && r.warnings.empty()) std::abort();
    std::int32_t expected = 1;
    for (const auto& l : inv.lines) {
      if (l.position != expected++) std::abort();
      if (l.quantity) (void)imp::parse_source_decimal(*l.quantity, "cantitate", w);
      if (l.unit_price) (void)imp::parse_source_decimal(*l.unit_price, "pret", w);
    }
    if (inv.issue_date) (void)imp::normalize_source_date(*inv.issue_date, "Data", w);
  }
  (void)imp::normalize_source_date(bytes.substr(0, 64), "Data", w);
  return 0;
}
