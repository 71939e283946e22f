// Excel 5.0/95 workbooks (BIFF5): cells of every kind, 8-bit text in the workbook's code page,
// encrypted and older files refused; and, through LibreOffice, the same products as the same
// workbook saved as Excel 97 (BIFF8).
//
// LibreOffice reads Excel 95 files but no longer writes them, so the tests write them record by
// record (support/biff5_workbook.h) and let LibreOffice save each one as Excel 97.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "services/product_import.h"
#include "services/spreadsheet/workbook.h"
#include "support/biff5_workbook.h"
#include "support/file_bytes.h"
#include "support/spreadsheet_test_files.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

namespace sheets = services::spreadsheet;

// Texts as the code pages store them.
const std::string kNameGbk = "\xC3\xFB\xB3\xC6";                  // 名称 in 936
const std::string kSpecGbk = "\xB9\xE6\xB8\xF1\xD0\xCD\xBA\xC5";  // 规格型号 in 936
const std::string kScrewGbk = "\xC2\xDD\xCB\xBF\xB6\xA4";         // 螺丝钉 in 936
// The quoted parts are literal text in the code page, while y, m and d are the date codes. The
// reader therefore meets 8-bit text inside a number format too.
const std::string kDateFormatGbk =                                // yyyy"年"m"月"d"日" in 936
    "yyyy\"\xC4\xEA\"m\"\xD4\xC2\"d\"\xC8\xD5\"";
const std::string kJapaneseSjis =  // 日本語の品名 in 932
    "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\x69\x96\xBC";

// Returns "opened" for a workbook that was accepted, so a test expecting an error fails with a
// readable difference.
std::string open_error(const std::string& bytes) {
    auto workbook = sheets::open_workbook(bytes);
    if (workbook) return "opened";
    return workbook.error();
}

// The prefix "open: " separates a refusal of the whole file from an error that appears only when
// the sheet's cells are read.
std::string first_sheet_error(const std::string& bytes) {
    auto workbook = sheets::open_workbook(bytes);
    if (!workbook) return "open: " + workbook.error();
    auto range = (*workbook)->worksheet_range((*workbook)->sheet_names().at(0));
    return range ? std::string("no error") : range.error();
}

// Rows 0 to 5 each hold one group: texts, single numbers, a run of numbers, booleans with an
// error, formulas, and styled numbers. The expected table in ReadsTheTableOfCellCases follows the
// same positions, so the two must change together.
std::string sample_cells() {
    using namespace biff5;
    std::string c;
    c += label(0, 0, kNameGbk) + label(0, 1, kSpecGbk) + rich_label(0, 2, kScrewGbk);
    // The true flag marks a value stored in hundredths: 1250 must read as 12.5, the same as the
    // plain number in column 0.
    c += number(1, 0, 12.5) + rk(1, 1, rk_integer(42)) + rk(1, 2, rk_integer(1250, true));
    // One record fills three neighbouring cells, starting at column 0 and mixing integer and
    // floating forms.
    c += mulrk(2, 0, {rk_integer(1), rk_float(2.5), rk_integer(-3)});
    c += boolean(3, 0, true) + boolean(3, 1, false) + error(3, 2, 0x07);
    c += sum_formula(4, 0) + text_formula(4, 1) + boolean_formula(4, 2);
    // Only the style turns a number into a date or time. The last cell of this row has none and
    // must stay the number 5; it is also the only cell in column 3, which makes the sheet four
    // columns wide.
    c += number(5, 0, 45352, kDateStyle) + rk(5, 1, rk_integer(45352), kCustomStyle);
    c += number(5, 2, 0.5, kTimeStyle) + number(5, 3, 5);
    return c;
}

