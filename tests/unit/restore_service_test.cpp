// Restores: the name checks, the staged copy and its check, and putting it in place at start.

#include <gtest/gtest.h>

#include <fstream>

#include "db/database.h"
#include "db/database_file.h"
#include "services/backup.h"
#include "services/restore.h"
#include "support/database_files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::services;
namespace {

namespace fs = std::filesystem;

[[nodiscard]] std::string customer_names(const fs::path& data_dir) {
    auto pool = db::open_database(data_dir);
    EXPECT_TRUE(pool);
    auto conn = (*pool)->acquire();
    auto stmt = (**conn).prepare("SELECT group_concat(name, ',') FROM customers");
    auto row = stmt->step();
    EXPECT_TRUE(row && *row);
    return stmt->is_null(0) ? "" : stmt->column_text(0);
}

struct RestoreTest : ::testing::Test {
    TempDir dir;
    std::shared_ptr<db::Pool> pool;

    void SetUp() override {
        auto opened = db::open_database(dir.path());
        ASSERT_TRUE(opened);
        pool = *opened;
        exec_sql(*pool, "INSERT INTO customers (name) VALUES ('at backup')");
        write_file(dir.path() / "uploads/seals/final/1.png", "seal at backup");
        ASSERT_TRUE(create_backup(*pool, dir.path(), 100));
        exec_sql(*pool, "UPDATE customers SET name = 'changed'");
        write_file(dir.path() / "uploads/seals/final/1.png", "seal changed");
        write_file(dir.path() / "uploads/logos/new.png", "added after");
    }

    // The running program's pool ends with the process; the next start opens the file anew.
    void restart() {
        pool.reset();
        auto applied = apply_staged_restore(dir.path());
        ASSERT_TRUE(applied) << applied.error();
    }
};

TEST(RestoreName, OnlyPlainFolderNamesPass) {
    for (auto const* name : {"backup-1700000000", "before-restore-1", "x", "my backup", "%25"})
        EXPECT_TRUE(is_plain_backup_name(name)) << name;
    for (auto const* name : {"", ".", "..", "a/b", "/etc", "a\\b", "C:", "C:\\data", "..backup",
                             "%2e%2e", "%2E%2E", "a%2Fb", "a%2fb", "a%5Cb", "C%3A", "%2e"})
        EXPECT_FALSE(is_plain_backup_name(name)) << name;
    EXPECT_FALSE(is_plain_backup_name(std::string_view("a\0b", 3)));
}

TEST_F(RestoreTest, RestoredDataTakesOverAtTheNextStart) {
    ASSERT_TRUE(stage_restore(*pool, dir.path(), "backup-100", 200));
    // Nothing changes for the running program.
    EXPECT_EQ(read_file(dir.path() / "uploads/seals/final/1.png"), "seal changed");
    EXPECT_TRUE(fs::exists(dir.path() / kPendingRestoreFolder / "corvath.db"));
    auto const safety = dir.path() / "backups/before-restore-200/corvath.db";
    ASSERT_TRUE(fs::exists(safety));
    EXPECT_FALSE(fs::exists(dir.path() / "backups/before-restore-200/uploads"));

    restart();
    EXPECT_EQ(customer_names(dir.path()), "at backup");
    EXPECT_EQ(read_file(dir.path() / "uploads/seals/final/1.png"), "seal at backup");
    EXPECT_EQ(read_file(dir.path() / "uploads/logos/new.png"), "added after");  // only live has it
    EXPECT_FALSE(fs::exists(dir.path() / kPendingRestoreFolder));

    // The safety copy holds what was live before the restore.
    auto safety_dir = dir.path() / "safety-check";
    fs::create_directories(safety_dir);
    fs::copy_file(safety, safety_dir / "corvath.db");
    EXPECT_EQ(customer_names(safety_dir), "changed");
}

TEST_F(RestoreTest, RefusedNamesAndMissingBackupsChangeNothing) {
    fs::create_directories(dir.path() / "backups/empty-folder");
    struct Case {
        const char* name;
        RestoreStep step;
    };
    for (auto const& c :
         {Case{"..", RestoreStep::BadName}, Case{"a/b", RestoreStep::BadName},
          Case{"a\\b", RestoreStep::BadName}, Case{"C:", RestoreStep::BadName},
          Case{"%2e%2e", RestoreStep::BadName}, Case{"empty-folder", RestoreStep::Missing},
          Case{"never-made", RestoreStep::Missing}}) {
        auto staged = stage_restore(*pool, dir.path(), c.name, 300);
        ASSERT_FALSE(staged) << c.name;
        EXPECT_EQ(staged.error().step, c.step) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "backups/before-restore-300"));
    EXPECT_FALSE(fs::exists(dir.path() / kPendingRestoreFolder));
}

