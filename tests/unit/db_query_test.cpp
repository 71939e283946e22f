/*
 * Runs the query helpers on a small in-memory table and checks the SQL text built for inserts and
 * updates. The helpers take a connection, a statement and the values for its parameters in order,
 * and hand back a result that carries SQLite's message on failure. Where a row or value may be
 * absent, the result holds an optional, so a failure, an absent row and a found one are three
 * different outcomes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/query.h"
#include "db/sql_build.h"

namespace zv::test {
using namespace zv::db;
namespace {

class Query : public testing::Test {
protected:
    void SetUp() override {
        // An in-memory database lasts as long as its connection, so each test starts from these
        // two rows and changes made by one test do not reach another.
        auto opened = Connection::open(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.error();
        conn_ = std::move(*opened);
        ASSERT_TRUE(conn_
                        ->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, n REAL);"
                               "INSERT INTO t (id, name, n) VALUES (1, 'a', 1.5), (2, 'b', NULL)")
                        .ok());
    }
    std::unique_ptr<Connection> conn_;
};

TEST_F(Query, ExecuteGivesTheChangedRows) {
    // Both ids are at least 1, so two rows change. The values are bound in the order ?1, ?2.
    auto changed = execute(*conn_, "UPDATE t SET name = ?1 WHERE id >= ?2", "z", std::int64_t{1});
    ASSERT_TRUE(changed.ok()) << changed.error();
    EXPECT_EQ(*changed, 2);
    auto none = execute(*conn_, "DELETE FROM t WHERE id = ?1", std::int64_t{9});
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, 0);
    // A statement that cannot be prepared is an error, unlike the delete above, which matched
    // nothing and succeeds with 0.
    auto refused = execute(*conn_, "DELETE FROM missing");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "no such table: missing");
}

TEST_F(Query, RowsAndValuesComeAsTheStatementGivesThem) {
    EXPECT_EQ(*exists(*conn_, "SELECT 1 FROM t WHERE id = ?1", std::int64_t{2}), true);
    EXPECT_EQ(*exists(*conn_, "SELECT 1 FROM t WHERE id = ?1", std::int64_t{3}), false);

    auto row = query_row(*conn_, "SELECT * FROM t WHERE id = ?1", std::int64_t{1});
    ASSERT_TRUE(row.ok() && row->has_value());
    EXPECT_EQ(**row, (Json{{"id", 1}, {"name", "a"}, {"n", 1.5}}));
    EXPECT_FALSE(query_row(*conn_, "SELECT * FROM t WHERE id = 9")->has_value());

    auto rows = query_rows(*conn_, "SELECT id FROM t ORDER BY id DESC");
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(*rows, Json::parse(R"([{"id":2},{"id":1}])"));

    EXPECT_EQ(query_value<std::int64_t>(*conn_, "SELECT COUNT(*) FROM t")->value(), 2);
    EXPECT_EQ(query_value<double>(*conn_, "SELECT n FROM t WHERE id = 1")->value(), 1.5);
    EXPECT_EQ(query_value<std::string>(*conn_, "SELECT name FROM t WHERE id = ?1",
                                       std::optional<std::int64_t>(2))
                  ->value(),
              "b");
    // A comparison with NULL is not true for any row, so nothing is found although the table has
    // rows.
    EXPECT_FALSE(query_value<std::string>(*conn_, "SELECT name FROM t WHERE id = ?1",
                                          std::optional<std::int64_t>())
                     ->has_value());  // an empty optional binds NULL
    EXPECT_EQ(query_value<std::int64_t>(*conn_, "SELECT nope FROM t").error(),
              "no such column: nope");
}

TEST(SqlBuild, InsertAndUpdateNameTheFieldsInOrder) {
    Fields const fields{{"name", "x"}, {"n", 2}};
    // One placeholder is written for each field, in field order, so the values can be bound by
    // walking the same list.
    EXPECT_EQ(insert_sql("t", fields), "INSERT INTO t (name, n) VALUES (?, ?)");
    // The id is the last parameter, here the third after two fields. updated_at is set by SQLite
    // itself and takes no placeholder.
    EXPECT_EQ(update_sql("t", fields),
              "UPDATE t SET name = ?, n = ?, updated_at = "
              "strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?");
}

}  // namespace
}  // namespace zv::test
