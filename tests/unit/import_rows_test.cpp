// The import's own rules, without a server: the header row, cell texts, product numbers,
// skipped rows and the messages for files that cannot be read.

#include <gtest/gtest.h>

#include <cmath>

#include "services/product_import.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
using namespace zv::services;
namespace {

// Falls back to empty rows after a failed read, so the caller's own comparisons still run and
// report instead of dereferencing an error.
ImportRows csv(std::string text) {
    auto rows = read_import_file("products.csv", std::move(text));
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    return rows ? std::move(*rows) : ImportRows{};
}

// Collects the first cell of each product the cursor yields, copied into strings of its own. Rows
// without a name are passed over by the cursor, so this list can be shorter than data_rows().
std::vector<std::string> names(const ImportRows& rows) {
    std::vector<std::string> out;
    auto cursor = rows.cursor();
    while (auto const product = cursor.next()) out.emplace_back((*product)[0]);
    return out;
}

// A first row is dropped when one of its cells is a header word, ignoring case and surrounding
// spaces. The whole cell has to match: 产品名称 contains such words but is none itself, so it stays as
// a product. A header word in the second row is a product too.
TEST(ImportRows, DropsOnlyAFirstRowHoldingAHeaderWord) {
    struct Case {
        const char* text;
        std::vector<std::string> products;
        // Counts rows with some text after the header is gone, named or not. In the last case
        // ",blank name" counts although it yields no product, while the line of spaces does not: 2
        // rows, 1 name.
        std::size_t data_rows;
    };
    const Case cases[] = {
        {"名称,规格型号,HS编码\nA,1,2\nB,3,4\n", {"A", "B"}, 2},
        {"A,1\n名称,2\n", {"A", "名称"}, 2},
        {"Widget,Name\nA\n", {"A"}, 1},
        {"x,y,DESCRIPTION\nA\n", {"A"}, 1},
        {"产品名称\nA\n", {"产品名称", "A"}, 2},
        {"品名\n", {}, 0},
        {"\"  产品 \",x\nA\n", {"A"}, 1},
        {",blank name\nA\n   \n", {"A"}, 2},
    };
    for (auto const& c : cases) {
        ImportRows const rows = csv(c.text);
        EXPECT_EQ(names(rows), c.products) << c.text;
        EXPECT_EQ(rows.data_rows(), c.data_rows) << c.text;
    }
}

// Cells after the tenth are cut off and a short row is filled up with empty texts, so a product
// has ten cells whatever the length of its line. After the last row next() yields nothing.
TEST(ImportRows, KeepsTheTenProductCellsTrimmed) {
    ImportRows const rows = csv("n, s , h,u,1.5,USD,2,3,4,box,ignored,more\nonly\n");
    auto cursor = rows.cursor();
    auto const first = cursor.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (ProductCells{"n", "s", "h", "u", "1.5", "USD", "2", "3", "4", "box"}));
    auto const second = cursor.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (ProductCells{"only", "", "", "", "", "", "", "", "", ""}));
    EXPECT_FALSE(cursor.next());
}

// The number has to take up the whole text, otherwise the result is 0 and not the part that could
// be read: "1,200.50" does not become 1, nor "1e" 1. Numbers that are not finite give 0 as well,
// including 1e400, which is too large for a double.
TEST(ImportRows, ReadsProductNumbersWhole) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {{"1200.5", 1200.5}, {"-3", -3}, {"+2.5e3", 2500}, {".5", 0.5},
                          {"1,200.50", 0},    {"¥12", 0}, {"12,5", 0},      {"", 0},
                          {"abc", 0},         {"1e", 0},  {"0x10", 0}};
    for (auto const& c : cases) EXPECT_EQ(cell_number(c.text), c.expected) << c.text;
    for (auto const* non_finite : {"NaN", "-inf", "1e400"})
        EXPECT_EQ(cell_number(non_finite), 0.0) << non_finite;
}

