#pragma once
// A fresh private folder under the system's temporary folder, removed with the object.

#include <filesystem>

namespace zv::test {

class TempDir {
public:
    TempDir();   // throws when no folder can be made, which fails the test that needs it
    ~TempDir();  // removes the folder with all it holds, whatever its permissions
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace zv::test
