#pragma once
// SHA-256 of update packages and executables, in lower-case hexadecimal.

#include <sodium.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services::update {

// A digest fed piece by piece.
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // 64 lower-case hexadecimal digits; the digest is spent afterwards.
    [[nodiscard]] std::string finish_hex();

private:
    crypto_hash_sha256_state state_;
};

// The file read in blocks of 64 KiB; the file system's error text when it cannot be read.
[[nodiscard]] Result<std::string> file_sha256(const std::filesystem::path& file);

// 64 hexadecimal digits, either case.
[[nodiscard]] bool is_sha256_hex(std::string_view text);

}  // namespace zv::services::update
