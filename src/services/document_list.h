#pragma once
// The stored documents as the documents page lists them: every row with its deal's title.

#include <cstdint>
#include <optional>
#include <string>

#include "db/pool.h"
#include "util/result.h"

namespace zv::services {

// Newest first, all documents or those of one deal, as one JSON array text written row by
// row (ten thousand snapshots make a tree too costly); "查询单据失败: {}" on failure.
[[nodiscard]] Result<std::string> list_documents(db::Pool& pool,
                                                 std::optional<std::int64_t> deal_id);

}  // namespace zv::services
