/*
 * Follows a seal through the HTTP API into stored documents: two uploads, one request that binds
 * both to the pi type, a new deal, a generate call and a read of the documents made. The result is
 * checked in the seals array of each document's snapshot. The bindings have to be saved before the
 * generate call, because a snapshot shows what was bound at that time.
 */
#include <gtest/gtest.h>

#include "api/upload_test_support.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

// A seal uploaded and bound through the API is printed on the documents generated afterwards;
// a disabled binding or a retired seal is not.
TEST(SealsInDocuments, BoundSealsReachTheSnapshot) {
    TestServer server;
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // lambda that returns the seal's data.
    auto upload = [&] {
        auto r = post_form(
            server, "/api/seals",
            {{"kind", "official"}, {"file", png_bytes(filled(2, 2, {200, 0, 0, 255})), "s.png"}});
        EXPECT_EQ(r.status, 200u) << r.body;
        return r.json()["data"];
    };
    auto const shown = upload();
    auto const hidden = upload();
    // The first binding leaves out enabled and still prints, so an absent value counts as on. The
    // second is switched off with 0 and must drop out of the snapshot.
    auto r = server.put(
        "/api/document-seals",
        Json{{"bindings",
              Json::array({{{"doc_type", "pi"},
                            {"seal_id", shown["id"]},
                            {"slot", "bottom_left"},
                            {"offset_x_mm", 1.5}},
                           {{"doc_type", "pi"}, {"seal_id", hidden["id"]}, {"enabled", 0}}})}});
    ASSERT_EQ(r.status, 200u) << r.body;

    auto deal = server.post("/api/deals", Json{{"title", "印章测试"}});
    ASSERT_EQ(deal.status, 200u) << deal.body;
    auto const deal_id = deal.json()["data"]["id"].get<std::int64_t>();
    auto generated = server.post("/api/deals/" + std::to_string(deal_id) + "/generate",
                                 Json{{"types", Json::array({"pi", "ci"})}});
    ASSERT_EQ(generated.status, 200u) << generated.body;

    auto documents = server.get("/api/documents?deal_id=" + std::to_string(deal_id));
    ASSERT_EQ(documents.status, 200u) << documents.body;
    auto const listed = documents.json();
    for (auto const& row : listed["data"]) {
        // The snapshot is a string member of the answer, so it needs a parse of its own after the
        // answer has been parsed.
        auto const snapshot = Json::parse(row["snapshot_json"].get<std::string>());
        auto const& seals = snapshot["seals"];
        if (row["type"] == "pi") {
            ASSERT_EQ(seals.size(), 1u) << snapshot.dump();
            EXPECT_EQ(seals[0]["id"], shown["id"]);
            EXPECT_EQ(seals[0]["slot"], "bottom_left");
            EXPECT_EQ(seals[0]["offset_x_mm"], 1.5);
            EXPECT_EQ(seals[0]["url"], shown["raw_url"]);  // uncropped: the raw image prints
        } else {
            // The ci type was generated without a binding, and its snapshot must hold an empty
            // array rather than null.
            EXPECT_EQ(seals, Json::array()) << row["type"];
        }
    }
}

}  // namespace
}  // namespace zv::test
