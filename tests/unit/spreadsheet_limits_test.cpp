// Small hostile files: an entry that inflates far past its size, a used range from A1 to
// XFD1048576, huge repeat counts. Each is refused with a clear error, never read on.

#include <gtest/gtest.h>

#include "services/spreadsheet/range.h"
#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
namespace {

// Folds both stages into one string. A failure to open comes back prefixed "open: ", a failure to
// read the first sheet comes back as it is, and a file that reads through gives "no error". A
// workbook without sheets would make at(0) throw, so each input here needs at least one.
std::string range_error(const std::string& file) {
    auto workbook = services::spreadsheet::open_workbook(file);
    if (!workbook) return "open: " + workbook.error();
    auto range = (*workbook)->worksheet_range((*workbook)->sheet_names().at(0));
    return range ? std::string("no error") : range.error();
}

// Matches a part of the message, so callers name only the telling words and the refusal may come
// from either stage. A file that is accepted yields "no error", which contains none of the
// expected messages, so the check fails and prints it.
void expect_refused(const std::string& file, const std::string& message) {
    std::string const error = range_error(file);
    EXPECT_NE(error.find(message), std::string::npos) << error;
}

TEST(SpreadsheetLimits, RefusesAnEntryThatInflatesFarPastItsSize) {
    // 17 MiB of blanks deflate to a few kilobytes.
    std::string const styles = std::string(17u << 20, ' ');
    // The one cell of the sheet is valid and small, which leaves the styles part as the only
    // reason to refuse the file.
    std::string const file =
        build_xlsx({{{"S", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"}}, "", styles});
    // Shows that the size of the file on disk gives no warning: 17,825,792 bytes of blanks arrive
    // in less than 100,000.
    EXPECT_LT(file.size(), 100'000u);
    expect_refused(file, "xl/styles.xml inflates past");
}

// Only two cells are stored, but they are opposite corners. A dense range over them would have
// 1048576 x 16384 = 17,179,869,184 places, so the span has to be capped apart from the number of
// cells.
TEST(SpreadsheetLimits, RefusesAUsedRangeFromA1ToTheLastCell) {
    expect_refused(build_xlsx({{{"S", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                      R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row>)"}},
                               "",
                               ""}),
                   "used range A1:XFD1048576 spans more than");
}

// Each reference is exactly one past an edge: row 1048577 follows the last row 1048576, and column
// XFE follows XFD, the 16384th. The cell stands alone in its sheet, so its position is refused and
// not the span of a range.
TEST(SpreadsheetLimits, RefusesCellsBeyondTheSheet) {
    expect_refused(
        build_xlsx({{{"S", R"(<row r="1048577"><c r="A1048577"><v>1</v></c></row>)"}}, "", ""}),
        "cell A1048577 lies beyond the sheet's limits");
    expect_refused(build_xlsx({{{"S", R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"}}, "", ""}),
                   "cell XFE1 lies beyond the sheet's limits");
}

TEST(SpreadsheetLimits, RefusesHugeRepeatsInOds) {
    auto table = [](const std::string& rows) {
        return build_ods("<table:table table:name=\"S\">" + rows + "</table:table>");
    };
    // Both repeats fit the sheet on their own, 1000000 rows of 1048576 and 100 columns of 16384.
    // Only their product, 100,000,000 filled cells, breaks a cap, so it must be checked as a
    // product.
    expect_refused(
        table(
            R"(<table:table-row table:number-rows-repeated="1000000"><table:table-cell table:number-columns-repeated="100" office:value-type="float" office:value="1"/></table:table-row>)"),
        "more than 2000000 cells");
    // From here one repeat at a time is beyond its own axis. 4000000000 still fits an unsigned
    // 32-bit integer but not a signed one.
    expect_refused(
        table(
            R"(<table:table-row><table:table-cell table:number-columns-repeated="4000000000" office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row>)"),
        "repeats beyond the sheet's 16384 columns");
    expect_refused(
        table(
            R"(<table:table-row table:number-rows-repeated="4000000000"><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"),
        "repeats beyond the sheet's 1048576 rows");
    // Here the repeat sits inside the text: one element asks for 1000000000 blanks in a single
    // cell, so the count has to be held against the cell's cap of 1048576 bytes.
    expect_refused(
        table(
            R"(<table:table-row><table:table-cell office:value-type="string"><text:p><text:s text:c="1000000000"/></text:p></table:table-cell></table:table-row>)"),
        "holds more than 1048576 bytes of text");
}

// Repeats are weighed with their text before any copy is made: 16384 cells of 1 MiB of
// blanks each would be 16 GiB.
TEST(SpreadsheetLimits, RefusesRepeatedTextBeforeCopyingIt) {
    auto table = [](const std::string& rows) {
        return build_ods("<table:table table:name=\"S\">" + rows + "</table:table>");
    };
    // Starts in the middle of a tag: the caller writes the opening of the cell, with or without a
    // column repeat, and this adds the rest. The 1048576 blanks are exactly what one cell may
    // hold, so a refusal can only come from the total of the sheet.
    std::string const mebibyte_cell =
        R"(office:value-type="string"><text:p><text:s text:c="1048576"/></text:p></table:table-cell>)";
    std::string const wide =
        table(R"(<table:table-row><table:table-cell table:number-columns-repeated="16384" )" +
              mebibyte_cell + "</table:table-row>");
    EXPECT_LT(wide.size(), 1000u);
    // The total allowed is 134217728 bytes, or 128 such cells. The 16384 columns here exceed it,
    // and so do the 200 rows of one cell below, though both stay far under the cap on the number
    // of cells.
    expect_refused(wide, "sheet holds more than 134217728 bytes of text");
    // Rows repeat the text of their cells likewise.
    expect_refused(table(R"(<table:table-row table:number-rows-repeated="200"><table:table-cell )" +
                         mebibyte_cell + "</table:table-row>"),
                   "sheet holds more than 134217728 bytes of text");
    // Within the caps, a repeated row is stored once per row.
    auto workbook = services::spreadsheet::open_workbook(table(
        R"(<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="2" office:value-type="string"><text:p>ab</text:p></table:table-cell></table:table-row>)"));
    ASSERT_TRUE(workbook) << workbook.error();
    auto range = (*workbook)->worksheet_range("S");
    ASSERT_TRUE(range) << range.error();
    // 3 rows x 2 columns make 6 stored cells, and at(2, 1) is the last of them, so the last copy
    // carries the text too.
    EXPECT_EQ(range->cells().size(), 6u);
    EXPECT_EQ(describe(range->at(2, 1)), "text:ab");
}

TEST(SpreadsheetLimits, OneCellsTextAndNumberAreCapped) {
    // One byte over the cap. The accepted case at the end drops that byte with substr(1), so the
    // two cases stand on either side of the limit.
    std::string const long_text(services::spreadsheet::kMaxCellTextBytes + 1, 'n');
    // In an ods attribute, and in an xlsx inline string: the shared cap names the cell.
    expect_refused(
        build_ods(R"(<table:table table:name="S"><table:table-row><table:table-cell/>)"
                  R"(<table:table-cell office:value-type="string" office:string-value=")" +
                  long_text + R"("/></table:table-row></table:table>)"),
        "cell B1 holds more than 1048576 bytes of text");
    expect_refused(build_xlsx({{{"S", R"(<row r="3"><c r="C3" t="inlineStr"><is><t>)" + long_text +
                                          "</t></is></c></row>"}},
                               "",
                               ""}),
                   "cell C3 holds more than 1048576 bytes of text");
    // A number has a cap of its own, far below that of text: 2000 digits would pass as text but
    // exceed the 1024 bytes allowed here.
    expect_refused(build_ods(R"(<table:table table:name="S"><table:table-row><table:table-cell )"
                             R"(office:value-type="float" office:value=")" +
                             std::string(2000, '1') + R"("/></table:table-row></table:table>)"),
                   "cell A1: number text longer than 1024 bytes");
    // Exactly the cap is still a cell.
    auto workbook = services::spreadsheet::open_workbook(
        build_ods(R"(<table:table table:name="S"><table:table-row><table:table-cell )"
                  R"(office:value-type="string" office:string-value=")" +
                  long_text.substr(1) + R"("/></table:table-row></table:table>)"));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_TRUE((*workbook)->worksheet_range("S"));
}

// The same counts that are refused on filled cells are accepted on empty ones, since nothing is
// stored for them. Sheets may well end in such repeats, so refusing them would reject ordinary
// files.
TEST(SpreadsheetLimits, EmptyRepeatsOnlyMoveThePosition) {
    auto const file = build_ods(
        R"(<table:table table:name="S"><table:table-row table:number-rows-repeated="4000000000"><table:table-cell table:number-columns-repeated="4000000000"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048576"/></table:table>)");
    auto workbook = services::spreadsheet::open_workbook(file);
    ASSERT_TRUE(workbook) << workbook.error();
    auto range = (*workbook)->worksheet_range("S");
    ASSERT_TRUE(range) << range.error();
    EXPECT_TRUE(range->empty());
}

TEST(RangeBuilder, KeepsCellsSortedAndTheLastOfADuplicate) {
    services::spreadsheet::RangeBuilder builder;
    // The cells come in out of order, and (5, 3) comes twice with another cell in between, so
    // neither sorting nor the choice of the later value can lean on neighbouring calls.
    ASSERT_TRUE(builder.add(5, 3, services::spreadsheet::Text{"late"}));
    ASSERT_TRUE(builder.add(2, 7, services::spreadsheet::Float{1}));
    ASSERT_TRUE(builder.add(5, 3, services::spreadsheet::Text{"later"}));
    // An Empty is accepted but leaves no trace: two cells remain, and the first column is 3, not
    // 1.
    ASSERT_TRUE(builder.add(4, 1, services::spreadsheet::Empty{}));
    auto range = std::move(builder).finish();
    ASSERT_TRUE(range) << range.error();
    EXPECT_EQ(range->cells().size(), 2u);
    EXPECT_EQ(range->first_row(), 2u);
    EXPECT_EQ(range->first_column(), 3u);
    // The bounds enclose the stored cells, both ends included: rows 2 to 5 give a height of 4,
    // columns 3 to 7 a width of 5.
    EXPECT_EQ(range->height(), 4u);
    EXPECT_EQ(range->width(), 5u);
    // at() and row() count from the corner of the range, not of the sheet: sheet cell (5, 3) is
    // at(5 - 2, 3 - 3), that is at(3, 0).
    EXPECT_EQ(describe(range->at(3, 0)), "text:later");
    // A row comes out at full width with its gaps filled by empty cells. Row 0 is sheet row 2,
    // whose only cell in column 7 lands at index 7 - 3 = 4.
    auto const row = range->row(0);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(describe(row[4]), "number:1");
    EXPECT_EQ(describe(row[0]), "empty");
    // Only rows that hold cells count here: rows 2 and 5, out of a height of 4.
    EXPECT_EQ(range->stored_rows().size(), 2u);
}

}  // namespace
}  // namespace zv::test
