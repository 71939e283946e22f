// The same sheet written by LibreOffice as xlsx, xls and ods (tests/fixtures/import/cells.fods
// converted by regenerate.sh) must read as the same typed cells in every format.

#include <gtest/gtest.h>

#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
namespace {

const std::vector<CellCase> kCells = {
    {1, 1, "text:名称"},
    {1, 5, "text:单价"},
    {2, 1, "text:Widget"},
    {2, 2, "number:12.5"},
    {2, 3, "number:3"},
    {2, 4, "number:0.0000001"},
    {2, 5, "bool:1"},
    {2, 6, "datetime"},  // yyyy-mm-dd
    {2, 7, "datetime"},  // hh:mm:ss
    {2, 8, "error:#DIV/0!"},
    {2, 9, "text:abc"},  // a formula's text result
    {2, 10, "number:42"},
    {2, 11, "number:0.5"},
    {2, 12, "datetime"},  // yyyy年m月d日
    {3, 1, "text:line1\nline2"},
    {3, 2, "text:  padded  "},
    {3, 3, "number:-42"},
    {3, 4, "number:100000000000000000000"},
    {3, 5, "bool:0"},
    {3, 6, "text:1,200.50"},
    {3, 7, "number:1200.5"},
    {4, 1, "empty"},
    {5, 1, "text:merged"},
    {5, 2, "empty"},  // covered by the merge
    {5, 3, "text:after"},
    {6, 1, "text:rep"},
    {6, 2, "text:rep"},
    {6, 3, "text:rep"},
};

// LibreOffice writes no text result for formulas into xls files: the cached value is 0.
std::string expected_in(std::string_view file, const CellCase& c) {
    if (file == "cells.xls" && c.row == 2 && c.column == 9) return "number:0";
    return c.expected;
}

class FixtureWorkbook : public testing::TestWithParam<const char*> {};

TEST_P(FixtureWorkbook, ReadsEveryCellAsWritten) {
    auto workbook =
        services::spreadsheet::open_workbook(read_fixture(std::string("import/") + GetParam()));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_EQ((*workbook)->sheet_names(), (std::vector<std::string>{"Products", "Second"}));

    auto range = (*workbook)->worksheet_range("Products");
    ASSERT_TRUE(range) << range.error();
    EXPECT_EQ(range->first_row(), 1u);
    EXPECT_EQ(range->first_column(), 1u);
    EXPECT_EQ(range->height(), 6u);
    EXPECT_EQ(range->width(), 12u);
    for (auto const& c : kCells)
        EXPECT_EQ(describe(cell_at(*range, c.row, c.column)), expected_in(GetParam(), c))
            << services::spreadsheet::cell_name(c.row, c.column);

    auto second = (*workbook)->worksheet_range("Second");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(describe(cell_at(*second, 0, 0)), "text:never read");
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, FixtureWorkbook,
                         testing::Values("cells.xlsx", "cells.xls", "cells.ods"));

}  // namespace
}  // namespace zv::test
