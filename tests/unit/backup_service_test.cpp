// Backups on disk: folder copies, the backup folders, their list and the database check.

#include <gtest/gtest.h>

#include <fstream>

#include "db/database.h"
#include "db/database_file.h"
#include "services/backup.h"
#include "services/folder_copy.h"
#include "support/database_files.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::services;
namespace {

namespace fs = std::filesystem;

// Opens the database in the given data folder and hands out the shared pool that the backup
// functions take.
[[nodiscard]] std::shared_ptr<db::Pool> open_pool(const fs::path& data_dir) {
    auto pool = db::open_database(data_dir);
    EXPECT_TRUE(pool) << (pool ? "" : pool.error());
    return *pool;
}

// The one text value a query gives, read straight from a database file.
[[nodiscard]] std::string query_file(const fs::path& file, const std::string& sql) {
    // Opens the file on a connection of its own, apart from the pool, so the answer comes from the
    // backup and not from the live database.
    auto conn = db::Connection::open(file.string());
    EXPECT_TRUE(conn);
    auto stmt = (**conn).prepare(sql);
    EXPECT_TRUE(stmt) << (stmt ? "" : stmt.error());
    auto row = stmt->step();
    // step can fail or report that no row is left, so both the result and the value in it are
    // checked.
    EXPECT_TRUE(row && *row);
    return stmt->column_text(0);
}

// The two trees overlap in a.txt only, which separates the cases: a shared file is replaced, a
// file found only in the target stays, and an empty folder is still created.
TEST(FolderCopy, CopiesTheTreeReplacingFilesAndKeepingTheTargetsOwn) {
    TempDir dir;
    write_file(dir.path() / "src/a.txt", "new a");
    write_file(dir.path() / "src/sub/deeper/b.txt", "b");
    fs::create_directories(dir.path() / "src/empty");
    write_file(dir.path() / "dst/a.txt", "old a");
    write_file(dir.path() / "dst/only-here.txt", "kept");

    ASSERT_TRUE(copy_dir(dir.path() / "src", dir.path() / "dst"));
    EXPECT_EQ(read_file(dir.path() / "dst/a.txt"), "new a");
    EXPECT_EQ(read_file(dir.path() / "dst/sub/deeper/b.txt"), "b");
    EXPECT_TRUE(fs::is_directory(dir.path() / "dst/empty"));
    EXPECT_EQ(read_file(dir.path() / "dst/only-here.txt"), "kept");
    // The source is left as it was, unlike with move_dir_contents.
    EXPECT_EQ(read_file(dir.path() / "src/a.txt"), "new a");

    // A missing source is an error and not an empty copy.
    EXPECT_FALSE(copy_dir(dir.path() / "missing", dir.path() / "dst2"));
}

// Both trees hold seals/final, so the folder cannot simply be renamed over the target: the move
// must go down into it, replace 1.png and leave 9.png alone.
TEST(FolderCopy, MoveMergesByRenamingAndCanBeRepeated) {
    TempDir dir;
    write_file(dir.path() / "src/seals/final/1.png", "restored");
    write_file(dir.path() / "src/logos/2.png", "logo");
    write_file(dir.path() / "dst/seals/final/1.png", "live");
    write_file(dir.path() / "dst/seals/final/9.png", "live only");

    ASSERT_TRUE(move_dir_contents(dir.path() / "src", dir.path() / "dst"));
    EXPECT_EQ(read_file(dir.path() / "dst/seals/final/1.png"), "restored");
    EXPECT_EQ(read_file(dir.path() / "dst/logos/2.png"), "logo");
    EXPECT_EQ(read_file(dir.path() / "dst/seals/final/9.png"), "live only");
    EXPECT_FALSE(fs::exists(dir.path() / "src/seals/final/1.png"));
    // The files have already gone from the source, and a second run must still succeed, so a
    // caller can repeat the move.
    ASSERT_TRUE(move_dir_contents(dir.path() / "src", dir.path() / "dst"));  // nothing left
}

TEST(DatabaseFile, SqlLiteralDoublesSingleQuotes) {
    EXPECT_EQ(db::sql_text_literal(""), "''");
    EXPECT_EQ(db::sql_text_literal("/data/it's/x.db"), "'/data/it''s/x.db'");
    // The leading quote is doubled and follows the opening quote, which gives three in a row; the
    // rest stays inside the literal as plain text.
    EXPECT_EQ(db::sql_text_literal("'); DROP TABLE deals; --"), "'''); DROP TABLE deals; --'");
}

TEST(DatabaseFile, CheckAcceptsOnlyASoundSqliteDatabase) {
    TempDir dir;
    auto pool = open_pool(dir.path());
    auto const sound = dir.path() / "sound.db";
    {
        // The block gives this connection back before the pool is used again for the damaged copy.
        auto conn = pool->acquire();
        ASSERT_TRUE(db::vacuum_into(**conn, sound));
    }
    EXPECT_TRUE(db::check_database_file(sound));
    write_damaged_database(*pool, dir.path() / "damaged.db");
    write_file(dir.path() / "empty.db", "");
    write_file(dir.path() / "text.db", "not a database at all, only some words");
    // The length is given because the 16-byte SQLite header ends in a zero byte, which a plain C
    // string would lose. The header alone must not pass for a database.
    write_file(dir.path() / "header-only.db", std::string("SQLite format 3\0", 16));

    // none.db was never written, so this list covers a missing file as well as bad ones.
    for (auto const* name : {"damaged.db", "empty.db", "text.db", "header-only.db", "none.db"}) {
        auto checked = db::check_database_file(dir.path() / name);
        ASSERT_FALSE(checked) << name;
        EXPECT_FALSE(checked.error().empty()) << name;
    }
    EXPECT_EQ(db::check_database_file(dir.path() / "text.db").error(),
              "备份文件不是 SQLite 数据库");
}

TEST(Backup, CopiesDatabaseAndUploadsIntoANamedFolder) {
    TempDir dir;
    auto pool = open_pool(dir.path());
    exec_sql(*pool, "INSERT INTO customers (name) VALUES ('ACME')");
    write_file(dir.path() / "uploads/seals/raw/1.png", "seal");

    // The time is passed in as seconds and becomes part of the folder name, which keeps the
    // expected name fixed.
    auto made = create_backup(*pool, dir.path(), 1700000000);
    ASSERT_TRUE(made) << made.error().cause;
    EXPECT_EQ(made->name, "backup-1700000000");
    EXPECT_EQ(made->path, dir.path() / "backups/backup-1700000000");
    // Reading the row back from the copy shows that the data was carried over, not merely that a
    // file exists.
    EXPECT_EQ(query_file(made->path / "corvath.db", "SELECT name FROM customers"), "ACME");
    EXPECT_EQ(read_file(made->path / "uploads/seals/raw/1.png"), "seal");
    EXPECT_TRUE(db::check_database_file(made->path / "corvath.db"));

    auto const listed = list_backups(dir.path());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "backup-1700000000");
    EXPECT_TRUE(listed[0].valid);
}

