/*
 * Computes pins from the certificates a server presents and decides whether the connection may go
 * on. from_env reads mode and pins, the constructor adds the built-in pin, and check hashes the
 * key element of the certificates through spki_pin and extract_spki and looks for a match. Without
 * one it returns a refusal text in enforce mode with at least two pins; otherwise it logs a
 * warning once per host and list of computed pins. That memory is shared by the whole process
 * under a mutex.
 */
#include "anaf/pinning.h"

#include <openssl/sha.h>

#include <cstdlib>
#include <mutex>
#include <set>

#include "support/log.h"
#include "support/base64.h"

namespace tavorin::anaf {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf::pinning";

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

std::string list_text(const std::vector<std::string>& v) {
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ", ";
    out += "\"" + v[i] + "\"";
  }
  return out + "]";
}

// One DER element header at `pos`: the content's offset and length, or false.
bool read_header(std::string_view der, std::size_t pos, std::size_t end, std::size_t& content, std::size_t& len) {
  if (pos + 2 > end) return false;
  const auto first = static_cast<unsigned char>(der[pos + 1]);
  std::size_t p = pos + 2;
  if (first < 0x80) {
    len = first;
  } else {
    // From 0x80 on, the first byte counts the big-endian length bytes that follow: 82 01 0A gives
    // n = 2 and len = 0x010A = 266. n = 0 is the indefinite form, which DER does not allow, and
    // the limit of 4 keeps len within 32 bits.
    const std::size_t n = first - 0x80;
    if (n < 1 || n > 4 || p + n > end) return false;
    len = 0;
    for (std::size_t i = 0; i < n; ++i) len = (len << 8) | static_cast<unsigned char>(der[p + i]);
    p += n;
  }
  // p is at most end here, so the subtraction cannot wrap, whereas p + len could where size_t has
  // 32 bits.
  if (len > end - p) return false;
  content = p;
  return true;
}

std::mutex g_seen_mu;
// Keys of the mismatches already logged, shared by all verifiers and guarded by g_seen_mu. Entries
// are never removed, so each is logged once per run of the program.
std::set<std::string> g_seen;

}  // namespace

const char* const kBuiltInPin = "r/mIkG3eEpVdm+u/ko/cwxzOMo1bk4TyHIlByibiA5E=";

const char* pin_mode_text(PinMode m) {
  switch (m) {
    case PinMode::Report: return "report";
    case PinMode::Enforce: return "enforce";
    case PinMode::Off: break;
  }
  return "off";
}

std::vector<std::string> parse_cert_pins(std::string_view value) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= value.size()) {
    // Comma and blank both separate, so "a, b" yields an empty piece between the two, which is
    // dropped below. After the last piece j is value.size(), and i = j + 1 ends the loop.
    std::size_t j = value.find_first_of(", ", i);
    if (j == std::string_view::npos) j = value.size();
    const std::string piece = trim(value.substr(i, j - i));
    if (!piece.empty()) {
      if (support::base64_decode(piece))
        out.push_back(piece);
      else
        log::warn(kTarget, "ANAF_CERT_PINS: invalid base64 entry ignored", {{"pin", piece}});
    }
    i = j + 1;
  }
  return out;
}

std::optional<std::string> extract_spki(std::string_view der) {
  std::size_t c = 0, len = 0;
  if (der.empty() || static_cast<unsigned char>(der[0]) != 0x30) return std::nullopt;
  // Empty content is refused because the next step reads the first content byte.
  if (!read_header(der, 0, der.size(), c, len) || len == 0) return std::nullopt;
  std::size_t end = c + len;
  std::size_t pos = c;
  if (static_cast<unsigned char>(der[pos]) != 0x30) return std::nullopt;
  if (!read_header(der, pos, end, c, len)) return std::nullopt;
  pos = c;
  end = c + len;
  auto skip = [&]() -> bool {
    std::size_t cc = 0, ll = 0;
    if (!read_header(der, pos, end, cc, ll)) return false;
    pos = cc + ll;
    return true;
  };
  // The version field is optional and missing from v1 certificates, so it is skipped only when its
  // tag is there.
  if (pos < end && static_cast<unsigned char>(der[pos]) == 0xA0 && !skip()) return std::nullopt;
  // Serial number, signature algorithm, issuer, validity and subject stand before the key, in this
  // fixed order.
  for (int k = 0; k < 5; ++k)
    if (!skip()) return std::nullopt;
  std::size_t cc = 0, ll = 0;
  if (!read_header(der, pos, end, cc, ll)) return std::nullopt;
  // Starts at pos, not cc, because the pin covers the element with its tag and length: a header of
  // 4 bytes and 290 bytes of content give 294 bytes.
  return std::string(der.substr(pos, cc + ll - pos));
}

