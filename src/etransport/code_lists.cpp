/*
 * Answers whether a code is on one of the fixed e-Transport lists, and which goods purposes go
 * with an operation. The text lists are constant arrays searched from start to end by one
 * template, while counties and border points are number ranges. Nothing here trims or changes
 * case, so callers must pass codes in their exact form. purposes_for and purpose_rule belong
 * together: one gives the permitted codes, the other the rule to quote when a code is not among
 * them.
 */
#include "etransport/code_lists.h"

#include <algorithm>

namespace tavorin::etransport {

namespace {

// ISO 3166-1 as the authority's schema and rules list it (Greece is "EL").
constexpr std::string_view kCountries[] = {
    "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ", "AR", "AS", "AT", "AU", "AW", "AX", "AZ",
    "BA", "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BL", "BM", "BN", "BO", "BQ", "BR", "BS",
    "BT", "BV", "BW", "BY", "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN",
    "CO", "CR", "CU", "CV", "CW", "CX", "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EE",
    "EG", "EH", "EL", "ER", "ES", "ET", "FI", "FJ", "FK", "FM", "FO", "FR", "GA", "GB", "GD", "GE",
    "GF", "GG", "GH", "GI", "GL", "GM", "GN", "GP", "GQ", "GS", "GT", "GU", "GW", "GY", "HK", "HM",
    "HN", "HR", "HT", "HU", "ID", "IE", "IL", "IM", "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM",
    "JO", "JP", "KE", "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW", "KY", "KZ", "LA", "LB", "LC",
    "LI", "LK", "LR", "LS", "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MF", "MG", "MH", "MK",
    "ML", "MM", "MN", "MO", "MP", "MQ", "MR", "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA",
    "NC", "NE", "NF", "NG", "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA", "PE", "PF", "PG",
    "PH", "PK", "PL", "PM", "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO", "RS", "RU", "RW",
    "SA", "SB", "SC", "SD", "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "SR", "SS",
    "ST", "SV", "SX", "SY", "SZ", "TC", "TD", "TF", "TG", "TH", "TJ", "TK", "TL", "TM", "TN", "TO",
    "TR", "TT", "TV", "TW", "TZ", "UA", "UG", "UM", "US", "UY", "UZ", "VA", "VC", "VE", "VG", "VI",
    "VN", "VU", "WF", "WS", "XI", "XK", "YE", "YT", "ZA", "ZM", "ZW",
};

// The member states as the rules count them (Northern Ireland "XI" included).
constexpr std::string_view kEuCountries[] = {"AT", "BE", "BG", "CZ", "CY", "DE", "DK", "EE", "EL", "ES",
                                             "FI", "HR", "HU", "IE", "IT", "FR", "LV", "LT", "LU", "MT",
                                             "NL", "PL", "PT", "RO", "SI", "SE", "SK", "XI"};

// The customs offices of the authority's list.
constexpr std::string_view kCustomsOffices[] = {
    "12801", "22801", "22901", "22902", "32801", "42801", "42901", "52801", "52901", "62801",
    "72801", "72901", "72902", "82801", "92901", "92902", "102801", "112801", "112901", "122801",
    "122901", "132901", "132902", "132903", "132904", "142801", "152801", "162801", "162901", "162902",
    "162903", "172901", "172902", "172903", "172904", "182801", "192801", "202801", "212801", "222901",
    "222902", "222903", "232801", "232901", "242801", "242901", "242902", "252901", "252902", "252903",
    "252904", "262801", "262901", "272801", "282801", "282802", "292801", "302801", "302901", "302902",
    "312801", "322801", "322901", "332801", "332901", "332902", "332903", "332904", "342801", "342901",
    "342902", "352802", "352901", "352902", "352903", "362901", "362902", "362903", "362904", "372801",
    "372901", "372902", "382801", "392801", "402801", "402802", "402901", "512801", "522801", "522901",
};

// N is deduced from the array itself, so a list can grow or shrink without a separate count to
// keep in step.
template <std::size_t N>
bool in(const std::string_view (&list)[N], std::string_view v) {
  return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

}  // namespace

bool known_country(std::string_view code) { return in(kCountries, code); }
// RO is in this list, so a rule that means a member state other than Romania must exclude it
// separately.
bool eu_country(std::string_view code) { return in(kEuCountries, code); }
// Compares text, not numbers: "12801" matches, but "012801" or a code with a blank around it does
// not.
bool known_customs_office(std::string_view code) { return in(kCustomsOffices, code); }

// The gap is deliberate in the ranges tested: 40 and 51 pass, 41 to 50 fail, and so do 0 and
// negative numbers.
bool known_county(std::int64_t code) { return (code >= 1 && code <= 40) || code == 51 || code == 52; }
bool known_border_point(std::int64_t code) { return code >= 1 && code <= 38; }

// The list is built on the first call and lives until the program ends, so the reference may be
// kept.
const std::vector<std::string>& operation_codes() {
  static const std::vector<std::string> v = {"10", "12", "14", "20", "22", "24", "30", "40", "50", "60", "70"};
  return v;
}

// An operation without a list of its own gets "9999", and so does a code that is not an operation
// at all; check the code against operation_codes first. For "30", purpose "704" is allowed and
// "101" too, but "301" is not.
std::vector<std::string> purposes_for(std::string_view op) {
  if (op == "10") return {"101", "201", "301", "401", "501", "601", "703", "801", "802", "901", "1001", "1101", "9901"};
  if (op == "20") return {"101", "301", "703", "801", "802", "9901"};
  if (op == "30") return {"101", "704", "705", "9901"};
  return {"9999"};
}

// Must branch on the same operations as purposes_for, or a refused purpose would be reported under
// the wrong rule.
const char* purpose_rule(std::string_view op) {
  if (op == "10") return "BR-068";
  if (op == "20") return "BR-069";
  if (op == "30") return "BR-070";
  return "BR-205";
}

const std::vector<std::string>& document_types() {
  static const std::vector<std::string> v = {"10", "20", "30", "9999"};
  return v;
}

}  // namespace tavorin::etransport
