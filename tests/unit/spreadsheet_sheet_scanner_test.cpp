// The xlsx sheet scanner held to the XML parser: the same cells (or the same error) for every
// workbook the import tests read, for the forms the scanner reads itself and for those it
// hands back to the parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
using namespace zv::services::spreadsheet;
namespace {

// The outcome of one reading, flattened so that two can be compared after their workbooks are
// gone. On failure only the error is set and the rest keeps its zeros, so two failures compare
// equal exactly when their messages do.
struct Reading {
    bool ok = false;
    std::string error;
    std::vector<PlacedCell> cells;
    std::uint32_t first_row = 0, first_column = 0, height = 0, width = 0;
};

// The first sheet, read one way.
Reading read_first_sheet(const std::string& file, XlsxSheetReading how) {
    Reading reading;
    auto workbook = open_workbook(file, how);
    if (!workbook) {
        reading.error = workbook.error();
        return reading;
    }
    auto range = (*workbook)->worksheet_range((*workbook)->sheet_names().front());
    if (!range) {
        reading.error = range.error();
        return reading;
    }
    reading.ok = true;
    // The range is local to this function, so its cells are copied out before it goes.
    reading.cells.assign(range->cells().begin(), range->cells().end());
    reading.first_row = range->first_row();
    reading.first_column = range->first_column();
    reading.height = range->height();
    reading.width = range->width();
    return reading;
}

// Errors must agree word for word, not merely both be present, so a user sees the same message
// whichever way the sheet was read.
void expect_same(const Reading& a, const Reading& b, const std::string& what) {
    EXPECT_EQ(a.ok, b.ok) << what << ": " << a.error << " / " << b.error;
    EXPECT_EQ(a.error, b.error) << what;
    EXPECT_EQ(a.first_row, b.first_row) << what;
    EXPECT_EQ(a.first_column, b.first_column) << what;
    EXPECT_EQ(a.height, b.height) << what;
    EXPECT_EQ(a.width, b.width) << what;
    // Has to stop here on a mismatch, because the loop indexes both vectors by the size of the
    // first. The ASSERT leaves only this helper, so the caller goes on to its next case.
    ASSERT_EQ(a.cells.size(), b.cells.size()) << what;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        EXPECT_EQ(a.cells[i].row, b.cells[i].row) << what << " cell " << i;
        EXPECT_EQ(a.cells[i].column, b.cells[i].column) << what << " cell " << i;
        // Compares the values themselves, since describe() renders dates and times just as
        // "datetime" and would hide a difference between two of them. It serves only for the
        // failure message.
        EXPECT_TRUE(a.cells[i].value == b.cells[i].value)
            << what << " " << cell_name(a.cells[i].row, a.cells[i].column) << ": "
            << describe(a.cells[i].value) << " / " << describe(b.cells[i].value);
    }
}

// The scanner's form; `scanned` false: something it hands to the parser.
struct SheetCase {
    const char* what;
    std::string sheet_data;
    // True means that the scanner must finish alone with the parser's outcome, which may be an
    // error: the last two cases are well-formed for the scanner but hold bad data.
    bool scanned;
};

// Shared strings 0 to 2. A cell with t="s" names one by index, so index 9 in the last case has
// nothing to point to. The third string holds an entity and reads as a&b.
constexpr char kStrings[] = "<si><t>名称</t></si><si><t>pcs</t></si><si><t>a&amp;b</t></si>";
constexpr char kStyles[] = R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)";

// Row 4, for example, has shared string 4 % 3 = 1 in A4, 4.5 with style 1 in B4, and a formula
// with the text result "产品 4" in C4. The modulo keeps each index within the three strings. The
// prefixed attribute x14ac:dyDescent must not make the scanner give up, whereas a prefixed
// reference such as x:r does.
std::string many_rows(int count) {
    std::string rows;
    for (int i = 1; i <= count; ++i) {
        std::string const r = std::to_string(i);
        rows += "<row r=\"" + r + "\" spans=\"1:4\" x14ac:dyDescent=\"0.25\"><c r=\"A" + r +
                "\" t=\"s\"><v>" + std::to_string(i % 3) + "</v></c><c r=\"B" + r +
                "\" s=\"1\"><v>" + r + ".5</v></c><c r=\"C" + r + "\" t=\"str\"><f>B" + r +
                "&amp;\"x\"</f><v>产品 " + r + "</v></c></row>\n";
    }
    return rows;
}

