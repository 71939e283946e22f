/*
 * Opens real database files in temporary folders and checks the schema, the built-in rows and what
 * a later start adds, restores or leaves alone. A start is open_database followed by
 * insert_default_settings, which open_ready runs in that order. Tests that need a restart keep the
 * first pool in an inner block, so that it is gone before the second start opens the same file.
 * Results are read back as Json and compared with literals or with a snapshot taken before the
 * restart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "db/database.h"
#include "db/repository.h"
#include "db/schema.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::db;
namespace {

// A loan lasts for one call. Values follow the rules of rows_to_json: a column declared INTEGER
// gives a number, but an expression such as COUNT(*) has no declared type and gives text.
Json query(Pool& pool, const std::string& sql) {
    auto conn = pool.acquire();
    EXPECT_TRUE(conn) << (conn ? "" : conn.error());
    auto stmt = (*conn)->prepare(sql);
    EXPECT_TRUE(stmt) << sql << ": " << (stmt ? "" : stmt.error());
    auto rows = rows_to_json(*stmt);
    EXPECT_TRUE(rows) << sql;
    return rows ? *rows : Json();
}

// ASSERT leaves only this helper. A failing statement marks the test as failed, but the caller
// goes on with its next line. One call may hold several statements separated by semicolons.
void exec(Pool& pool, const std::string& sql) {
    auto conn = pool.acquire();
    ASSERT_TRUE(conn);
    auto r = (*conn)->exec(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error();
}

// ASSERT cannot be used in a function that returns a value, so a failed opening is recorded and
// given back as null, which callers must check before they use the pool. A failure of the settings
// step is recorded too, but the pool is still returned.
std::shared_ptr<Pool> open_ready(const std::filesystem::path& dir) {
    auto pool = open_database(dir);
    EXPECT_TRUE(pool) << (pool ? "" : pool.error());
    if (!pool) return nullptr;
    auto settings = insert_default_settings(**pool);
    EXPECT_TRUE(settings) << settings.error();
    return *pool;
}

// This list is kept by hand. A table added to the schema must be added here as well, or
// whole_content will not notice changes to it.
constexpr const char* kTables[] = {"companies",  "customers", "products", "deals",
                                   "deal_items", "documents", "seals",    "document_seals",
                                   "sequences",  "templates", "settings", "field_history"};

// Every row of every table, in row order: what a start may or may not change.
Json whole_content(Pool& pool) {
    // The result is an object with one array of rows for each table name. Ordering by rowid makes
    // two snapshots of unchanged tables equal without relying on a default order.
    Json all = Json::object();
    for (auto const* table : kTables)
        all[table] = query(pool, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    return all;
}

// The filter drops SQLite's own objects, such as sqlite_sequence, which AUTOINCREMENT creates, and
// the automatic indexes behind primary keys. Sorting by name makes the result independent of the
// order of creation.
Json names_of(Pool& pool, const std::string& type) {
    Json names = Json::array();
    for (auto const& row : query(pool, "SELECT name FROM sqlite_master WHERE type = '" + type +
                                           "' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
        names.push_back(row["name"]);
    return names;
}

TEST(OpenDatabase, FreshFileHoldsTheWholeSchemaAndBuiltInRows) {
    TempDir dir;
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->file(), dir.path() / "corvath.db");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "corvath.db"));

    // The whole list is compared, so a table too many fails the test just as a missing one does.
    EXPECT_EQ(names_of(*pool, "table"),
              Json({"companies", "customers", "deal_items", "deals", "document_seals", "documents",
                    "field_history", "products", "seals", "sequences", "settings", "templates"}));
    EXPECT_EQ(names_of(*pool, "index"),
              Json({"idx_deal_items_deal", "idx_documents_deal", "idx_field_history_lookup"}));

    struct ColumnCount {
        const char* table;
        int columns;
    };
    // Only the first entry names its type. The element type of the list is deduced from it, and
    // the plain braced entries after it are converted to that type.
    for (auto const [table, columns] : {ColumnCount{"companies", 17},
                                        {"customers", 10},
                                        {"products", 15},
                                        {"deals", 49},
                                        {"deal_items", 21},
                                        {"documents", 7},
                                        {"seals", 12},
                                        {"document_seals", 8},
                                        {"sequences", 5},
                                        {"templates", 4},
                                        {"settings", 2},
                                        {"field_history", 5}}) {
        auto rows = query(
            *pool, std::string("SELECT COUNT(*) AS n FROM pragma_table_info('") + table + "')");
        // The count is an expression and comes back as text, hence the conversion of the expected
        // number: 17 is compared as "17".
        EXPECT_EQ(rows[0]["n"], std::to_string(columns)) << table;
    }

    // Ordering by rowid tests the order of insertion along with the content.
    EXPECT_EQ(query(*pool, "SELECT * FROM sequences ORDER BY rowid"), Json::parse(R"([
        {"type":"QT","prefix":"QT","year_month":"","next_value":1,"start_value":1},
        {"type":"PI","prefix":"PI","year_month":"","next_value":1,"start_value":1},
        {"type":"CI","prefix":"CI","year_month":"","next_value":1,"start_value":1},
        {"type":"SC","prefix":"SC","year_month":"","next_value":1,"start_value":1},
        {"type":"PL","prefix":"PL","year_month":"","next_value":1,"start_value":1},
        {"type":"CS","prefix":"CS","year_month":"","next_value":1,"start_value":1},
        {"type":"CINV","prefix":"CINV","year_month":"","next_value":1,"start_value":1},
        {"type":"CPL","prefix":"CPL","year_month":"","next_value":1,"start_value":1},
        {"type":"DECL","prefix":"DECL","year_month":"","next_value":1,"start_value":1}])"));

    struct Template {
        int id;
        const char* name;
        const char* colour;
    };
    auto templates = query(*pool, "SELECT * FROM templates ORDER BY id");
    // The loop below indexes up to position 8, so a shorter result has to end the test here.
    ASSERT_EQ(templates.size(), 9u);
    int index = 0;
    for (auto const [id, name, colour] : {Template{1, "经典蓝", "#c9dcff"},
                                          {2, "商务黑", "#d8dde4"},
                                          {3, "中国红", "#f6d2cd"},
                                          {4, "森林绿", "#cbe9d8"},
                                          {5, "深海蓝", "#c8dce8"},
                                          {6, "优雅紫", "#e4d5ec"},
                                          {7, "暖橙", "#f8dfc8"},
                                          {8, "石墨灰", "#d6dcdc"},
                                          {9, "青碧", "#c6e7df"}}) {
        std::string const c = colour;
        // The colour appears three times in a row: as primary_color and, within config_json, as
        // header_bg and accent. For id 1 all three are #c9dcff. config_json is compared as a
        // string, so its key order and spacing count too.
        EXPECT_EQ(
            templates[index++],
            (Json{{"id", id},
                  {"name", name},
                  {"primary_color", c},
                  {"config_json", R"({"header_bg":")" + c +
                                      R"(","header_text":"#1f2937","accent":")" + c + R"("})"}}));
    }

    // An inner list of key and value pairs becomes an object, and the outer list becomes an array,
    // so the order of the rows is compared too. The last value comes from a macro, which lets the
    // test hold for whatever address the build sets.
    EXPECT_EQ(query(*pool, "SELECT * FROM settings ORDER BY rowid"),
              (Json{{{"key", "bind_addr"}, {"value", "0.0.0.0"}},
                    {{"key", "lan_enabled"}, {"value", "true"}},
                    {{"key", "access_password"}, {"value", ""}},
                    {{"key", "auto_open_browser"}, {"value", "true"}},
                    {{"key", "auto_start"}, {"value", "false"}},
                    {{"key", "language"}, {"value", "zh-CN"}},
                    {{"key", "update_url"}, {"value", ZENTAVORO_UPDATE_URL}}}));
}

// On a fresh file each of these statements has to fail, because its column is already there. One
// that succeeds names a column the fresh schema lacks. One that fails with another message has,
// for instance, a wrong table name. Whoever adds a statement to COLUMN_MIGRATIONS must therefore
// add the column to the schema as well.
TEST(OpenDatabase, EveryColumnAdditionNamesAColumnTheFreshSchemaHas) {
    TempDir dir;
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    auto conn = pool->acquire();
    ASSERT_TRUE(conn);
    for (std::string_view const sql : COLUMN_MIGRATIONS) {
        // The message of the next check prints the statement, which would show nothing for an
        // empty one, so that is caught separately.
        ASSERT_FALSE(sql.empty());
        auto r = (*conn)->exec(std::string(sql));
        ASSERT_FALSE(r) << sql;
        EXPECT_NE(r.error().find("duplicate column name"), std::string::npos) << r.error();
    }
}

TEST(OpenDatabase, AColumnMissingFromAnOtherwiseCurrentFileIsAddedAtTheNextStart) {
    TempDir dir;
    {
        auto pool = open_ready(dir.path());
        ASSERT_TRUE(pool);
        // The row goes in before the column is dropped. The next start then has to add the column
        // to a table with data, where the existing row takes the column's default and keeps its
        // title.
        exec(*pool, "INSERT INTO deals (title) VALUES ('D'); ALTER TABLE deals DROP COLUMN marks");
    }
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    EXPECT_EQ(query(*pool, "SELECT title, marks FROM deals")[0],
              (Json{{"title", "D"}, {"marks", ""}}));
}

TEST(OpenDatabase, ATableOrIndexMissingFromAnOtherwiseCurrentFileIsMadeAtTheNextStart) {
    TempDir dir;
    Json objects;
    {
        auto pool = open_ready(dir.path());
        ASSERT_TRUE(pool);
        objects = names_of(*pool, "table");
        // The index names go in as one nested array behind the table names, so a single comparison
        // covers both. Line order does not matter, since names_of sorts.
        objects.push_back(names_of(*pool, "index"));
        // One object of each kind is removed: an index on a table that stays, and a whole table.
        exec(*pool, "DROP INDEX idx_field_history_lookup; DROP TABLE document_seals");
    }
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    Json again = names_of(*pool, "table");
    again.push_back(names_of(*pool, "index"));
    EXPECT_EQ(again, objects);
}

TEST(OpenDatabase, DefaultsOfANewRow) {
    TempDir dir;
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    // DEFAULT VALUES names no column, so what is read back below comes from the schema's defaults
    // alone.
    exec(*pool,
         "INSERT INTO deals DEFAULT VALUES; INSERT INTO seals DEFAULT VALUES;"
         "INSERT INTO document_seals DEFAULT VALUES; INSERT INTO documents DEFAULT VALUES");
    auto deal = query(*pool, "SELECT * FROM deals")[0];
    EXPECT_EQ(deal["language"], "zh-CN");
    EXPECT_EQ(deal["status"], "draft");
    EXPECT_EQ(deal["supervision_mode"], "0110");
    // A deal without a company holds 0 here, not NULL.
    EXPECT_EQ(deal["company_id"], 0);
    // regex_match needs the whole string to fit. A time without its three millisecond digits, or
    // one ending in an offset instead of Z, fails.
    std::regex const utc_millis(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    EXPECT_TRUE(std::regex_match(deal["created_at"].get<std::string>(), utc_millis));
    EXPECT_TRUE(std::regex_match(deal["updated_at"].get<std::string>(), utc_millis));
    auto seal = query(*pool, "SELECT kind, print_w_mm, print_h_mm, enabled FROM seals")[0];
    // Json treats 40 and 40.0 as equal, so this checks the amounts and not whether they were read
    // as floats.
    EXPECT_EQ(seal, Json::parse(R"({"kind":"other","print_w_mm":40.0,"print_h_mm":40.0,
                                    "enabled":1})"));
    auto binding = query(*pool, "SELECT slot, opacity, enabled FROM document_seals")[0];
    EXPECT_EQ(binding, Json::parse(R"({"slot":"bottom_right","opacity":1.0,"enabled":1})"));
    EXPECT_EQ(query(*pool, "SELECT snapshot_json FROM documents")[0]["snapshot_json"], "{}");
}

// Rows of a user are stored beside the built-in ones, so the comparison covers both. The snapshot
// has to be taken before the block ends, while the first pool still exists.
TEST(OpenDatabase, SecondStartChangesNothingOnAnUntouchedFile) {
    TempDir dir;
    Json before;
    {
        auto pool = open_ready(dir.path());
        ASSERT_TRUE(pool);
        exec(*pool,
             "INSERT INTO companies (name) VALUES ('A'); INSERT INTO deals (title) "
             "VALUES ('D')");
        before = whole_content(*pool);
    }
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    EXPECT_EQ(whole_content(*pool), before);
}

// This asks more than the test of equal content. A start that rewrote a row with the values it
// already had would pass that one, yet leave bytes in the log here.
TEST(OpenDatabase, SecondStartWritesNothingToACurrentFile) {
    TempDir dir;
    { ASSERT_TRUE(open_ready(dir.path())); }  // the last connection's close empties the log
    auto const wal = dir.path() / "corvath.db-wal";
    // This pool must stay open until the size is read, because closing the last connection would
    // empty the log and hide any write. A log that does not exist counts as size 0.
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    // Every write would have gone to the write-ahead log first.
    EXPECT_EQ(std::filesystem::exists(wal) ? std::filesystem::file_size(wal) : 0u, 0u);
}

TEST(OpenDatabase, FoldingTheLogKeepsEveryRowAndEmptiesTheLog) {
    TempDir dir;
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    exec(*pool, "INSERT INTO companies (name) VALUES ('A'), ('B')");
    auto const wal = dir.path() / "corvath.db-wal";
    // Without this check the test would prove nothing: a log that was empty from the beginning
    // would also be empty after the fold.
    ASSERT_GT(std::filesystem::file_size(wal), 0u);
    {
        // The block returns the connection before the size is measured, while the pool stays open.
        // The log is thus emptied by the fold and not by a last connection closing.
        auto conn = pool->acquire();
        ASSERT_TRUE(conn);
        ASSERT_TRUE(fold_write_ahead_log(**conn));
    }
    // file_size throws for a missing file, so the log has to be still there with length 0, not
    // deleted.
    EXPECT_EQ(std::filesystem::file_size(wal), 0u);
    // A process that opens the file now reads the rows from the file itself.
    auto other = Pool::open(dir.path() / "corvath.db");
    ASSERT_TRUE(other);
    EXPECT_EQ(query(**other, "SELECT name FROM companies ORDER BY name"),
              Json::parse(R"([{"name":"A"},{"name":"B"}])"));
}

TEST(OpenDatabase, NextStartRestoresBuiltInsAndKeepsTheUsersChanges) {
    TempDir dir;
    {
        auto pool = open_ready(dir.path());
        ASSERT_TRUE(pool);
        // Two sorts of change are made. Some rows are deleted, which the next start has to put
        // back, and others are edited, where it depends on the column whether the edit stays.
        exec(*pool,
             "UPDATE templates SET name = '我的红', primary_color = '#000000', "
             "config_json = '{}' WHERE id = 3;"
             "DELETE FROM templates WHERE id = 5;"
             "DELETE FROM settings WHERE key = 'language';"
             "UPDATE settings SET value = '127.0.0.1' WHERE key = 'bind_addr';"
             "DELETE FROM sequences WHERE type IN ('PL', 'DECL');"
             "UPDATE sequences SET prefix = 'Q-', next_value = 8 WHERE type = 'QT'");
    }
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);
    // Template 3 shows the division: its name stays as the user wrote it, while primary_color goes
    // from #000000 back to #f6d2cd and config_json from {} to this text.
    auto const colour3 = R"({"header_bg":"#f6d2cd","header_text":"#1f2937","accent":"#f6d2cd"})";
    EXPECT_EQ(query(*pool, "SELECT * FROM templates WHERE id = 3")[0],
              (Json{{"id", 3},
                    {"name", "我的红"},
                    {"primary_color", "#f6d2cd"},
                    {"config_json", colour3}}));
    EXPECT_EQ(query(*pool, "SELECT name, primary_color FROM templates WHERE id = 5")[0],
              (Json{{"name", "深海蓝"}, {"primary_color", "#c8dce8"}}));
    EXPECT_EQ(query(*pool, "SELECT value FROM settings WHERE key = 'language'")[0]["value"],
              "zh-CN");
    // A setting that exists keeps its value. Only the deleted one above returns with its default.
    EXPECT_EQ(query(*pool, "SELECT value FROM settings WHERE key = 'bind_addr'")[0]["value"],
              "127.0.0.1");
    // Ordering by type gives DECL, PL, QT. The two deleted counters start again at 1, while QT
    // keeps its prefix Q- and its next value 8. Resetting it would hand out numbers a second time.
    EXPECT_EQ(query(*pool,
                    "SELECT prefix, next_value FROM sequences WHERE type IN ('PL', "
                    "'DECL', 'QT') ORDER BY type"),
              Json::parse(R"([{"prefix":"DECL","next_value":1},{"prefix":"PL","next_value":1},
                              {"prefix":"Q-","next_value":8}])"));
}

// A file as an earlier version left it: no customs columns, no English company columns, no
// start_value, only the first five sequences, old colours and no field_history or seal tables.
constexpr char kEarlierSchema[] = R"sql(
CREATE TABLE companies (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '', tel TEXT NOT NULL DEFAULT '');
CREATE TABLE deals (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL DEFAULT '',
    company_id INTEGER NOT NULL DEFAULT 0, currency TEXT NOT NULL DEFAULT '');
CREATE TABLE deal_items (id INTEGER PRIMARY KEY AUTOINCREMENT,
    deal_id INTEGER NOT NULL DEFAULT 0, description TEXT NOT NULL DEFAULT '',
    qty REAL NOT NULL DEFAULT 0);
CREATE TABLE sequences (type TEXT PRIMARY KEY, prefix TEXT NOT NULL DEFAULT '',
    year_month TEXT NOT NULL DEFAULT '', next_value INTEGER NOT NULL DEFAULT 1);
CREATE TABLE templates (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '',
    primary_color TEXT NOT NULL DEFAULT '#2f6bff', config_json TEXT NOT NULL DEFAULT '{}');
INSERT INTO companies (name, tel) VALUES ('旧公司', '123');
INSERT INTO deals (title, company_id) VALUES ('旧订单', 1);
INSERT INTO deal_items (deal_id, description, qty) VALUES (1, 'bolts', 2.5);
INSERT INTO sequences VALUES ('QT', 'QT', '2025', 7), ('PI', 'PI', '', 1), ('CI', 'CI', '', 1),
    ('SC', 'SC', '', 1), ('PL', 'PL', '', 1);
INSERT INTO templates VALUES (1, '经典蓝', '#2f6bff', '{"header_bg":"#2f6bff"}');
)sql";

TEST(OpenDatabase, EarlierFileGainsEveryMissingColumnWithItsDefault) {
    TempDir dir;
    {
        // A bare connection is used here, not open_database, so that the file holds nothing but
        // the earlier schema before the start under test.
        auto conn = Connection::open((dir.path() / "corvath.db").string());
        ASSERT_TRUE(conn);
        ASSERT_TRUE((*conn)->exec(kEarlierSchema));
    }
    auto pool = open_ready(dir.path());
    ASSERT_TRUE(pool);

    auto deal = query(*pool, "SELECT * FROM deals")[0];
    EXPECT_EQ(deal["title"], "旧订单");
    // Four columns were there and 32 are added, which makes 36, fewer than the 49 of a fresh file.
    // An upgrade adds just the columns its statements name, so a new column in the schema does not
    // reach earlier files by itself.
    EXPECT_EQ(deal.size(), 4u + 32u);
    // The four original columns are skipped. The others must hold their defaults in a row that
    // existed before they did.
    for (auto const& [column, value] : deal.items()) {
        if (column == "id" || column == "title" || column == "company_id" || column == "currency")
            continue;
        EXPECT_EQ(value, column == "supervision_mode" ? "0110" : "") << column;
    }
    EXPECT_EQ(query(*pool, "SELECT * FROM deal_items")[0],
              Json::parse(R"({"id":1,"deal_id":1,"description":"bolts","qty":2.5,
                  "origin_country":"","dest_country":"","source_region":"",
                  "duty_exemption":"","declare_elements":""})"));
    EXPECT_EQ(query(*pool, "SELECT * FROM companies")[0],
              Json::parse(R"({"id":1,"name":"旧公司","address":"","tel":"123","name_en":"",
                  "address_en":"","credit_code":""})"));
    auto sequences = query(*pool, "SELECT type, next_value, start_value FROM sequences");
    // Five counters came with the file and four are added.
    ASSERT_EQ(sequences.size(), 9u);
    // The counter in use keeps its 7. The added start_value is 1 for it as well, so that column
    // does not follow the current count.
    EXPECT_EQ(sequences[0], Json::parse(R"({"type":"QT","next_value":7,"start_value":1})"));
    for (auto const& row : sequences) EXPECT_EQ(row["start_value"], 1) << row;
    // The file had #2f6bff here. The row exists already, so the start has to update it, not merely
    // insert missing templates.
    EXPECT_EQ(query(*pool, "SELECT primary_color FROM templates WHERE id = 1")[0]["primary_color"],
              "#c9dcff");
    // Five tables were in the file, so seven were created by the start.
    EXPECT_EQ(names_of(*pool, "table").size(), 12u);
}

TEST(OpenDatabase, FailsWithTheCauseWhenTheFileCannotBeUsed) {
    TempDir dir;
    std::filesystem::path const garbage = dir.path() / "garbage";
    std::filesystem::create_directories(garbage);
    {
        // The file needs the name that open_database looks for, or a new database would be created
        // beside it. SQLite recognises its files by a fixed header, which this text does not
        // match.
        std::FILE* f = std::fopen((garbage / "corvath.db").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not an SQLite file, only some text that fills the header page.....", f);
        std::fclose(f);
    }
    std::filesystem::path const read_only = dir.path() / "read-only";
    std::filesystem::create_directories(read_only);
    // The folder can be entered and listed, but no file can be created in it.
    std::filesystem::permissions(
        read_only, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not bound by these permission bits. For such a user the opening would succeed, so
    // the case is added only if the folder really refuses writes.
    bool const permissions_bind = ::access(read_only.c_str(), W_OK) != 0;

    struct Case {
        std::filesystem::path folder;
        const char* cause;
    };
    std::vector<Case> cases = {{garbage, "file is not a database"},
                               // Nobody, not even root, creates files in /proc.
                               {"/proc", "unable to open database file"}};
    if (permissions_bind) cases.push_back({read_only, "unable to open database file"});
    for (auto const& [folder, cause] : cases) {
        auto pool = open_database(folder);
        ASSERT_FALSE(pool) << folder;
        // The message is compared in full: open_database passes on SQLite's words with no prefix,
        // unlike insert_default_settings.
        EXPECT_EQ(pool.error(), cause) << folder;
    }
}

TEST(InsertDefaultSettings, ReportsTheDatabaseErrorAfterItsPrefix) {
    TempDir dir;
    // open_database is called directly, since open_ready would already have run the step under
    // test. The settings table exists by then, so it can be dropped.
    auto pool = open_database(dir.path());
    ASSERT_TRUE(pool);
    exec(**pool, "DROP TABLE settings");
    auto r = insert_default_settings(**pool);
    ASSERT_FALSE(r);
    // The prefix says which step failed, and SQLite's own message follows the colon.
    EXPECT_EQ(r.error(), "初始化设置失败: no such table: settings");
}

}  // namespace
}  // namespace zv::test
