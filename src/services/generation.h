#pragma once
// Generation: one numbered, stored document per requested type, all in one transaction.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "util/app_error.h"
#include "util/result.h"

namespace zv::services {

// What an empty request generates, in this order.
inline constexpr std::array<std::string_view, 5> kCommonDocTypes{"quotation", "pi", "ci", "sc",
                                                                 "pl"};

struct PlannedDocument {
    std::string doc_type;  // lower-case DocType key
    std::string_view sequence_type;
};

// One request makes at most this many documents (duplicates count), so that one small body
// cannot hold the database's write lock for minutes.
inline constexpr std::size_t kMaxRequestedTypes = 100;

// The requested types in order, duplicates kept; the common set when none is requested.
// More than kMaxRequestedTypes: 400 "一次最多生成 100 份单证". An element that is no document
// type: 400 "未知的单证类型: {}" naming it as sent.
[[nodiscard]] Result<std::vector<PlannedDocument>, AppError> plan_documents(
    const std::vector<std::string>& requested);

// Stores the documents and answers the list of GeneratedDocument in request order.
[[nodiscard]] Result<nlohmann::json, AppError> generate_deal_documents(
    db::Pool& pool, std::int64_t deal_id, const std::vector<std::string>& requested);

}  // namespace zv::services
