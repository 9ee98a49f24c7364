#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tavorin::password {

// A new Argon2id PHC string ("$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>",
// 97 characters) over the password bytes exactly as given, with 16 fresh salt
// bytes. Throws AppError Other ("password hash failed: ...") when Argon2 fails.
std::string hash_password(std::string_view password);

// True only when `stored` is a valid Argon2 (d, i or id; version 16 or 19) PHC
// string made from this password. Never throws: anything unparsable is false.
bool verify_password(std::string_view password, std::string_view stored);

// How many times this process has run the Argon2 check of a password (for the
// sign-in tests: a burst of wrong passwords must not cost more checks than the
// lockout allows).
std::uint64_t verification_count();

// One hash computed on first use and kept for the process. Sign-in verifies
// against it when the user name matches no account, so an unknown name costs
// the same hashing time as a wrong password.
const std::string& dummy_password_hash();

}  // namespace tavorin::password
