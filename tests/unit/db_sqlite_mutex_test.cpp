// The mutexes the library locks with once the program has opened a connection.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>

#include "db/sqlite.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

// The try runs on a second thread because a recursive mutex lets its holder in again, so a try
// from the holding thread would tell nothing. launch::async forces a real thread, where a deferred
// task would run inside get() on the caller. A successful try is undone on that same thread, as
// SQLite wants a mutex left by the thread that entered it.
int try_on_other_thread(sqlite3_mutex* mutex) {
    return std::async(std::launch::async,
                      [mutex] {
                          int const rc = sqlite3_mutex_try(mutex);
                          if (rc == SQLITE_OK) sqlite3_mutex_leave(mutex);
                          return rc;
                      })
        .get();
}

TEST(SqliteMutex, AFastOneExcludesOtherThreadsAndARecursiveOneLetsItsHolderIn) {
    TempDir dir;
    ASSERT_TRUE(db::Connection::open((dir.path() / "m.db").string()));

    for (int const kind : {SQLITE_MUTEX_FAST, SQLITE_MUTEX_RECURSIVE}) {
        sqlite3_mutex* mutex = sqlite3_mutex_alloc(kind);
        ASSERT_NE(mutex, nullptr);
        sqlite3_mutex_enter(mutex);
        if (kind == SQLITE_MUTEX_RECURSIVE) {
            // Trying a mutex already held by the same thread is defined for the recursive kind
            // alone. The leave below takes back this second entry, so the mutex is still held once
            // when the other thread tries it.
            ASSERT_EQ(sqlite3_mutex_try(mutex), SQLITE_OK);
            sqlite3_mutex_leave(mutex);
        }
        EXPECT_EQ(try_on_other_thread(mutex), SQLITE_BUSY) << kind;
        sqlite3_mutex_leave(mutex);
        EXPECT_EQ(try_on_other_thread(mutex), SQLITE_OK) << kind;
        sqlite3_mutex_free(mutex);
    }
    // A fixed one is the same mutex at every request.
    EXPECT_EQ(sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_VFS1),
              sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_VFS1));
}

}  // namespace
}  // namespace zv::test