TEST(Backup, SecondBackupOfTheSameSecondFailsAndKeepsTheFirst) {
    TempDir dir;
    auto pool = open_pool(dir.path());
    exec_sql(*pool, "INSERT INTO customers (name) VALUES ('first')");
    ASSERT_TRUE(create_backup(*pool, dir.path(), 42));
    // Changes the live data between the two attempts, so that an overwritten backup would read
    // "second".
    exec_sql(*pool, "UPDATE customers SET name = 'second'");

    auto again = create_backup(*pool, dir.path(), 42);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().step, BackupStep::CopyDatabase);
    EXPECT_EQ(query_file(dir.path() / "backups/backup-42/corvath.db", "SELECT name FROM customers"),
              "first");
    // Counts the raw directory entries, so a working folder left behind by the failed attempt
    // would show up too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "backups"), {}), 1);
}

// A data folder without uploads is a normal case: the backup succeeds and no empty uploads folder
// is made in it.
TEST(Backup, WithoutUploadsFolderHoldsTheDatabaseOnly) {
    TempDir dir;
    auto pool = open_pool(dir.path());
    auto made = create_backup(*pool, dir.path(), 7);
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::exists(made->path / "corvath.db"));
    EXPECT_FALSE(fs::exists(made->path / "uploads"));
}

