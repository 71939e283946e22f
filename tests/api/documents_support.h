/*
 * Gives tests a way beneath the HTTP interface: SQL runs on a connection acquired from the
 * server's own database object, so it works on the data the endpoints serve. Each SQL helper
 * acquires its connection for one call and holds it in a local variable. Failures are recorded as
 * gtest failures; helpers that return a value then mostly fall back to an empty array, -1 or 0.
 * Tests usually insert a deal here, call generate for its documents and compare the rows or
 * numbers.
 */
#pragma once
// Helpers shared by the numbering, generation and stored-document tests: direct SQL on the
// server's database, small deals, and fixture files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/repository.h"
#include "support/test_server.h"

namespace zv::test {

// Noon UTC of a day, or another hour of it.
[[nodiscard]] inline std::chrono::sys_seconds utc(int year, unsigned month, unsigned day,
                                                  int hour = 12, int minute = 0, int second = 0) {
    using namespace std::chrono;
    // sys_days gives midnight UTC and the hours are added to it: utc(2026, 6, 15) is 2026-06-15
    // 12:00:00.
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
           seconds{second};
}

// The SQL runs as given, without bound values, so the caller does any quoting. A failed ASSERT
// returns from this function only; the calling test is marked failed but goes on.
inline void exec_sql(TestServer& server, const std::string& sql) {
    auto conn = server.state().db->acquire();
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto done = (*conn)->exec(sql);
    ASSERT_TRUE(done.ok()) << done.error() << "\n" << sql;
}

[[nodiscard]] inline Json query_rows(TestServer& server, const std::string& sql) {
    auto conn = server.state().db->acquire();
    EXPECT_TRUE(conn.ok());
    if (!conn) return Json::array();
    auto stmt = (*conn)->prepare(sql);
    EXPECT_TRUE(stmt.ok()) << sql;
    if (!stmt) return Json::array();
    // The statement is declared after the connection, so it is destroyed before the connection it
    // was prepared on.
    auto rows = db::rows_to_json(*stmt);
    EXPECT_TRUE(rows.ok());
    return rows ? *rows : Json::array();
}

// A table name cannot be a bound parameter, hence the concatenation. The -1 of a failure cannot be
// mistaken for a count.
[[nodiscard]] inline std::int64_t count_rows(TestServer& server, const std::string& table) {
    auto conn = server.state().db->acquire();
    EXPECT_TRUE(conn.ok());
    if (!conn) return -1;
    auto stmt = (*conn)->prepare("SELECT COUNT(*) FROM " + table);
    EXPECT_TRUE(stmt.ok()) << table;
    if (!stmt) return -1;
    // COUNT(*) yields a row even for an empty table, so having no row here is an error.
    auto has_row = stmt->step();
    EXPECT_TRUE(has_row.ok() && *has_row);
    return stmt->column_i64(0);
}

// A deal with items of the given amounts; its id.
[[nodiscard]] inline std::int64_t insert_deal(TestServer& server, const std::string& title,
                                              const std::vector<double>& amounts = {}) {
    auto conn = server.state().db->acquire();
    EXPECT_TRUE(conn.ok());
    if (!conn) return 0;
    auto deal = (*conn)->prepare("INSERT INTO deals (title) VALUES (?1)");
    EXPECT_TRUE(deal.ok());
    deal->bind(title);
    EXPECT_TRUE(deal->run().ok());
    // Read before the items go in and on the same connection: SQLite keeps this value per
    // connection, and the next insert into deal_items would replace it.
    auto const id = (*conn)->last_insert_rowid();
    int sort = 0;
    for (double amount : amounts) {
        auto item = (*conn)->prepare(
            "INSERT INTO deal_items (deal_id, description, amount, sort_order) "
            "VALUES (?1, 'item', ?2, ?3)");
        EXPECT_TRUE(item.ok());
        // Positions start at 1: amounts {2.5, 4} get sort_order 1 and 2.
        item->bind_all(id, amount, ++sort);
        EXPECT_TRUE(item->run().ok());
    }
    return id;
}

[[nodiscard]] inline std::string read_fixture(const std::string& relative) {
    // Binary mode keeps the bytes as they are; line-end translation on Windows would damage a
    // workbook.
    std::ifstream in(std::string(ZV_FIXTURES_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// POST /api/deals/:id/generate with the given body.
[[nodiscard]] inline HttpResult generate(TestServer& server, std::int64_t deal_id,
                                         const Json& body = Json::object()) {
    // The answer is returned unchecked, so callers can also test refusals.
    return server.post("/api/deals/" + std::to_string(deal_id) + "/generate", body);
}

// The doc_no members of a successful generation answer, in order.
[[nodiscard]] inline std::vector<std::string> doc_nos(const HttpResult& result) {
    std::vector<std::string> numbers;
    auto const body = result.json();
    for (auto const& doc : body["data"]) numbers.push_back(doc["doc_no"].get<std::string>());
    return numbers;
}

}  // namespace zv::test
