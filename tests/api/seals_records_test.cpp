/*
 * Checks what happens to a seal after its upload, and how the set of document bindings is
 * replaced. Each test starts its own server, changes state through the API and then looks at the
 * result through SQL or the list endpoints. SQL is also used to set up states directly, such as an
 * old timestamp or a stored document that shows a given image. Deletion ties the parts together,
 * since a binding or a document that shows the image turns a delete into a retirement.
 */
#include <gtest/gtest.h>

#include "api/upload_test_support.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

// Uploads a 2 by 2 PNG and returns the new seal's id. A failed status is reported with EXPECT,
// since a function with a return value cannot use ASSERT.
std::int64_t upload(TestServer& server, const std::string& kind = "official") {
    auto r =
        post_form(server, "/api/seals",
                  {{"kind", kind}, {"file", png_bytes(filled(2, 2, {0, 0, 0, 255})), "s.png"}});
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.json()["data"]["id"].get<std::int64_t>();
}

// Reads the row straight from the database, so the stored columns can be compared without the API
// in between. A missing row comes back as a null Json, which the delete test relies on.
Json seal_row(TestServer& server, std::int64_t id) {
    auto rows = query_rows(server, "SELECT * FROM seals WHERE id = " + std::to_string(id));
    return rows.empty() ? Json() : rows[0];
}

TEST(SealRecordsApi, UpdateKeepsAbsentAndNullMembers) {
    TestServer server;
    auto const id = upload(server);
    // A timestamp far in the past makes the change visible even when upload and update fall within
    // the same clock tick.
    exec_sql(server, "UPDATE seals SET updated_at = '2000-01-01T00:00:00.000Z'");
    auto const before = seal_row(server, id);

    // An update with no members is accepted and still moves updated_at.
    auto r = server.put("/api/seals/" + std::to_string(id), Json::object());
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"], (Json{{"id", id}, {"updated", true}}));
    auto after = seal_row(server, id);
    EXPECT_NE(after["updated_at"], before["updated_at"]);
    // With the old timestamp copied back, one comparison of the whole row proves that every other
    // column stayed as it was.
    after["updated_at"] = before["updated_at"];
    EXPECT_EQ(after, before);

    // Null leaves the name alone, just as an absent member does, while the other known values are
    // stored as sent: kind is free text, enabled stays 7 instead of becoming 1, and a negative
    // company_id passes. The unknown member is ignored. The height is not sent and keeps its 40.0
    // while the width becomes 1.5.
    r = server.put("/api/seals/" + std::to_string(id), Json{{"name", nullptr},
                                                            {"kind", "any text"},
                                                            {"enabled", 7},
                                                            {"print_w_mm", 1.5},
                                                            {"company_id", -3},
                                                            {"unknown", true}});
    ASSERT_EQ(r.status, 200u) << r.body;
    after = seal_row(server, id);
    EXPECT_EQ(after["name"], "公章");
    EXPECT_EQ(after["kind"], "any text");
    EXPECT_EQ(after["enabled"], 7);
    EXPECT_EQ(after["print_w_mm"], 1.5);
    EXPECT_EQ(after["print_h_mm"], 40.0);
    EXPECT_EQ(after["company_id"], -3);

    auto missing = server.put("/api/seals/999", Json::object());
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.json()["message"], "印章不存在");
    // Unlike null, a number for the name is refused with 422, and the row keeps its old name.
    auto wrong_type = server.put("/api/seals/" + std::to_string(id), Json{{"name", 5}});
    EXPECT_EQ(wrong_type.status, 422u);
    EXPECT_EQ(seal_row(server, id)["name"], "公章");
}

TEST(SealRecordsApi, ListShowsEmptyUrlForAnEmptyImagePath) {
    TestServer server;
    auto const first = upload(server);
    auto const second = upload(server);
    // The list builds url from image_path and raw_url from source_path, so clearing the first must
    // leave the second in place. An empty path has to give an empty url, not the bare uploads
    // prefix.
    exec_sql(server, "UPDATE seals SET image_path = '' WHERE id = " + std::to_string(first));
    auto const list = server.get("/api/seals").json()["data"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], second);  // newest first
    EXPECT_EQ(list[1]["url"], "");
    EXPECT_NE(list[1]["raw_url"], "");
}

