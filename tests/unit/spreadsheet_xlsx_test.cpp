// xlsx cells that LibreOffice does not write: inline and rich strings, phonetic runs, typed
// cells, the East Asian built-in date formats, cells and rows without references.

#include <gtest/gtest.h>

#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
namespace {

// Cells name a style by its place in cellXfs, 0 to 9; the date in cellStyleXfs must not shift that
// count. Formats 14, 27, 31 and 57 are built in and have no numFmt here, so the reader must know
// them as dates. [h] makes 165 a time, whereas the d in [Red] and the quoted m in 167 must not
// make a date.
constexpr char kStyles[] =
    R"(<numFmts><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
    R"(<numFmt numFmtId="165" formatCode="[h]:mm:ss"/><numFmt numFmtId="166" formatCode="0.00"/>)"
    R"(<numFmt numFmtId="167" formatCode="&quot;m&quot;0"/><numFmt numFmtId="168" formatCode="[Red]#,##0.00"/></numFmts>)"
    R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
    R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="31"/><xf numFmtId="57"/>)"
    R"(<xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="167"/>)"
    R"(<xf numFmtId="27"/><xf numFmtId="168"/></cellXfs>)";

// Runs are joined with the trailing space kept, and the phonetic text in rPh is left out. Escapes
// are decoded once: _x000D_ becomes a carriage return and _x005F_ an underscore, and the x0041_
// left behind it is not read as an A.
constexpr char kSharedStrings[] =
    R"(<si><t>plain</t></si>)"
    R"(<si><r><rPr><b/></rPr><t>ri</t></r><r><t xml:space="preserve">ch </t></r><rPh sb="0" eb="1"><t>ふりがな</t></rPh></si>)"
    R"(<si><t>a_x000D_b_x005F_x0041_</t></si>)"
    R"(<si><t>产品</t></si>)";

// The t attribute tells how v is read: an index into the shared strings, a boolean, an error, a
// formula's text or an ISO date. A cell without t holds a number, and its style s decides whether
// that is a date. J2 has a style but no value and stays empty.
constexpr char kSheet[] =
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
    R"(<c r="D1" t="inlineStr"><is><t>inline</t></is></c><c r="E1" t="inlineStr"><is><r><t>in</t></r><r><t>rich</t></r></is></c>)"
    R"(<c r="F1" t="b"><v>1</v></c><c r="G1" t="b"><v>0</v></c><c r="H1" t="e"><v>#N/A</v></c>)"
    R"(<c r="I1" t="str"><f>"ab"&amp;"c"</f><v>abc</v></c><c r="J1" t="d"><v>2024-03-01T00:00:00</v></c></row>)"
    R"(<row r="2"><c r="A2" s="1"><v>45352</v></c><c r="B2" s="2"><v>45352</v></c><c r="C2" s="3"><v>45352</v></c>)"
    R"(<c r="D2" s="4"><v>45352</v></c><c r="E2" s="5"><v>1.5</v></c><c r="F2" s="6"><v>1.5</v></c>)"
    R"(<c r="G2" s="7"><v>2</v></c><c r="H2" s="8"><v>45352</v></c><c r="I2" s="9"><v>-3.25</v></c>)"
    R"(<c r="J2" s="1"/></row>)"
    // Cells without references follow the one before; a row without a number the row before.
    R"(<row r="4"><c><v>1</v></c><c><v>2</v></c><c r="E4"><v>5</v></c><c><v>6</v></c></row>)"
    R"(<row><c t="s"><v>3</v></c></row>)";

// Positions are zero-based: the cells of row 4 without references become A4, B4 and, after E4, F4,
// here (3, 0), (3, 1) and (3, 5). The row without a number is the fifth, here row 4.
const std::vector<CellCase> kCells = {
    {0, 0, "text:plain"},   {0, 1, "text:rich "},  {0, 2, "text:a\rb_x0041_"},
    {0, 3, "text:inline"},  {0, 4, "text:inrich"}, {0, 5, "bool:1"},
    {0, 6, "bool:0"},       {0, 7, "error:#N/A"},  {0, 8, "text:abc"},
    {0, 9, "datetime"},     {1, 0, "datetime"},    {1, 1, "datetime"},  // 14, 31
    {1, 2, "datetime"},     {1, 3, "datetime"},    {1, 4, "datetime"},  // 57, yyyy"年"
    {1, 5, "number:1.5"},   {1, 6, "number:2"},    {1, 7, "datetime"},  // 0.00, "m"0, 27
    {1, 8, "number:-3.25"}, {1, 9, "empty"},       {3, 0, "number:1"},
    {3, 1, "number:2"},     {3, 2, "empty"},       {3, 4, "number:5"},
    {3, 5, "number:6"},     {4, 0, "text:产品"},
};

