/*
 * Runs listing, reading, single deletion and batch deletion of stored documents over HTTP, and
 * checks the answers against what was put in. Deals go in by SQL and documents through the
 * generate endpoint, so rows carry real numbers and snapshots. States that the tests cannot get
 * from those two steps, such as a broken snapshot, a vanished deal or a failing delete, are then
 * forced with SQL on the same database. Every test has its own clock and server, so ids and
 * numbers start afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/documents_support.h"
#include "support/sqlite_clock.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

// Each test builds this fixture anew. The helpers use EXPECT rather than ASSERT because a fatal
// gtest assertion cannot be used in a function that returns a value.
class DocumentsApi : public ::testing::Test {
protected:
    // Declared ahead of the server, so it is constructed first and destroyed last and the time
    // stays frozen for the server's whole life. The date shows up in assertions: issue_date
    // 2026-06-15 and the year in numbers such as CI-2026-000001.
    FrozenSqliteClock clock{utc(2026, 6, 15)};
    TestServer server;

    // Generates the given types and answers the new ids in order.
    std::vector<std::int64_t> make(std::int64_t deal, const std::vector<std::string>& types) {
        auto const made = generate(server, deal, Json{{"types", types}});
        EXPECT_EQ(made.status, 200u) << made.body;
        std::vector<std::int64_t> ids;
        // Kept in a named variable because a range-for over made.json()["data"] would not keep a
        // temporary alive during the loop before C++23.
        auto const body = made.json();
        for (auto const& doc : body["data"]) ids.push_back(doc["id"].get<std::int64_t>());
        return ids;
    }
    // Keeps the order of the answer, so comparing with a vector checks the sorting as well as the
    // set of ids.
    std::vector<std::int64_t> listed_ids(const std::string& target) {
        auto const answer = server.get(target);
        EXPECT_EQ(answer.status, 200u) << answer.body;
        std::vector<std::int64_t> ids;
        auto const body = answer.json();
        for (auto const& doc : body["data"]) ids.push_back(doc["id"].get<std::int64_t>());
        return ids;
    }
    // Takes Json rather than a vector of integers, so a test can also send repeated ids or
    // elements of the wrong type.
    HttpResult delete_many(const Json& ids) {
        return server.del_json("/api/documents", Json{{"ids", ids}});
    }
};

TEST_F(DocumentsApi, ListsNewestFirstWithTheDealTitleAndFiltersByDeal) {
    EXPECT_EQ(server.get("/api/documents").json()["data"], Json::array());
    auto const lamps = insert_deal(server, "Lamps");
    auto const chairs = insert_deal(server, "Chairs");
    auto const lamp_docs = make(lamps, {"quotation", "pi"});
    auto const chair_docs = make(chairs, {"ci"});

    auto const all = server.get("/api/documents").json()["data"];
    ASSERT_EQ(all.size(), 3u);
    // The chairs document was generated last, so it comes first although its deal has only that
    // one.
    EXPECT_EQ(all[0]["id"], chair_docs[0]);
    EXPECT_EQ(all[0]["deal_title"], "Chairs");
    EXPECT_EQ(all[0]["deal_id"], chairs);
    EXPECT_EQ(all[0]["doc_no"], "CI-2026-000001");
    EXPECT_EQ(all[0]["issue_date"], "2026-06-15");
    EXPECT_EQ(all[0]["type"], "ci");
    EXPECT_TRUE(all[0]["snapshot_json"].is_string());
    EXPECT_TRUE(all[0]["created_at"].is_string());
    // The eight members are the ones checked above. The count fails if the list starts to carry
    // more, such as the parsed snapshot.
    EXPECT_EQ(all[0].size(), 8u);

    EXPECT_EQ(listed_ids("/api/documents?deal_id=" + std::to_string(lamps)),
              (std::vector<std::int64_t>{lamp_docs[1], lamp_docs[0]}));
    // 0 and -1 are well-formed numbers that match no deal: the filter still applies and gives an
    // empty list with status 200. Text or a repeated parameter is a 400 instead.
    EXPECT_TRUE(listed_ids("/api/documents?deal_id=0").empty());
    EXPECT_TRUE(listed_ids("/api/documents?deal_id=-1").empty());
    EXPECT_EQ(server.get("/api/documents?deal_id=x").status, 400u);
    EXPECT_EQ(server.get("/api/documents?deal_id=1&deal_id=2").status, 400u);

    // The document outlives its deal: it keeps its place at the top of the list with a null title,
    // where an inner join on deals would drop it.
    exec_sql(server, "DELETE FROM deals WHERE id = " + std::to_string(chairs));
    auto const orphan = server.get("/api/documents").json()["data"][0];
    EXPECT_EQ(orphan["id"], chair_docs[0]);
    EXPECT_TRUE(orphan["deal_title"].is_null());
}

TEST_F(DocumentsApi, ReadsOneDocumentWithItsParsedSnapshot) {
    auto const deal = insert_deal(server, "read", {2.5});
    auto const ids = make(deal, {"sc", "sc", "sc"});
    auto const path = [](std::int64_t id) { return "/api/documents/" + std::to_string(id); };

    auto const doc = server.get(path(ids[0])).json()["data"];
    EXPECT_EQ(doc["snapshot"], Json::parse(doc["snapshot_json"].get<std::string>()));
    // The deal has one item with amount 2.5, so that is also the total.
    EXPECT_EQ(doc["snapshot"]["total_amount"], 2.5);
    EXPECT_FALSE(doc.contains("deal_title"));

    // The three documents now cover three cases: ids[0] as generated, ids[1] with text that is not
    // JSON, ids[2] with a valid but empty object. The first and last answer a snapshot member; for
    // the broken one the member is left out, not null, and the request still succeeds.
    exec_sql(server,
             "UPDATE documents SET snapshot_json = 'x' WHERE id = " + std::to_string(ids[1]));
    exec_sql(server,
             "UPDATE documents SET snapshot_json = '{}' WHERE id = " + std::to_string(ids[2]));
    auto const broken = server.get(path(ids[1]));
    ASSERT_EQ(broken.status, 200u);
    EXPECT_FALSE(broken.json()["data"].contains("snapshot"));
    EXPECT_EQ(broken.json()["data"]["snapshot_json"], "x");
    EXPECT_EQ(server.get(path(ids[2])).json()["data"]["snapshot"], Json::object());

    auto const missing = server.get(path(ids[2] + 1));
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.json()["message"], "单据不存在");
}

// A hand-edited or restored database may hold a snapshot nested far deeper than any the
// program writes; it is shown as stored, like any text that does not parse.
TEST_F(DocumentsApi, ASnapshotNestedTooDeepIsShownAsStoredWithoutParsing) {
    auto const deal = insert_deal(server, "deep");
    auto const ids = make(deal, {"sc"});
    // 52,000 opening and as many closing brackets: balanced and valid by the JSON grammar, so
    // depth alone is the reason it is not parsed. It holds no quote, so it can be pasted into the
    // SQL literal below.
    std::string const deep = std::string(52'000, '[') + std::string(52'000, ']');
    exec_sql(server, "UPDATE documents SET snapshot_json = '" + deep +
                         "' WHERE id = " + std::to_string(ids[0]));

    auto const doc = server.get("/api/documents/" + std::to_string(ids[0]));
    ASSERT_EQ(doc.status, 200u);
    EXPECT_FALSE(doc.json()["data"].contains("snapshot"));
    EXPECT_EQ(doc.json()["data"]["snapshot_json"], deep);

    // The export reads the same stored snapshot and must cope with it too. The health request
    // afterwards shows that the server still answers, which a stack overflow in a recursive parser
    // would have ended.
    auto const docx = server.get("/api/documents/" + std::to_string(ids[0]) + "/docx");
    EXPECT_EQ(docx.status, 200u);
    EXPECT_EQ(server.get("/api/health").status, 200u);
}

TEST_F(DocumentsApi, DeletesOneDocumentWithoutGivingItsNumberBack) {
    auto const deal = insert_deal(server, "delete one");
    auto const ids = make(deal, {"quotation", "quotation"});
    auto const target = "/api/documents/" + std::to_string(ids[1]);

    auto const deleted = server.del(target);
    EXPECT_EQ(deleted.body, R"({"code":0,"data":{"deleted":true,"id":)" + std::to_string(ids[1]) +
                                R"(},"message":"ok"})");
    auto const again = server.del(target);
    EXPECT_EQ(again.status, 404u);
    EXPECT_EQ(again.json()["message"], "单据不存在");

    // The two quotations took 000001 and 000002, and the second is gone. Counting rows or taking
    // the highest remaining number would hand out 000002 again; 000003 shows that used numbers
    // stay used.
    auto const next = generate(server, deal, Json{{"types", {"quotation"}}});
    EXPECT_EQ(next.json()["data"][0]["doc_no"], "QT-2026-000003");
}

TEST_F(DocumentsApi, DeletesABatchCountingOnlyRowsThatExisted) {
    auto const deal = insert_deal(server, "batch");
    auto const ids = make(deal, {"pl", "pl", "pl"});

    // One existing id sent twice plus one unknown id: requested is the length of the list as sent,
    // 3, while deleted counts rows really removed, 1.
    auto const mixed = delete_many(Json{ids[0], ids[0], 999999});
    ASSERT_EQ(mixed.status, 200u) << mixed.body;
    EXPECT_EQ(mixed.json()["data"], (Json{{"deleted", 1}, {"requested", 3}}));
    EXPECT_EQ(listed_ids("/api/documents"), (std::vector<std::int64_t>{ids[2], ids[1]}));

    auto const empty = delete_many(Json::array());
    EXPECT_EQ(empty.status, 400u);
    EXPECT_EQ(empty.json()["message"], "未选择要删除的单据");

    Json over_limit = Json::array();
    // 501 copies of one existing id. The refusal shows that the limit applies to the list as sent,
    // not to distinct ids, and the row count of 2 shows that ids[1] was not touched.
    for (int i = 0; i < 501; ++i) over_limit.push_back(ids[1]);
    auto const refused = delete_many(over_limit);
    EXPECT_EQ(refused.status, 400u);
    EXPECT_EQ(refused.json()["message"], "一次最多删除 500 张单据");
    EXPECT_EQ(count_rows(server, "documents"), 2);

    Json at_limit = Json::array();
    // Fills 499 places with 0 down to -498, which match no row; the real id makes it exactly 500,
    // the largest list accepted.
    for (int i = 0; i < 499; ++i) at_limit.push_back(-i);
    at_limit.push_back(ids[1]);
    EXPECT_EQ(delete_many(at_limit).json()["data"], (Json{{"deleted", 1}, {"requested", 500}}));

    // A wrong element type or a missing ids member is a 422, unlike the well-formed but empty list
    // above, which is a 400.
    EXPECT_EQ(delete_many(Json{"1"}).status, 422u);
    EXPECT_EQ(server.del_json("/api/documents", Json::object()).status, 422u);
    EXPECT_EQ(count_rows(server, "documents"), 1);
}

TEST_F(DocumentsApi, AFailingBatchDeletesNothing) {
    auto const deal = insert_deal(server, "batch fails");
    auto const ids = make(deal, {"ci", "ci"});
    // Makes SQLite abort the deletion of the second document only. ABORT undoes the current
    // statement but not earlier ones of the transaction, so if the rows go one by one, ids[0]
    // survives only through a rollback of the whole batch. The trigger's text 'kept' comes back at
    // the end of the error message.
    exec_sql(server, "CREATE TRIGGER keep_second BEFORE DELETE ON documents WHEN old.id = " +
                         std::to_string(ids[1]) + " BEGIN SELECT RAISE(ABORT, 'kept'); END");
    auto const failed = delete_many(Json{ids[0], ids[1]});
    EXPECT_EQ(failed.status, 500u);
    EXPECT_EQ(failed.json()["message"], "批量删除单据失败: kept");
    EXPECT_EQ(count_rows(server, "documents"), 2);
}

}  // namespace
}  // namespace zv::test
