/*
 * Runs the document number allocator against a real database in a temporary directory. The fixture
 * opens a fresh pool for each of its tests, and allocate wraps one allocation in its own
 * transaction, so a test decides whether the counter step is kept. The last test reads the year
 * through a frozen database clock instead of allocating.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/database.h"
#include "services/sequence.h"
#include "support/sqlite_clock.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::services;
namespace {

class SequenceAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        auto pool = db::open_database(dir_.path());
        ASSERT_TRUE(pool) << pool.error();
        pool_ = *pool;
    }

    // One allocation on its own transaction, committed or rolled back.
    std::string allocate(std::string_view type, std::string_view year, bool commit) {
        // The connection is declared before the transaction and so outlives it. With commit false
        // the transaction is destroyed uncommitted on return, which must undo the counter step.
        auto conn = pool_->acquire();
        EXPECT_TRUE(conn);
        auto transaction = db::Transaction::begin(**conn);
        EXPECT_TRUE(transaction);
        auto number = allocate_doc_no(**conn, type, year);
        EXPECT_TRUE(number) << number.error();
        if (commit) {
            EXPECT_TRUE(transaction->commit());
        }
        return number ? *number : std::string();
    }

    // Members are destroyed in reverse order: the pool reference goes before the directory that
    // holds its database.
    test::TempDir dir_;
    std::shared_ptr<db::Pool> pool_;
};

TEST_F(SequenceAllocation, ARolledBackAllocationGivesItsNumberBack) {
    EXPECT_EQ(allocate("QT", "2026", false), "QT-2026-000001");
    EXPECT_EQ(allocate("QT", "2026", true), "QT-2026-000001");
    // A lower-case type must share the counter of QT, hence 000002 and not a new 000001.
    EXPECT_EQ(allocate("qt", "2026", true), "QT-2026-000002");
    EXPECT_EQ(allocate("PI", "2026", true), "PI-2026-000001");
    // Another year restarts at the start value; the counter goes on from there.
    EXPECT_EQ(allocate("QT", "2027", true), "QT-2027-000001");
    EXPECT_EQ(allocate("QT", "2027", true), "QT-2027-000002");
}

TEST_F(SequenceAllocation, RefusesUnknownTypesAndMissingRows) {
    auto conn = pool_->acquire();
    ASSERT_TRUE(conn);
    auto unknown = allocate_doc_no(**conn, "quotation", "2026");
    ASSERT_FALSE(unknown);
    // The message shows the type upper-cased, although it was passed in lower case.
    EXPECT_EQ(unknown.error(), "未知的单证类型: QUOTATION");

    // CPL is a known type, so without its row the call gets past the type check and fails while
    // allocating.
    ASSERT_TRUE((*conn)->exec("DELETE FROM sequences WHERE type = 'CPL'"));
    auto missing = allocate_doc_no(**conn, "CPL", "2026");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("分配编号失败: ")) << missing.error();
}

TEST(SequenceYear, ComesFromTheDatabaseClock) {
    using namespace std::chrono;
    // One second before New Year; the later step to midnight must show on the same connection.
    test::FrozenSqliteClock clock(sys_days{2031y / 12 / 31} + 23h + 59min + 59s);
    test::TempDir dir;
    auto pool = db::open_database(dir.path());
    ASSERT_TRUE(pool) << pool.error();
    auto conn = (*pool)->acquire();
    ASSERT_TRUE(conn);
    EXPECT_EQ(*read_year_text(**conn), "2031");
    clock.set(sys_days{2032y / 1 / 1});
    EXPECT_EQ(*read_year_text(**conn), "2032");
}

}  // namespace
}  // namespace zv::test
