// A save made while another connection holds the database's write lock waits for it and
// succeeds, for as long as the longest write the server accepts.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/database.h"
#include "db/sqlite.h"
#include "support/test_server.h"

namespace {

using namespace zv::test;

TEST(WriteWait, ASaveWaitsForAWriteLongerThanFiveSeconds) {
    TestServer server;
    auto writer =
        zv::db::Connection::open((server.data_dir() / zv::db::kDatabaseFileName).string());
    ASSERT_TRUE(writer) << writer.error();
    ASSERT_TRUE((**writer).exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE((**writer).exec("INSERT INTO customers (name) VALUES ('held')"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5500));
        EXPECT_TRUE((**writer).exec("COMMIT"));
    });
    auto const start = std::chrono::steady_clock::now();
    auto const saved = server.post("/api/products", Json{{"name", "waited"}});
    auto const waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_EQ(saved.status, 200u) << saved.body;
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
}

}  // namespace
