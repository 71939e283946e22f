#pragma once
// Databases that tests fill, copy and damage.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/database_file.h"
#include "db/pool.h"

namespace zv::test {

inline void exec_sql(db::Pool& pool, const std::string& sql) {
    auto conn = pool.acquire();
    ASSERT_TRUE(conn);
    auto done = (**conn).exec(sql);
    ASSERT_TRUE(done) << done.error();
}

// A copy of the pool's database, grown past a few pages, with 8 KiB of its middle overwritten:
// the header still says SQLite, the pages do not hold.
inline void write_damaged_database(db::Pool& pool, const std::filesystem::path& target) {
    exec_sql(pool,
             "CREATE TABLE IF NOT EXISTS filler (text TEXT);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO filler SELECT printf('%0200d', i) FROM n;");
    std::filesystem::create_directories(target.parent_path());
    {
        auto conn = pool.acquire();
        ASSERT_TRUE(conn);
        ASSERT_TRUE(db::vacuum_into(**conn, target));
    }
    std::fstream file(target, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(target) / 2));
    file << std::string(8192, '\x5a');
}

}  // namespace zv::test
