#pragma once
// The two kinds of update package and where their files lie in the data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv::services::update {

enum class PackageKind { Portable, Installer };

inline constexpr char kPortablePackage[] = "green";
inline constexpr char kInstallerPackage[] = "setup";
inline constexpr char kUnknownPackageMessage[] = "package 只能是 green 或 setup";

// "green" or "setup", compared exactly; none for any other text.
[[nodiscard]] std::optional<PackageKind> package_kind(std::string_view package);

// The folder "updates" of the data folder (not created).
[[nodiscard]] std::filesystem::path updates_dir(const std::filesystem::path& data_dir);

// green.zip or setup.exe in the folder "updates".
[[nodiscard]] std::filesystem::path package_file(const std::filesystem::path& data_dir,
                                                 PackageKind kind);

// The file a download writes before the digest matched: the final name and ".tmp".
[[nodiscard]] std::filesystem::path temporary_package_file(const std::filesystem::path& data_dir,
                                                           PackageKind kind);

}  // namespace zv::services::update
