#include "services/update/sha256.h"

#include <array>
#include <cstdio>

#include "services/update/c_file.h"

namespace zv::services::update {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kHexDigits = crypto_hash_sha256_BYTES * 2;

[[nodiscard]] bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

Sha256::Sha256() {
    crypto_hash_sha256_init(&state_);
}

void Sha256::update(std::string_view bytes) {
    crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size());
}

std::string Sha256::finish_hex() {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state_, digest.data());
    std::string hex(kHexDigits + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.resize(kHexDigits);
    return hex;
}

Result<std::string> file_sha256(const std::filesystem::path& file) {
    CFile in(std::fopen(file.c_str(), "rb"));
    if (!in) return fail(errno_message());
    Sha256 digest;
    std::string block(kBlockSize, '\0');
    while (true) {
        std::size_t const got = std::fread(block.data(), 1, block.size(), in.get());
        if (got > 0) digest.update(std::string_view(block.data(), got));
        if (got < block.size()) {
            if (std::ferror(in.get())) return fail(errno_message());
            break;
        }
    }
    return digest.finish_hex();
}

bool is_sha256_hex(std::string_view text) {
    if (text.size() != kHexDigits) return false;
    for (char c : text)
        if (!is_hex_digit(c)) return false;
    return true;
}

}  // namespace zv::services::update
