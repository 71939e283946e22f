#pragma once
// ZIP archives built inside a test.

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {

struct ZipEntry {
    std::string name;
    std::string data;
    bool stored = false;  // no compression, so the bytes can be found and damaged in the file
};

// Writes the archive; fails the test when libzip cannot.
void write_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries);

// The archive's bytes.
[[nodiscard]] std::string zip_bytes(const std::vector<ZipEntry>& entries);

}  // namespace zv::test
