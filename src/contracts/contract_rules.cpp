/*
 * Refuses bad contract and template input by throwing AppError validation errors, and answers
 * whether one status may follow another. The functions keep no state and work on their arguments
 * alone, so they can run before a transaction is opened. The template check goes through
 * is_known_frequency and read_template_lines, so a template is judged by the same code that
 * computes its dates and reads its lines.
 */
#include "contracts/contract_rules.h"

#include "contracts/schedule.h"
#include "contracts/template_lines.h"
#include "error/app_error.h"
#include "support/dates.h"
#include "support/text.h"

namespace tavorin::contracts {

void validate_contract_status(std::string_view status) {
  if (status == "draft" || status == "active" || status == "expired" || status == "terminated") return;
  throw AppError::validation("Status invalid: '" + std::string(status) +
                             "'. Valori acceptate: draft, active, expired, terminated");
}

// An expired contract may become active again, while a terminated one can only stay terminated.
// Unknown texts are not refused here: "x" to "x" answers true, so the new status needs
// validate_contract_status as well.
bool contract_status_allows(std::string_view from, std::string_view to) {
  if (from == to) return true;
  if (from == "draft") return to == "active" || to == "terminated";
  if (from == "active") return to == "expired" || to == "terminated";
  if (from == "expired") return to == "terminated" || to == "active";
  return false;
}

// Trimming serves the test only: the caller's strings stay as they came, with their blanks.
void check_contract_dates(const std::string& start_date, const std::optional<std::string>& end_date) {
  if (!dates::parse_date(text::trim(start_date)))
    throw AppError::validation("Data de start invalidă: '" + start_date +
                               "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  if (end_date) {
    const std::string end = text::trim(*end_date);
    if (!end.empty() && !dates::parse_date(end))
      throw AppError::validation("Data de sfârșit invalidă: '" + *end_date +
                                 "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  }
}

void check_recurring_template(std::string_view frequency, std::int64_t day_of_month, std::string_view lines_json) {
  if (!is_known_frequency(frequency))
    throw AppError::validation("Frecvență invalidă. Valori acceptate: monthly, quarterly, annual");
  if (day_of_month < 1 || day_of_month > 28) throw AppError::validation("Ziua lunii trebuie să fie între 1 și 28");
  // A line the run would leave out would be missing from every invoice
  // without anyone being told: refuse it while the user is still there.
  const TemplateLines read = read_template_lines(lines_json);
  if (!read.dropped.empty()) {
    const DroppedLine& d = read.dropped.front();
    const std::string rate = d.why == DroppedLine::Why::MissingRate ? "lipsă" : d.rate_text;
    throw AppError::validation("Linia " + std::to_string(d.position) + ": cota TVA " + rate +
                               " nu este acceptată (0, 5, 9, 11, 19, 21).");
  }
}

}  // namespace tavorin::contracts