TEST(ImportRows, WritesSheetCellsAsText) {
    using namespace spreadsheet;
    struct Case {
        Cell cell;
        const char* expected;
    };
    // Floats are written without an exponent and with just the digits needed to read back the same
    // value, so 3.0 becomes "3" and 0.1 + 0.2 keeps its long tail. Dates, durations and errors
    // give an empty text. Spaces stay here; trimming happens later, when the product cells are
    // made.
    const Case cases[] = {
        {Text{" kept "}, " kept "},
        {Integer{-42}, "-42"},
        {Float{12.5}, "12.5"},
        {Float{3.0}, "3"},
        {Float{0.0000001}, "0.0000001"},
        {Float{1e20}, "100000000000000000000"},
        {Float{-0.00125}, "-0.00125"},
        {Float{123456.789}, "123456.789"},
        {Float{0.1 + 0.2}, "0.30000000000000004"},
        {Float{0}, "0"},
        {Boolean{true}, "1"},
        {Boolean{false}, "0"},
        {DateTime{45352}, ""},
        {DateTimeText{"2024-03-01"}, ""},
        {DurationText{"PT1H"}, ""},
        {ErrorValue{"#N/A"}, ""},
        {Empty{}, ""},
    };
    for (auto const& c : cases) EXPECT_EQ(sheet_cell_text(c.cell), c.expected) << c.expected;
}

// The extension decides first whether a file is read at all, so the "x" in a.ods does not matter.
// For workbooks the content then decides the format: the .XLS case holds an OpenDocument archive
// and fails for having no sheet, not for its name. When the first sheet is empty, the second is
// not tried, although it has data.
TEST(ImportRows, AnswersFilesThatCannotBeReadWithTheirMessages) {
    struct Case {
        const char* name;
        std::string data;
        const char* message;
    };
    const Case cases[] = {
        {"a.csv", "\xC3\xFB\xB3\xC6,1\n", "CSV 不是有效的 UTF-8 编码"},
        {"a.csv", "\n  \n", "文件无数据"},
        {"a.ods", "x", "仅支持 xlsx / xls / csv 格式"},
        {"a.xlsb", "x", "仅支持 xlsx / xls / csv 格式"},
        {"noext", "x", "仅支持 xlsx / xls / csv 格式"},
        {"a.", "x", "仅支持 xlsx / xls / csv 格式"},
        {"a.xlsx", "not a workbook", "无法解析 Excel: Cannot detect file format"},
        {"a.XLS",
         test::build_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                          {"content.xml", "<x/>"}}),
         "Excel 无工作表"},
        {"a.xlsx",
         test::build_xlsx({{{"S", R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"}}, "", ""}),
         "读取工作表失败: xl/worksheets/sheet1.xml: cell A1: shared string 7 does not exist"},
        {"a.xlsx",
         test::build_xlsx({{{"Empty", ""}, {"Data", R"(<row><c><v>1</v></c></row>)"}}, "", ""}),
         "文件无数据"},
        // A sheet of dates and errors only has no row with text.
        {"a.xlsx",
         test::build_xlsx(
             {{{"S", R"(<row><c t="e"><v>#N/A</v></c><c t="d"><v>2024-01-01</v></c></row>)"}},
              "",
              ""}),
         "文件无数据"},
    };
    for (auto const& c : cases) {
        auto rows = read_import_file(c.name, c.data);
        ASSERT_FALSE(rows) << c.name;
        EXPECT_EQ(rows.error().status, 400u);
        EXPECT_EQ(rows.error().message, c.message) << c.name;
    }
}

// The used area starts at column B, so B is cell 0, C is cell 1 and F is cell 4. The 1200.5 under
// the header "Price" therefore lands in the second cell and the 3 from column F in the fifth:
// position counts, not the header. Columns D and E have no cells and come out empty.
TEST(ImportRows, MapsTheSheetFromItsFirstUsedColumn) {
    std::string const sheet =
        R"(<row r="2"><c r="B2" t="inlineStr"><is><t>Name</t></is></c><c r="C2" t="inlineStr"><is><t>Price</t></is></c></row>)"
        R"(<row r="3"><c r="B3" t="inlineStr"><is><t>  Bolt </t></is></c><c r="C3"><v>1200.5</v></c><c r="F3"><v>3</v></c></row>)"
        R"(<row r="4"><c r="B4" t="d"><v>2024-01-01</v></c></row>)"
        R"(<row r="5"><c r="C5"><v>9</v></c></row>)";
    auto rows = read_import_file("data.XLSX", test::build_xlsx({{{"S", sheet}}, "", ""}));
    ASSERT_TRUE(rows) << rows.error().message;
    // Rows 3 and 5 are counted. Row 5 has a value but nothing in column B, so the cursor below
    // ends after Bolt.
    EXPECT_EQ(rows->data_rows(), 2u);  // the date-only row is no row; row 5 has no name
    auto cursor = rows->cursor();
    auto const product = cursor.next();
    ASSERT_TRUE(product);
    EXPECT_EQ(*product, (ProductCells{"Bolt", "1200.5", "", "", "3", "", "", "", "", ""}));
    EXPECT_FALSE(cursor.next());
}

}  // namespace
}  // namespace zv::test
