/*
 * Two rules with no SQL of their own: cleaning the texts of a catalogue entry, and wording the
 * legal note for a rate on a document's day. A bad entry ends in a thrown validation error, while
 * a rate outside 0 to 100 simply gets no note. The date windows come from the fiscal helpers; the
 * note only asks them in a fixed order and the first match wins.
 */
#include "vat_rates/vat_rates.h"

#include "error/app_error.h"
#include "support/decimal.h"
#include "support/fiscal_constants.h"
#include "support/text.h"

namespace tavorin::vat_rates {

using support::Decimal;

EntryTexts checked_entry(std::optional<std::string_view> rate, std::optional<std::string_view> label) {
  EntryTexts out;
  if (rate) {
    out.rate = text::trim(*rate);
    if (out.rate->empty()) throw AppError::validation("Cota TVA este obligatorie.");
  }
  if (label) {
    out.label = text::trim(*label);
    if (out.label->empty()) throw AppError::validation("Eticheta este obligatorie.");
  }
  // Runs after both emptiness checks, so the rate "abc" with a blank label reports the label.
  if (rate) {
    std::string_view digits = *out.rate;
    // One leading plus is dropped here and any further sign is refused before parsing: "+5" gives
    // "5", while "++5", "+-5" and a lone "+" fail.
    if (digits.front() == '+') digits.remove_prefix(1);
    std::optional<Decimal> d;
    if (!digits.empty() && digits.front() != '-' && digits.front() != '+') d = Decimal::parse(digits);
    if (!d || *d < Decimal{} || *d > Decimal::from_int(100))
      throw AppError::validation("Cota TVA trebuie să fie un număr între 0 și 100.");
    // `digits` views the old text, so it must not be read after this assignment.
    out.rate = d->to_string();
  }
  return out;
}

std::optional<std::string> vat_rate_note(std::int64_t rate_pct, std::string_view issue_date) {
  // Tested on the 64-bit value, before the narrowing below could turn a huge number into a valid
  // percentage.
  if (rate_pct < 0 || rate_pct > 100) return std::nullopt;
  const int pct = static_cast<int>(rate_pct);
  // The 9 % rate lives on for housing after its own window ends; the note
  // keeps naming its conditions.
  if (fiscal::vat_rate_transitional_by(issue_date, pct))
    return "Cota " + std::to_string(pct) +
           "% se aplică doar tranzitoriu pentru livrarea de locuințe care îndeplinesc condițiile Legii 141/2025 "
           "(suprafață utilă ≤120 mp, valoare ≤600.000 lei exclusiv TVA, act de avans încheiat înainte de "
           "01.08.2025), până la 31.07.2026.";
  if (fiscal::vat_rate_withdrawn(issue_date, pct))
    return "Cota " + std::to_string(pct) +
           "% a fost abrogată de la 01.08.2025 (Legea 141/2025). Pentru operațiuni noi folosiți 21% (standard) sau "
           "11% (redus); păstrați " +
           std::to_string(pct) + "% doar pentru corectarea/stornarea facturilor emise înainte de 01.08.2025.";
  if (fiscal::vat_rate_not_yet_in_force(issue_date, pct))
    return "Cota " + std::to_string(pct) + "% nu este în vigoare la data documentului — se aplică " +
           fiscal::vat_rate_window_text(pct) + " (Legea 141/2025).";
  return std::nullopt;
}

}  // namespace tavorin::vat_rates
