/*
 * Builds a P-256 key and a certificate signed with that same key, then writes both as PEM files
 * into a folder that must already exist. The key and certificate are held by unique_ptrs, so an
 * exception from fail() still frees them.
 */
#include "fakes/test_tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace tavorin::fakes {

namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("test certificate: ") + what); }

void add_ext(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) fail("extension");
  // The certificate stores its own copy, so ext must still be freed here; -1 appends it after the
  // earlier extensions.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

SelfSignedCert make_self_signed_cert(const std::filesystem::path& dir) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key) fail("key");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!cert) fail("certificate");
  // The encoded version counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365 * 20);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  X509_set_issuer_name(cert.get(), name);
  add_ext(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  // Clients that connect by address match it against an IP entry here, not a DNS one.
  add_ext(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
  // The signature covers everything set above, so any later change to the certificate would
  // invalidate it.
  if (!X509_sign(cert.get(), key.get(), EVP_sha256())) fail("signature");

  SelfSignedCert out{dir / "cert.pem", dir / "key.pem"};
  auto write = [](const std::filesystem::path& p, auto&& body) {
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) fail("file");
    const bool ok = body(f);
    // Closed before the result is checked, because fail() throws and would leak the handle.
    std::fclose(f);
    if (!ok) fail("PEM");
  };
  write(out.cert_pem, [&](FILE* f) { return PEM_write_X509(f, cert.get()) == 1; });
  write(out.key_pem, [&](FILE* f) {
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  return out;
}

}  // namespace tavorin::fakes
