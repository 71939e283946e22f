#pragma once
// Replacing the whole item list of a deal: PUT /api/deals/:id/items.

#include "api/state.h"
#include "http/context.h"
#include "http/response.h"

namespace zv::api {

[[nodiscard]] http::Reply replace_deal_items(const AppState& state, http::Context& ctx);

}  // namespace zv::api
