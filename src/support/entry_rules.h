#pragma once
// The limits the written e-invoice puts on what is typed into the books,
// checked when a company, partner or document is saved, so that the user meets
// them at the form instead of at the invoice check. The limits are those of the
// invoice check (cius_ro.cpp); lengths count characters, not bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin::entry {

inline constexpr std::size_t kMaxPartyName = 200;
inline constexpr std::size_t kMaxStreet = 150;
inline constexpr std::size_t kMaxCity = 50;
inline constexpr std::size_t kMaxItemName = 100;
inline constexpr std::size_t kMaxItemDescription = 200;

inline constexpr const char* kNameTooLong = "Denumirea are cel mult 200 de caractere.";
inline constexpr const char* kAddressTooLong = "Adresa are cel mult 150 de caractere.";
inline constexpr const char* kCityTooLong = "Localitatea are cel mult 50 de caractere.";

// Refuses, as Validation with `message`, a text of more than `max` characters.
void check_length(std::string_view value, std::size_t max, const char* message);
// The same for a field that may be left out.
void check_given_length(const std::optional<std::string>& value, std::size_t max, const char* message);

// A country as stored: trimmed, and upper-cased when it is two ASCII letters
// ("ro" is RO). Blank stays as given; anything else not in ISO 3166-1 alpha-2
// is refused ("Germania", "ROU").
std::string checked_country_code(std::string_view country);
std::optional<std::string> checked_country(const std::optional<std::string>& country);
// The same for a currency and ISO 4217 ("eur" is EUR; "LEI" is refused).
std::string checked_currency_code(std::string_view currency);
std::optional<std::string> checked_currency(const std::optional<std::string>& currency);
// For a Romanian address, a county that is neither a code nor a name of the
// county list is refused ("RO-SI", "Transilvania"); blank is left to the
// invoice check, which asks for it where the document needs one.
void check_county(std::string_view country, std::string_view county);

// One line of a document: its name and description within the limits.
void check_item_text(std::size_t line_number, std::string_view name, const std::optional<std::string>& description);

}  // namespace tavorin::entry
