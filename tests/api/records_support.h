#pragma once
// Small helpers shared by the trade-record API tests.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "api/state.h"
#include "db/pool.h"
#include "support/test_server.h"

namespace zv::test {

// The data of a success envelope; fails the test on anything else.
inline Json ok_data(const HttpResult& r) {
    EXPECT_EQ(r.status, 200u) << r.body;
    Json const body = r.json();
    EXPECT_EQ(body.value("code", -1), 0) << r.body;
    EXPECT_EQ(body.value("message", ""), "ok") << r.body;
    return body.contains("data") ? body["data"] : Json();
}

// An error envelope with its status, code and exact message.
inline void expect_error(const HttpResult& r, unsigned status, const std::string& message) {
    EXPECT_EQ(r.status, status) << r.body;
    Json const body = r.json();
    EXPECT_EQ(body["code"], status) << r.body;
    EXPECT_EQ(body["message"], message) << r.body;
    EXPECT_TRUE(body["data"].is_null()) << r.body;
}

// Timestamps have millisecond steps: let one pass before a change that must show in them.
inline void wait_for_clock() {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

// Runs SQL straight on the server's database, for fixtures the API cannot make.
inline void exec_sql(TestServer& server, const std::string& sql) {
    auto conn = server.state().db->acquire();
    ASSERT_TRUE(conn) << conn.error();
    auto done = (**conn).exec(sql);
    ASSERT_TRUE(done) << done.error();
}

// A single integer from SQL, such as a COUNT(*).
inline std::int64_t query_int(TestServer& server, const std::string& sql) {
    auto conn = server.state().db->acquire();
    EXPECT_TRUE(conn);
    if (!conn) return -1;
    auto stmt = (**conn).prepare(sql);
    EXPECT_TRUE(stmt) << stmt.error();
    if (!stmt) return -1;
    auto row = stmt->step();
    EXPECT_TRUE(row && *row);
    return (row && *row) ? stmt->column_i64(0) : -1;
}

}  // namespace zv::test
