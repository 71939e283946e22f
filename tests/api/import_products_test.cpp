// POST /api/products/import through the real server: the form, the formats, the workbooks
// LibreOffice writes, the size limit, and files that must be refused without storing anything.

#include <gtest/gtest.h>

#include "api/upload_test_support.h"
#include "support/biff5_workbook.h"
#include "support/spreadsheet_test_files.h"

namespace zv::test {
namespace {

constexpr char kImport[] = "/api/products/import";
// 10,485,760 bytes, the largest file accepted; one byte more is refused.
constexpr std::size_t kTenMiB = 10 * 1024 * 1024;

// Sends a single part named "file". The file name matters, since its extension decides whether the
// import accepts the file at all.
HttpResult import_file(TestServer& server, const std::string& file_name, const std::string& data) {
    return post_form(server, kImport, {{"file", data, file_name}});
}

// Ordered by id, so a comparison also checks that rows were stored in file order.
Json product_names(TestServer& server) {
    Json names = Json::array();
    for (auto const& row : query_rows(server, "SELECT name FROM products ORDER BY id"))
        names.push_back(row["name"]);
    return names;
}

TEST(ImportProductsApi, ImportsACsvFileBehindItsHeaderRow) {
    TestServer server;
    auto r = import_file(server, "products.csv",
                         "名称,规格型号,HS编码\nBolt,M8,7318\n\"Nut, hex\",M8,7318\n");
    // The header line is neither imported nor counted as skipped, and the quoted field keeps its
    // comma.
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.body, R"({"code":0,"data":{"imported":2,"skipped":0},"message":"ok"})");
    EXPECT_EQ(product_names(server), (Json{"Bolt", "Nut, hex"}));

