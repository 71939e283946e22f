#pragma once
// GET /uploads/*path: the stored images of the uploads tree in the data folder.

#include "http/context.h"

namespace zv::http {

// The file's bytes, or a bare 403 for a path that leads out of the tree and a bare 404 for
// one that leads nowhere readable.
[[nodiscard]] Reply serve_upload(Context& ctx);

}  // namespace zv::http
