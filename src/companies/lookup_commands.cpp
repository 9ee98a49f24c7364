// Look-ups in outside registers: the EU VIES check of a foreign VAT number and
// the tax authority's register data of a Romanian fiscal code. Neither reads
// nor writes the database; each call sends one request with its own client.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "commands/families.h"
#include "support/http_client.h"
#include "support/dates.h"
#include "support/text.h"

namespace tavorin::cmd {

namespace {

// Both look-ups take the same path: clean the typed code, refuse one that cannot be used before a
// request goes out, post it as JSON, parse the body and build a flat object for the form. Bad
// input ends as a validation error and a failed exchange or unreadable body as a general one; the
// register look-up also ends as not found. Reply fields go through small readers that turn a
// missing or mistyped member into a fallback, so one odd field does not fail the whole answer. The
// two commands share constants and readers but no changing state.
constexpr const char* kViesBaseDefault = "https://ec.europa.eu";
constexpr const char* kViesPath = "/taxation_customs/vies/rest-api/check-vat-number";
constexpr const char* kAnafBaseDefault = "https://webservicesp.anaf.ro";
constexpr const char* kAnafPath = "/api/PlatitorTvaRest/v9/tva";

// Both services get 15 seconds for the whole exchange; the register look-up
// had no bound of its own, so a stalled server would have held the form that
// waits on it forever. TAVORIN_LOOKUP_TIMEOUT_MS shortens the limit (tests).
constexpr std::chrono::milliseconds kLookupLimit{15000};

net::HttpOptions lookup_options() {
  net::HttpOptions opt;
  opt.time_limit = net::env_millis("TAVORIN_LOOKUP_TIMEOUT_MS", kLookupLimit);
  opt.max_body = net::kDefaultMaxBody;
  return opt;
}

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A missing key, a value that is not text and a parent that is not an object all give none; a
// number is not turned into text.
std::optional<std::string> member_text(const Json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool member_bool(const Json& obj, const char* key, bool fallback) {
  if (!obj.is_object()) return fallback;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_boolean()) return fallback;
  return it->get<bool>();
}

// The result points into obj or at one shared null, so obj must outlive it. Since null is not an
// object, look-ups can be chained: a missing section read through member_bool gives the fallback.
const Json& member(const Json& obj, const char* key) {
  static const Json missing;
  if (!obj.is_object()) return missing;
  auto it = obj.find(key);
  return it == obj.end() ? missing : *it;
}

// ---- VIES -------------------------------------------------------------------

constexpr std::string_view kTransientViesCodes[] = {"TIMEOUT",          "SERVER_BUSY",           "MS_UNAVAILABLE",
                                                    "SERVICE_UNAVAILABLE", "MS_MAX_CONCURRENT_REQ",
                                                    "GLOBAL_MAX_CONCURRENT_REQ"};

// The match is exact and case-sensitive; an unlisted code counts as lasting.
bool transient_vies_code(std::string_view code) {
  for (auto c : kTransientViesCodes)
    if (c == code) return true;
  return false;
}

// Letters and digits only, in upper case, without the country's own prefix.
std::string vies_number(std::string_view typed, std::string_view country) {
  std::string kept;
  for (std::size_t i = 0; i < typed.size();) {
    char32_t cp = 0;
    const std::size_t n = text::decode_one(typed, i, cp);
    // A byte that does not decode is skipped alone, so the loop moves on whatever was pasted.
    if (n == 0) {
      ++i;
      continue;
    }
    if (text::is_alnum(cp)) kept.append(typed.substr(i, n));
    i += n;
  }
  std::string number = text::upper(kept);
  // The prefix is compared after cleaning, so separators cannot hide it: "de 123.456" with country
  // DE becomes "DE123456", then "123456". It is removed once.
  if (number.size() >= 2 && std::string_view(number).substr(0, 2) == country) number.erase(0, 2);
  return number;
}

// A blank text or the "---" placeholder becomes null, so the form never shows dashes as a name or
// address.
Json vies_text(const Json& reply, const char* key) {
  auto t = member_text(reply, key);
  if (!t) return nullptr;
  std::string s = text::trim(*t);
  if (s.empty() || s == "---") return nullptr;
  return s;
}

Json validate_vies(Ctx&, std::string country_code, std::string vat_number) {
  std::string country = text::upper(text::trim(country_code));
  // The size counts bytes, so a single two-byte letter such as "Ă" passes the first test; the
  // letter tests are what refuse it.
  if (country.size() != 2 || !ascii_letter(country[0]) || !ascii_letter(country[1]))
    throw AppError::validation("Cod de țară invalid: '" + country_code +
                               "' — trebuie să fie exact 2 litere (ex: DE, FR, IT).");
  // VIES lists Greece as EL. The swap comes before the number is cleaned, so that a typed "EL"
  // prefix is recognised and removed.
  if (country == "GR") country = "EL";
  const std::string number = vies_number(vat_number, country);

  Json request = Json::object();
  request["countryCode"] = country;
  request["vatNumber"] = number;

  const std::string base = net::env_text("TAVORIN_VIES_BASE_URL", kViesBaseDefault);
  net::HttpReply http;
  try {
    http = net::post_json(base, kViesPath, request.dump(), lookup_options());
  } catch (const net::HttpError& e) {
    if (e.stage() == net::HttpError::Stage::Build) throw AppError::other(e.what());
    throw AppError::other(std::string("VIES request failed: ") + e.what());
  }

  Json reply;
  try {
    reply = Json::parse(http.body);
  } catch (const Json::exception& e) {
    throw AppError::other(std::string("VIES response parse error: ") + e.what());
  }

  // Errors are recognised from the body. Wrappers without a text code are passed over, and if no
  // code remains the reply is read as a normal answer.
  const Json& wrappers = member(reply, "errorWrappers");
  if (wrappers.is_array()) {
    std::vector<std::string> codes;
    for (const auto& w : wrappers)
      if (auto code = member_text(w, "error"); code && !code->empty()) codes.push_back(*code);
    if (!codes.empty()) {
      std::string message = "VIES: ";
      // One lasting code is enough to drop the advice to try again: TIMEOUT with INVALID_INPUT
      // gives "VIES: TIMEOUT, INVALID_INPUT" as a validation error, while TIMEOUT alone is
      // reported as a passing outage.
      bool transient = true;
      for (std::size_t i = 0; i < codes.size(); ++i) {
        message += (i ? ", " : "") + codes[i];
        transient = transient && transient_vies_code(codes[i]);
      }
      if (transient)
        throw AppError::other(message + " — serviciul VIES este temporar indisponibil. Încercați din nou.");
      throw AppError::validation(message);
    }
  }

  Json out = Json::object();
  out["valid"] = member_bool(reply, "valid", false);
  out["name"] = vies_text(reply, "name");
  out["address"] = vies_text(reply, "address");
  // The caller gets back the cleaned values that were sent, not the typed ones: GR returns as EL.
  out["countryCode"] = country;
  out["vatNumber"] = number;
  return out;
}

// ---- ANAF register ----------------------------------------------------------

// Trimmed, upper-cased, one "RO" removed, every blank removed.
std::string anaf_code(std::string_view typed) {
  // Trimming and upper-casing come first so that "RO" is found at the start: " ro 123 45" becomes
  // "RO 123 45", then "12345". Only the space character is dropped here; a tab inside stays and
  // whole_number refuses it.
  std::string s = text::upper(text::trim(typed));
  if (s.size() >= 2 && s[0] == 'R' && s[1] == 'O') s.erase(0, 2);
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// An optional "+" and one or more decimal digits, within 64 unsigned bits.
std::optional<std::uint64_t> whole_number(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, as unsigned overflow would wrap silently. After
    // 1844674407370955161 a 5 still fits, giving the largest value, and a 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

bool listed_as_not_found(const Json& reply, const std::string& code, std::uint64_t number) {
  const Json& list = member(reply, "notFound");
  if (!list.is_array()) return false;
  for (const auto& e : list) {
    if (e.is_string() && e.get_ref<const std::string&>() == code) return true;
    if (e.is_number_unsigned() && e.get<std::uint64_t>() == number) return true;
    // The sign is tested before the cast, otherwise -1 would turn into a huge unsigned number.
    if (e.is_number_integer() && !e.is_number_unsigned() && e.get<std::int64_t>() >= 0 &&
        static_cast<std::uint64_t>(e.get<std::int64_t>()) == number)
      return true;
  }
  return false;
}

std::string trimmed_or_empty(const Json& obj, const char* key) {
  auto t = member_text(obj, key);
  return t ? text::trim(*t) : std::string();
}

Json trimmed_or_null(const Json& obj, const char* key) {
  std::string s = trimmed_or_empty(obj, key);
  if (s.empty()) return nullptr;
  return s;
}

// The register writes localities with their kind in front ("Mun. Cluj-Napoca");
// the forms want the bare name, and every spelling of the capital as one.
std::string locality(std::string_view raw) {
  std::string s = text::trim(raw);
  // Leaving out the first letter and the "ș" lets "Mun. București" and "bucuresti" both match.
  if (s.find("ucure") != std::string::npos) return "București";
  for (std::string_view prefix : {"Mun. ", "Municipiul ", "Oraș ", "Com. ", "Sat "}) {
    // Each prefix ends in a blank, so "Satu Mare" keeps its name. At most one prefix is removed.
    if (s.compare(0, prefix.size(), prefix) == 0) {
      s.erase(0, prefix.size());
      break;
    }
  }
  return text::trim(s);
}

Json fetch_anaf_company_data(Ctx&, std::string cui) {
  const std::string code = anaf_code(cui);
  const auto number = whole_number(code);
  if (!number) throw AppError::validation("CUI invalid: " + cui);

  Json item = Json::object();
  // The code travels as a number but returns as text: "0123" is sent as 123 and comes back as
  // "0123".
  item["cui"] = *number;
  item["data"] = dates::local_today_text();
  Json request = Json::array();
  request.push_back(std::move(item));

  const std::string base = net::env_text("TAVORIN_ANAF_WS_BASE_URL", kAnafBaseDefault);
  net::HttpReply http;
  try {
    http = net::post_json(base, kAnafPath, request.dump(), lookup_options());
  } catch (const net::HttpError& e) {
    throw AppError::other(e.what());
  }

  Json reply;
  try {
    reply = Json::parse(http.body);
  } catch (const Json::exception& e) {
    throw AppError::other(e.what());
  }

  if (!reply.is_object() || reply.empty()) throw AppError::not_found();
  const Json& found = member(reply, "found");
  // The empty check must stay ahead of front(), which is undefined on an empty array.
  if (!found.is_array() || found.empty()) throw AppError::not_found();
  if (listed_as_not_found(reply, code, *number)) throw AppError::not_found();
  const Json& first = found.front();
  if (!first.is_object() || !first.contains("date_generale")) throw AppError::not_found();

  // These references point into reply, which lives until the function returns. Only the general
  // section is required; without the others, city and county are empty and the VAT flags false.
  const Json& general = member(first, "date_generale");
  const Json& seat = member(first, "adresa_sediu_social");
  const Json& inactive = member(first, "stare_inactiv");

  Json out = Json::object();
  out["cui"] = code;
  out["legalName"] = trimmed_or_empty(general, "denumire");
  out["address"] = trimmed_or_empty(general, "adresa");
  const auto city = member_text(seat, "sdenumire_Localitate");
  out["city"] = city ? locality(*city) : std::string();
  out["county"] = text::upper(trimmed_or_empty(seat, "scod_JudetAuto"));
  out["postalCode"] = trimmed_or_null(general, "codPostal");
  out["registryNumber"] = trimmed_or_null(general, "nrRegCom");
  out["phone"] = trimmed_or_null(general, "telefon");
  out["vatPayer"] = member_bool(member(first, "inregistrare_scop_Tva"), "scpTVA", false);
  out["cashVat"] = member_bool(member(first, "inregistrare_RTVAI"), "statusTvaIncasare", false);
  out["efacturaRegistered"] = member_bool(general, "statusRO_e_Factura", false);
  // The register states inactivity, so the flag is inverted; without it the company counts as
  // active.
  out["active"] = !member_bool(inactive, "statusInactivi", false);
  return out;
}

}  // namespace

static void register_lookup_commands(CommandTable& t) {
  // The names follow the order of the function's parameters after Ctx.
  t.add("validate_vies", Mode::Async, validate_vies, {"countryCode", "vatNumber"});
  t.add("fetch_anaf_company_data", Mode::Async, fetch_anaf_company_data, {"cui"});
}

// Constructing this constant at program start hands over the registration function. Being const,
// it is local to its source file, so other families can reuse the name.
const FamilyRegistrar kFamily("lookups", register_lookup_commands);

}  // namespace tavorin::cmd
