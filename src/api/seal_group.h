#pragma once
// The seal group's handlers that live in files of their own, and the helpers they share.

#include <filesystem>

#include "api/state.h"
#include "http/context.h"
#include "services/upload_files.h"

namespace zv::api::seal_group {

[[nodiscard]] http::Reply crop_seal(const AppState& state, http::Context& ctx);
[[nodiscard]] http::Reply list_document_seals(const AppState& state, http::Context& ctx);
[[nodiscard]] http::Reply replace_document_seals(const AppState& state, http::Context& ctx);

[[nodiscard]] inline std::filesystem::path uploads_of(const AppState& state) {
    return services::uploads_root(state.config->data_dir);
}

}  // namespace zv::api::seal_group
