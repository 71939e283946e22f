// Deals: create, read, update, delete and the list with its counts and totals.

#include <gtest/gtest.h>

#include "records_support.h"

namespace zv::test {
namespace {

// Goes through the API rather than SQL, so the deals carry the same defaults as any created by a
// client.
std::int64_t create_deal(TestServer& server, const Json& body) {
    return ok_data(server.post("/api/deals", body))["id"].get<std::int64_t>();
}

std::string deal_path(std::int64_t id) {
    return "/api/deals/" + std::to_string(id);
}

TEST(Deals, CreateCoercesMembersAndTakesDefaults) {
    TestServer server;
    // Mixes accepted, coerced and ignored members. The text "12" and the boolean true become the
    // integers 12 and 1, but the real 12.0 becomes 0. A null counts as absent, so incoterm takes
    // its default. The items, id and created_at members do not reach the stored deal.
    Json const detail = ok_data(server.post("/api/deals", {{"title", 42},
                                                           {"company_id", "12"},
                                                           {"customer_id", 12.0},
                                                           {"template_id", true},
                                                           {"incoterm", nullptr},
                                                           {"marks", {{"b", 1}, {"a", 2}}},
                                                           {"items", Json::array({{{"qty", 1}}})},
                                                           {"id", 77},
                                                           {"created_at", "never"}}));
    EXPECT_EQ(detail["title"], "42");
    EXPECT_EQ(detail["company_id"], 12);
    EXPECT_EQ(detail["customer_id"], 0);
    EXPECT_EQ(detail["template_id"], 1);
    // The object is stored as text with its keys sorted, so "a" comes first although "b" was sent
    // first.
    EXPECT_EQ(detail["marks"], R"({"a":2,"b":1})");
    EXPECT_EQ(detail["incoterm"], "");
    EXPECT_EQ(detail["status"], "draft");
    EXPECT_EQ(detail["language"], "zh-CN");
    EXPECT_EQ(detail["supervision_mode"], "0110");
    EXPECT_NE(detail["id"], 77);
    EXPECT_NE(detail["created_at"], "never");
    EXPECT_EQ(detail["items"], Json::array());
    EXPECT_EQ(detail["item_count"], 0);
    EXPECT_EQ(detail["total_amount"], 0.0);
    // Needed beside the line above, because 0 and 0.0 compare equal in Json.
    EXPECT_TRUE(detail["total_amount"].is_number_float());
    // 52 members in all. A column added to the deals answer changes this count, so the number has
    // to be updated with the schema.
    EXPECT_EQ(detail.size(), 46u + 3u + 3u);  // columns, id and times, the three added members
    EXPECT_EQ(ok_data(server.get(deal_path(detail["id"].get<std::int64_t>()))), detail);
}

TEST(Deals, CreateRefusesBodiesWithoutColumns) {
    TestServer server;
    // The body's shape is judged before its content: anything but an object gets the first
    // message, while an object without a usable member gets the second.
    for (Json const& body : {Json::array({1}), Json("text"), Json(3)})
        expect_error(server.post("/api/deals", body), 400, "请求体必须是对象");
    // Three ways of having nothing to write: no members, only a null, and only members that are
    // not writable columns.
    for (Json const& body :
         {Json::object(), Json{{"title", nullptr}}, Json{{"items", Json::array()}, {"id", 1}}})
        expect_error(server.post("/api/deals", body), 400, "没有可写入的字段");
    EXPECT_EQ(query_int(server, "SELECT COUNT(*) FROM deals"), 0);
}

TEST(Deals, UpdateChangesOnlyTheGivenMembers) {
    TestServer server;
    std::int64_t const id = create_deal(server, {{"title", "T"}, {"destination", "Hamburg"}});
    ASSERT_EQ(
        server.put(deal_path(id) + "/items", {{"items", {{{"qty", 2}, {"unit_price", 3}}}}}).status,
        200u);
    Json const before = ok_data(server.get(deal_path(id)));

    // Lets time move on so that the updated_at comparison below can be strictly greater.
    wait_for_clock();
    // The null title means "leave as it is", not "clear": status changes while the title stays
    // "T".
    Json const after =
        ok_data(server.put(deal_path(id), {{"status", "confirmed"}, {"title", nullptr}}));
    EXPECT_EQ(after["status"], "confirmed");
    EXPECT_EQ(after["title"], "T");
    EXPECT_EQ(after["destination"], "Hamburg");
    EXPECT_EQ(after["items"], before["items"]);
    // The total still comes from the untouched items, 2 * 3 = 6.
    EXPECT_EQ(after["total_amount"], 6.0);
    EXPECT_GT(after["updated_at"].get<std::string>(), before["updated_at"].get<std::string>());

    // With the null skipped nothing is left to update, which is an error here and not a silent
    // success.
    expect_error(server.put(deal_path(id), {{"title", nullptr}}), 400, "没有可更新的字段");
    expect_error(server.put(deal_path(id), Json::array()), 400, "请求体必须是对象");
    expect_error(server.put(deal_path(id + 1), {{"title", "x"}}), 404, "业务单不存在");
    expect_error(server.get(deal_path(id + 1)), 404, "业务单不存在");
    EXPECT_EQ(server.get("/api/deals/x").status, 400u);
}

TEST(Deals, DeleteRemovesTheDealWithItsItemsOnly) {
    TestServer server;
    std::int64_t const id = create_deal(server, {{"title", "T"}});
    std::int64_t const other = create_deal(server, {{"title", "U"}});
    // Both deals get two items, four rows in all. The second deal is the control: a delete without
    // the right condition would remove its rows as well.
    for (std::int64_t deal : {id, other})
        ASSERT_EQ(server.put(deal_path(deal) + "/items", {{"items", {{{"qty", 1}}, {{"qty", 2}}}}})
                      .status,
                  200u);
    exec_sql(server,
             "INSERT INTO documents (deal_id, type) VALUES (" + std::to_string(id) + ", 'pi')");

    EXPECT_EQ(ok_data(server.del(deal_path(id))), (Json{{"deleted", true}, {"id", id}}));
    EXPECT_EQ(
        query_int(server, "SELECT COUNT(*) FROM deal_items WHERE deal_id = " + std::to_string(id)),
        0);
    // The two rows left belong to the other deal.
    EXPECT_EQ(query_int(server, "SELECT COUNT(*) FROM deal_items"), 2);
    // The document survives although its deal is gone, so deleting a deal must not cascade to
    // documents.
    EXPECT_EQ(query_int(server, "SELECT COUNT(*) FROM documents"), 1);
    expect_error(server.get(deal_path(id)), 404, "业务单不存在");
}

TEST(Deals, DeleteOfAMissingDealRollsBack) {
    TestServer server;
    // Items left behind for an id that has no deal stay: the delete is all or nothing.
    exec_sql(server, "INSERT INTO deal_items (deal_id, qty) VALUES (999, 1)");
    expect_error(server.del(deal_path(999)), 404, "业务单不存在");
    EXPECT_EQ(query_int(server, "SELECT COUNT(*) FROM deal_items WHERE deal_id = 999"), 1);
}

// Provides four deals whose ids stand in ids_ in creation order. The list returns the newest
// first, so list entry i is ids_[3 - i].
class DealsList : public testing::Test {
protected:
    void SetUp() override {
        // The values are picked for the filters: Gamma's status begins with a blank, and its
        // "Oslo" sits in incoterm_place, a column the search must not look into.
        for (Json const& body : {
                 Json{{"title", "Alpha"}, {"status", "draft"}, {"destination", "Hamburg"}},
                 Json{{"title", "Beta"}, {"status", "confirmed"}, {"incoterm", "FOB"}},
                 Json{{"title", "Gamma"}, {"status", " draft"}, {"incoterm_place", "Oslo"}},
                 Json{{"title", "Delta_1"}, {"status", "archived"}},
             })
            ids_.push_back(create_deal(server_, body));
    }