TEST(Biff5Reader, ReadsTheTableOfCellCases) {
    // The sheet names are stored in the code page as well, so they are found by their decoded
    // text. The second sheet shows that names keep their order and that cells are taken from the
    // sheet asked for.
    biff5::Book const book{936,
                           false,
                           kDateFormatGbk,
                           {{"\xB2\xFA\xC6\xB7", sample_cells()},             // 产品
                            {"\xB5\xDA\xB6\xFE", biff5::label(0, 0, "x")}}};  // 第二
    auto workbook = sheets::open_workbook(biff5::build(book));
    ASSERT_TRUE(workbook) << workbook.error();
    EXPECT_EQ((*workbook)->sheet_names(), (std::vector<std::string>{"产品", "第二"}));
    auto range = (*workbook)->worksheet_range("产品");
    ASSERT_TRUE(range) << range.error();
    EXPECT_EQ(range->height(), 6u);
    EXPECT_EQ(range->width(), 4u);
    const std::vector<CellCase> cells = {
        {0, 0, "text:名称"},   {0, 1, "text:规格型号"}, {0, 2, "text:螺丝钉"},
        {1, 0, "number:12.5"}, {1, 1, "number:42"},     {1, 2, "number:12.5"},
        {2, 0, "number:1"},    {2, 1, "number:2.5"},    {2, 2, "number:-3"},
        {3, 0, "bool:1"},      {3, 1, "bool:0"},        {3, 2, "error:#DIV/0!"},
        {4, 0, "number:3"},    {4, 1, "text:abc"},      {4, 2, "bool:1"},
        {5, 0, "datetime"},    {5, 1, "datetime"},      {5, 2, "datetime"},
        {5, 3, "number:5"},
    };
    for (auto const& c : cells)
        EXPECT_EQ(describe(cell_at(*range, c.row, c.column)), c.expected)
            << sheets::cell_name(c.row, c.column);
}

TEST(Biff5Reader, DecodesTextByTheWorkbookCodePage) {
    struct Case {
        std::uint16_t code_page;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {1252, "Caf\xE9 \x80", "Café €"},
        {936, kScrewGbk, "螺丝钉"},
        {932, kJapaneseSjis, "日本語の品名"},
        {932, "\xB6\xC0\xB6\xC5", "ｶﾀｶﾅ"},  // one-byte katakana
        {949, "\xC7\xD1\xB1\xB9\xBE\xEE", "한국어"},
        {950, "\xA4\xA4\xA4\xE5\xAB\x7E\xA6\x57", "中文品名"},
        {10000, "Caf\x8E \xA9", "Café ©"},  // Mac Roman
        {32768, "Caf\x8E", "Café"},         // Mac Roman by its older number
    };
    for (auto const& c : cases) {
        // The same bytes serve as sheet name and as label, so each page is checked on both ways
        // that text enters the reader.
        biff5::Book const book{c.code_page, false, "0", {{c.bytes, biff5::label(0, 0, c.bytes)}}};
        auto workbook = sheets::open_workbook(biff5::build(book));
        ASSERT_TRUE(workbook) << c.code_page << ": " << workbook.error();
        EXPECT_EQ((*workbook)->sheet_names(), std::vector<std::string>{c.text}) << c.code_page;
        // The lookup uses the decoded name; a wrongly decoded one would already fail here.
        auto range = (*workbook)->worksheet_range(c.text);
        ASSERT_TRUE(range) << range.error();
        EXPECT_EQ(describe(cell_at(*range, 0, 0)), "text:" + c.text) << c.code_page;
    }
}

// 2024-03-01 is day 45352 of the 1900 date system and day 43890 of the 1904 one.
TEST(Biff5Reader, ReadsDatesOfBothDateSystemsAsTheSameDay) {
    // The two serials differ by 1462 days, the distance between the start points of the systems.
    // The reader has to add 1462 to the 1904 serial, so that 43890 also comes out as 45352.
    for (auto const& [dates_1904, serial] : {std::pair{false, 45352.0}, std::pair{true, 43890.0}}) {
        // Column 0 has the ready-made date style, column 1 no style, and column 2 the book's own
        // format with half a day added, which is noon.
        std::string const cells = biff5::number(0, 0, serial, biff5::kDateStyle) +
                                  biff5::number(0, 1, serial) +
                                  biff5::number(0, 2, serial + 0.5, biff5::kCustomStyle);
        auto workbook = sheets::open_workbook(
            biff5::build({1252, dates_1904, "yyyy-mm-dd hh:mm", {{"S", cells}}}));
        ASSERT_TRUE(workbook) << workbook.error();
        auto range = (*workbook)->worksheet_range("S");
        ASSERT_TRUE(range) << range.error();
        EXPECT_EQ(range->at(0, 0), (sheets::Cell{sheets::DateTime{45352}})) << dates_1904;
        EXPECT_EQ(range->at(0, 2), (sheets::Cell{sheets::DateTime{45352.5}})) << dates_1904;
        // A plain number is no date and keeps its value.
        EXPECT_EQ(describe(range->at(0, 1)), "number:" + services::plain_decimal_text(serial));
    }
}

