#include <gtest/gtest.h>

#include <array>

#include "api/list_query.h"
#include "api/row_json_text.h"
#include "http/response.h"

namespace zv::api {
namespace {

TEST(RecordsListSql, SearchPatternIsTrimmedAndKeepsWildcards) {
    EXPECT_EQ(like_pattern(std::nullopt), std::nullopt);
    EXPECT_EQ(like_pattern(std::string("  \t")), std::nullopt);
    EXPECT_EQ(like_pattern(std::string("\xE3\x80\x80")), std::nullopt);  // ideographic space
    EXPECT_EQ(like_pattern(std::string(" a_c ")), "%a_c%");
    EXPECT_EQ(like_pattern(std::string("%")), "%%%");
}

TEST(RecordsListSql, LikeClauseAndWindow) {
    std::array<std::string_view, 2> const columns{"name", "email"};
    EXPECT_EQ(like_any(columns), "(name LIKE ? OR email LIKE ?)");
    EXPECT_EQ(like_any(columns, "d"), "(d.name LIKE ? OR d.email LIKE ?)");
    EXPECT_EQ(window_clause({}), "");
    EXPECT_EQ(window_clause({std::nullopt, 5}), "");  // an offset needs a limit
    EXPECT_EQ(window_clause({3, std::nullopt}), " LIMIT ?");
    EXPECT_EQ(window_clause({3, 5}), " LIMIT ? OFFSET ?");
}

TEST(RecordsListSql, StringsAreEscapedAsTheJsonWriterDoes) {
    char const* const texts[] = {
        "",
        "plain",
        "quote \" and \\ backslash",
        "\b\f\n\r\t",
        "\x01\x1f",
        "\x7f",
        "中文 · Ünïcode",
        "bad \xC3 byte",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        std::string out;
        append_json_string(out, text);
        EXPECT_EQ(out, http::dump_json(nlohmann::json(std::string(text))));
    }
}

}  // namespace
}  // namespace zv::api
