// Inserting the products of a file: every column as mapped, skipped rows counted, and one
// failing insert leaves no product of the file behind.

#include <gtest/gtest.h>

#include "db/database.h"
#include "db/repository.h"
#include "services/product_import.h"
#include "support/temp_dir.h"

namespace zv::test {
using namespace zv::services;
namespace {

// Each test gets a fixture object of its own and with it a fresh database in its own directory, so
// ids start again at 1 and no rows carry over.
class ImportInsert : public ::testing::Test {
protected:
    void SetUp() override {
        auto pool = db::open_database(dir_.path());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use pool_
        // without checking it.
        ASSERT_TRUE(pool) << pool.error();
        pool_ = *pool;
    }

    // Takes the same path as an upload: parse the text, then insert the rows over one connection.
    // The checks are EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns one.
    Result<ImportResult, AppError> import_csv(std::string text) {
        auto rows = read_import_file("p.csv", std::move(text));
        EXPECT_TRUE(rows);
        auto conn = pool_->acquire();
        EXPECT_TRUE(conn);
        return insert_products(**conn, *rows);
    }

    // Sorting by id gives the rows in the order they were inserted, so a comparison with a JSON
    // array also checks the order.
    nlohmann::json products() {
        auto conn = pool_->acquire();
        auto stmt = (*conn)->prepare(
            "SELECT name, spec_model, hs_code, unit, unit_price, currency, gross_weight, "
            "net_weight, volume, packing, photo_path, category_id FROM products ORDER BY id");
        auto rows = db::rows_to_json(*stmt);
        EXPECT_TRUE(rows);
        return *rows;
    }

    // Declared before pool_ so that it is destroyed after it: the fixture lets go of the database
    // before the directory is removed.
    test::TempDir dir_;
    std::shared_ptr<db::Pool> pool_;
};

// Cells go to columns by position, not by header text: the header names two columns, yet ten are
// filled. Spaces around a cell are trimmed and the eleventh cell is dropped. In the Nut row the
// comma in 1,200.50 splits the number, so 1 becomes the price and 200.50 the currency. The row
// without a name is counted as skipped, and photo_path and category_id get their empty values.
TEST_F(ImportInsert, StoresEveryMappedColumn) {
    auto result = import_csv(
        "名称,规格型号\n"
        " Bolt ,M8, 7318 ,pcs,0.25,USD,1.5,1.25,0.001, carton ,extra\n"
        ",no name\n"
        "Nut,,,,1,200.50\n");
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->imported, 2);
    EXPECT_EQ(result->skipped, 1);
    EXPECT_EQ(products(), nlohmann::json::parse(R"([
        {"name":"Bolt","spec_model":"M8","hs_code":"7318","unit":"pcs","unit_price":0.25,
         "currency":"USD","gross_weight":1.5,"net_weight":1.25,"volume":0.001,"packing":"carton",
         "photo_path":"","category_id":0},
        {"name":"Nut","spec_model":"","hs_code":"","unit":"","unit_price":1.0,
         "currency":"200.50","gross_weight":0.0,"net_weight":0.0,"volume":0.0,"packing":"",
         "photo_path":"","category_id":0}])"));
}

// The header row is neither imported nor skipped, so both counts stay at 0.
TEST_F(ImportInsert, AHeaderAloneImportsNothing) {
    auto result = import_csv("name,price\n");
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->imported, 0);
    EXPECT_EQ(result->skipped, 0);
}

TEST_F(ImportInsert, AFailingInsertStoresNoProductOfTheFile) {
    {
        // The inner block ends the life of this connection handle before import_csv acquires one
        // of its own.
        auto conn = pool_->acquire();
        ASSERT_TRUE(conn);
        // The trigger makes SQLite refuse the second product, so the failure comes after First has
        // been accepted. An empty table afterwards shows that First was rolled back as well, and
        // the trigger's own text ends up in the error message.
        ASSERT_TRUE(
            (*conn)->exec("CREATE TRIGGER refuse_second BEFORE INSERT ON products "
                          "WHEN NEW.name = 'Second' BEGIN SELECT RAISE(ABORT, 'refused'); "
                          "END"));
    }
    auto result = import_csv("First,,,,1\nSecond,,,,NaN\nThird\n");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().status, 500u);
    EXPECT_EQ(result.error().message, "写入产品失败: refused");
    EXPECT_EQ(products(), nlohmann::json::array());
    // The connection is usable again afterwards.
    auto again = import_csv("Fourth\n");
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again->imported, 1);
}

TEST_F(ImportInsert, NonFinitePricesImportAsZero) {
    auto result = import_csv("First,,,,NaN\nSecond,,,,-inf\n");
    ASSERT_TRUE(result) << result.error().message;
    // A price that is not finite costs the row its price but not its place: both products are
    // stored and counted.
    EXPECT_EQ(result->imported, 2);
    for (auto const& row : products()) EXPECT_EQ(row["unit_price"], 0.0) << row.dump();
}

TEST_F(ImportInsert, BorrowedTextBindsAsTextEvenWhenEmpty) {
    auto conn = pool_->acquire();
    ASSERT_TRUE(conn);
    auto stmt = (*conn)->prepare("SELECT ?1, typeof(?2), ?3");
    ASSERT_TRUE(stmt);
    std::string const text = "in place";
    // A default string_view has a null data pointer, which SQLite would bind as NULL if it were
    // passed on as it is; typeof must still answer "text". The third value is empty too, but
    // points into real text. The string is a named variable so that it outlives the step that
    // reads it.
    stmt->bind_borrowed(text)
        .bind_borrowed(std::string_view{})
        .bind_borrowed(std::string_view(text).substr(3, 0));
    auto row = stmt->step();
    // Two checks in one: the step did not fail, and it produced a row.
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(stmt->column_text(0), "in place");
    EXPECT_EQ(stmt->column_text(1), "text");
    EXPECT_EQ(stmt->column_text(2), "");
}

// Enough rows for several full statements and a rest; one clock reading dates them all, in
// the table's own form.
TEST_F(ImportInsert, EveryRowOfOneFileHasTheSameTime) {
    std::string csv;
    for (int i = 0; i < 200; ++i) csv.append("P").append(std::to_string(i)).append(",m\n");
    auto result = import_csv(csv);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->imported, 200);
    auto conn = pool_->acquire();
    ASSERT_TRUE(conn);
    // Ids start at 1 in the fresh table, so the row with id 1 has to be P0 and the one with id 200
    // has to be P199. The last column counts the rows for which this holds.
    auto stmt = (*conn)->prepare(
        "SELECT count(DISTINCT created_at), count(DISTINCT updated_at), min(created_at), "
        "min(updated_at), count(*), sum(name = 'P' || (id - 1)) FROM products");
    ASSERT_TRUE(stmt);
    auto row = stmt->step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(stmt->column_i64(0), 1);
    EXPECT_EQ(stmt->column_i64(1), 1);
    EXPECT_EQ(stmt->column_text(2), stmt->column_text(3));
    // The date is just a sample of the format; its length is what is compared, 24 characters with
    // milliseconds and the final Z.
    EXPECT_EQ(stmt->column_text(2).size(), std::string("2026-01-02T03:04:05.006Z").size());
    EXPECT_EQ(stmt->column_text(2).back(), 'Z');
    EXPECT_EQ(stmt->column_i64(4), 200);
    EXPECT_EQ(stmt->column_i64(5), 200);  // in file order
}

}  // namespace
}  // namespace zv::test