std::optional<std::string> spki_pin(std::string_view der) {
  const auto spki = extract_spki(der);
  if (!spki) return std::nullopt;
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(spki->data()), spki->size(), md);
  return support::base64_encode(std::string_view(reinterpret_cast<const char*>(md), sizeof md));
}

PinningVerifier::PinningVerifier(PinMode mode, std::vector<std::string> pins) : mode_(mode), pins_(std::move(pins)) {
  bool has_builtin = false;
  for (const auto& p : pins_) has_builtin = has_builtin || p == kBuiltInPin;
  // Without configured pins the list holds this one alone, fewer than the two that check needs
  // before it refuses a connection.
  if (!has_builtin) pins_.emplace_back(kBuiltInPin);
}

PinningVerifier PinningVerifier::from_env() {
  const char* disable = std::getenv("ANAF_PIN_DISABLE");
  // Only the exact value "1" disables pinning, and it then overrides whatever ANAF_PIN_MODE says.
  const bool disabled = disable && std::string_view(disable) == "1";
  PinMode mode = PinMode::Off;
  if (const char* m = std::getenv("ANAF_PIN_MODE"); m && !disabled) {
    // Blanks around the value and upper case are tolerated, so " Enforce " counts; an unknown word
    // leaves the mode Off.
    std::string t = trim(m);
    for (auto& ch : t)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (t == "enforce") mode = PinMode::Enforce;
    else if (t == "report") mode = PinMode::Report;
  }
  const char* pins = std::getenv("ANAF_CERT_PINS");
  PinningVerifier v(mode, pins ? parse_cert_pins(pins) : std::vector<std::string>{});
  log::info(kTarget, "ANAF TLS pinning verifier initialised",
            {{"mode", pin_mode_text(v.mode_)}, {"pin_count", std::to_string(v.pins_.size())}});
  return v;
}

std::optional<std::string> PinningVerifier::check(std::string_view host_name,
                                                  const std::vector<std::string>& chain_der) const {
  if (mode_ == PinMode::Off) return std::nullopt;
  std::vector<std::string> computed;
  // A certificate that cannot be walked is left out and does not fail the chain by itself. If none
  // can be walked, computed stays empty and the chain is treated as a mismatch.
  for (const auto& der : chain_der)
    if (auto p = spki_pin(der)) computed.push_back(*p);
  // One match anywhere is enough, so a pin may belong to an issuing certificate in the chain as
  // well as to the leaf.
  for (const auto& c : computed)
    for (const auto& p : pins_)
      if (c == p) return std::nullopt;
  const std::string host = host_name.empty() ? "<non-dns>" : std::string(host_name);
  if (mode_ == PinMode::Enforce) {
    // The count includes the built-in pin, so one further pin is enough to enforce. With fewer,
    // control falls through to the reporting below and the connection is accepted; the downgrade
    // warning is repeated at each such check.
    if (pins_.size() >= 2) {
      log::error(kTarget,
                 "ANAF TLS: SPKI pin enforcement — no pin match, connection REJECTED (ANAF_PIN_MODE=enforce); set "
                 "ANAF_PIN_DISABLE=1 to bypass",
                 {{"host", host}, {"computed_pins", list_text(computed)}, {"configured_pins", list_text(pins_)}});
      return "ANAF_PIN_ENFORCE: no SPKI pin matched for host '" + host + "' (computed: " + list_text(computed) +
             "). Set ANAF_PIN_DISABLE=1 to bypass; verify pins per docs/ANAF_INTEGRATION_TESTING.md.";
    }
    log::warn(kTarget,
              "ANAF_PIN_MODE=enforce but fewer than 2 valid pins are configured — auto-downgrading to report mode "
              "(fail-open) to avoid bricking connectivity");
  }
  // The key is "host|pin1,pin2" in chain order, so a host that presents a different chain is
  // reported again. Servers reached by IP address share "<non-dns>" and differ only by their pins.
  std::string key = host + "|";
  for (std::size_t i = 0; i < computed.size(); ++i) key += (i ? "," : "") + computed[i];
  bool fresh;
  {
    std::lock_guard lk(g_seen_mu);
    // insert reports true only for the first caller with a key, so of two threads meeting the same
    // mismatch one logs it. The lock is released before the logging.
    fresh = g_seen.insert(key).second;
  }
  if (fresh)
    log::warn(kTarget,
              "ANAF TLS: no SPKI pin match — possible certificate rotation or misconfigured pins (connection NOT "
              "blocked)",
              {{"host", host},
               {"computed_pins", list_text(computed)},
               {"configured_pins", list_text(pins_)},
               {"mode", pin_mode_text(mode_)}});
  return std::nullopt;
}

}  // namespace tavorin::anaf
