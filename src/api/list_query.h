#pragma once
// The pieces that the record and deal lists share: the search pattern matched with LIKE
// against fixed columns, and the optional LIMIT/OFFSET window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "http/context.h"

namespace zv::api {

struct ListWindow {
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;  // applies only together with a limit
};

// The query fields "limit" and "offset", as the framework reads them.
[[nodiscard]] http::Extracted<ListWindow> extract_window(const http::Context& ctx);

// "%" + the trimmed text + "%"; nullopt when the text is absent or blank. "%" and "_"
// keep their LIKE meaning on purpose: users type them as wildcards.
[[nodiscard]] std::optional<std::string> like_pattern(const std::optional<std::string>& text);

// "(a LIKE ? OR b LIKE ?)" over the columns, each qualified by `qualifier` when not empty.
[[nodiscard]] std::string like_any(std::span<const std::string_view> columns,
                                   std::string_view qualifier = {});

// " LIMIT ?", " LIMIT ? OFFSET ?" or nothing.
[[nodiscard]] std::string_view window_clause(const ListWindow& window);
void bind_window(db::Statement& stmt, const ListWindow& window);

}  // namespace zv::api
