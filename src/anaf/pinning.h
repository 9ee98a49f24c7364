#pragma once
// SPKI pin check of ANAF connections: after the platform has verified the
// chain, the SHA-256 of each presented certificate's SubjectPublicKeyInfo is
// compared with the configured pins. Off unless ANAF_PIN_MODE asks for
// "report" (log a mismatch once per host and chain) or "enforce" (refuse the
// connection, when at least two valid pins are configured).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::anaf {

enum class PinMode { Off, Report, Enforce };
const char* pin_mode_text(PinMode m);  // "off", "report", "enforce"

// The pin fixed in the program.
extern const char* const kBuiltInPin;

// The valid entries of an ANAF_CERT_PINS value, in order, duplicates kept.
std::vector<std::string> parse_cert_pins(std::string_view value);

// The DER element of the certificate's SubjectPublicKeyInfo, or none when the
// DER cannot be walked.
std::optional<std::string> extract_spki(std::string_view der);
// base64(SHA-256(SPKI)), 44 characters; none when the DER cannot be walked.
std::optional<std::string> spki_pin(std::string_view der);

class PinningVerifier {
 public:
  PinningVerifier(PinMode mode, std::vector<std::string> pins);
  // The mode and pins from ANAF_PIN_DISABLE, ANAF_PIN_MODE, ANAF_CERT_PINS.
  static PinningVerifier from_env();

  PinMode mode() const { return mode_; }
  const std::vector<std::string>& pins() const { return pins_; }

  // The check after the platform accepted the chain (DER, leaf first).
  // `host` is the server name, empty when it was an IP address. Answers
  // none to accept, or the refusal text.
  std::optional<std::string> check(std::string_view host, const std::vector<std::string>& chain_der) const;

 private:
  PinMode mode_;
  std::vector<std::string> pins_;
};

}  // namespace tavorin::anaf
