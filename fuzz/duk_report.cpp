// The reader of the official validator's report fed arbitrary text: the
// verdict agrees with the findings (passed only without an error, never
// without something that says so), every finding is an error or a warning
// of the validator, and a report that did not pass names at least one error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "declarations/duk_report.h"
#include "support/text.h"

namespace decl = tavorin::decl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The runner reads the report with its bad bytes replaced; the first line
  // stands in for the program's output.
  const std::string text =
      tavorin::text::utf8_lossy_per_subpart(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto nl = text.find('\n');
  const std::string_view fallback = std::string_view(text).substr(0, nl == std::string::npos ? text.size() : nl);
  const decl::DukValidation v = decl::classify_duk_report(text, fallback);
  if (!v.available) std::abort();
  bool error = false;
  for (const auto& i : v.issues) {
    if (i.code != "DUK" || (i.severity != "error" && i.severity != "warning")) std::abort();
    error = error || i.severity == "error";
  }
  if (v.passed == error) std::abort();
  (void)decl::serialize_duk_validation(v).dump();
  return 0;
}
