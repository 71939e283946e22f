// GET /api/documents/:id/docx through the real server.

#include <gtest/gtest.h>

#include "services/docx/export.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

constexpr char kContentType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// Writes the row directly instead of generating it, so a test can choose any number and any
// snapshot text, even one that is not JSON.
std::int64_t insert_document(TestServer& server, const std::string& doc_no,
                             const std::string& snapshot_json) {
    auto conn = server.state().db->acquire();
    EXPECT_TRUE(conn);
    auto stmt = (*conn)->prepare(
        "INSERT INTO documents (deal_id, type, doc_no, issue_date, snapshot_json) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    EXPECT_TRUE(stmt);
    // These tests insert no deal at all, so deal 7 does not exist: the export has to work from the
    // document row alone.
    stmt->bind_all(std::int64_t{7}, "pi", doc_no, "2026-02-14", snapshot_json);
    EXPECT_TRUE(stmt->run());
    return (*conn)->last_insert_rowid();
}

// Calls the export service directly with the same number and snapshot. Comparing with it checks
// that the route delivers the package unchanged; it does not judge the layout itself.
std::string expected_bytes(const std::string& doc_no, const std::string& snapshot_json) {
    auto file = services::docx::export_document(Json(doc_no),
                                                services::docx::snapshot_from_text(snapshot_json));
    EXPECT_TRUE(file);
    // An empty string after a failure cannot equal a downloaded package, so the comparison fails
    // as well.
    return file ? file->bytes : std::string();
}

TEST(DocxExportApi, DownloadsThePackageWithItsFileName) {
    TestServer server;
    std::string const snapshot =
        R"({"doc_no":"PI/2026:1","doc_type":"pi","items":[{"description":"Mug","qty":2,)"
        R"("unit_price":1.5,"amount":3}],"total_amount":3})";
    std::int64_t const id = insert_document(server, "PI/2026:1", snapshot);

    HttpResult const first = server.get("/api/documents/" + std::to_string(id) + "/docx");
    ASSERT_EQ(first.status, 200u) << first.body;
    EXPECT_EQ(first.header("Content-Type"), kContentType);
    // The slash and the colon each become an underscore: PI/2026:1 is saved as PI_2026_1.docx.
    EXPECT_EQ(first.header("Content-Disposition"), "attachment; filename=\"PI_2026_1.docx\"");
    // A docx file is a ZIP package, and these four bytes are the signature of its first local file
    // header.
    EXPECT_TRUE(first.body.starts_with(std::string("PK\x03\x04", 4)));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two binary packages.
    EXPECT_TRUE(first.body == expected_bytes("PI/2026:1", snapshot));

    // Asks for the same document again: a package that took in the current time or a random id
    // could differ here.
    HttpResult const second = server.get("/api/documents/" + std::to_string(id) + "/docx");
    EXPECT_TRUE(second.body == first.body);  // byte-identical downloads
}

TEST(DocxExportApi, FileNamesFromUnusualNumbers) {
    TestServer server;
    struct Case {
        std::string doc_no;
        std::string disposition;
    };
    for (Case const& c : {
             // An empty number falls back to the name "document". In the second case the control
             // byte, the bar, the tab and the DEL byte are replaced one for one, while QT and 1
             // stay, giving QT___1_.
             Case{"", "attachment; filename=\"document.docx\""},
             Case{"QT\x01|\t1\x7F", "attachment; filename=\"QT___1_.docx\""},
         }) {
        std::int64_t const id = insert_document(server, c.doc_no, "{}");
        HttpResult const result = server.get("/api/documents/" + std::to_string(id) + "/docx");
        EXPECT_EQ(result.status, 200u);
        EXPECT_EQ(result.header("Content-Disposition"), c.disposition);
    }
}

TEST(DocxExportApi, NumberOutsidePrintableAsciiCannotBeSent) {
    TestServer server;
    // Unlike the control bytes above, the Chinese characters do not end in a usable file name: the
    // header value cannot be built, and the answer is a 500 in plain text instead of the JSON
    // error object.
    std::int64_t const id = insert_document(server, "报价/1", "{}");
    HttpResult const result = server.get("/api/documents/" + std::to_string(id) + "/docx");
    EXPECT_EQ(result.status, 500u);
    EXPECT_EQ(result.body, "failed to parse header value");
}

TEST(DocxExportApi, CorruptSnapshotExportsTheEmptyLayout) {
    TestServer server;
    // Text that cannot be parsed is treated like an empty object: the download still succeeds and
    // equals the export of "{}" under the same number.
    std::int64_t const id = insert_document(server, "PI-9", "{\"deal\": not json");
    HttpResult const result = server.get("/api/documents/" + std::to_string(id) + "/docx");
    ASSERT_EQ(result.status, 200u);
    EXPECT_TRUE(result.body == expected_bytes("PI-9", "{}"));
}

TEST(DocxExportApi, UnknownAndMalformedIds) {
    TestServer server;
    // A well-formed id without a row gets the JSON 404 answer, whereas abc is not a number and
    // gets a plain-text 400.
    HttpResult const missing = server.get("/api/documents/999/docx");
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.json(), Json::parse(R"({"code":404,"data":null,"message":"单据不存在"})"));

    HttpResult const malformed = server.get("/api/documents/abc/docx");
    EXPECT_EQ(malformed.status, 400u);
    EXPECT_TRUE(malformed.body.starts_with("Invalid URL")) << malformed.body;
}

TEST(DocxExportApi, GuardedWhileAPasswordIsSet) {
    TestServer server;
    // The document goes in by SQL, which needs no login. The same address is then refused without
    // a session and served with the headers that login returns.
    std::int64_t const id = insert_document(server, "PI-1", "{}");
    server.set_password("secret");
    std::string const target = "/api/documents/" + std::to_string(id) + "/docx";
    EXPECT_EQ(server.get(target).status, 401u);
    EXPECT_EQ(server.get(target, server.login("secret")).status, 200u);
}

}  // namespace
}  // namespace zv::test