    // Importing the same file again stores every product again.
    r = import_file(server, "products.csv", "名称\nBolt\n,no name\n");
    ASSERT_EQ(r.status, 200u) << r.body;
    // The second data row has an empty name, so it is skipped and counted without failing the
    // file.
    EXPECT_EQ(r.json()["data"], (Json{{"imported", 1}, {"skipped", 1}}));
    EXPECT_EQ(product_names(server), (Json{"Bolt", "Nut, hex", "Bolt"}));
}

TEST(ImportProductsApi, TakesTheLastFilePartAndIgnoresTheOthers) {
    TestServer server;
    // Only the last part counts. The first "file" would be refused if it were parsed, and "File"
    // with a capital is a different name. The single line "Last" is no header, so it is imported
    // as a product instead of being dropped.
    auto r = post_form(server, kImport,
                       {{"note", "ignored"},
                        {"file", "not a workbook", "first.xlsx"},
                        {"File", "A\n", "case.csv"},
                        {"file", "Last\n", "last.csv"}});
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(product_names(server), (Json{"Last"}));
}

// The same sheet as xlsx, as xls, and as ods under a name ending in .xls: the first sheet only,
// its header row dropped, column B mapped to the name.
TEST(ImportProductsApi, ImportsTheWorkbooksLibreOfficeWrites) {
    for (auto const& [fixture, name] :
         {std::pair{"cells.xlsx", "data.XLSX"}, std::pair{"cells.xls", "data.xls"},
          std::pair{"cells.ods", "opendocument.xls"}}) {
        // A new server for each format, so the four rows and their order are compared from an
        // empty table every time.
        TestServer server;
        // The extension check ignores case, as data.XLSX shows. The OpenDocument bytes are read
        // under a name ending in .xls, while the same fixture named data.ods is refused further
        // down.
        auto r = import_file(server, name, read_fixture(std::string("import/") + fixture));
        ASSERT_EQ(r.status, 200u) << fixture << ": " << r.body;
        EXPECT_EQ(r.json()["data"], (Json{{"imported", 4}, {"skipped", 0}})) << fixture;
        auto const rows = query_rows(
            server,
            "SELECT name, spec_model, hs_code, unit, unit_price, currency, gross_weight, "
            "net_weight, volume, packing FROM products ORDER BY id");
        ASSERT_EQ(rows.size(), 4u) << fixture;
        // Text as text, numbers in plain decimal form, booleans as 1 and 0, dates, times and
        // errors empty; number columns read that text.
        EXPECT_EQ(rows[0], (Json{{"name", "Widget"},
                                 {"spec_model", "12.5"},
                                 {"hs_code", "3"},
                                 {"unit", "0.0000001"},
                                 {"unit_price", 1.0},
                                 {"currency", ""},
                                 {"gross_weight", 0.0},
                                 {"net_weight", 0.0},
                                 {"volume", 0.0},
                                 {"packing", "42"}}))
            << fixture;
        EXPECT_EQ(rows[1]["name"], "line1\nline2") << fixture;
        EXPECT_EQ(rows[1]["spec_model"], "padded") << fixture;
        EXPECT_EQ(rows[1]["hs_code"], "-42") << fixture;
        // 10 to the power 20 does not fit a 64-bit integer, and it still has to appear in full
        // digits, without an exponent.
        EXPECT_EQ(rows[1]["unit"], "100000000000000000000") << fixture;
        // A text column keeps the grouping comma as written, while the numeric column gross_weight
        // holds the plain number 1200.5.
        EXPECT_EQ(rows[1]["currency"], "1,200.50") << fixture;
        EXPECT_EQ(rows[1]["gross_weight"], 1200.5) << fixture;
        EXPECT_EQ(rows[2]["name"], "merged") << fixture;
        EXPECT_EQ(rows[2]["hs_code"], "after") << fixture;
        EXPECT_EQ(rows[3]["spec_model"], "rep") << fixture;
        EXPECT_EQ(product_names(server), (Json{"Widget", "line1\nline2", "merged", "rep"}));
    }
}

// Rows go in batches; a file of two full batches and a rest keeps every row, in file order.
TEST(ImportProductsApi, BatchesKeepEveryRowInFileOrder) {
    TestServer server;
    std::string csv = "名称,规格,HS,单位,单价\n";
    Json expected = Json::array();
    // 131 rows, so batches of 64, 64 and 3. An error in the short last batch would show in the
    // names or in the count.
    for (int i = 0; i < 64 * 2 + 3; ++i) {
        std::string const number = std::to_string(i);
        std::string name = "P";
        name += number;
        // Each price carries the row number, 130.5 for P130, so a value that slipped into another
        // row could be noticed.
        csv += name + ",s,h,u," + number + ".5\n";
        expected.push_back(name);
    }
    // A row without a name after the last product: it adds 1 to skipped and leaves the 131
    // products as they are.
    csv += ",skipped\n";
    auto r = import_file(server, "many.csv", csv);
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"], (Json{{"imported", 131}, {"skipped", 1}}));
    EXPECT_EQ(product_names(server), expected);
    // Looks at the very last product, which belongs to the short batch, to check its other columns
    // and not just its name.
    auto const last =
        query_rows(server, "SELECT unit_price, spec_model FROM products WHERE name = 'P130'");
    EXPECT_EQ(last[0]["unit_price"], 130.5);
    EXPECT_EQ(last[0]["spec_model"], "s");
}

// An Excel 95 workbook in the simplified Chinese code page: header row 名称, 单价 in column B.
TEST(ImportProductsApi, ImportsExcel95Workbooks) {
    using namespace biff5;
    // Rows and columns count from 0: names sit in column 1 and prices in column 5. The two prices
    // are stored as different record kinds, a floating-point NUMBER and a packed RK integer, so
    // both ways of reading a number are covered.
    std::string const cells = label(0, 1, "\xC3\xFB\xB3\xC6") + label(0, 5, "\xB5\xA5\xBC\xDB") +
                              label(1, 1, "\xC2\xDD\xCB\xBF\xB6\xA4") + number(1, 5, 0.35) +
                              label(2, 1, "\xC2\xDD\xC4\xB8") + rk(2, 5, rk_integer(12));
    TestServer server;
    // The second sheet holds the text "never", which must not turn up among the products, since
    // only the first sheet is imported.
    auto r = import_file(server, "old.xls",
                         build({936, false, "0", {{"S", cells}, {"T", label(0, 0, "never")}}}));
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"], (Json{{"imported", 2}, {"skipped", 0}}));
    auto const rows = query_rows(server, "SELECT name, unit_price FROM products ORDER BY id");
    EXPECT_EQ(rows, (Json{{{"name", "螺丝钉"}, {"unit_price", 0.35}},
                          {{"name", "螺母"}, {"unit_price", 12.0}}}));
}

TEST(ImportProductsApi, AcceptsAFileOfExactlyTenMebibytes) {
    TestServer server;
    // One row with the name A and a second column of x that fills the file up to exactly the
    // limit. The request itself is longer because of the multipart framing, so the limit is
    // measured on the file and not on the whole body.
    std::string data = "A,";
    data.resize(kTenMiB, 'x');
    auto r = import_file(server, "big.csv", data);
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"]["imported"], 1);

    // A single further byte tips it over. The product of the first upload remains the only one.
    data += 'x';
    r = import_file(server, "big.csv", data);
    EXPECT_EQ(r.status, 400u);
    EXPECT_EQ(r.body, R"({"code":400,"data":null,"message":"文件不能超过 10MB"})");
    EXPECT_EQ(product_names(server), (Json{"A"}));
}

// Every file that cannot be imported gets its 400 (500 for a failing insert) and stores nothing.
TEST(ImportProductsApi, RefusesFilesItCannotImportAndStoresNothing) {
    // The sheet has one ordinary cell, but 17 MiB of blanks (17 << 20 is 17,825,792 bytes) go into
    // the workbook beside it. The import has to refuse it rather than store the product A.
    std::string const bomb =
        build_xlsx({{{"S", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>)"}},
                    "",
                    std::string(17u << 20, ' ')});
    // Only two cells, but at opposite corners of the largest xlsx sheet. The range they span has
    // 1,048,576 × 16,384 cells, about 17 billion, so a reader that allocated the whole grid would
    // run out of memory.
    std::string const far_corner =
        build_xlsx({{{"S", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>)"
                           R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)"}},
                    "",
                    ""});
    // Reaches the same 17 billion cells through repeat counts: one cell repeated across 16,384
    // columns, in one row repeated 1,048,576 times.
    std::string const repeats = build_ods(
        R"(<table:table table:name="S"><table:table-row table:number-rows-repeated="1048576">)"
        R"(<table:table-cell table:number-columns-repeated="16384" office:value-type="string"><text:p>x</text:p></table:table-cell>)"
        R"(</table:table-row></table:table>)");
    // 16384 repeats of one mebibyte of blanks, in a few hundred bytes.
    std::string const repeated_text = build_ods(
        R"(<table:table table:name="S"><table:table-row><table:table-cell )"
        R"(table:number-columns-repeated="16384" office:value-type="string"><text:p>)"
        R"(<text:s text:c="1048576"/></text:p></table:table-cell></table:table-row></table:table>)");
    // 1,048,576 blanks and an x make 1,048,577 bytes, one more than a cell may hold. The cells of
    // repeated_text stay exactly at that limit, so they pass it singly and fail on the limit for
    // the sheet instead, which 128 of them already reach (134,217,728 bytes).
    std::string const long_name = build_ods(
        R"(<table:table table:name="S"><table:table-row><table:table-cell office:value-type="string">)"
        R"(<text:p><text:s text:c="1048576"/>x</text:p></table:table-cell></table:table-row></table:table>)");
    // The second sheet has data, but an empty first sheet means a file without data; the import
    // does not move on to the next sheet.
    std::string const empty_first = build_xlsx(
        {{{"Empty", ""}, {"Data", R"(<row><c t="inlineStr"><is><t>A</t></is></c></row>)"}},
         "",
         ""});
    biff5::Book encrypted_95{1252, false, "0", {{"S", biff5::label(0, 0, "A")}}};
    encrypted_95.encrypted = true;
    // Bare records with no compound document around them, which is how the expected message
    // describes this kind of file.
    std::string excel4 = biff5::record(0x0409, std::string(6, '\0')) + biff5::label(0, 0, "A");
    std::string const no_sheets =
        build_ods("<table:shapes/>");  // a spreadsheet body without a table

    struct Case {
        const char* file_name;
        std::string data;
        unsigned status;
        std::string message;  // the whole message, or its beginning when it ends in ": "
    };
    // The cases follow the path of an import: encoding and content of a CSV, the extension,
    // detecting and opening the workbook, then reading its sheet. A file with a wrong extension is
    // refused even if its content is fine, as data.ods and notes.txt show. An empty file gets a
    // different message under .csv than under .xlsx.
    const Case cases[] = {
        {"gbk.csv", "\xC3\xFB\xB3\xC6,\xB9\xE6\xB8\xF1\n", 400, "CSV 不是有效的 UTF-8 编码"},
        {"blank.csv", "  \n\n", 400, "文件无数据"},
        {"empty.csv", "", 400, "文件无数据"},
        {"data.ods", read_fixture("import/cells.ods"), 400, "仅支持 xlsx / xls / csv 格式"},
        {"data.xlsb", "x", 400, "仅支持 xlsx / xls / csv 格式"},
        {"data", "A\n", 400, "仅支持 xlsx / xls / csv 格式"},
        {"notes.txt", "A\n", 400, "仅支持 xlsx / xls / csv 格式"},
        {"random.xlsx", "\x01\x02\x03", 400, "无法解析 Excel: Cannot detect file format"},
        {"empty.xlsx", "", 400, "无法解析 Excel: Cannot detect file format"},
        {"truncated.xls", read_fixture("import/cells.xls").substr(0, 3000), 400,
         "无法解析 Excel: "},
        {"none.xls", no_sheets, 400, "Excel 无工作表"},
        {"encrypted95.xls", biff5::build(encrypted_95), 400,
         "无法解析 Excel: the workbook is encrypted"},
        {"excel4.xls", excel4, 400,
         "无法解析 Excel: Excel 2.x, 3.0 and 4.0 workbooks (BIFF2 to BIFF4) and xls records "
         "outside a "
         "compound document are not supported"},
        {"empty-first.xlsx", empty_first, 400, "文件无数据"},
        {"bomb.xlsx", bomb, 400, "读取工作表失败: "},
        {"corner.xlsx", far_corner, 400, "读取工作表失败: "},
        {"repeats.xls", repeats, 400, "读取工作表失败: "},
        {"repeated-text.xls", repeated_text, 400,
         "读取工作表失败: content.xml: sheet holds more than 134217728 bytes of text"},
        {"long-name.xls", long_name, 400,
         "读取工作表失败: content.xml: cell A1 holds more than 1048576 bytes of text"},
    };
    // Shared by all cases on purpose of the last check: a row stored by any one of them would
    // still be in the table at the end.
    TestServer server;
    for (auto const& c : cases) {
        auto r = import_file(server, c.file_name, c.data);
        EXPECT_EQ(r.status, c.status) << c.file_name << ": " << r.body;
        std::string const message = r.json()["message"];
        if (c.message.ends_with(": "))
            EXPECT_TRUE(message.starts_with(c.message)) << c.file_name << ": " << message;
        else
            EXPECT_EQ(message, c.message) << c.file_name;
        // The JSON body repeats the HTTP status in its code member.
        EXPECT_EQ(r.json()["code"], c.status) << c.file_name;
    }
    EXPECT_EQ(product_names(server), Json::array());
}

TEST(ImportProductsApi, AnswersFormsItCannotRead) {
    TestServer server;
    auto r = post_form(server, kImport, {{"note", "no file here"}});
    EXPECT_EQ(r.status, 400u);
    EXPECT_EQ(r.body, R"({"code":400,"data":null,"message":"缺少 file 字段"})");

    // Only the first 60 bytes are sent, under headers that still announce the boundary, so the
    // form ends before its closing boundary. Only the beginning of the message is compared.
    std::string const truncated = multipart_body({{"file", "A\n", "a.csv"}}).substr(0, 60);
    r = server.request("POST", kImport, truncated, multipart_headers());
    EXPECT_EQ(r.status, 400u);
    EXPECT_TRUE(std::string(r.json()["message"]).starts_with("读取")) << r.body;

    // Without a multipart content type there is no boundary to split the body by; this refusal is
    // plain text, not the JSON error object.
    r = server.request("POST", kImport, "A\n", {{"Content-Type", "text/csv"}});
    EXPECT_EQ(r.status, 400u);
    EXPECT_EQ(r.body, "Invalid `boundary` for `multipart/form-data` request");
    EXPECT_EQ(product_names(server), Json::array());
}

TEST(ImportProductsApi, IsGuardedByTheAccessPassword) {
    TestServer server;
    server.set_password("secret");
    auto r = import_file(server, "a.csv", "A\n");
    EXPECT_EQ(r.status, 401u);
    // The second upload needs the session headers and the multipart content type together, so it
    // is put together by hand instead of through import_file.
    auto headers = server.login("secret");
    headers.push_back(multipart_headers().front());
    r = server.request("POST", kImport, multipart_body({{"file", "A\n", "a.csv"}}), headers);
    EXPECT_EQ(r.status, 200u) << r.body;
    // Both uploads carried the product A, and it is there once: the refused one stored nothing.
    EXPECT_EQ(product_names(server), (Json{"A"}));
}

}  // namespace
}  // namespace zv::test
