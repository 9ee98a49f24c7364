#pragma once
// The verdict of ANAF's validator (DUKIntegrator) read from the report it
// writes: pure functions over the text (the run itself is duk_runner.h's).
#include <string_view>
#include <vector>

#include "declarations/decl_forms.h"

namespace tavorin::decl {

struct DukValidation {
  bool available = false;
  bool passed = false;                 // never true when not available
  std::vector<PreflightIssue> issues;  // code "DUK", in report order
};

// {"available", "passed", "issues"}.
Json serialize_duk_validation(const DukValidation& v);

inline constexpr const char* kDukWarningHint =
    "Atenționare de la validatorul oficial ANAF (informativă, nu blochează depunerea).";
inline constexpr const char* kDukErrorHint = "Eroare raportată de validatorul oficial ANAF (DUKIntegrator).";

// The verdict and findings of a report text. Lines (trimmed, compared in
// lower case): "fara erori"/"fără erori" and "ok" say the file passed;
// "A:" lines and those naming an "atenționare" are warnings; "E:" and "F:"
// lines and those naming an error ("eroare", "erori", "invalid", "nu se
// încadrează", "nu este corect") are errors. It passed when it has no error
// and says so, or has only warnings. A report that did not pass and names no
// error gets one error made of `fallback` (the first line of the output).
DukValidation classify_duk_report(std::string_view report, std::string_view fallback);

}  // namespace tavorin::decl
