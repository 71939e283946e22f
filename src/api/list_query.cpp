/*
 * Turns the search and paging fields of a list request into SQL text and the values bound to it. A
 * caller appends the text of like_any and window_clause to its statement, binds the pattern once
 * per column and calls bind_window after that, because the placeholders are plain "?" filled by
 * position.
 */
#include "api/list_query.h"

#include "util/text.h"

namespace zv::api {

http::Extracted<ListWindow> extract_window(const http::Context& ctx) {
    auto limit = ctx.query_i64("limit");
    if (!limit) return fail(std::move(limit).error());
    auto offset = ctx.query_i64("offset");
    if (!offset) return fail(std::move(offset).error());
    return ListWindow{*limit, *offset};
}

std::optional<std::string> like_pattern(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view const trimmed = trim_unicode(*text);
    if (trimmed.empty()) return std::nullopt;
    std::string pattern = "%";
    pattern += trimmed;
    pattern += "%";
    return pattern;
}

std::string like_any(std::span<const std::string_view> columns, std::string_view qualifier) {
    std::string sql = "(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += " OR ";
        if (!qualifier.empty()) {
            sql += qualifier;
            sql += '.';
        }
        sql += columns[i];
        sql += " LIKE ?";
    }
    sql += ")";
    return sql;
}

std::string_view window_clause(const ListWindow& window) {
    // An offset without a limit is dropped here and in bind_window alike, so placeholders and
    // bound values stay equal in number.
    if (!window.limit) return "";
    return window.offset ? " LIMIT ? OFFSET ?" : " LIMIT ?";
}

void bind_window(db::Statement& stmt, const ListWindow& window) {
    if (!window.limit) return;
    stmt.bind(*window.limit);
    if (window.offset) stmt.bind(*window.offset);
}

}  // namespace zv::api
