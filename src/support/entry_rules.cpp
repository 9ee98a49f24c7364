/*
 * Brings a typed country or currency to its stored form and refuses, by throwing AppError
 * Validation, what the code lists or the length limits do not accept. Both kinds of code take one
 * path: code_form tidies the text, then a list lookup decides, and blank text skips the lookup.
 * Nothing is kept between calls, so the checks can run in any order.
 */
#include "support/entry_rules.h"

#include "error/app_error.h"
#include "support/code_lists.h"
#include "support/text.h"

namespace tavorin::entry {

namespace {

// Trimmed, and upper-cased when it is `n` ASCII letters: what is clearly a code.
std::string code_form(std::string_view given, std::size_t n) {
  std::string t = text::trim(given);
  // Size is in bytes. A text of another length keeps its own case, so a refusal quotes it as
  // typed: "Rou" with n = 2 stays "Rou".
  if (t.size() != n) return t;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return t;
  return text::ascii_upper(t);
}

}  // namespace

void check_length(std::string_view value, std::size_t max, const char* message) {
  if (text::char_count(value) > max) throw AppError::validation(message);
}

void check_given_length(const std::optional<std::string>& value, std::size_t max, const char* message) {
  if (value) check_length(*value, max, message);
}

std::string checked_country_code(std::string_view country) {
  std::string code = code_form(country, 2);
  if (!code.empty() && !codes::is_country(code))
    throw AppError::validation("Țara '" + code +
                               "' nu este un cod de țară ISO 3166-1 alpha-2. Alegeți țara din listă (ex. RO, DE, FR).");
  return code;
}

std::optional<std::string> checked_country(const std::optional<std::string>& country) {
  // An absent value stays absent, while a blank one comes back as present text, so the two remain
  // distinct.
  if (!country) return std::nullopt;
  return checked_country_code(*country);
}

std::string checked_currency_code(std::string_view currency) {
  std::string code = code_form(currency, 3);
  if (!code.empty() && !codes::is_currency(code))
    throw AppError::validation("Moneda '" + code +
                               "' nu există în lista ISO 4217. Alegeți moneda din listă (ex. RON, EUR, USD).");
  return code;
}

std::optional<std::string> checked_currency(const std::optional<std::string>& currency) {
  if (!currency) return std::nullopt;
  return checked_currency_code(*currency);
}

void check_county(std::string_view country, std::string_view county) {
  // A blank country is not "ro" either, so its county goes unchecked.
  if (!text::iequals_ascii(text::trim(country), "ro")) return;
  const std::string trimmed = text::trim(county);
  // county_code comes first so that names and codes meet the same lookup.
  if (trimmed.empty() || codes::is_ro_county(codes::county_code(trimmed))) return;
  throw AppError::validation("Județul '" + trimmed +
                             "' nu există în lista județelor României. Alegeți județul din listă (ex. Cluj, Ilfov) "
                             "sau București pentru sectoarele capitalei.");
}

void check_item_text(std::size_t line_number, std::string_view name, const std::optional<std::string>& description) {
  const std::string at = std::to_string(line_number);
  // The name is tested first, so when both texts are too long the message is about the name.
  if (text::char_count(name) > kMaxItemName)
    throw AppError::validation("Denumirea articolului de pe linia " + at + " are cel mult 100 de caractere.");
  if (description && text::char_count(*description) > kMaxItemDescription)
    throw AppError::validation("Descrierea articolului de pe linia " + at + " are cel mult 200 de caractere.");
}

}  // namespace tavorin::entry
