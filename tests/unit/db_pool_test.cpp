/*
 * Tests how connections are lent and returned, and how statements and transactions behave on one
 * connection. Pools are opened on temporary files with small limits and short timeouts, so that
 * one thread can exhaust them and a refused loan fails quickly. A loan goes back when its object
 * is destroyed or assigned over, so the inner blocks decide when a connection returns. The
 * identity of a connection, the count of open ones and the data it sees then show what the pool
 * did.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::db;
namespace {

std::string scalar(Connection& conn, const std::string& sql) {
    auto stmt = conn.prepare(sql);
    EXPECT_TRUE(stmt) << (stmt ? "" : stmt.error());
    if (!stmt) return {};
    auto has_row = stmt->step();
    EXPECT_TRUE(has_row && *has_row) << sql;
    return stmt->column_text(0);
}

TEST(Pool, EveryConnectionHasWalForeignKeysAndTheBusyTimeout) {
    TempDir dir;
    auto pool = Pool::open(dir.path() / "p.db");
    ASSERT_TRUE(pool) << pool.error();
    auto first = (*pool)->acquire();
    // Taken while the first loan is held, so it is a different connection. SQLite keeps
    // foreign_keys and busy_timeout for each connection separately, so setting them on one would
    // not reach the other.
    auto second = (*pool)->acquire();
    ASSERT_TRUE(first && second);
    for (Connection* conn : {&**first, &**second}) {
        EXPECT_EQ(scalar(*conn, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(scalar(*conn, "PRAGMA foreign_keys"), "1");
        EXPECT_EQ(scalar(*conn, "PRAGMA busy_timeout"), "30000");
    }
}

TEST(Pool, LendsAtMostItsLimitAndWaitsForAReturn) {
    TempDir dir;
    PoolOptions options;
    options.max_connections = 2;
    options.acquire_timeout = std::chrono::milliseconds(10);
    auto pool = Pool::open(dir.path() / "p.db", options);
    ASSERT_TRUE(pool);
    // An optional lets a loan be given back at a chosen point with reset, without a block around
    // it.
    std::optional<PooledConnection> a, b;
    {
        auto r = (*pool)->acquire();
        ASSERT_TRUE(r);
        // The moved-from result is destroyed at the end of this block. It must not return the
        // connection that a now holds, or the third loan below would succeed.
        a.emplace(std::move(*r));
    }
    {
        auto r = (*pool)->acquire();
        ASSERT_TRUE(r);
        b.emplace(std::move(*r));
    }
    // Both connections are lent, so this waits the 10 ms and fails without opening a third.
    auto third = (*pool)->acquire();
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error(), "pool timed out while waiting for an open connection");
    EXPECT_EQ((*pool)->open_connections(), 2u);
    a.reset();
    // The connection given back by a is lent again, so the count stays at 2. This loan ends with
    // the statement.
    EXPECT_TRUE((*pool)->acquire());
    EXPECT_EQ((*pool)->open_connections(), 2u);
}

TEST(Pool, AssigningOverALoanReturnsTheConnectionItHeld) {
    TempDir dir;
    PoolOptions options;
    options.max_connections = 2;
    options.acquire_timeout = std::chrono::milliseconds(10);
    auto pool = Pool::open(dir.path() / "p.db", options);
    ASSERT_TRUE(pool);
    auto first = (*pool)->acquire();
    auto second = (*pool)->acquire();
    ASSERT_TRUE(first && second);
    *first = std::move(*second);
    // The connection that first held has to be back in the pool. Had the assignment lost it, both
    // places would still be taken and this call would time out.
    EXPECT_TRUE((*pool)->acquire());
    EXPECT_EQ((*pool)->open_connections(), 2u);
}

TEST(Pool, ExpiredIdleConnectionsAreClosedInsteadOfLent) {
    TempDir dir;
    PoolOptions options;
    // With a limit of zero, a connection has expired as soon as it is idle. A count of 2 below
    // would mean the expired one was still open beside the new one.
    options.idle_timeout = std::chrono::milliseconds(0);
    auto pool = Pool::open(dir.path() / "p.db", options);
    ASSERT_TRUE(pool);
    auto conn = (*pool)->acquire();
    ASSERT_TRUE(conn);
    // The first connection expired while idle, so this one is new and alone.
    EXPECT_EQ((*pool)->open_connections(), 1u);
}

TEST(Pool, AReturnedConnectionNeverKeepsATransactionOpen) {
    TempDir dir;
    PoolOptions options;
    // With a single connection, the second loan has to be the one that was returned with its
    // transaction open.
    options.max_connections = 1;
    auto pool = Pool::open(dir.path() / "p.db", options);
    ASSERT_TRUE(pool);
    {
        auto conn = (*pool)->acquire();
        ASSERT_TRUE(conn);
        ASSERT_TRUE((*conn)->exec("CREATE TABLE t (v INTEGER)"));
        ASSERT_TRUE((*conn)->exec("BEGIN; INSERT INTO t VALUES (1)"));
    }
    auto conn = (*pool)->acquire();
    ASSERT_TRUE(conn);
    // SQLite gives a nonzero value here when no transaction is open.
    EXPECT_NE(sqlite3_get_autocommit((*conn)->raw()), 0);
    // The insert was rolled back, not committed. The table itself remains because it was created
    // before BEGIN.
    EXPECT_EQ(scalar(**conn, "SELECT COUNT(*) FROM t"), "0");
}

// A thread's own connection serves it while every shared one is lent, and comes back to it.
TEST(Pool, AThreadsOwnConnectionNeverWaitsForTheSharedOnes) {
    TempDir dir;
    PoolOptions options;
    options.max_connections = 1;
    options.acquire_timeout = std::chrono::milliseconds(50);
    auto pool = Pool::open(dir.path() / "p.db", options);
    ASSERT_TRUE(pool) << pool.error();
    auto shared = (*pool)->acquire();
    ASSERT_TRUE(shared);
    EXPECT_FALSE((*pool)->acquire());  // the one shared connection is lent
    Connection* own = nullptr;
    {
        // Declared before the loan, so the loan is returned first and the scope ends after it.
        ThreadConnectionScope const scope(**pool);
        auto first = (*pool)->acquire();
        ASSERT_TRUE(first) << first.error();
        own = &**first;
        EXPECT_NE(own, &**shared);
        EXPECT_FALSE((*pool)->acquire());  // lent already: a second loan waits for a shared one
    }
    // A new scope on the same thread gets the same connection again, compared here by address.
    ThreadConnectionScope const again(**pool);
    auto second = (*pool)->acquire();
    ASSERT_TRUE(second);
    EXPECT_EQ(&**second, own);
    // Only the shared connection is counted. The thread's own one is open too but takes no place
    // under the limit.
    EXPECT_EQ((*pool)->open_connections(), 1u);
}

// The count moves once a change of the settings table is committed: not for other tables, not
// for a rolled-back change, not before the commit.
TEST(Pool, CountsCommitsThatChangeTheSettings) {
    TempDir dir;
    auto pool = Pool::open(dir.path() / "p.db");
    ASSERT_TRUE(pool) << pool.error();
    auto conn = (*pool)->acquire();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(
        (*conn)->exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); "
                      "CREATE TABLE other (x)"));
    // Later checks are relative to this value, so the test does not depend on what the setup above
    // has counted.
    std::uint64_t const start = (*pool)->settings_commits();
    ASSERT_TRUE((*conn)->exec("INSERT INTO other VALUES (1)"));
    EXPECT_EQ((*pool)->settings_commits(), start);
    ASSERT_TRUE((*conn)->exec("BEGIN; INSERT INTO settings VALUES ('a', '1'); ROLLBACK"));
    EXPECT_EQ((*pool)->settings_commits(), start);
    // COMMIT is sent in a call of its own so that the count can be read while the change is still
    // pending.
    ASSERT_TRUE((*conn)->exec("BEGIN; INSERT INTO settings VALUES ('a', '1')"));
    EXPECT_EQ((*pool)->settings_commits(), start);
    ASSERT_TRUE((*conn)->exec("COMMIT"));
    EXPECT_EQ((*pool)->settings_commits(), start + 1);
    // Outside a transaction a statement commits by itself, so this one update adds one.
    ASSERT_TRUE((*conn)->exec("UPDATE settings SET value = '2' WHERE key = 'a'"));
    EXPECT_EQ((*pool)->settings_commits(), start + 2);
}

TEST(Statement, TwoLoansOfOneCachedTextDoNotShareState) {
    TempDir dir;
    auto conn = Connection::open((dir.path() / "s.db").string());
    ASSERT_TRUE(conn);
    auto outer = (*conn)->prepare_cached("SELECT ?1");
    ASSERT_TRUE(outer);
    outer->bind(1);
    {
        // The first statement is still lent with 1 bound. If both loans were the same statement,
        // the 2 bound here would replace it and the outer one would give 2.
        auto inner = (*conn)->prepare_cached("SELECT ?1");
        ASSERT_TRUE(inner);
        inner->bind(2);
        ASSERT_TRUE(*inner->step());
        EXPECT_EQ(inner->column_i64(0), 2);
    }
    ASSERT_TRUE(*outer->step());
    EXPECT_EQ(outer->column_i64(0), 1);
}

TEST(Statement, ABindOutOfRangeFailsTheStep) {
    TempDir dir;
    auto conn = Connection::open((dir.path() / "s.db").string());
    ASSERT_TRUE(conn);
    auto stmt = (*conn)->prepare_cached("SELECT ?1");
    ASSERT_TRUE(stmt);
    // Each bind fills the next parameter. The text has only ?1, so the second call has no place to
    // go; its error is kept and reported by step.
    stmt->bind(1).bind(2);
    auto r = stmt->step();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "column index out of range");
    // Clears the kept error and starts again at the first parameter, so the 3 goes to ?1.
    stmt->reset();
    stmt->bind(3);
    auto again = stmt->step();
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(stmt->column_i64(0), 3);
}

TEST(Transaction, RollsBackUnlessCommitted) {
    TempDir dir;
    auto conn = Connection::open((dir.path() / "s.db").string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE((*conn)->exec("CREATE TABLE t (v INTEGER)"));
    {
        auto tx = Transaction::begin(**conn);
        ASSERT_TRUE(tx);
        ASSERT_TRUE((*conn)->exec("INSERT INTO t VALUES (1)"));
    }
    {
        auto tx = Transaction::begin(**conn);
        ASSERT_TRUE(tx);
        ASSERT_TRUE((*conn)->exec("INSERT INTO t VALUES (2)"));
        ASSERT_TRUE(tx->commit());
    }
    // Only the committed row is left. "1,2" would mean that the first transaction was kept when
    // its object was destroyed.
    EXPECT_EQ(scalar(**conn, "SELECT group_concat(v) FROM t"), "2");
}

}  // namespace
}  // namespace zv::test