TEST(Biff5Reader, RefusesWhatItCannotRead) {
    biff5::Book encrypted{1252, false, "0", {{"S", biff5::label(0, 0, "x")}}};
    encrypted.encrypted = true;
    biff5::Book unknown_page{55555, false, "0", {{"S", biff5::label(0, 0, "x")}}};

    std::string excel4 = biff5::stream({1252, false, "0", {{"S", ""}}});
    // Offset 4 skips the record header, two bytes of type and two of length. The rest remains a
    // valid BIFF5 stream, so the version alone causes the refusal.
    excel4.replace(4, 2, u16_bytes(0x0400));  // the BOF's version
    // This older form is a bare run of records with no compound file around it: type 0x0009,
    // length 4, then two 16-bit fields. The reader has to recognise it by its first record.
    std::string biff2_file;
    put_u16(biff2_file, 0x0009);
    put_u16(biff2_file, 4);
    put_u16(biff2_file, 0x0002);
    put_u16(biff2_file, 0x0010);
    biff2_file += biff5::label(0, 0, "x");
    // One opening record with a body of six zero bytes is enough to be recognised as an old file.
    std::string biff4_file = biff5::record(0x0409, std::string(6, '\0'));

    EXPECT_EQ(open_error(biff5::build(encrypted)), "the workbook is encrypted");
    EXPECT_EQ(open_error(biff5::build(unknown_page)), "code page 55555 is not supported");
    // Only the part naming the readable versions is compared, so the rest of the message may
    // change freely.
    EXPECT_NE(open_error(build_compound_file(excel4, u"Book")).find("BIFF5 and BIFF8"),
              std::string::npos);
    for (auto const& old : {biff2_file, biff4_file})
        EXPECT_NE(open_error(old).find("BIFF2 to BIFF4"), std::string::npos) << open_error(old);
    // The import answers an old workbook with a 400 that names the reader's reason.
    auto const refused = services::read_import_file("old.xls", biff2_file);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 400u);
    // The reader's reason follows the import's own prefix unchanged, so it is taken from
    // open_error rather than written out again.
    EXPECT_EQ(refused.error().message, "无法解析 Excel: " + open_error(biff2_file));

    // The limits of every workbook hold here too: BIFF5 columns go past the sheet's 16384.
    EXPECT_NE(
        first_sheet_error(biff5::build({1252, false, "0", {{"S", biff5::label(0, 20000, "x")}}}))
            .find("lies beyond the sheet's limits"),
        std::string::npos);

    // A label whose count runs past its record.
    std::string const cells =
        biff5::record(biff5::kLabel, biff5::address(0, 0, 0) + u16_bytes(40) + "short");
    std::string const stream = biff5::stream({1252, false, "0", {{"S", cells}}});
    // The cells lie just before the closing record of the only sheet, so their start is the stream
    // size less both lengths. The offset counts within the stream, not within the compound file
    // wrapped around it.
    std::size_t const offset = stream.size() - biff5::eof().size() - cells.size();
    // The label claims 40 characters but only the five of "short" follow. The count must be
    // checked against the record before the text is read.
    EXPECT_EQ(first_sheet_error(build_compound_file(stream, u"Book")),
              "record at offset " + std::to_string(offset) + ": damaged LABEL record");
}

// --- The same workbooks saved as Excel 97 by LibreOffice ------------------------------------

using Product = std::array<std::string, services::kProductCells>;

// Keeps the row count reported by the reader beside the products, so the tests can compare both.
struct Imported {
    std::vector<Product> products;
    std::size_t data_rows = 0;
};

// On a refused file it records the failure and returns no products, so callers that compare two
// imports also check that the list is not empty.
Imported import_xls(const std::string& bytes) {
    auto rows = services::read_import_file("products.xls", bytes);
    EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
    Imported out;
    if (!rows) return out;
    out.data_rows = rows->data_rows();
    auto cursor = rows->cursor();
    while (auto const cells = cursor.next()) {
        Product product;
        // Each cell is copied into its own string, so the products do not depend on the cursor or
        // the rows after the return.
        for (std::size_t i = 0; i < product.size(); ++i) product[i] = std::string((*cells)[i]);
        out.products.push_back(product);
    }
    return out;
}

// Every cell of the first sheet as "B3 text:...", and the sheet names.
std::vector<std::string> described(const std::string& bytes) {
    auto workbook = sheets::open_workbook(bytes);
    EXPECT_TRUE(workbook) << workbook.error();
    if (!workbook) return {};
    // The names come first, so a difference in sheet names shows up even when all cells agree.
    std::vector<std::string> out = (*workbook)->sheet_names();
    auto range = (*workbook)->worksheet_range(out.at(0));
    EXPECT_TRUE(range) << range.error();
    if (!range) return out;
    for (auto const& cell : range->cells()) {
        std::string text = sheets::cell_name(cell.row, cell.column) + " " + describe(cell.value);
        // A date's serial too: the same day must come out of either date system.
        if (auto const* date = std::get_if<sheets::DateTime>(&cell.value))
            text.append(" ").append(std::to_string(date->serial));
        // The cell name is part of the text, so a value that moved to another cell counts as a
        // difference.
        out.push_back(text);
    }
    return out;
}

