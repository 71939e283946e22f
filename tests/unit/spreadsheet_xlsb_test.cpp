// xlsb workbooks built record by record: sheets, shared strings, RK numbers, formula results
// and number formats that make numbers dates.

#include <gtest/gtest.h>

#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
namespace {

// Record types of the parts built here.
constexpr std::uint32_t kRowHeader = 0, kBlank = 1, kRk = 2, kError = 3, kBool = 4, kReal = 5,
                        kString = 6, kSharedString = 7, kFormulaString = 8, kFormulaNumber = 9,
                        kFormulaBool = 10, kFormulaError = 11, kSstItem = 19, kFormat = 44,
                        kXf = 47, kBeginSheet = 0x81, kEndSheet = 0x82, kBeginBook = 0x83,
                        kEndBook = 0x84, kBeginSheets = 0x8F, kEndSheets = 0x90,
                        kBeginSheetData = 0x91, kEndSheetData = 0x92, kSheetDimension = 0x94,
                        kWorkbookProperties = 0x99, kBundleSheet = 0x9C, kBeginSst = 0x9F,
                        kEndSst = 0xA0, kBeginCellXfs = 0x269, kEndCellXfs = 0x26A,
                        kBeginStyleXfs = 0x272, kEndStyleXfs = 0x273;

// Both sheets get the state 0 (visible) and the id 1, so only the relationship id leads to the
// right part.
std::string bundle_sheet(const std::u16string& rel_id, const std::u16string& name) {
    std::string data;
    put_u32(data, 0);
    put_u32(data, 1);
    return biff12(kBundleSheet, data + wide_string(rel_id) + wide_string(name));
}

// 0xFFFF means no parent style. Style and cell xfs are written alike, so a reader can tell them
// apart only by the begin and end records around them.
std::string xf(std::uint16_t format) {
    std::string data;
    put_u16(data, 0xFFFF);
    put_u16(data, format);
    data += std::string(12, '\0');
    return biff12(kXf, data);
}

// Cell records carry a column but no row: they belong to the last row header before them, so a
// row() has to precede its cells.
std::string row(std::uint32_t index) {
    std::string data;
    put_u32(data, index);
    data += std::string(13, '\0');
    return biff12(kRowHeader, data);
}

std::string cell(std::uint32_t type, std::uint32_t column, std::uint32_t style,
                 const std::string& value) {
    return biff12(type, biff12_cell(column, style) + value);
}

// BrtWbProp: flags (bit 0: the 1904 date system), theme version, an empty code name.
std::string workbook_properties(bool dates_1904) {
    return biff12(kWorkbookProperties,
                  u32_bytes(dates_1904 ? 1 : 0) + u32_bytes(0) + wide_string(u""));
}

// Wraps the given records as the data of the first sheet in a complete package; the second sheet
// has no data section at all. The ids rId1 and rId2 have to match those workbook_rels() gives to
// the two parts, in this order.
std::string build_xlsb(const std::string& sheet_records, bool dates_1904 = false) {
    std::string const workbook = biff12(kBeginBook, "") + workbook_properties(dates_1904) +
                                 biff12(kBeginSheets, "") + bundle_sheet(u"rId1", u"数据") +
                                 bundle_sheet(u"rId2", u"Other") + biff12(kEndSheets, "") +
                                 biff12(kEndBook, "");
    std::string styles = biff12(kFormat, [] {
        std::string d;
        put_u16(d, 164);
        return d + wide_string(u"yyyy\"年\"m\"月\"d\"日\"");
    }());
    // The style xfs come first and must not count as cell styles.
    styles += biff12(kBeginStyleXfs, "") + xf(14) + biff12(kEndStyleXfs, "");
    // Cell styles 0, 1 and 2 are formats 0, 14 and 164. Were the style xf above counted too, style
    // 0 would be format 14 and the plain numbers would turn into dates.
    styles += biff12(kBeginCellXfs, "") + xf(0) + xf(14) + xf(164) + biff12(kEndCellXfs, "");
    std::string strings = biff12(kBeginSst, u32_bytes(2) + u32_bytes(2));
    strings += biff12(kSstItem, std::string(1, '\0') + wide_string(u"shared"));
    strings += biff12(kSstItem, std::string(1, '\0') + wide_string(u"产品"));
    strings += biff12(kEndSst, "");
    // The dimension record claims the single cell A1, while the sample cells reach from row 1 to 4
    // and column 1 to 8; the tested range has to come from the cells.
    std::string const sheet = biff12(kBeginSheet, "") +
                              biff12(kSheetDimension, std::string(16, '\0')) +
                              biff12(kBeginSheetData, "") + sheet_records +
                              biff12(kEndSheetData, "") + biff12(kEndSheet, "");
    std::string const other = biff12(kBeginSheet, "") + biff12(kEndSheet, "");
    return build_zip({{"[Content_Types].xml", kXlsxContentTypes},
                      {"_rels/.rels", package_rels("xl/workbook.bin")},
                      {"xl/workbook.bin", workbook},
                      {"xl/_rels/workbook.bin.rels",
                       workbook_rels({"worksheets/sheet1.bin", "worksheets/sheet2.bin"},
                                     "styles.bin", "sharedStrings.bin")},
                      {"xl/styles.bin", styles},
                      {"xl/sharedStrings.bin", strings},
                      {"xl/worksheets/sheet1.bin", sheet},
                      {"xl/worksheets/sheet2.bin", other}});
}

std::string sample_sheet() {
    // Starting at row 1 and column 1 shows that a range keeps its own origin instead of beginning
    // at A1.
    std::string r = row(1);
    r += cell(kSharedString, 1, 0, u32_bytes(0));
    r += cell(kRk, 2, 0, u32_bytes(rk_integer(42)));
    r += cell(kRk, 3, 0, u32_bytes(rk_float(12.5)));
    r += cell(kRk, 4, 0, u32_bytes(rk_integer(1250, true)));
    r += cell(kReal, 5, 0, f64_bytes(0.0000001));
    r += cell(kBool, 6, 0, "\x01");
    r += cell(kError, 7, 0, "\x2A");
    r += cell(kString, 8, 0, wide_string(u"inline"));
    r += row(2);
    // In formula cells the cached value comes first, and the two zero bytes after it are the
    // formula's flags; no formula follows.
    r += cell(kFormulaString, 1, 0, wide_string(u"abc") + std::string(2, '\0'));
    r += cell(kFormulaNumber, 2, 0, f64_bytes(7.5) + std::string(2, '\0'));
    // False is a zero byte, which a literal alone could not pass on: the conversion to std::string
    // would stop before it.
    r += cell(kFormulaBool, 3, 0, std::string(1, '\0') + std::string(2, '\0'));
    r += cell(kFormulaError, 4, 0, std::string("\x07", 1) + std::string(2, '\0'));
    r += cell(kReal, 5, 1, f64_bytes(45352));
    r += cell(kRk, 6, 2, u32_bytes(rk_integer(45352)));
    r += cell(kBlank, 7, 0, "");
    r += cell(kRk, 8, 0, u32_bytes(rk_integer(-7)));
    // Row 3 has no header and no cells, but lies inside the range and reads as empty.
    r += row(4);
    r += cell(kSharedString, 1, 0, u32_bytes(1));
    return r;
}

const std::vector<CellCase> kCells = {
    {1, 1, "text:shared"},
    {1, 2, "number:42"},
    {1, 3, "number:12.5"},
    {1, 4, "number:12.5"},
    {1, 5, "number:0.0000001"},
    {1, 6, "bool:1"},
    {1, 7, "error:#N/A"},
    {1, 8, "text:inline"},
    {2, 1, "text:abc"},
    {2, 2, "number:7.5"},
    {2, 3, "bool:0"},
    {2, 4, "error:#DIV/0!"},
    {2, 5, "datetime"},
    {2, 6, "datetime"},
    {2, 7, "empty"},
    {2, 8, "number:-7"},
    {3, 1, "empty"},
    {4, 1, "text:产品"},
};

TEST(XlsbReader, ReadsTheTableOfCellCases) {
    auto workbook = services::spreadsheet::open_workbook(build_xlsb(sample_sheet()));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_EQ((*workbook)->sheet_names(), (std::vector<std::string>{"数据", "Other"}));
    auto range = (*workbook)->worksheet_range("数据");
    ASSERT_TRUE(range) << range.error();
    EXPECT_EQ(range->first_row(), 1u);
    EXPECT_EQ(range->first_column(), 1u);
    EXPECT_EQ(range->height(), 4u);
    EXPECT_EQ(range->width(), 8u);
    for (auto const& c : kCells)
        EXPECT_EQ(describe(cell_at(*range, c.row, c.column)), c.expected)
            << services::spreadsheet::cell_name(c.row, c.column);
    // The expected texts give whole and fractional numbers the same prefix, so the type of the RK
    // integer 42 is checked here.
    EXPECT_TRUE(std::holds_alternative<services::spreadsheet::Integer>(cell_at(*range, 1, 2)));
    auto other = (*workbook)->worksheet_range("Other");
    ASSERT_TRUE(other) << other.error();
    EXPECT_TRUE(other->empty());
}

// 2024-03-01 is day 45352 of the 1900 date system and day 43890 of the 1904 one.
TEST(XlsbReader, ReadsDatesOfBothDateSystemsAsTheSameDay) {
    for (auto const& [dates_1904, serial] : {std::pair{false, 45352}, std::pair{true, 43890}}) {
        // Style 1 makes the first cell a date, while the second is a plain number with the same
        // serial. Only the date may be moved by the 1462 days between the systems (45352 - 43890);
        // the number keeps its value.
        std::string const records = row(0) + cell(kRk, 0, 1, u32_bytes(rk_integer(serial))) +
                                    cell(kReal, 1, 0, f64_bytes(serial));
        auto workbook = services::spreadsheet::open_workbook(build_xlsb(records, dates_1904));
        ASSERT_TRUE(workbook) << workbook.error();
        auto range = (*workbook)->worksheet_range("数据");
        ASSERT_TRUE(range) << range.error();
        EXPECT_EQ(range->at(0, 0),
                  (services::spreadsheet::Cell{services::spreadsheet::DateTime{45352}}));
        EXPECT_EQ(describe(range->at(0, 1)), "number:" + std::to_string(serial));
    }
}

TEST(XlsbReader, RefusesDamagedRecords) {
    struct Case {
        std::string records;
        const char* message;
    };
    // The table holds only strings 0 and 1; a cell needs 8 bytes for column and style before its
    // value; 1000 characters are announced but 2 bytes given. Lengths have seven bits per byte,
    // low bits first: 7F announces 127 bytes where only the closing records follow, and FF FF FF
    // 7F announces 268435455.
    const Case cases[] = {
        {row(0) + cell(kSharedString, 0, 0, u32_bytes(5)), "shared string 5 does not exist"},
        {row(0) + biff12(kReal, "\x01\x02"), "damaged cell record"},
        {row(0) + cell(kString, 0, 0, u32_bytes(1000) + "ab"), "damaged string"},
        {row(0) + std::string("\x05\x7F", 2), "ends inside a record"},
        {row(0) + std::string("\x05\xFF\xFF\xFF\x7F", 5), "too large"},
    };
    for (auto const& c : cases) {
        auto workbook = services::spreadsheet::open_workbook(build_xlsb(c.records));
        ASSERT_TRUE(workbook) << workbook.error();
        auto range = (*workbook)->worksheet_range("数据");
        ASSERT_FALSE(range);
        EXPECT_NE(range.error().find(c.message), std::string::npos) << range.error();
    }
}

}  // namespace
}  // namespace zv::test
