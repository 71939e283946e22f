#pragma once
// The deal list: deals newest first, each with its item count and unrounded item total.

#include <optional>
#include <string>

#include "api/list_query.h"
#include "db/sqlite.h"
#include "http/response.h"

namespace zv::api {

struct DealListFilter {
    std::optional<std::string> pattern;  // LIKE pattern over title, destination, incoterm
    std::optional<std::string> status;   // compared exactly; ignored when blank
    ListWindow window;
};

// The envelope of the list; 500 "查询失败: {}" when the deals cannot be read, or "统计明细失败: {}"
// when their item counts and sums cannot.
[[nodiscard]] http::Reply list_deals_reply(db::Connection& conn, const DealListFilter& filter);

// The one statement behind the list, for the filter's shape (also used by the benchmark).
[[nodiscard]] std::string deal_list_sql(const DealListFilter& filter);

}  // namespace zv::api
