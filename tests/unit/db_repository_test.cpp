/*
 * Checks the conversions between SQLite values and Json in both directions, along with the choice
 * of fields from a request body and the lookup by id. Reading goes by the declared type of a
 * column, and writing by the ColumnKind given for it. The fixture opens a fresh file with one
 * table that has a column for each declared type under test. Rows are written as SQL text for the
 * reading tests, while the binding tests send Json through a statement that reports what SQLite
 * received.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "db/pool.h"
#include "db/repository.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::db;
namespace {

class Repository : public ::testing::Test {
protected:
    void SetUp() override {
        auto pool = Pool::open(dir_.path() / "t.db");
        ASSERT_TRUE(pool) << pool.error();
        pool_ = *pool;
        // The declared types matter here, since row_to_json chooses the form by them. NUMERIC has
        // no form of its own and is read as text, so 7 comes back as "7".
        run(R"(CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, b BLOB,
                               n NUMERIC))");
    }

    void run(const std::string& sql) {
        auto conn = pool_->acquire();
        ASSERT_TRUE(conn);
        auto r = (*conn)->exec(sql);
        ASSERT_TRUE(r) << r.error();
    }

    // row_to_json reads the row the statement stands on, so it has to be stepped first.
    Json first_row(const std::string& sql) {
        auto conn = pool_->acquire();
        EXPECT_TRUE(conn);
        auto stmt = (*conn)->prepare(sql);
        EXPECT_TRUE(stmt) << (stmt ? "" : stmt.error());
        if (!stmt) return nullptr;
        auto has_row = stmt->step();
        EXPECT_TRUE(has_row && *has_row) << sql;
        return row_to_json(*stmt);
    }

    // What SQLite receives: {"type": storage class, "value": value read back in that class}.
    Json bound(ColumnKind kind, const Json& value) {
        auto conn = pool_->acquire();
        EXPECT_TRUE(conn);
        // Both columns use the same parameter, so one bind fills the two.
        auto stmt = (*conn)->prepare("SELECT typeof(?1) AS type, ?1 AS value");
        EXPECT_TRUE(stmt);
        bind_by_kind(*stmt, kind, value);
        auto has_row = stmt->step();
        EXPECT_TRUE(has_row && *has_row);
        std::string const type = stmt->column_text(0);
        // The storage class is kept beside the value because Json holds 1 and 1.0 to be equal. The
        // class alone tells an integer binding from a real one.
        if (type == "integer") return {{"type", type}, {"value", stmt->column_i64(1)}};
        if (type == "real") return {{"type", type}, {"value", stmt->column_double(1)}};
        return {{"type", type}, {"value", stmt->column_text(1)}};
    }

    TempDir dir_;
    std::shared_ptr<Pool> pool_;
};

TEST_F(Repository, RowToJsonReadsEachValueAsItsDeclaredTypeAsks) {
    struct Case {
        const char* stored;  // the INSERT's values for (i, r, s, b, n)
        const char* expected;
    };
    // SQLite stores a value in another class when it cannot convert it to the column's type: 'abc'
    // and 1.5 stay text and real in the INTEGER column and read as null. 1e999 becomes infinity,
    // which JSON cannot express, and x'ff' is not valid UTF-8, so both give null as well. An empty
    // blob is not null but an empty string.
    Case const cases[] = {
        {"42, 1.5, 'hi', x'6869', 7", R"({"i":42,"r":1.5,"s":"hi","b":"hi","n":"7"})"},
        {"NULL, NULL, NULL, NULL, NULL", R"({"i":null,"r":null,"s":null,"b":null,"n":null})"},
        // A REAL column holding 3 reads as the float 3.0.
        {"-9223372036854775808, 3, 12, NULL, 2.5",
         R"({"i":-9223372036854775808,"r":3.0,"s":"12","b":null,"n":"2.5"})"},
        // Values that cannot be read in their column's form become null.
        {"'abc', 'x', 'ok', x'ff', NULL", R"({"i":null,"r":null,"s":"ok","b":null,"n":null})"},
        {"1.5, 1e999, '', x'', NULL", R"({"i":null,"r":null,"s":"","b":"","n":null})"},
        {"x'01', -1e999, '中文', NULL, NULL",
         R"({"i":null,"r":null,"s":"中文","b":null,"n":null})"},
    };
    for (auto const& [stored, expected] : cases) {
        // The query below has no condition and reads the first row, so the row of the case before
        // has to go.
        run("DELETE FROM t");
        run(std::string("INSERT INTO t (i, r, s, b, n) VALUES (") + stored + ")");
        Json const row = first_row("SELECT i, r, s, b, n FROM t");
        EXPECT_EQ(row, Json::parse(expected)) << stored;
        // The comparison above would accept 3 for 3.0, so the float form is checked separately.
        if (row["r"].is_number()) {
            EXPECT_TRUE(row["r"].is_number_float()) << stored;
        }
    }
}

TEST_F(Repository, RowToJsonReadsExpressionsAsTextAndTheLaterSameNameWins) {
    run("INSERT INTO t (id, i, s) VALUES (1, 5, 'five')");
    // An alias does not change a column's declared type, but a computed value has none, so 1 + 1
    // gives "2" as text.
    EXPECT_EQ(first_row("SELECT i AS a, s AS a, 1 + 1 AS sum, 0.5 AS half, NULL AS absent FROM t"),
              Json::parse(R"({"a":"five","sum":"2","half":"0.5","absent":null})"));
    // With the order reversed, the integer column comes last and its 5 replaces the text.
    EXPECT_EQ(first_row("SELECT s AS a, i AS a FROM t"), Json::parse(R"({"a":5})"));
}

TEST_F(Repository, RowsToJsonGivesEveryRowInOrder) {
    auto conn = pool_->acquire();
    ASSERT_TRUE(conn);
    auto empty = (*conn)->prepare("SELECT id FROM t");
    ASSERT_TRUE(empty);
    auto none = rows_to_json(*empty);
    ASSERT_TRUE(none);
    // No rows give an empty array, not null.
    EXPECT_EQ(*none, Json::array());
    // The rows go in as 2, 1 and come out in the order the statement asks for.
    ASSERT_TRUE((*conn)->exec("INSERT INTO t (id, s) VALUES (2, 'b'), (1, 'a')"));
    auto stmt = (*conn)->prepare("SELECT id, s FROM t ORDER BY id DESC");
    ASSERT_TRUE(stmt);
    auto rows = rows_to_json(*stmt);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, Json::parse(R"([{"id":2,"s":"b"},{"id":1,"s":"a"}])"));
}

TEST_F(Repository, BindByKindConvertsEveryJsonForm) {
    // Integer takes a bool, an integer that fits 64 signed bits and a string that is wholly a
    // signed decimal number; other input becomes 0. So 18446744073709551615 is too large, and even
    // 1.0 gives 0 because it is a float.
    constexpr auto I = ColumnKind::Integer;
    // Real takes numbers and strings that are wholly a finite number. Unlike Integer it turns true
    // into 0, and "1e999" gives 0 because it overflows.
    constexpr auto R = ColumnKind::Real;
    // Bool is stored as 0 or 1. Nonzero integers within the signed range count as true, so -1
    // gives 1. Of the strings here, only "true" and "1" do, in exactly that spelling.
    constexpr auto B = ColumnKind::Bool;
    // Text keeps strings as they are, turns null into an empty string and writes other values as
    // JSON, with object keys sorted. A float keeps its form, so 12.0 gives "12.0", and infinity
    // gives "0".
    constexpr auto T = ColumnKind::Text;
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        ColumnKind kind;
        Json input;
        Json expected;
    };
    // These three build the same object that bound returns, so a case can be compared in one step.
    auto integer = [](std::int64_t v) { return Json{{"type", "integer"}, {"value", v}}; };
    auto real = [](double v) { return Json{{"type", "real"}, {"value", v}}; };
    auto text = [](std::string v) { return Json{{"type", "text"}, {"value", v}}; };
    // Parsed input matters because parsing stores a non-negative integer as unsigned and keeps
    // 42.0 a float, while a plain 42 in C++ is stored as signed.
    std::vector<Case> const cases = {
        {I, true, integer(1)},
        {I, false, integer(0)},
        {I, 42, integer(42)},
        {I, -7, integer(-7)},
        {I, Json::parse("9223372036854775807"), integer(9223372036854775807)},
        {I, Json::parse("18446744073709551615"), integer(0)},
        {I, Json::parse("42.0"), integer(0)},
        {I, Json::parse("1.0"), integer(0)},
        {I, Json::parse("1e2"), integer(0)},
        {I, "42", integer(42)},
        {I, "+42", integer(42)},
        {I, "-42", integer(-42)},
        {I, " 42", integer(0)},
        {I, "4.2", integer(0)},
        {I, "99999999999999999999", integer(0)},
        {I, "", integer(0)},
        {I, nullptr, integer(0)},
        {I, Json::array({1}), integer(0)},
        {I, Json::object(), integer(0)},
        {R, true, real(0)},
        {R, 1.5, real(1.5)},
        {R, 3, real(3)},
        {R, Json::parse("18446744073709551615"), real(18446744073709551615.0)},
        {R, "2.5", real(2.5)},
        {R, "-1e3", real(-1000)},
        {R, "abc", real(0)},
        {R, " 2.5", real(0)},
        {R, "nan", real(0)},
        {R, "inf", real(0)},
        {R, "1e999", real(0)},
        {R, Json(inf), real(0)},
        {R, nullptr, real(0)},
        {R, Json::array(), real(0)},
        {B, true, integer(1)},
        {B, false, integer(0)},
        {B, 2, integer(1)},
        {B, -1, integer(1)},
        {B, 0, integer(0)},
        {B, Json::parse("1.0"), integer(0)},
        {B, Json::parse("18446744073709551615"), integer(0)},
        {B, "true", integer(1)},
        {B, "1", integer(1)},
        {B, "TRUE", integer(0)},
        {B, "yes", integer(0)},
        {B, nullptr, integer(0)},
        {B, Json::object(), integer(0)},
        {T, nullptr, text("")},
        {T, false, text("false")},
        {T, true, text("true")},
        {T, 12, text("12")},
        {T, -3, text("-3")},
        {T, 1.5, text("1.5")},
        {T, Json::parse("12.0"), text("12.0")},
        {T, Json(inf), text("0")},
        {T, "x", text("x")},
        {T, Json::parse("[1,2]"), text("[1,2]")},
        {T, Json::parse(R"({"b":1,"a":"中"})"), text(R"({"a":"中","b":1})")},
    };
    // The kind is printed along with the input, since the same input occurs under several kinds.
    // Infinity prints as null here.
    for (auto const& [kind, input, expected] : cases)
        EXPECT_EQ(bound(kind, input), expected)
            << "kind " << static_cast<int>(kind) << ", input " << input.dump();
}

// name is listed twice with different kinds, which lets the tests below show that a lookup takes
// the first listing while collecting takes both.
constexpr Column kColumns[] = {
    {"is_default", ColumnKind::Bool}, {"name", ColumnKind::Text},    {"tel", ColumnKind::Text},
    {"price", ColumnKind::Real},      {"name", ColumnKind::Integer},
};

TEST(ColumnKindOf, FirstColumnOfTheNameElseText) {
    EXPECT_EQ(column_kind(kColumns, "is_default"), ColumnKind::Bool);
    EXPECT_EQ(column_kind(kColumns, "price"), ColumnKind::Real);
    EXPECT_EQ(column_kind(kColumns, "name"), ColumnKind::Text);
    // Names are compared with their case, so this is an unknown column and falls back to Text.
    EXPECT_EQ(column_kind(kColumns, "Price"), ColumnKind::Text);
    EXPECT_EQ(column_kind(kColumns, "missing"), ColumnKind::Text);
}

TEST(CollectFields, FollowsTheColumnListAndTheNullRule) {
    using Fields = std::vector<std::pair<std::string, Json>>;
    // The column list is walked, not the body. The result therefore follows the order of the list,
    // and extra is dropped because no column has that name. The text "3" stays text although price
    // is Real, as nothing is converted at this stage.
    auto const body = Json::parse(R"({"tel":null,"extra":1,"price":"3","is_default":true})");
    EXPECT_EQ(collect_fields(body, kColumns, false),
              (Fields{{"is_default", true}, {"price", "3"}}));
    // The flag decides about null alone: tel is now kept with its null, but name, which the body
    // lacks, is still left out.
    EXPECT_EQ(collect_fields(body, kColumns, true),
              (Fields{{"is_default", true}, {"tel", nullptr}, {"price", "3"}}));
    // A name listed twice is collected for each listing.
    EXPECT_EQ(collect_fields(Json{{"name", "A"}}, kColumns, false),
              (Fields{{"name", "A"}, {"name", "A"}}));
    // A body that is not an object has no fields, so the result is empty and not an error.
    for (Json const& not_object : {Json::array({1}), Json("x"), Json(nullptr), Json(5)})
        EXPECT_TRUE(collect_fields(not_object, kColumns, true).empty()) << not_object;
}

TEST_F(Repository, FindByIdGivesTheRowOrNoneOrTheQueryFailure) {
    run("INSERT INTO t (id, i, r, s) VALUES (3, 1, 2.5, 'x')");
    run("CREATE TABLE no_id (k TEXT)");
    // Taken after the run calls, each of which borrows a connection and returns it.
    auto conn = pool_->acquire();
    ASSERT_TRUE(conn.ok()) << conn.error();

    auto found = find_by_id(**conn, "t", 3);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->has_value());
    // The keys come out sorted, not in the order of the columns, and columns without a value are
    // present as null.
    EXPECT_EQ(dump_json(**found), R"({"b":null,"i":1,"id":3,"n":null,"r":2.5,"s":"x"})");

    auto absent = find_by_id(**conn, "t", 4);
    // A missing row is a success without a value, so callers have to check both levels before
    // reading it.
    ASSERT_TRUE(absent.ok()) << absent.error();
    EXPECT_FALSE(absent->has_value());

    struct Case {
        std::string_view table;
        const char* error;
    };
    // The first table exists but has no id column, and the second does not exist. Both must
    // surface as errors with SQLite's message and not look like an absent row.
    for (auto const& [table, error] :
         {Case{"no_id", "no such column: id"}, Case{"missing", "no such table: missing"}}) {
        auto failed = find_by_id(**conn, table, 1);
        ASSERT_FALSE(failed.ok()) << table;
        EXPECT_EQ(failed.error(), error) << table;
    }
}

}  // namespace
}  // namespace zv::test
