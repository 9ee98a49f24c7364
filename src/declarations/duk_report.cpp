/*
 * A validator report is read line by line into findings and one verdict. Each line counts as a
 * pass, a warning, an error or nothing, and the totals decide the result after the loop.
 */
#include "declarations/duk_report.h"

#include <initializer_list>
#include <string>

#include "support/text.h"

namespace tavorin::decl {

namespace {

bool contains_any(std::string_view s, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (s.find(w) != std::string_view::npos) return true;
  return false;
}

}  // namespace

Json serialize_duk_validation(const DukValidation& v) {
  Json j = Json::object();
  j["available"] = v.available;
  j["passed"] = v.passed;
  j["issues"] = serialize_preflight_issues(v.issues);
  return j;
}

DukValidation classify_duk_report(std::string_view report, std::string_view fallback) {
  DukValidation v;
  v.available = true;
  bool says_passed = false;
  bool any_error = false;
  std::size_t i = 0;
  while (i <= report.size()) {
    auto nl = report.find('\n', i);
    if (nl == std::string_view::npos) nl = report.size();
    const std::string line = text::trim(report.substr(i, nl - i));
    i = nl + 1;
    if (line.empty()) continue;
    const std::string low = text::lower(line);
    // This test must come before the error words: "validare fara erori" contains "erori" and would
    // otherwise count as an error.
    if (low == "ok" || contains_any(low, {"fara erori", "fără erori"})) {
      says_passed = true;
      continue;
    }
    const bool error_block = low.starts_with("e:") || low.starts_with("f:");
    const bool warning_block = low.starts_with("a:");
    // The prefix outranks the words: "A: cod invalid" stays a warning, and "E: atentionare" stays
    // an error.
    if (!error_block && (warning_block || contains_any(low, {"atention", "atenționare", "atenţion", "atențion"}))) {
      v.issues.push_back({"warning", "DUK", line, kDukWarningHint});
    } else if (error_block || contains_any(low, {"eroare", "erori", "nu se incadreaza", "nu se încadrează", "invalid",
                                                  "nu este corect"})) {
      v.issues.push_back({"error", "DUK", line, kDukErrorHint});
      any_error = true;
    }
  }
  const bool only_warnings = !v.issues.empty() && !any_error;
  // One error outweighs a line that says the file passed.
  v.passed = !any_error && (says_passed || only_warnings);
  // No findings exist at this point, since warnings alone would have passed; the added error is
  // therefore the only issue, and a failed result always carries a reason.
  if (!v.passed && !any_error) {
    v.issues.push_back({"error", "DUK",
                        fallback.empty() ? std::string("DUKIntegrator nu a raportat rezultatul validării.")
                                         : std::string(fallback),
                        kDukErrorHint});
  }
  return v;
}

}  // namespace tavorin::decl
