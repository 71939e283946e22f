/*
 * Hashes and checks passwords with libsodium, which each of the two operations initialises on
 * first use. Whether a stored value is a hash or plain text is decided by its prefix alone.
 */
#include "util/password.h"

#include <sodium.h>

#include <string>

namespace zv {

namespace {
bool sodium_ready() {
    // sodium_init returns 1 when it was already initialised, so only a negative result is a
    // failure.
    static bool const ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

Result<std::string> hash_password(std::string_view password) {
    if (!sodium_ready()) return fail("libsodium could not be initialised");
    std::string out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return fail("out of memory while hashing the password");
    }
    // The buffer has the maximum size and is padded with zeros; cut it at the terminator so that
    // they are not stored.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool is_password_hash(std::string_view stored) {
    return stored.starts_with("$argon2id$");
}

bool verify_password(std::string_view stored, std::string_view given) {
    if (!sodium_ready()) return false;
    if (is_password_hash(stored)) {
        // The verifier expects a zero-terminated string, which a view does not guarantee.
        std::string const hash(stored);
        return crypto_pwhash_str_verify(hash.c_str(), given.data(), given.size()) == 0;
    }
    // sodium_memcmp takes one length for both sides, so the sizes must agree first.
    if (stored.size() != given.size()) return false;
    return sodium_memcmp(stored.data(), given.data(), stored.size()) == 0;
}

}  // namespace zv
