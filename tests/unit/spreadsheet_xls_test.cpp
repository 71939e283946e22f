// xls workbooks built record by record inside a minimal compound file: the shared string
// table across CONTINUE records, RK and MULRK numbers, cached formula results, booleans and
// errors, date formats; encrypted and damaged files are refused.

#include <gtest/gtest.h>

#include "services/spreadsheet/workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
namespace {

constexpr std::uint16_t kFormula = 0x0006, kFilePass = 0x002F, kBoundSheet = 0x0085,
                        kContinue = 0x003C, kMulRk = 0x00BD, kXf = 0x00E0, kSst = 0x00FC,
                        kLabelSst = 0x00FD, kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205,
                        kString = 0x0207, kRk = 0x027E, kFormat = 0x041E;
constexpr std::uint16_t kGlobals = 0x0005, kWorksheet = 0x0010, kChart = 0x0020;

// XLUnicodeString with one-byte characters.
std::string narrow_string(const std::string& text) {
    // One byte counts as one character, so UTF-8 text such as the quoted parts of format 164 below
    // is stored as several characters; the zero byte is the flag for that width.
    return u16_bytes(static_cast<std::uint16_t>(text.size())) + std::string(1, '\0') + text;
}

// Cells refer to an XF by position, so the order of the xf() calls in build_workbook_stream() sets
// the style numbers sample_cells() uses.
std::string xf(std::uint16_t format) {
    return biff8(kXf, u16_bytes(0) + u16_bytes(format) + std::string(16, '\0'));
}

// The shared strings: "Widget"; "产品产品xyz" split after its four wide characters, going on
// with one-byte characters in a CONTINUE; "rich" with one formatting run; "after".
std::string shared_strings() {
    std::string first = u32_bytes(4) + u32_bytes(4);
    first += narrow_string("Widget");
    // The count says 7, but only four wide characters are written before the record ends; the
    // reader must carry the other 3 over into the CONTINUE.
    first += u16_bytes(7) + std::string(1, '\x01') + utf16(u"产品产品");
    // A string resumed in a CONTINUE starts with a new flag byte, here changing the width; taken
    // for text, it would shift all that follows.
    std::string second = std::string(1, '\0') + "xyz";
    // Flag 0x08 announces formatting runs: their count stands before the text and 4 bytes per run
    // after it, which must be skipped to find the next string.
    second += u16_bytes(4) + std::string(1, '\x08') + u16_bytes(1) + "rich" + u32_bytes(0);
    second += narrow_string("after");
    return biff8(kSst, first) + biff8(kContinue, second);
}

// The result must be exactly 8 bytes, a double or a special_result(), as the fields after it have
// fixed places. The formula itself has length 0, so only the cached result gives the cell a value.
std::string formula(std::uint16_t row, std::uint16_t column, const std::string& result) {
    return biff8(kFormula, biff8_address(row, column, 0) + result + u16_bytes(0) + u32_bytes(0) +
                               u16_bytes(0));
}
// 0xFFFF in the last two bytes tells this from a double. Byte 0 is the kind (0 string, 1 boolean,
// 2 error, 3 empty string) and byte 2 the boolean or error code.
std::string special_result(std::uint8_t kind, std::uint8_t value) {
    std::string r(8, '\0');
    r[0] = static_cast<char>(kind);
    r[2] = static_cast<char>(value);
    r[6] = r[7] = '\xFF';
    return r;
}

std::string sample_cells() {
    std::string c;
    c += biff8(kLabelSst, biff8_address(0, 0, 0) + u32_bytes(0));
    c += biff8(kRk, biff8_address(0, 1, 0) + u32_bytes(rk_integer(42)));
    // The flag means hundredths: 1250 is read as 12.5.
    c += biff8(kRk, biff8_address(0, 2, 0) + u32_bytes(rk_integer(1250, true)));
    c += biff8(kNumber, biff8_address(0, 3, 0) + f64_bytes(0.0000001));
    // The second byte tells errors from booleans: 1 then 0 is true, 0x2A then 1 is #N/A.
    c += biff8(kBoolErr, biff8_address(0, 4, 0) + "\x01" + std::string(1, '\0'));
    c += biff8(kBoolErr, biff8_address(0, 5, 0) + "\x2A\x01");
    c += biff8(kLabel, biff8_address(0, 6, 0) + narrow_string("label"));
    // One record for A2 to C2: row 1, first column 0, three pairs of style and RK value, then last
    // column 2.
    c += biff8(kMulRk, u16_bytes(1) + u16_bytes(0) + u16_bytes(0) + u32_bytes(rk_integer(1)) +
                           u16_bytes(0) + u32_bytes(rk_float(2.5)) + u16_bytes(0) +
                           u32_bytes(rk_integer(-3)) + u16_bytes(2));
    c += biff8(kLabelSst, biff8_address(1, 3, 0) + u32_bytes(1));
    c += biff8(kLabelSst, biff8_address(1, 4, 0) + u32_bytes(2));
    c += biff8(kLabelSst, biff8_address(1, 5, 0) + u32_bytes(3));
    c += formula(2, 0, f64_bytes(7.5));
    // The result only says that there is a string; its text is in the STRING record, which has to
    // follow directly.
    c += formula(2, 1, special_result(0, 0)) + biff8(kString, narrow_string("abc"));
    c += formula(2, 2, special_result(1, 1));
    c += formula(2, 3, special_result(2, 0x07));
    c += formula(2, 4, special_result(3, 0));
    // The last address argument is the style: 1, 2 and 3 lead to the date formats 14, 164 and 31,
    // while style 0 leaves the 5 below a number.
    c += biff8(kNumber, biff8_address(3, 0, 1) + f64_bytes(45352));
    c += biff8(kRk, biff8_address(3, 1, 2) + u32_bytes(rk_integer(45352)));
    c += biff8(kNumber, biff8_address(3, 2, 3) + f64_bytes(45352));
    c += biff8(kNumber, biff8_address(3, 3, 0) + f64_bytes(5));
    // A chart embedded in the sheet has records of its own, which are not cells of the sheet.
    c += biff8_bof(kChart) + biff8(kNumber, biff8_address(9, 9, 0) + f64_bytes(1)) + biff8_eof();
    return c;
}

// Globals (formats, styles, the sheet list, shared strings), then the sheet's substream.
std::string build_workbook_stream(const std::string& cells, bool encrypted = false) {
    std::string globals = biff8_bof(kGlobals);
    if (encrypted) globals += biff8(kFilePass, std::string(54, '\0'));
    globals +=
        biff8(kFormat, u16_bytes(164) + narrow_string("yyyy\"\xE5\xB9\xB4\"m\"\xE6\x9C\x88\""));
    globals += xf(0) + xf(14) + xf(164) + xf(31);
    std::string const name = std::string(1, '\x05') + std::string(1, '\0') + "Sheet";
    // The sheet's offset is known only when the globals are complete, so a zero goes in first and
    // is replaced below, 4 bytes into the record to skip its type and length. The size stays the
    // same, so the offset stays right.
    std::size_t const sheet_record = globals.size();
    globals += biff8(kBoundSheet, u32_bytes(0) + std::string(2, '\0') + name);
    globals += shared_strings() + biff8_eof();
    std::string const offset = u32_bytes(static_cast<std::uint32_t>(globals.size()));
    globals.replace(sheet_record + 4, 4, offset);
    return globals + biff8_bof(kWorksheet) + cells + biff8_eof();
}

const std::vector<CellCase> kCells = {
    {0, 0, "text:Widget"},      {0, 1, "number:42"},        {0, 2, "number:12.5"},
    {0, 3, "number:0.0000001"}, {0, 4, "bool:1"},           {0, 5, "error:#N/A"},
    {0, 6, "text:label"},       {1, 0, "number:1"},         {1, 1, "number:2.5"},
    {1, 2, "number:-3"},        {1, 3, "text:产品产品xyz"}, {1, 4, "text:rich"},
    {1, 5, "text:after"},       {2, 0, "number:7.5"},       {2, 1, "text:abc"},
    {2, 2, "bool:1"},           {2, 3, "error:#DIV/0!"},    {2, 4, "text:"},
    {3, 0, "datetime"},         {3, 1, "datetime"},         {3, 2, "datetime"},
    {3, 3, "number:5"},
};

TEST(XlsReader, ReadsTheTableOfCellCases) {
    auto workbook = services::spreadsheet::open_workbook(
        build_compound_file(build_workbook_stream(sample_cells())));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_EQ((*workbook)->sheet_names(), std::vector<std::string>{"Sheet"});
    auto range = (*workbook)->worksheet_range("Sheet");
    ASSERT_TRUE(range) << range.error();
    // Rows 0 to 3 and columns 0 to 6; had the chart's number at (9, 9) counted, this would be 10
    // by 10.
    EXPECT_EQ(range->height(), 4u);
    EXPECT_EQ(range->width(), 7u);
    for (auto const& c : kCells)
        EXPECT_EQ(describe(cell_at(*range, c.row, c.column)), c.expected)
            << services::spreadsheet::cell_name(c.row, c.column);
}

TEST(XlsReader, RefusesEncryptedWorkbooks) {
    auto xls = services::spreadsheet::open_workbook(
        build_compound_file(build_workbook_stream(sample_cells(), true)));
    ASSERT_FALSE(xls);
    EXPECT_EQ(xls.error(), "the workbook is encrypted");
    // A password-protected xlsx is a compound file with an encrypted package inside.
    auto xlsx = services::spreadsheet::open_workbook(build_compound_file("", u"EncryptedPackage"));
    ASSERT_FALSE(xlsx);
    EXPECT_EQ(xlsx.error(), "the workbook is encrypted");
}

TEST(XlsReader, RefusesDamagedFiles) {
    std::string const good = build_compound_file(build_workbook_stream(sample_cells()));
    std::string looping = good;
    looping.replace(512 + 4 * 2, 4, u32_bytes(2));  // the stream's first sector points at itself
    std::string old_format = build_compound_file(build_workbook_stream(sample_cells()));
    old_format.replace(1536 + 4, 2, u16_bytes(0x0400));  // a BOF of no known version
    struct Case {
        std::string bytes;
        const char* message;
    };
    // Cut at 1200 the file ends before the stream at 1536, and at 700 inside the sector table.
    const Case cases[] = {
        {good.substr(0, 1200), "truncated"},
        {good.substr(0, 700), "truncated"},
        {read_fixture("import/cells.xls").substr(0, 3000), "truncated"},
        {looping, "truncated or damaged"},
        {old_format, "BIFF5 and BIFF8"},
        {build_compound_file("", u"Other"), "holds no workbook"},
    };
    for (auto const& c : cases) {
        auto workbook = services::spreadsheet::open_workbook(c.bytes);
        // Damage may show on opening or only on reading the sheet; either will do, but one of them
        // must fail.
        std::string error = workbook ? std::string() : workbook.error();
        if (workbook) {
            auto range = (*workbook)->worksheet_range((*workbook)->sheet_names().at(0));
            ASSERT_FALSE(range);
            error = range.error();
        }
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(XlsReader, RefusesCellsThatRunPastTheirRecord) {
    std::string const cells = biff8(kNumber, biff8_address(0, 0, 0) + "\x01\x02");
    std::string const stream = build_workbook_stream(cells);
    auto workbook = services::spreadsheet::open_workbook(build_compound_file(stream));
    ASSERT_TRUE(workbook) << workbook.error();
    auto range = (*workbook)->worksheet_range("Sheet");
    ASSERT_FALSE(range);
    // The sheet's cells stand just before the closing EOF, so this is where the NUMBER record
    // starts in the stream.
    std::size_t const offset = stream.size() - biff8_eof().size() - cells.size();
    EXPECT_EQ(range.error(),
              "record at offset " + std::to_string(offset) + ": damaged NUMBER record");
}

}  // namespace
}  // namespace zv::test
