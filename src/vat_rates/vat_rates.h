#pragma once
// The rules of the VAT-rate catalogue: what a catalogue entry must be, and the
// legal note of a withdrawn or transitional rate on a document's day.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::vat_rates {

struct EntryTexts {
  std::optional<std::string> rate, label;
};

// The texts of a catalogue entry as stored, each checked when given: the rate
// trimmed, a plain decimal from 0 to 100 in its own form ("+5" is "5", "5.50"
// stays "5.50"); the label trimmed. Validation in the page's order: an empty
// rate, an empty label, a rate that is no such number.
EntryTexts checked_entry(std::optional<std::string_view> rate, std::optional<std::string_view> label);

// The note for a rate used on a document of `issue_date`, none when the rate
// needs none: a transitional or withdrawn rate, or one not yet in force on
// that day (with the days it applies).
std::optional<std::string> vat_rate_note(std::int64_t rate_pct, std::string_view issue_date);

// The catalogue as other domains read it: every entry's rate text as stored
// and whether it is active, by sort order then insertion (an entry whose rate
// is not text skipped).
struct CatalogueRate {
  std::string rate;
  bool active = false;
};
std::vector<CatalogueRate> catalogue_rates(db::Connection& c);
// The rate texts of the active entries (NULL or non-text values skipped).
std::vector<std::string> active_rate_texts(db::Connection& c);

}  // namespace tavorin::vat_rates
