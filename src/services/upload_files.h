#pragma once
// Files of the uploads tree: where it is, the address of a stored file, writing a new file and
// resolving a stored relative path the way the uploads route does.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services {

inline constexpr char kUploadsFolder[] = "uploads";
inline constexpr char kUploadsUrlPrefix[] = "/uploads/";

[[nodiscard]] std::filesystem::path uploads_root(const std::filesystem::path& data_dir);

// "/uploads/" + the relative path, or "" for an empty path.
[[nodiscard]] std::string upload_url(std::string_view relative);

// The text after the last "." of a client's file name, ASCII-lower-cased; nullopt when the
// name holds no ".".
[[nodiscard]] std::optional<std::string> file_extension(std::string_view file_name);

// Creates or replaces `file` with `bytes`; a file that could not be written whole is removed.
// The error is the system's text.
[[nodiscard]] Result<void> write_new_file(const std::filesystem::path& file,
                                          std::string_view bytes);

// The canonical path of an existing entry `relative` under `root` (an absolute `relative`
// replaces the root, as path joining does), when it lies inside the canonical `root`,
// compared component by component; nullopt otherwise.
[[nodiscard]] std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& root,
                                                                  std::string_view relative);

// Removes an uploaded regular file when `relative` resolves inside the uploads root; a missing
// file, a path that leads elsewhere and a failed removal are all left alone.
void remove_upload(const std::filesystem::path& uploads, std::string_view relative);

}  // namespace zv::services
