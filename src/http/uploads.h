#pragma once
// GET /uploads/*path: the stored images of an uploads tree.

#include <filesystem>

#include "http/context.h"

namespace zv::http {

// The file's bytes, or a bare 403 for a path that leads out of the tree and a bare 404 for
// one that leads nowhere readable.
[[nodiscard]] Reply serve_upload(const std::filesystem::path& uploads_root, Context& ctx);

}  // namespace zv::http
