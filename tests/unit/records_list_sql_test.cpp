#include <gtest/gtest.h>

#include <array>

#include "api/list_query.h"
#include "db/repository.h"
#include "db/row_json_text.h"
#include "db/sqlite.h"
#include "http/response.h"

namespace zv::test {
using namespace zv::api;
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
        db::append_json_string(out, text);
        EXPECT_EQ(out, dump_json(nlohmann::json(std::string(text))));
    }
}

}  // namespace
}  // namespace zv::test

namespace zv::test {
using namespace zv::api;
namespace {

// The list's writer and row_to_json must agree on every value a file can hold.
TEST(RecordsListSql, RowWriterMatchesRowToJson) {
    auto conn = db::Connection::open(":memory:");
    ASSERT_TRUE(conn) << conn.error();
    db::Connection& c = **conn;
    ASSERT_TRUE(c.exec("CREATE TABLE t (id INTEGER, r REAL, s TEXT, b BLOB, low integer, v "
                       "VARCHAR(10), zz TEXT, aa REAL);"
                       "INSERT INTO t VALUES (1, 2.5, 'plain', x'41', 7, 'v', '', 3);"
                       "INSERT INTO t VALUES ('x', 'y', 12, x'ff00', 1.5, NULL, 'a\"\\\n', 1e308 "
                       "* 10);"
                       "INSERT INTO t VALUES (2.0, NULL, x'c3', 'text', '9', 4.25, '中文', -0.0);"
                       "INSERT INTO t VALUES (NULL, -1e-300, char(1, 31, 127), NULL, NULL, 1, "
                       "'z', 0.1);")
                    .ok());
    // Two statements stepped side by side: reading a value may convert it in place.
    std::string const sql = "SELECT *, id AS s, 0.5 * r AS extra FROM t";
    auto stmt = c.prepare(sql);
    auto reference = c.prepare(sql);
    ASSERT_TRUE(stmt && reference);
    db::RowJsonWriter const writer(*stmt, {{"extra", db::RowJsonWriter::Kind::Real}});
    int rows = 0;
    while (true) {
        auto row = stmt->step();
        auto reference_row = reference->step();
        ASSERT_TRUE(row && reference_row);
        ASSERT_EQ(*row, *reference_row);
        if (!*row) break;
        ++rows;
        std::string written;
        writer.append_row(*stmt, written);
        Json expected = db::row_to_json(*reference);
        expected["extra"] =
            reference->is_null(9) ? Json(nullptr) : Json(reference->column_double(9));
        EXPECT_EQ(written, dump_json(expected));
    }
    EXPECT_EQ(rows, 4);
}

// A cached statement keeps its writer between loans; a change of the table's columns or of
// the overrides makes a new one.
TEST(RecordsListSql, KeptWriterFollowsTheColumns) {
    auto conn = db::Connection::open(":memory:");
    ASSERT_TRUE(conn) << conn.error();
    db::Connection& c = **conn;
    ASSERT_TRUE(c.exec("CREATE TABLE t (id INTEGER, b TEXT); INSERT INTO t VALUES (1, '2');").ok());
    auto const list = [&](std::vector<db::RowJsonWriter::Override> overrides = {}) {
        auto stmt = c.prepare_cached("SELECT * FROM t");
        EXPECT_TRUE(stmt) << stmt.error();
        auto text = db::rows_to_json_text(*stmt, std::move(overrides));
        EXPECT_TRUE(text) << text.error();
        return text ? *text : std::string();
    };
    EXPECT_EQ(list(), R"([{"b":"2","id":1}])");
    EXPECT_EQ(list(), R"([{"b":"2","id":1}])");
    EXPECT_EQ(list({{"b", db::RowJsonWriter::Kind::Integer}}), R"([{"b":null,"id":1}])");
    ASSERT_TRUE(c.exec("ALTER TABLE t ADD COLUMN a TEXT DEFAULT 'new'").ok());
    EXPECT_EQ(list(), R"([{"a":"new","b":"2","id":1}])");
}

}  // namespace
}  // namespace zv::test
