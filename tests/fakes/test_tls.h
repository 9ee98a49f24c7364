#pragma once
// Namespace: tavorin::fakes (SelfSignedCert).
// A throw-away certificate for 127.0.0.1, made in process, for fakes that
// speak HTTPS: the PEM files of the certificate (also usable as the only
// trusted authority) and of its key.
#include <filesystem>

namespace tavorin::fakes {

struct SelfSignedCert {
  std::filesystem::path cert_pem, key_pem;
};

// Writes cert.pem and key.pem into `dir`; throws std::runtime_error on failure.
SelfSignedCert make_self_signed_cert(const std::filesystem::path& dir);

}  // namespace tavorin::fakes
