#pragma once
// Whole folder trees copied or moved file by file, stopping at the first failure.

#include <filesystem>

#include "util/result.h"

namespace zv::services {

// Creates `target` with its parents, then copies every entry of `source` into it under the
// same name: folders by the same procedure, files replacing files of that name. What was
// copied before a failure stays; files that only `target` holds are left alone.
[[nodiscard]] Status copy_dir(const std::filesystem::path& source,
                              const std::filesystem::path& target);

// The same merge made by renaming each file into place, for trees on one file system; the
// files moved leave `source`. Run again after an interruption, it moves what is left.
[[nodiscard]] Status move_dir_contents(const std::filesystem::path& source,
                                       const std::filesystem::path& target);

}  // namespace zv::services
