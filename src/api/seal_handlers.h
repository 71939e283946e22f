#pragma once
// The seal group's handlers that live in files of their own, and the helpers they share.

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/app_state.h"
#include "http/context.h"
#include "services/upload_files.h"

namespace zv::api::seal_handlers {

[[nodiscard]] http::Reply crop_seal(http::Context& ctx);
[[nodiscard]] http::Reply list_document_seals(http::Context& ctx);
[[nodiscard]] http::Reply replace_document_seals(http::Context& ctx);

// A 500 whose message is `format` with the cause in place of "{}".

[[nodiscard]] inline std::filesystem::path uploads_of(const http::Context& ctx) {
    return services::uploads_root(ctx.state().config->data_dir);
}

// A number that is not finite is stored as 0.
[[nodiscard]] inline std::optional<double> finite_or_zero(std::optional<double> v) {
    if (v && !std::isfinite(*v)) return 0.0;
    return v;
}

}  // namespace zv::api::seal_handlers
