#include "services/update/package.h"

namespace zv::services::update {

namespace {
constexpr char kUpdatesFolder[] = "updates";
constexpr char kPortableFile[] = "green.zip";
constexpr char kInstallerFile[] = "setup.exe";
constexpr char kTemporarySuffix[] = ".tmp";
}  // namespace

std::optional<PackageKind> package_kind(std::string_view package) {
    if (package == kPortablePackage) return PackageKind::Portable;
    if (package == kInstallerPackage) return PackageKind::Installer;
    return std::nullopt;
}

std::filesystem::path updates_dir(const std::filesystem::path& data_dir) {
    return data_dir / kUpdatesFolder;
}

std::filesystem::path package_file(const std::filesystem::path& data_dir, PackageKind kind) {
    return updates_dir(data_dir) / (kind == PackageKind::Portable ? kPortableFile : kInstallerFile);
}

std::filesystem::path temporary_package_file(const std::filesystem::path& data_dir,
                                             PackageKind kind) {
    auto file = package_file(data_dir, kind);
    file += kTemporarySuffix;
    return file;
}

}  // namespace zv::services::update
