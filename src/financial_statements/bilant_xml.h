#pragma once
// The annual financial statements of a company as the XML the authority's
// statement forms import: S1005 (micro-entities, root Bilant1005), S1003
// (small entities, Bilant1003) and S1002 (medium and large, Bilant1002). The
// builder gathers the year's books, chooses the form, fills the balance sheet
// (F10) and the profit and loss (F20) and writes the header from the company
// record; the export writes it to the file the user chose and records the
// filing "BILANT" for the year in the same commit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "declarations/duk_runner.h"
#include "financial_statements/bilant_rows.h"
#include "ledger/reports.h"

namespace tavorin::bilant {

// What the statement is asked for, as the dialog sends it.
struct BilantRequest {
  std::string company_id;
  std::int32_t year = 0;
  std::string caen;
  std::optional<std::int64_t> avg_employees;  // absent counts as 0
  std::optional<std::string> form_override;   // "UU", "BS", "BL"; anything else ignored
  std::optional<std::string> prior_year_form; // likewise
};

// Where the builder reads the books: the ledger's reports on the document's
// connection. Tests put a reader that fails in one of the places.
struct BilantSources {
  std::function<ledger::TrialBalance(db::Connection&, std::string_view company, std::string_view first,
                                     std::string_view last)>
      trial_balance;
  std::function<ledger::ProfitAndLoss(db::Connection&, std::string_view company, std::string_view tax_regime,
                                      std::string_view from, std::string_view to)>
      profit_and_loss;
  static BilantSources ledger();
};

inline constexpr const char* kCaenInvalid = "Cod CAEN invalid — introduceți 4 cifre (ex. 6201).";
inline constexpr const char* kLegalRepMissing =
    "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.";
// "Cod județ invalid: 'XX'. Folosiți codul auto din 2 litere (ex. CJ, B, IF, TM)."
std::string county_invalid_text(std::string_view county_as_stored);

// The finished, indented document, every read on `conn`. Validation for a
// bad CAEN (before any read), a county that names none, a company without its
// legal representative; NotFound for an unknown company; any read's error as
// it is (the previous year's reads included: a year that cannot be read is
// never written as a year without figures).
std::string build_bilant_xml(db::Connection& conn, const BilantRequest& req,
                             const BilantSources& sources = BilantSources::ledger());
std::string build_bilant_xml(db::Pool& pool, const BilantRequest& req,
                             const BilantSources& sources = BilantSources::ledger());

// The summary of a period's closing balances (the trial balance's error as it is).
BilantSummary compute_bilant_summary(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                     std::string_view period_to);

// Builds the statement, checks the destination, writes the file beside it and,
// in one transaction, records the filing "BILANT" for the year ("2024") and
// puts the file in place. No validator covers these forms, so none runs; a
// year period locks no month. Answers the destination as given. Errors: the
// builder's, the destination's Validation, Other when the file cannot be
// written (nothing recorded then).
std::string export_bilant_xml(db::Pool& pool, const decl::DukSetup& duk, const BilantRequest& req,
                              const std::string& dest_path, const BilantSources& sources = BilantSources::ledger());

}  // namespace tavorin::bilant
