#pragma once
// The answer that every deal route ends with: the deal's detail, or why it could not be read.

#include <cstdint>

#include "db/sqlite.h"
#include "http/response.h"

namespace zv::api {

inline constexpr char kDealMissing[] = "业务单不存在";

// 404 "业务单不存在", 500 "查询失败: {}" or "查询明细失败: {}", else the DealDetail.
[[nodiscard]] http::Reply deal_detail_reply(db::Connection& conn, std::int64_t deal_id);

}  // namespace zv::api
