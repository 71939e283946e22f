#pragma once
// The stored documents as the documents page lists them: every row with its deal's title.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "db/pool.h"
#include "util/result.h"

namespace zv::services {

// Newest first, all documents or those of one deal; "查询单据失败: {}" on failure.
[[nodiscard]] Result<nlohmann::json> list_documents(db::Pool& pool,
                                                    std::optional<std::int64_t> deal_id);

}  // namespace zv::services
