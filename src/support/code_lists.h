#pragma once
// The code lists e-invoices are judged by, kept as data in src/support/codes
// and built into the program: countries (ISO 3166-1 alpha-2), currencies
// (ISO 4217), Romanian counties (ISO 3166-2:RO), the city names of Bucharest's
// sectors, and the unit codes (UN/ECE Recommendation 20) the invoice writes.
// Codes compare exactly: "ro" is not a country, "eur" not a currency.
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::codes {

bool is_country(std::string_view code);
// The first two letters a VAT identifier may start with: a country code, or
// EL, the prefix Greece writes its VAT numbers with.
bool is_vat_prefix(std::string_view prefix);
bool is_currency(std::string_view code);
// The currencies the ANAF validator of D301 accepts (d301-currencies.txt).
bool is_d301_currency(std::string_view code);
// RO-AB ... RO-VS and RO-B.
bool is_ro_county(std::string_view code);
// SECTOR1 ... SECTOR6.
bool is_bucharest_sector(std::string_view city);

struct County {
  std::string code;                       // "RO-CJ"
  std::string name;                       // "Cluj", as the forms show it
  std::vector<std::string> lookup_names;  // lower case, without diacritics: "cj", "cluj"
};
struct NamedCode {
  std::string code, name;
};
struct UnitCode {
  std::string text;  // lower case, as a line's unit is compared: "kg", "oră"
  std::string code;  // "KGM"
};

// The ISO 3166-2 code of a Romanian county from any way it is written: the
// code itself ("ro-cj"), the registration letters ("CJ", "b"), the name with or
// without diacritics ("Cluj", "Bistrița-Năsăud"). A code of the right shape
// ("RO-XX") is given as it is, real or not; an unknown text comes back trimmed.
std::string county_code(std::string_view county);

// A county as companies and partners store it: for a Romanian address (or one
// with no country yet) the registration letters of a real county ("cluj" ->
// "CJ", "RO-B" -> "B"); a Bucharest sector ("Sector 3"), anything else, and
// every county of another country, trimmed as typed.
std::string stored_county(std::string_view county, std::string_view country);

// The SAF-T codes of one kind of stock document (saft-stock-movements.txt).
struct StockMovementCodes {
  std::string kind;    // "NIR", "TRANSFER", "INVENTORY", "AVIZ", "DEZMEMBRARE", "PRODUCTION", "MANUAL"
  std::string prefix;  // of the movement reference: "NIR", "TR", ...
  std::string type;    // MovementType
  std::string subtype_in, subtype_out;  // MovementSubType of a receipt, of an issue
  std::string document_type;            // DocumentType of the reference
};
// The codes of a kind of stock document; an unknown kind has those of the first row.
const StockMovementCodes& saft_stock_movement_codes(std::string_view kind);

// In the order of their files.
const std::vector<std::string>& countries();
const std::vector<std::string>& currencies();
const std::vector<County>& ro_counties();
const std::vector<NamedCode>& bucharest_sectors();  // {"SECTOR3", "Sector 3"}
const std::vector<UnitCode>& units();

}  // namespace tavorin::codes