TEST(XlsxReader, ReadsTheTableOfCellCases) {
    auto workbook = services::spreadsheet::open_workbook(
        build_xlsx({{{"First", kSheet}, {"Second", ""}}, kSharedStrings, kStyles}));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_EQ((*workbook)->sheet_names(), (std::vector<std::string>{"First", "Second"}));
    auto range = (*workbook)->worksheet_range("First");
    ASSERT_TRUE(range) << range.error();
    // The missing row 3 counts in the height, and the columns run from A to J.
    EXPECT_EQ(range->height(), 5u);
    EXPECT_EQ(range->width(), 10u);
    for (auto const& c : kCells)
        EXPECT_EQ(describe(cell_at(*range, c.row, c.column)), c.expected)
            << services::spreadsheet::cell_name(c.row, c.column);

    auto empty = (*workbook)->worksheet_range("Second");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->empty());
}

TEST(XlsxReader, RefusesDamagedCells) {
    struct Case {
        const char* sheet;
        const char* message;
    };
    // The string table has indexes 0 to 3; numbers take a point, not a comma; a reference is
    // letters, then digits; rows count from 1; the last case leaves its c element open.
    const Case cases[] = {
        {R"(<row r="1"><c r="A1" t="s"><v>9</v></c></row>)",
         "cell A1: shared string 9 does not exist"},
        {R"(<row r="1"><c r="B1"><v>1,5</v></c></row>)", "cell B1: invalid number 1,5"},
        {R"(<row r="1"><c r="1A"><v>1</v></c></row>)", "invalid cell reference 1A"},
        {R"(<row r="0"><c><v>1</v></c></row>)", "invalid row number 0"},
        {R"(<row r="1"><c r="A1"><v>1</v></row>)", "XML error"},
    };
    for (auto const& c : cases) {
        auto workbook = services::spreadsheet::open_workbook(
            build_xlsx({{{"S", c.sheet}}, kSharedStrings, ""}));
        ASSERT_TRUE(workbook) << workbook.error();
        auto range = (*workbook)->worksheet_range("S");
        ASSERT_FALSE(range) << c.sheet;
        EXPECT_NE(range.error().find(c.message), std::string::npos) << range.error();
    }
}

TEST(XlsxReader, RefusesDocumentTypeDeclarations) {
    // Refusing the sheet at its DOCTYPE keeps the entity from reaching the cell as text. The
    // package has neither a styles nor a shared strings part and must still open, leaving the
    // error to the sheet.
    std::string const sheet =
        R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaa">]><worksheet><sheetData><row><c t="inlineStr"><is><t>&a;</t></is></c></row></sheetData></worksheet>)";
    std::string const file = build_zip(
        {{"[Content_Types].xml", kXlsxContentTypes},
         {"_rels/.rels", package_rels("xl/workbook.xml")},
         {"xl/workbook.xml",
          R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels", workbook_rels({"sheet.xml"}, "", "")},
         {"xl/sheet.xml", sheet}});
    auto workbook = services::spreadsheet::open_workbook(file);
    ASSERT_TRUE(workbook) << workbook.error();
    auto range = (*workbook)->worksheet_range("S");
    ASSERT_FALSE(range);
    EXPECT_NE(range.error().find("document type declarations are not allowed"), std::string::npos)
        << range.error();
}

TEST(WorkbookDetection, TellsTheKindFromTheContent) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    // Only the bytes are given, with no file name to go by. A readable archive without a workbook
    // gets the same answer as plain text, while one that starts like a zip but cannot be read is
    // reported as an archive error.
    const Case cases[] = {
        {"", "Cannot detect file format"},
        {"name,price\nWidget,1\n", "Cannot detect file format"},
        {build_zip({{"readme.txt", "hello"}}), "Cannot detect file format"},
        {std::string("PK\x03\x04garbage", 11), "cannot read the archive"},
    };
    for (auto const& c : cases) {
        auto workbook = services::spreadsheet::open_workbook(c.bytes);
        ASSERT_FALSE(workbook);
        EXPECT_NE(workbook.error().find(c.message), std::string::npos) << workbook.error();
    }
}

}  // namespace
}  // namespace zv::test