// Built once, on the first call, and returned by reference. The table holds no expected cells: the
// parser's reading of the same file is the reference, so a new case needs only its XML and whether
// the scanner takes it.
const std::vector<SheetCase>& sheet_cases() {
    static const std::vector<SheetCase> cases = {
        {"plain cells",
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>12.5</v></c></row>)"
         R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="e"><v>#N/A</v></c>)"
         R"(<c r="C2" s="1"><v>45352</v></c><c r="D2" t="d"><v>2024-03-01</v></c></row>)",
         true},
        {"cells and rows without references",
         R"(<row><c><v>1</v></c><c/><c t="s"><v>1</v></c></row><row r="5"/><row><c><v>2</v></c></row>)",
         true},
        {"white space inside tags and between elements",
         "\n <row r=\"1\" >\n  <c r=\"A1\" t='s' >\t<v >2</v ></c >\n </row >\n", true},
        {"entities and character references in values",
         R"(<row r="1"><c r="A1" t="str"><v>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; &#20013;&#x6587;</v></c></row>)",
         true},
        {"formulas, shared and empty",
         R"(<row r="1"><c r="A1"><f t="shared" ref="A1:A2" si="0">1+1</f><v>2</v></c>)"
         R"(<c r="B1"><f t="shared" si="0"/><v>3</v></c><c r="C1"><f>&quot;x&quot;</f></c></row>)",
         true},
        {"an empty value", R"(<row r="1"><c r="A1"><v></v></c><c r="B1"><v/></c></row>)", true},
        {"rows over many chunks", many_rows(3000), true},
        {"inline strings", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>inline</t></is></c></row>)",
         false},
        {"a comment between rows", R"(<row r="1"><c r="A1"><v>1</v></c></row><!-- x -->)", false},
        {"prefixed elements", R"(<x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row>)", false},
        {"a prefixed reference", R"(<row r="1"><c x:r="B1"><v>1</v></c></row>)", false},
        {"a carriage return in a value",
         "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\r\nb</v></c></row>", false},
        {"CDATA in a value", R"(<row r="1"><c r="A1" t="str"><v><![CDATA[x]]></v></c></row>)",
         false},
        {"an entity in an attribute", R"(<row r="1" a="&amp;"><c r="A1"><v>1</v></c></row>)",
         false},
        {"an unknown entity", R"(<row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row>)", false},
        {"a duplicate attribute", R"(<row r="1" r="2"><c r="A1"><v>1</v></c></row>)", false},
        {"bytes that are no UTF-8", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\xFF</v></c></row>",
         false},
        {"a control character", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\x01</v></c></row>", false},
        {"mismatched tags", R"(<row r="1"><c r="A1"><v>1</c></v></row>)", false},
        {"an invalid cell reference", R"(<row r="1"><c r="1A"><v>1</v></c></row>)", true},
        {"a shared string that does not exist", R"(<row r="1"><c r="A1" t="s"><v>9</v></c></row>)",
         true},
    };
    return cases;
}

TEST(SheetScanner, GivesTheParsersCellsOrHandsTheSheetBack) {
    for (auto const& c : sheet_cases()) {
        std::string const file = build_xlsx({{{"Sheet1", c.sheet_data}}, kStrings, kStyles});
        Reading const parser = read_first_sheet(file, XlsxSheetReading::ParserOnly);
        // Holds for each case, whatever its flag: with the parser to fall back on, handing a sheet
        // back must not show in the result.
        expect_same(read_first_sheet(file, XlsxSheetReading::ScannerFirst), parser, c.what);
        // Without this reading, a scanner that handed back every sheet would still pass the check
        // above.
        Reading const scanner = read_first_sheet(file, XlsxSheetReading::ScannerOnly);
        if (c.scanned) {
            expect_same(scanner, parser, std::string(c.what) + " (scanner alone)");
        } else {
            EXPECT_FALSE(scanner.ok) << c.what;
            // The message tells a sheet that was handed back from one that was read and found
            // faulty. A form that the scanner learns to read fails here until its flag is changed.
            EXPECT_NE(scanner.error.find("outside the sheet scanner's grammar"), std::string::npos)
                << c.what << ": " << scanner.error;
        }
    }
}

TEST(SheetScanner, ReadsTheImportFixturesAsTheParserDoes) {
    // The LibreOffice workbook of the import tests, and one with a damaged end after the rows.
    std::string const office = read_fixture("import/cells.xlsx");
    Reading const parser = read_first_sheet(office, XlsxSheetReading::ParserOnly);
    // Two equal failures would satisfy the comparisons below, so the reference must have succeeded
    // first.
    ASSERT_TRUE(parser.ok) << parser.error;
    // The scanner alone must manage this workbook, so a form in it that the scanner does not know
    // shows up as a failure instead of a silent fallback.
    expect_same(read_first_sheet(office, XlsxSheetReading::ScannerOnly), parser, "cells.xlsx");
    expect_same(read_first_sheet(office, XlsxSheetReading::ScannerFirst), parser, "cells.xlsx");

    // The row is complete and sheetData is closed before the <oops> element that never ends. A
    // scanner that stopped at the last row would return A1 as if the sheet were whole.
    std::string const damaged = build_zip(
        {{"[Content_Types].xml", xlsx_content_types(1)},
         {"_rels/.rels", package_rels("xl/workbook.xml")},
         {"xl/workbook.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels", workbook_rels({"worksheets/sheet1.xml"}, "", "")},
         {"xl/worksheets/sheet1.xml",
          R"(<?xml version="1.0" encoding="UTF-8"?><worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><oops></worksheet>)"}});
    Reading const damaged_parser = read_first_sheet(damaged, XlsxSheetReading::ParserOnly);
    // Makes sure that the parser does refuse the file, so the comparison that follows is about its
    // error and not about two successful readings.
    EXPECT_FALSE(damaged_parser.ok);
    expect_same(read_first_sheet(damaged, XlsxSheetReading::ScannerFirst), damaged_parser,
                "damaged end");
}

}  // namespace
}  // namespace zv::test