TEST(SealRecordsApi, DeleteOrRetire) {
    TestServer server;
    auto const uploads = uploads_of(server);

    // Unbound, never shown, uncropped: the row and its one file go.
    auto const plain = upload(server);
    // The path is read before the delete, because afterwards there is no row left to take it from.
    std::string const plain_file = seal_row(server, plain)["source_path"];
    auto r = server.del("/api/seals/" + std::to_string(plain));
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"], (Json{{"deleted", true}, {"id", plain}}));
    EXPECT_TRUE(seal_row(server, plain).is_null());
    EXPECT_FALSE(std::filesystem::exists(uploads / plain_file));

    // Bound: retired, bindings gone, row and file kept.
    auto const bound = upload(server);
    // Two bindings under different types show that retiring a seal removes its bindings for every
    // type, not just the first one found.
    ASSERT_EQ(server
                  .put("/api/document-seals",
                       Json{{"bindings", Json::array({{{"doc_type", "pi"}, {"seal_id", bound}},
                                                      {{"doc_type", "ci"}, {"seal_id", bound}}})}})
                  .status,
              200u);
    r = server.del("/api/seals/" + std::to_string(bound));
    ASSERT_EQ(r.status, 200u) << r.body;
    EXPECT_EQ(r.json()["data"], (Json{{"id", bound},
                                      {"reason", "存在绑定或历史引用，已禁用并保留图片"},
                                      {"retired", true}}));
    EXPECT_EQ(seal_row(server, bound)["enabled"], 0);
    EXPECT_EQ(query_rows(server, "SELECT * FROM document_seals").size(), 0u);
    EXPECT_TRUE(std::filesystem::exists(uploads /
                                        seal_row(server, bound)["source_path"].get<std::string>()));

    // Shown by a stored document through its raw image (generated before any crop).
    auto const shown = upload(server);
    // A new seal uses its raw file as its image, so a document generated at that point has this
    // path in its snapshot. The inserted snapshot is the smallest one that refers to the file, and
    // that reference alone must be enough to retire the seal.
    std::string const raw = seal_row(server, shown)["source_path"];
    exec_sql(server, "INSERT INTO documents (type, snapshot_json) VALUES ('pi', ?)",
             {R"({"seals":[{"image_path":")" + raw + R"("}]})"});
    r = server.del("/api/seals/" + std::to_string(shown));
    EXPECT_EQ(r.json()["data"]["retired"], true) << r.body;

    // Seal 5's final image is not seals/final/15.png, which the only other document shows.
    exec_sql(server, "DELETE FROM documents");
    // The ids are chosen so that 5.png is the tail of 15.png. A search of the snapshots for the
    // bare file name would find seal 5 in the document that shows 15 and retire it; matching the
    // whole path deletes 5 and retires 15. The empty source_path must not count as shown either.
    exec_sql(server,
             "INSERT INTO seals (id, source_path, image_path) VALUES "
             "(5, '', 'seals/final/5.png'), (15, '', 'seals/final/15.png')");
    exec_sql(server, "INSERT INTO documents (type, snapshot_json) VALUES ('pi', ?)",
             {R"({"seals":[{"image_path":"seals/final/15.png"}]})"});
    r = server.del("/api/seals/5");
    EXPECT_EQ(r.json()["data"], (Json{{"deleted", true}, {"id", 5}})) << r.body;
    EXPECT_EQ(server.del("/api/seals/15").json()["data"]["retired"], true);

    auto unknown = server.del("/api/seals/4242");
    EXPECT_EQ(unknown.status, 404u);
    EXPECT_EQ(unknown.json()["message"], "印章不存在");
}

TEST(SealRecordsApi, RetiredSealIsDeletedOnceNothingShowsIt) {
    TestServer server;
    auto const id = upload(server);
    ASSERT_EQ(server
                  .put("/api/document-seals",
                       Json{{"bindings", Json::array({{{"doc_type", "sc"}, {"seal_id", id}}})}})
                  .status,
              200u);
    // The first delete finds the sc binding, so it retires the seal and removes the binding. The
    // second finds neither a binding nor a document and deletes the row for good, so the same call
    // gives two different answers.
    EXPECT_EQ(server.del("/api/seals/" + std::to_string(id)).json()["data"]["retired"], true);
    EXPECT_EQ(server.del("/api/seals/" + std::to_string(id)).json()["data"]["deleted"], true);
}

