/*
 * Makes a randomly named folder under the system's temporary directory when constructed and
 * deletes it with its contents when destroyed. Tests reach it through path() and must close what
 * they opened there before the object goes.
 */
#pragma once
// A fresh folder for one database test, removed with the object.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace zv::db::testing {

class TempFolder {
  public:
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("zv-db-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // Restores the owner's rights first, since a folder without them could not be emptied. The
        // error_code overloads keep a failure from throwing out of the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zv::db::testing
