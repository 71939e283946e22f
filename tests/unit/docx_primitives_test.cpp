/*
 * Checks the building blocks of the document XML from the inside out: escaped text and runs,
 * paragraphs, column widths, then whole tables. Most expectations are exact strings, so the order
 * of elements and attributes counts as well as their content. The table tests assemble theirs from
 * table_start and cell, with the column widths written out as numbers so that they do not come
 * from the code under test.
 */
#include <gtest/gtest.h>

#include "services/docx/primitives.h"
#include "services/docx/tables.h"
#include "services/docx/xml_text.h"

namespace zv::test {
using namespace zv::services;
using namespace zv::services::docx;
namespace {

// Sits inside the properties of every table expected here, and holds the cell margins as well as
// the borders.
constexpr char kBorders[] =
    "<w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "</w:tblBorders>"
    "<w:tblCellMar><w:top w:w=\"40\" w:type=\"dxa\"/><w:left w:w=\"100\" w:type=\"dxa\"/>"
    "<w:bottom w:w=\"40\" w:type=\"dxa\"/><w:right w:w=\"100\" w:type=\"dxa\"/></w:tblCellMar>";

// Gives everything from the opening tag to the end of the grid; the caller adds the rows and the
// closing tag.
std::string table_start(std::string_view total, std::initializer_list<std::string_view> cols) {
    std::string out = "<w:tbl><w:tblPr><w:tblW w:w=\"" + std::string(total) +
                      "\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>" + kBorders +
                      "</w:tblPr><w:tblGrid>";
    for (std::string_view const col : cols) out += "<w:gridCol w:w=\"" + std::string(col) + "\"/>";
    return out + "</w:tblGrid>";
}

// The two extras stand on either side of vAlign because the comparison is exact: a gridSpan goes
// before it, noWrap after it.
std::string cell(std::string_view width, std::string_view extra_before,
                 std::string_view extra_after, std::string_view paragraph) {
    return "<w:tc><w:tcPr><w:tcW w:w=\"" + std::string(width) + "\" w:type=\"dxa\"/>" +
           std::string(extra_before) + "<w:vAlign w:val=\"center\"/>" + std::string(extra_after) +
           "</w:tcPr>" + std::string(paragraph) + "</w:tc>";
}

TEST(DocxPrimitives, RunsSplitLinesAndEscapeText) {
    // The carriage return disappears and the newline becomes a run of its own holding a break.
    // Size 0 writes no size, and without bold either, the run has no properties element.
    EXPECT_EQ(runs_xml("A & B <C>\r\nD", false, 0),
              "<w:r><w:t xml:space=\"preserve\">A &amp; B &lt;C&gt;</w:t></w:r>"
              "<w:r><w:br/></w:r>"
              "<w:r><w:t xml:space=\"preserve\">D</w:t></w:r>");
    EXPECT_EQ(runs_xml("", true, 16),
              "<w:r><w:rPr><w:b/><w:sz w:val=\"16\"/><w:szCs w:val=\"16\"/></w:rPr>"
              "<w:t xml:space=\"preserve\"></w:t></w:r>");
    // A lone newline separates two empty lines, so an empty text run stands on both sides of the
    // break. The break itself carries no formatting.
    EXPECT_EQ(runs_xml("\n", false, 20),
              "<w:r><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>"
              "<w:t xml:space=\"preserve\"></w:t></w:r><w:r><w:br/></w:r>"
              "<w:r><w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>"
              "<w:t xml:space=\"preserve\"></w:t></w:r>");
}

TEST(DocxPrimitives, EscapingDropsWhatXmlCannotHold) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Control characters are dropped, except that a tab becomes a character reference. The
    // explicit length 7 is needed because the literal contains a zero byte, at which the string
    // would otherwise end. Encoded surrogates and malformed UTF-8 vanish while their neighbours
    // stay: the space after the broken \xC3 survives, so "bad" and "end" keep five spaces between
    // them.
    for (Case const& c : {
             Case{"\"quoted\" 'single'\ttab", "&quot;quoted&quot; &apos;single&apos;&#9;tab"},
             Case{std::string("a\x01\x1F\rb\0c", 7), "abc"},
             Case{"keep \x7F and \xC2\x85 and 中文 and \xF0\x9F\x98\x80",
                  "keep \x7F and \xC2\x85 and 中文 and \xF0\x9F\x98\x80"},
             Case{"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
             Case{"lone \xED\xA0\x80 high, \xED\xBF\xBF low", "lone  high,  low"},
             Case{"bad \xC3 \x80 \xC0\xAF \xF8\x88\x80\x80\x80 end", "bad     end"},
         })
        EXPECT_EQ(escaped_text(c.text), c.escaped) << c.text;
}

TEST(DocxPrimitives, Paragraphs) {
    EXPECT_EQ(empty_paragraph_xml(),
              "<w:p><w:pPr></w:pPr><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p>");
    EXPECT_EQ(paragraph_xml("Title", true, true, 30),
              "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/>"
              "<w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/></w:rPr>"
              "<w:t xml:space=\"preserve\">Title</w:t></w:r></w:p>");
    EXPECT_EQ(cell_paragraph_xml({{"Date:", true}, {" 2026-02-14", false}}, 0),
              "<w:p><w:pPr></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
              "<w:t xml:space=\"preserve\">Date:</w:t></w:r>"
              "<w:r><w:t xml:space=\"preserve\"> 2026-02-14</w:t></w:r></w:p>");
    // No runs leave a paragraph without any run, whereas empty_paragraph_xml writes one with empty
    // text.
    EXPECT_EQ(cell_paragraph_xml({}, 16), "<w:p><w:pPr></w:pPr></w:p>");
}

TEST(DocxPrimitives, ColumnWidths) {
    PageState const portrait;
    // The second field is the text size in half-points, so 16 means 8 point.
    PageState const landscape{kLandscapeTableWidth, 16};
    struct Case {
        PageState page;
        Weights weights;
        std::size_t columns;
        std::vector<std::uint32_t> widths;
        std::uint32_t total;
    };
    // A column gets its share of the width rounded down, and the last takes what remains. For
    // weights 15, 35, 15, 35 of 9638 that is 1445, 3373, 1445, then 9638 - 6263 = 3375. A wrong
    // number of weights or a zero sum gives equal shares. No column falls below 1, so five columns
    // on a width of 3 come to a total of 5, more than the page has.
    for (Case const& c : {
             Case{portrait, {15, 35, 15, 35}, 4, {1445, 3373, 1445, 3375}, 9638},
             Case{portrait, {1, 2, 3}, 4, {2409, 2409, 2409, 2411}, 9638},  // wrong count
             Case{portrait, {0, 0}, 2, {4819, 4819}, 9638},                 // zero sum
             Case{portrait, {1, 100000}, 2, {1, 9637}, 9638},               // share below 1
             Case{portrait,
                  {6, 30, 14, 8, 8, 17, 17},
                  7,
                  {578, 2891, 1349, 771, 771, 1638, 1640},
                  9638},
             Case{landscape,
                  {4, 11, 21, 11, 15, 9, 12, 11, 6},
                  9,
                  {582, 1602, 3059, 1602, 2185, 1311, 1748, 1602, 879},
                  14570},
             Case{landscape, Weights(6, 1), 6, {2428, 2428, 2428, 2428, 2428, 2430}, 14570},
             Case{PageState{3, 0}, {1, 1, 1, 1, 1}, 5, {1, 1, 1, 1, 1}, 5},  // minimum 1 each
         }) {
        ColumnWidths const result = column_widths(c.page, c.weights, c.columns);
        EXPECT_EQ(result.widths, c.widths);
        EXPECT_EQ(result.total, c.total);
    }
}

TEST(DocxTables, TableXmlPadsShortRows) {
    PageState const page;
    std::string const expected =
        table_start("9638", {"4819", "4819"}) + "<w:tr>" +
        cell("4819", "", "",
             "<w:p><w:pPr></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
             "<w:t xml:space=\"preserve\">Seller</w:t></w:r></w:p>") +
        cell("4819", "", "",
             "<w:p><w:pPr></w:pPr><w:r><w:t xml:space=\"preserve\">ACME</w:t></w:r></w:p>") +
        "</w:tr><w:tr>" +
        cell("4819", "", "",
             "<w:p><w:pPr></w:pPr><w:r><w:t xml:space=\"preserve\">x</w:t></w:r></w:p>") +
        cell("4819", "", "", "<w:p><w:pPr></w:pPr></w:p>") + "</w:tr></w:tbl>";
    // The second row has one cell for two columns. The missing one is filled with a paragraph that
    // has no run.
    EXPECT_EQ(table_xml(page, {{single_bold_run("Seller"), single_run("ACME")}, {single_run("x")}},
                        {50, 50}),
              expected);
    // A table without rows produces no XML at all, not an empty table element.
    EXPECT_EQ(table_xml(page, {}, {50, 50}), "");
    EXPECT_EQ(text_table_xml(page, {}, {50, 50}), "");
    EXPECT_EQ(table_xml_sized(page, {}, 1, {50, 50}), "");
}

TEST(DocxTables, TextTableBoldsHeaderAndTotalLabel) {
    PageState const page;
    // The first row is bold throughout; in later rows the cell "TOTAL" is bold but the figure
    // beside it is not.
    std::string const xml =
        text_table_xml(page, {{"NO.", "NAME"}, {"1", "Mug"}, {"TOTAL", "9"}}, {1, 1});
    auto const bold = [](std::string_view text) {
        return "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + std::string(text) +
               "</w:t></w:r>";
    };
    // Text follows the run's opening tag directly here, so this cannot match inside a bold run,
    // which has its properties in between.
    auto const plain = [](std::string_view text) {
        return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
    };
    EXPECT_NE(xml.find(bold("NO.")), std::string::npos);
    EXPECT_NE(xml.find(bold("NAME")), std::string::npos);
    EXPECT_NE(xml.find(plain("1")), std::string::npos);
    EXPECT_NE(xml.find(plain("Mug")), std::string::npos);
    EXPECT_NE(xml.find(bold("TOTAL")), std::string::npos);
    EXPECT_NE(xml.find(plain("9")), std::string::npos);
}

TEST(DocxTables, SizedTableHeaderRows) {
    PageState const page{kLandscapeTableWidth, 16};
    std::string const size = "<w:sz w:val=\"16\"/><w:szCs w:val=\"16\"/>";
    std::string const expected =
        table_start("14570", {"7285", "7285"}) + "<w:tr>" +
        cell("7285", "", "<w:noWrap/>",
             "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/>" + size +
                 "</w:rPr><w:t xml:space=\"preserve\">项号</w:t></w:r></w:p>") +
        cell("7285", "", "<w:noWrap/>",
             "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/>" + size +
                 "</w:rPr><w:t xml:space=\"preserve\"></w:t></w:r></w:p>") +
        "</w:tr><w:tr>" +
        cell("7285", "", "",
             "<w:p><w:pPr></w:pPr><w:r><w:rPr>" + size +
                 "</w:rPr><w:t xml:space=\"preserve\">1</w:t></w:r></w:p>") +
        cell("7285", "", "",
             "<w:p><w:pPr></w:pPr><w:r><w:rPr>" + size +
                 "</w:rPr><w:t xml:space=\"preserve\">2</w:t></w:r></w:p>") +
        "</w:tr></w:tbl>";
    EXPECT_EQ(table_xml_sized(page, {{"项号"}, {"1", "2"}}, 1, {1, 1}), expected);
}

TEST(DocxTables, SpannedCells) {
    PageState const page;
    // A span of 0 counts as 1, so the first row covers 3 + 1 = 4 columns. The cell spanning three
    // is as wide as they are together, 3 * 2409 = 7227, and the last column keeps its 2411. The
    // flag on "B" makes it centred and bold. The second row covers one column and is not padded.
    SpannedRows const rows = {
        {{"A", 3, false}, {"B", 0, true}},
        {{"C\nD", 1, false}},
    };
    EXPECT_EQ(row_span_total(rows[0]), 4u);
    std::string const expected =
        table_start("9638", {"2409", "2409", "2409", "2411"}) + "<w:tr>" +
        cell("7227", "<w:gridSpan w:val=\"3\"/>", "",
             "<w:p><w:pPr></w:pPr><w:r><w:t xml:space=\"preserve\">A</w:t></w:r></w:p>") +
        cell("2411", "", "",
             "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
             "<w:t xml:space=\"preserve\">B</w:t></w:r></w:p>") +
        "</w:tr><w:tr>" +
        cell("2409", "", "",
             "<w:p><w:pPr></w:pPr><w:r><w:t xml:space=\"preserve\">C</w:t></w:r>"
             "<w:r><w:br/></w:r><w:r><w:t xml:space=\"preserve\">D</w:t></w:r></w:p>") +
        "</w:tr></w:tbl>";
    EXPECT_EQ(table_xml_spanned(page, rows, Weights(4, 1)), expected);
}

}  // namespace
}  // namespace zv::test