TEST(SealBindingsApi, ReplaceTheWholeSet) {
    TestServer server;
    // Types are stored in lower case, so QUOTATION and quotation with seal 3 are the same binding
    // and the later entry wins with sort_order 1. Six entries therefore leave five rows.
    Json const first = Json::array({
        {{"doc_type", "QUOTATION"}, {"seal_id", 3}, {"sort_order", 2}},
        {{"doc_type", "cs"},
         {"seal_id", 1},
         {"slot", "bottom_left"},
         {"offset_x_mm", 1.5},
         {"offset_y_mm", -2},
         {"opacity", 0.5},
         {"enabled", 0}},
        {{"doc_type", "cinv"}, {"seal_id", 1}},
        {{"doc_type", "cpl"}, {"seal_id", 1}},
        {{"doc_type", "decl"}, {"seal_id", 77}},                         // the seal need not exist
        {{"doc_type", "quotation"}, {"seal_id", 3}, {"sort_order", 1}},  // replaces the first
    });
    auto r = server.put("/api/document-seals", Json{{"bindings", first}});
    ASSERT_EQ(r.status, 200u) << r.body;
    // The count is of the entries processed, not of the rows left, hence 6 here and 5 in the list
    // below.
    EXPECT_EQ(r.json()["data"], (Json{{"saved", 6}}));

    auto const list = server.get("/api/document-seals").json()["data"];
    ASSERT_EQ(list.size(), 5u);
    // This entry gave just a type and a seal, so the other values are the defaults. The positions
    // checked, cinv at 0, cs at 2 and quotation at 4, fit alphabetical order by type.
    EXPECT_EQ(list[0], (Json{{"doc_type", "cinv"},
                             {"enabled", 1},
                             {"offset_x_mm", 0.0},
                             {"offset_y_mm", 0.0},
                             {"opacity", 1.0},
                             {"seal_id", 1},
                             {"slot", "bottom_right"},
                             {"sort_order", 0}}));
    EXPECT_EQ(list[2]["doc_type"], "cs");
    EXPECT_EQ(list[2]["slot"], "bottom_left");
    EXPECT_EQ(list[2]["opacity"], 0.5);
    EXPECT_EQ(list[2]["enabled"], 0);
    EXPECT_EQ(list[4]["doc_type"], "quotation");
    EXPECT_EQ(list[4]["sort_order"], 1);

    // A bad type in the middle: refused after the first insert, and everything rolls back.
    Json const bad = Json::array({{{"doc_type", "pi"}, {"seal_id", 9}},
                                  {{"doc_type", "invoice"}, {"seal_id", 9}},
                                  {{"doc_type", "ci"}, {"seal_id", 9}}});
    // Replacing the set removes the old bindings as well as adding new ones. Comparing with the
    // earlier list shows that both the removal and the insert of pi were undone.
    r = server.put("/api/document-seals", Json{{"bindings", bad}});
    EXPECT_EQ(r.status, 400u);
    EXPECT_EQ(r.json()["message"], "未知的单证类型: invoice");
    EXPECT_EQ(server.get("/api/document-seals").json()["data"], list);

    // A member of the wrong type is the framework's refusal, before anything runs.
    r = server.put("/api/document-seals",
                   Json{{"bindings", Json::array({{{"doc_type", "pi"}, {"seal_id", "9"}}})}});
    EXPECT_EQ(r.status, 422u);
    // A missing bindings member is refused, whereas the empty array below is a valid request that
    // clears the set.
    r = server.put("/api/document-seals", Json::object());
    EXPECT_EQ(r.status, 422u);
    EXPECT_EQ(server.get("/api/document-seals").json()["data"], list);

    r = server.put("/api/document-seals", Json{{"bindings", Json::array()}});
    EXPECT_EQ(r.json()["data"], (Json{{"saved", 0}}));
    EXPECT_EQ(server.get("/api/document-seals").json()["data"].size(), 0u);
}

}  // namespace
}  // namespace zv::test