TEST_F(RestoreTest, DamagedBackupIsRefusedAndTheLiveDataStays) {
    for (auto const* content : {"", "plain words, no database", "SQLite format 3"}) {
        write_file(dir.path() / "backups/broken/corvath.db", content);
        auto staged = stage_restore(*pool, dir.path(), "broken", 400);
        ASSERT_FALSE(staged) << content;
        EXPECT_EQ(staged.error().step, RestoreStep::CopyDatabase);
        EXPECT_EQ(staged.error().cause, "备份文件不是 SQLite 数据库");
    }
    // A real database with a page overwritten in the middle.
    fs::remove(dir.path() / "backups/broken/corvath.db");
    write_damaged_database(*pool, dir.path() / "backups/broken/corvath.db");
    auto staged = stage_restore(*pool, dir.path(), "broken", 401);
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error().step, RestoreStep::CopyDatabase);
    EXPECT_FALSE(staged.error().cause.empty());

    EXPECT_FALSE(fs::exists(dir.path() / kPendingRestoreFolder));
    EXPECT_FALSE(fs::exists(dir.path() / kPartialRestoreFolder));
    restart();
    EXPECT_EQ(customer_names(dir.path()), "changed");
}

TEST_F(RestoreTest, FailedLaterRestoreKeepsTheOneStagedBefore) {
    ASSERT_TRUE(stage_restore(*pool, dir.path(), "backup-100", 500));
    write_file(dir.path() / "backups/broken/corvath.db", "junk");
    ASSERT_FALSE(stage_restore(*pool, dir.path(), "broken", 501));
    restart();
    EXPECT_EQ(customer_names(dir.path()), "at backup");
}

TEST_F(RestoreTest, BackupWithoutUploadsLeavesTheLiveUploads) {
    fs::remove_all(dir.path() / "backups/backup-100/uploads");
    ASSERT_TRUE(stage_restore(*pool, dir.path(), "backup-100", 600));
    restart();
    EXPECT_EQ(customer_names(dir.path()), "at backup");
    EXPECT_EQ(read_file(dir.path() / "uploads/seals/final/1.png"), "seal changed");
}

TEST_F(RestoreTest, StartAfterAnInterruptedSwapFinishesIt) {
    ASSERT_TRUE(stage_restore(*pool, dir.path(), "backup-100", 700));
    pool.reset();
    auto const live = dir.path() / "corvath.db";
    // Killed before the swap: the old log and index are still beside the old file.
    write_file(fs::path(live.string() + "-wal"), "old log");
    write_file(fs::path(live.string() + "-shm"), "old index");
    // And a staging and a backup that were never finished.
    write_file(dir.path() / kPartialRestoreFolder / "corvath.db", "half");
    write_file(dir.path() / "backups/.incomplete-backup-9-x/corvath.db", "half");

    ASSERT_TRUE(apply_staged_restore(dir.path()));
    EXPECT_FALSE(fs::exists(live.string() + "-wal"));
    EXPECT_FALSE(fs::exists(live.string() + "-shm"));
    EXPECT_FALSE(fs::exists(dir.path() / kPartialRestoreFolder));
    EXPECT_FALSE(fs::exists(dir.path() / "backups/.incomplete-backup-9-x"));
    EXPECT_TRUE(db::check_database_file(live));
    EXPECT_EQ(customer_names(dir.path()), "at backup");
}

TEST_F(RestoreTest, StartAfterTheDatabaseSwapFinishesTheUploads) {
    ASSERT_TRUE(stage_restore(*pool, dir.path(), "backup-100", 800));
    pool.reset();
    auto const pending = dir.path() / kPendingRestoreFolder;
    // Killed right after the rename: the database is in place, the uploads still staged.
    fs::rename(pending / "corvath.db", dir.path() / "corvath.db");
    fs::remove(dir.path() / "corvath.db-wal");
    fs::remove(dir.path() / "corvath.db-shm");
    EXPECT_EQ(customer_names(dir.path()), "at backup");

    ASSERT_TRUE(apply_staged_restore(dir.path()));
    EXPECT_EQ(customer_names(dir.path()), "at backup");
    EXPECT_EQ(read_file(dir.path() / "uploads/seals/final/1.png"), "seal at backup");
    EXPECT_FALSE(fs::exists(pending));
}

TEST(StagedRestore, NothingStagedChangesNothing) {
    TempDir dir;
    write_file(dir.path() / "corvath.db-wal", "the live log");
    ASSERT_TRUE(apply_staged_restore(dir.path()));
    EXPECT_EQ(read_file(dir.path() / "corvath.db-wal"), "the live log");
}

}  // namespace
}  // namespace zv::test