    // `query` includes its leading "?" or is empty. The order of the answer is kept, so comparing
    // the result checks sorting as well as filtering.
    std::vector<std::int64_t> ids_of(const std::string& query) {
        std::vector<std::int64_t> ids;
        for (auto const& deal : ok_data(server_.get("/api/deals" + query)))
            ids.push_back(deal["id"].get<std::int64_t>());
        return ids;
    }

    TestServer server_;
    std::vector<std::int64_t> ids_;
};

TEST_F(DealsList, FiltersBySearchAndStatus) {
    auto const& id = ids_;
    struct Case {
        std::string query;
        std::vector<std::int64_t> expected;
    };
    // A status of blanks only means no filter. All four titles contain an "a", so
    // `search=a&limit=2&offset=1` skips Delta_1 and returns Gamma and Beta. An offset without a
    // limit has no effect, while `limit=-1` sets no upper bound but lets the offset count:
    // skipping three leaves the oldest deal.
    Case const cases[] = {
        {"", {id[3], id[2], id[1], id[0]}},
        {"?status=%20%20", {id[3], id[2], id[1], id[0]}},
        {"?status=draft", {id[0]}},
        {"?status=%20draft", {id[2]}},  // compared exactly, blanks included
        {"?search=hamburg", {id[0]}},   // destination
        {"?search=fob", {id[1]}},       // incoterm
        {"?search=oslo", {}},           // incoterm_place is not searched here
        {"?search=a_1", {id[3]}},
        {"?search=a&status=confirmed", {id[1]}},
        {"?search=a&limit=2&offset=1", {id[2], id[1]}},
        {"?offset=2", {id[3], id[2], id[1], id[0]}},
        {"?limit=-1&offset=3", {id[0]}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids_of(c.query), c.expected);
    }
    EXPECT_EQ(server_.get("/api/deals?limit=x").status, 400u);
    // A repeated parameter is refused rather than settled by taking the first or the last value.
    EXPECT_EQ(server_.get("/api/deals?status=a&status=b").status, 400u);
}

TEST_F(DealsList, EntriesAreTheDealRecordsWithCountsAndRawTotals) {
    std::int64_t const id = ids_[0];
    ASSERT_EQ(server_
                  .put(deal_path(id) + "/items",
                       {{"items",
                         {{{"qty", 1}, {"unit_price", 0.1}}, {{"qty", 1}, {"unit_price", 0.2}}}}})
                  .status,
              200u);
    Json const list = ok_data(server_.get("/api/deals"));
    Json const detail = ok_data(server_.get(deal_path(id)));

    // The oldest deal is still last, at index 3, after its items were replaced.
    Json const& entry = list[3];
    EXPECT_EQ(entry["item_count"], 2);
    EXPECT_EQ(entry["total_amount"], 0.1 + 0.2);  // the database's sum, unrounded
    EXPECT_EQ(detail["total_amount"], 0.3);
    // Builds the expected entry from the detail: without the items, and with the list's own
    // unrounded total, which was checked above. Any other difference in a column or its type then
    // shows up in one comparison.
    Json expected = detail;
    expected.erase("items");
    expected["total_amount"] = entry["total_amount"];
    EXPECT_EQ(entry, expected);  // every deal column, typed as the detail types them

    EXPECT_EQ(list[0]["item_count"], 0);
    EXPECT_EQ(list[0]["total_amount"], 0.0);
    EXPECT_TRUE(list[0]["total_amount"].is_number_float());
}

TEST_F(DealsList, TotalsThatAreNotFiniteAreNull) {
    std::int64_t const id = ids_[1];
    // The amounts are written directly. Their sum, 2e308, exceeds the largest double of about
    // 1.8e308 and becomes infinite. JSON has no infinity, so both the list and the detail must
    // answer null while the item count stays correct.
    exec_sql(server_, "INSERT INTO deal_items (deal_id, amount) VALUES (" + std::to_string(id) +
                          ", 1e308), (" + std::to_string(id) + ", 1e308)");
    Json const list = ok_data(server_.get("/api/deals"));
    EXPECT_EQ(list[2]["id"], id);
    EXPECT_EQ(list[2]["item_count"], 2);
    EXPECT_TRUE(list[2]["total_amount"].is_null());
    EXPECT_TRUE(ok_data(server_.get(deal_path(id)))["total_amount"].is_null());
}

TEST_F(DealsList, AnswerIsTheEnvelopeByteForByte) {
    auto const r = server_.get("/api/deals?limit=1");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    Json const parsed = r.json();
    // Parsing and dumping again gives compact text with sorted keys, so equality proves that the
    // server sent exactly that form.
    EXPECT_EQ(r.body, parsed.dump());  // compact, keys sorted
    // rfind with position 0 can only match at the start, which makes this a "starts with" test.
    EXPECT_EQ(r.body.rfind(R"({"code":0,"data":[{"attach_doc":"","bill_no":"",)", 0), 0u) << r.body;
}

// Dropping deal_items leaves the query on deals working, so the failure comes from the item
// figures. Renaming deals makes the first query fail. Each message must name its own step.
TEST(DealsListFailures, NameTheListOrTheItemFiguresThatFailed) {
    struct Case {
        const char* sql;
        const char* message;
    };
    for (auto const& c : {
             Case{"DROP TABLE deal_items", "统计明细失败: no such table: deal_items"},
             Case{"ALTER TABLE deals RENAME TO old_deals", "查询失败: no such table: deals"},
         }) {
        // A new server for each case, because the statement ruins the schema. The deal is created
        // before that, and its title matches the search, so the list is not empty when the item
        // figures are needed.
        TestServer server;
        create_deal(server, {{"title", "A"}});
        exec_sql(server, c.sql);
        auto const r = server.get("/api/deals?search=a");
        EXPECT_EQ(r.status, 500u) << c.sql;
        EXPECT_EQ(r.json()["message"], c.message) << c.sql;
    }
}

}  // namespace
}  // namespace zv::test