// A single quote ends an SQL text literal unless it is doubled, so a path like this one breaks any
// statement that takes it in unescaped.
TEST(Backup, DataFolderWithAQuoteInItsPath) {
    TempDir dir;
    auto const data = dir.path() / "O'Brien's data";
    fs::create_directories(data);
    auto pool = open_pool(data);
    auto made = create_backup(*pool, data, 9);
    ASSERT_TRUE(made) << made.error().cause;
    EXPECT_TRUE(db::check_database_file(made->path / "corvath.db"));
}

TEST(Backup, UploadsThatCannotBeCopiedLeaveNoFolder) {
    TempDir dir;
    auto pool = open_pool(dir.path());
    write_file(dir.path() / "uploads/logos/a.png", "a");
    // A link to nothing cannot be copied.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "uploads/logos/dangling.png");

    auto made = create_backup(*pool, dir.path(), 11);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().step, BackupStep::CopyUploads);
    EXPECT_TRUE(list_backups(dir.path()).empty());
    // The empty list above is not enough, since list_backups hides incomplete folders; this shows
    // that nothing was left on disk.
    EXPECT_TRUE(fs::is_empty(dir.path() / "backups"));
}

TEST(Backup, ListShowsEveryFolderButIncompleteOnesNewestNameFirst) {
    TempDir dir;
    auto const backups = dir.path() / "backups";
    EXPECT_TRUE(list_backups(dir.path()).empty());  // no backups folder at all

    for (auto const* name : {"backup-100", "backup-200", "before-restore-150", "x"})
        fs::create_directories(backups / name);
    // The database file is empty on purpose: the list marks a folder valid when the file is there
    // and does not check its content. backup-200 and x have none and are listed as invalid.
    write_file(backups / "backup-100/corvath.db", "");
    write_file(backups / "before-restore-150/corvath.db", "");
    write_file(backups / "stray-file.txt", "not a folder");
    fs::create_directories(backups / ".incomplete-backup-300-abc");
    write_file(backups / ".incomplete-backup-300-abc/corvath.db", "half");

    auto const listed = list_backups(dir.path());
    std::vector<std::pair<std::string, bool>> got;
    for (auto const& entry : listed) got.emplace_back(entry.name, entry.valid);
    // The order is by name as text, descending, and not by the number: "before-restore-150" comes
    // ahead of "backup-200" because "be" sorts after "ba".
    EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"x", false},
                                                              {"before-restore-150", true},
                                                              {"backup-200", false},
                                                              {"backup-100", true}}));

    remove_incomplete_backups(dir.path());
    EXPECT_FALSE(fs::exists(backups / ".incomplete-backup-300-abc"));
    // Being listed as invalid is no reason for removal; the folder with the incomplete prefix goes
    // and backup-200 stays.
    EXPECT_TRUE(fs::exists(backups / "backup-200"));
}

TEST(Backup, SecondsNeverGoBelowZero) {
    using namespace std::chrono;
    // The fraction is dropped and not rounded, so 1700000000.999 still gives 1700000000.
    EXPECT_EQ(unix_seconds(system_clock::time_point(seconds(1700000000) + milliseconds(999))),
              1700000000);
    // Five seconds before the epoch gives 0, so a clock set too early cannot put a minus sign into
    // a backup name built from this value.
    EXPECT_EQ(unix_seconds(system_clock::time_point(seconds(-5))), 0);
}

}  // namespace
}  // namespace zv::test