// Asks the shell whether soffice is on the PATH; exit status 0 means that it was found.
bool have_soffice() {
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// The single quotes keep a path with spaces as one word on the soffice command line.
std::string quoted(const std::filesystem::path& path) {
    std::string text = "'";
    text.append(path.string()).append("'");
    return text;
}

// A product list: header row in column B, data rows, a second sheet that is not read.
biff5::Book product_book(std::uint16_t code_page, bool dates_1904,
                         const std::vector<std::string>& names) {
    using namespace biff5;
    // Row and column numbers start at 0, so this header lies in row 2 of the sheet and starts at
    // column B. Row 1 and column A stay empty, and the import has to find the table at this
    // offset.
    std::string c = label(1, 1, code_page == 936 ? kNameGbk : "Name") +
                    label(1, 2, code_page == 936 ? kSpecGbk : "Spec") + label(1, 3, "HS") +
                    label(1, 5, "Price") + label(1, 7, "Gross") + label(1, 8, "Net");
    // Data starts right under the header. The row number also enters the price and the date below,
    // which makes them differ from line to line.
    std::uint16_t row = 2;
    for (auto const& name : names) {
        // 7318150000 does not fit in 32 bits and is stored as a floating number; the import must
        // still print it with all its digits and no exponent.
        c += label(row, 1, name) + rich_label(row, 2, "M6") + number(row, 3, 7318150000.0);
        c += label(row, 4, code_page == 936 ? "\xB8\xF6" : "pcs");  // 个
        c += number(row, 5, 0.35 + row) + label(row, 6, "USD");
        // 125 hundredths give 1.25 in column 7; the run then fills columns 8 and 9 with 1 and 2.5.
        c += rk(row, 7, rk_integer(125, true)) + mulrk(row, 8, {rk_integer(1), rk_float(2.5)});
        // Column 10 is the tenth from column B and so the last cell of a product. The import is
        // expected to leave a date there empty.
        c += number(row, 10, 45352 + row, kDateStyle);
        ++row;
    }
    // The formula's result 3 lands in the price column, and the date in column 6 again becomes an
    // empty text.
    c += label(row, 1, "formula") + sum_formula(row, 5) + number(row, 6, 45000, kCustomStyle);
    c += boolean(row, 7, true) + boolean(row, 8, false) + boolean_formula(row, 9);
    ++row;
    // Puts a number where a name is expected, a value small enough to tempt a writer into an
    // exponent, and a time in the price column.
    c += rk(row, 1, rk_integer(42)) + number(row, 4, 1e-7) + number(row, 5, 0.5, kTimeStyle);
    std::string const format = code_page == 936 ? kDateFormatGbk : "yyyy-mm-dd";
    return Book{code_page,
                dates_1904,
                format,
                {{code_page == 936 ? "\xB2\xFA\xC6\xB7" : "Products", c},
                 {"Second", label(0, 0, "never read")}}};
}

// Builds each product list as Excel 95, lets LibreOffice save it as Excel 97 and as xlsx, then
// compares what is read from the forms. Building the book, converting it and reading it back must
// all succeed before the comparisons mean anything.
TEST(Biff5Reader, GivesTheProductsOfTheSameWorkbookSavedAsExcel97) {
    if (!have_soffice()) GTEST_SKIP() << "soffice is not installed (scripts/setup.sh)";
    struct Case {
        const char* file;
        biff5::Book book;
    };
    // Apart from the 936 list, headers and units are plain ASCII, so the product names are what
    // exercises the code page. The 1904 entry tests dates instead.
    const std::vector<Case> cases = {
        {"chinese_936.xls", product_book(936, false, {kScrewGbk, "\xC2\xDD\xC4\xB8"})},  // 螺母
        {"japanese_932.xls", product_book(932, false, {kJapaneseSjis, "\xB6\xC0\xB6\xC5"})},
        {"korean_949.xls", product_book(949, false, {"\xC7\xD1\xB1\xB9\xBE\xEE"})},
        {"big5_950.xls", product_book(950, false, {"\xA4\xA4\xA4\xE5\xAB\x7E\xA6\x57"})},
        {"latin_1252.xls", product_book(1252, false, {"Caf\xE9", "Gr\xFC\xDF"})},
        {"mac_roman.xls", product_book(10000, false, {"Caf\x8E"})},
        {"dates_1904.xls", product_book(1252, true, {"Widget"})},
    };

    TempDir const dir;
    // All input paths are collected first, so a single soffice run converts every file to one
    // format.
    std::string inputs;
    for (auto const& c : cases) {
        auto const path = dir.path() / c.file;
        write_file(path, biff5::build(c.book));
        inputs.append(" ").append(quoted(path));
    }
    // A private profile keeps the run independent of any user's LibreOffice settings.
    auto const out = dir.path() / "excel97";
    std::string const convert = "HOME=" + quoted(dir.path()) +
                                " soffice --headless --norestore --nologo "
                                "'-env:UserInstallation=file://" +
                                (dir.path() / "profile").string() +
                                "' --convert-to 'xls:MS Excel 97' --outdir " + quoted(out) +
                                inputs + " >" + quoted(dir.path() / "soffice.log") + " 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0) << read_file(dir.path() / "soffice.log");
    // As xlsx too, whose readers know the 1904 date system in their own way.
    auto const out_xlsx = dir.path() / "xlsx";
    // Runs with the same profile after the first conversion has ended. The log is overwritten, so
    // a failure shows the output of this run.
    std::string const convert_xlsx = "HOME=" + quoted(dir.path()) +
                                     " soffice --headless --norestore --nologo "
                                     "'-env:UserInstallation=file://" +
                                     (dir.path() / "profile").string() +
                                     "' --convert-to xlsx --outdir " + quoted(out_xlsx) + inputs +
                                     " >" + quoted(dir.path() / "soffice.log") + " 2>&1";
    ASSERT_EQ(std::system(convert_xlsx.c_str()), 0) << read_file(dir.path() / "soffice.log");

    for (auto const& c : cases) {
        std::string const biff5_bytes = biff5::build(c.book);
        std::string const biff8_bytes = read_file(out / c.file);
        ASSERT_FALSE(biff8_bytes.empty())
            << c.file << ": " << read_file(dir.path() / "soffice.log");
        // LibreOffice keeps the base name and changes the extension, so dates_1904.xls is looked
        // up as dates_1904.xlsx.
        std::string const xlsx_bytes =
            read_file(out_xlsx / std::filesystem::path(c.file).replace_extension(".xlsx"));
        ASSERT_FALSE(xlsx_bytes.empty()) << c.file;
        // This compares every cell, dates with their serials, before the imports below compare
        // products. A date that the import leaves empty would otherwise hide a difference.
        EXPECT_EQ(described(biff5_bytes), described(biff8_bytes)) << c.file;
        EXPECT_EQ(described(biff5_bytes), described(xlsx_bytes)) << c.file;
        Imported const old_form = import_xls(biff5_bytes);
        Imported const new_form = import_xls(biff8_bytes);
        EXPECT_EQ(old_form.products, new_form.products) << c.file;
        EXPECT_EQ(old_form.data_rows, new_form.data_rows) << c.file;
        // Two empty lists would pass the comparisons above, so at least one product is required.
        EXPECT_FALSE(old_form.products.empty()) << c.file;
    }

    // What the Chinese list holds, column B onwards, with its header row dropped.
    Imported const chinese = import_xls(biff5::build(cases[0].book));
    // Two named products, the formula line and the number line make four; the header and the sheet
    // "Second" add nothing.
    ASSERT_EQ(chinese.products.size(), 4u);
    // The price is 0.35 + 2, since the first data row has number 2. The last text is empty because
    // that cell holds a date.
    EXPECT_EQ(chinese.products[0],
              (Product{"螺丝钉", "M6", "7318150000", "个", "2.35", "USD", "1.25", "1", "2.5", ""}));
    // Booleans import as 1 and 0, including the result of the boolean formula in the third place
    // from the end of the filled cells.
    EXPECT_EQ(chinese.products[2], (Product{"formula", "", "", "", "3", "", "1", "0", "1", ""}));
    // 1e-7 must be written out in plain decimals, and the time in the price column is dropped like
    // a date.
    EXPECT_EQ(chinese.products[3], (Product{"42", "", "", "0.0000001", "", "", "", "", "", ""}));
    EXPECT_EQ(chinese.data_rows, 4u);
}

}  // namespace
}  // namespace zv::test
