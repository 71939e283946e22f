// ods content that LibreOffice's own fixture does not show: value types, paragraphs with
// spaces, tabs and line breaks, annotations, repeats, tables nested in cells.

#include <gtest/gtest.h>

#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {

namespace {

// The first row puts one form in each of its nine cells, the next element stands for rows 1 and 2,
// and the grouped row is row 3. The closing repeat of 1048572 rows brings the total to 1048576,
// exactly the sheet's limit, so it must neither be refused nor widen the range.
constexpr char kTable[] =
    R"(<table:table table:name="一"><table:table-row>)"
    R"(<table:table-cell office:value-type="currency" office:currency="CNY" office:value="1200.5"><text:p>¥1,200.50</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string" office:string-value="attribute"><text:p>shown</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string"><text:p>a<text:s/>b<text:s text:c="3"/>c<text:tab/>d<text:line-break/>e<text:span>f</text:span></text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string"><office:annotation><text:p>a comment</text:p></office:annotation><text:p>noted</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="time" office:time-value="PT36H00M00S"/>)"
    R"(<table:table-cell office:value-type="float" office:value="2" calcext:value-type="error"><text:p>#N/A</text:p></table:table-cell>)"
    R"(<table:table-cell><text:p>untyped</text:p></table:table-cell>)"
    R"(<table:table-cell office:value-type="string"><text:p>outer</text:p><table:table><table:table-row><table:table-cell office:value-type="string"><text:p>inner</text:p></table:table-cell></table:table-row></table:table></table:table-cell>)"
    R"(<table:table-cell office:value-type="float" office:value="1"/>)"
    R"(</table:table-row>)"
    R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2"/>)"
    R"(<table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"/></table:table-row>)"
    R"(<table:table-row-group><table:table-row><table:covered-table-cell table:number-columns-repeated="3"/>)"
    R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"/></table:table-row></table:table-row-group>)"
    // LibreOffice ends every sheet with rows of empty cells up to the last row.
    R"(<table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
    R"(</table:table><table:table table:name="二"/>)";

// Rows and columns count from 0. Where a cell carries two candidates, the expected value shows
// which one wins: the string-value attribute over the paragraph, the error type over the float 2,
// the outer text over the nested table. In the third cell text:s gives one blank and text:c="3"
// gives three. The 7s start in column 2 because the two empty cells before them still take up
// columns, as the three covered cells do before (3, 3).
const std::vector<CellCase> kCells = {
    {0, 0, "number:1200.5"}, {0, 1, "text:attribute"}, {0, 2, "text:a b   c\td\nef"},
    {0, 3, "text:noted"},    {0, 4, "datetime"},       {0, 5, "error:#N/A"},
    {0, 6, "text:untyped"},  {0, 7, "text:outer"},     {0, 8, "number:1"},
    {1, 1, "empty"},         {1, 2, "number:7"},       {1, 3, "number:7"},
    {2, 2, "number:7"},      {2, 3, "number:7"},       {3, 0, "empty"},
    {3, 3, "bool:0"},
};

TEST(OdsReader, ReadsTheTableOfCellCases) {
    auto workbook = services::spreadsheet::open_workbook(build_ods(kTable));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_EQ((*workbook)->sheet_names(), (std::vector<std::string>{"一", "二"}));
    auto range = (*workbook)->worksheet_range("一");
    ASSERT_TRUE(range) << range.error();
    // Only filled cells count: rows 0 to 3 and the nine columns of the first row. The trailing
    // empty cells, 16384 to a row, leave both figures alone.
    EXPECT_EQ(range->height(), 4u);
    EXPECT_EQ(range->width(), 9u);
    for (auto const& c : kCells)
        EXPECT_EQ(describe(cell_at(*range, c.row, c.column)), c.expected)
            << services::spreadsheet::cell_name(c.row, c.column);
    // A table element without any rows is still a sheet: it is listed by name and reads as an
    // empty range, not as an error.
    auto second = (*workbook)->worksheet_range("二");
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->empty());
}

// The content is deliberately no XML, as encrypted bytes would be. The exact message is compared,
// so the encryption-data element in the manifest has to be reported ahead of any parse error,
// which would tell the user nothing useful.
TEST(OdsReader, RefusesEncryptedDocuments) {
    auto workbook = services::spreadsheet::open_workbook(build_zip(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"META-INF/manifest.xml",
          R"(<manifest:manifest><manifest:file-entry><manifest:encryption-data/></manifest:file-entry></manifest:manifest>)"},
         {"content.xml", "\x01\x02 not xml"}}));
    ASSERT_FALSE(workbook);
    EXPECT_EQ(workbook.error(), "the workbook is encrypted");
}

}  // namespace
}  // namespace zv::test
