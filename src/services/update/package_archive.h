#pragma once
// Taking the new executable out of a portable update package (a ZIP archive).

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services::update {

inline constexpr char kPackagedExecutable[] = "Zentavoro.exe";

// Why an extraction stopped, in the order of its steps.
enum class ExtractStep { OpenPackage, ReadArchive, FindEntry, CreateFile, CopyEntry };

struct ExtractFailure {
    ExtractStep step = ExtractStep::OpenPackage;
    std::string text;
};

// True for an entry name that would leave the folder it is extracted into: a ".." component,
// an absolute path, or a drive letter.
[[nodiscard]] bool is_escaping_entry_name(std::string_view name);

// Writes the entry named exactly `entry` at the archive's root to `destination`, reading it to
// its end so that its CRC-32 is checked. An archive with any escaping entry name is refused.
[[nodiscard]] Result<void, ExtractFailure> extract_entry(const std::filesystem::path& package,
                                                         std::string_view entry,
                                                         const std::filesystem::path& destination);

}  // namespace zv::services::update
