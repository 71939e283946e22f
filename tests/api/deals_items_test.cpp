// Replacing a deal's items: coercions, amounts, totals, numbering and the transaction.

#include <gtest/gtest.h>

#include "records_support.h"

namespace zv::test {
namespace {

// Gives every test a fresh server holding exactly one deal. Tests rely on this: the deal is entry
// 0 of the list, `deal_ + 1` names no deal, and whole-table counts of deal_items concern this deal
// alone.
class DealItems : public testing::Test {
protected:
    void SetUp() override {
        deal_ = ok_data(server_.post("/api/deals", {{"title", "T"}}))["id"].get<std::int64_t>();
    }
    std::string items_path() const { return "/api/deals/" + std::to_string(deal_) + "/items"; }
    // Wraps the value in the "items" member the endpoint expects. Tests that need a wrongly shaped
    // body call put directly instead.
    HttpResult replace(const Json& items) { return server_.put(items_path(), {{"items", items}}); }
    // Reads through a separate GET, so it shows what was stored rather than what the PUT answered.
    Json stored_items() {
        return ok_data(server_.get("/api/deals/" + std::to_string(deal_)))["items"];
    }

    TestServer server_;
    std::int64_t deal_ = 0;
};

TEST_F(DealItems, NumbersAreCoercedAndAmountsRoundedToFourDecimals) {
    struct Case {
        Json qty;
        Json unit_price;
        double stored_qty;
        double amount;
    };
    // The amount is the stored quantity times the stored price, rounded to four decimals with
    // halves away from zero. 0.03125 is exact in binary and so a true tie: it gives 0.0313, and
    // -0.0313 when negative. Coercion comes first: "+12" and "0.5" give 12 * 0.5 = 6, while a
    // price of "1e400" overflows a double, counts as 0 and makes 2 * 0 = 0.
    Case const cases[] = {
        {3, 0.1, 3, 0.3},  // 0.30000000000000004 rounds away
        {1, 0.03125, 1, 0.0313},
        {-1, 0.03125, -1, -0.0313},
        {"2.5", 2, 2.5, 5},
        {"+12", "0.5", 12, 6},
        {" 2", 5, 0, 0},  // blanks make the text unparsable
        {12.0, 1, 12, 12},
        {true, 5, 0, 0},
        {nullptr, 5, 0, 0},
        {Json::array({1}), 5, 0, 0},
        {Json::object(), 5, 0, 0},
        {"abc", 5, 0, 0},
        // Non-finite input is stored as zero rather than as NULL or infinity.
        {"nan", 3, 0, 0},
        {"inf", 2, 0, 0},
        {"-Infinity", 2, 0, 0},
        {"1e400", 1, 0, 0},
        {2, "1e400", 2, 0},
    };
    Json items = Json::array();
    for (auto const& c : cases) items.push_back({{"qty", c.qty}, {"unit_price", c.unit_price}});
    Json const detail = ok_data(replace(items));

    ASSERT_EQ(detail["items"].size(), std::size(cases));
    EXPECT_EQ(detail["item_count"], std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Adds the input item to failure messages, since the loop index alone would not tell which
        // case failed.
        SCOPED_TRACE(items[i].dump());
        Json const& item = detail["items"][i];
        EXPECT_EQ(item["qty"], cases[i].stored_qty);
        EXPECT_EQ(item["amount"], cases[i].amount);
        // Json equality treats 5 and 5.0 as equal, so the comparison above cannot notice an amount
        // sent as an integer. The type needs its own check.
        EXPECT_TRUE(item["amount"].is_number_float());
        // The position comes from the place in the array, counted from 0.
        EXPECT_EQ(item["sort_order"], i);
        EXPECT_EQ(item["deal_id"], deal_);
    }
    // The answer to the PUT and a later read must agree, so the reply cannot merely echo the
    // input.
    EXPECT_EQ(stored_items(), detail["items"]);
}

TEST_F(DealItems, MembersAreReadByTheirColumnsAndOthersIgnored) {
    // The first item tries to set members the server determines itself: amount, id, sort_order and
    // deal_id. The amount must come out as 2 * 3 = 6, not 999.
    Json const detail = ok_data(replace({{{"qty", 2},
                                          {"unit_price", 3},
                                          {"amount", 999},
                                          {"id", 5},
                                          {"sort_order", 9},
                                          {"deal_id", 1234},
                                          {"product_id", 7.0},
                                          {"hs_code", 847},
                                          {"description", "Bolt"},
                                          {"photo_path", "products/a.png"},
                                          {"declare_elements", {{"k", 1}}},
                                          {"gross_weight", "1.5"},
                                          {"volume", "nan"}},
                                         {{"product_id", "7"}}}));
    Json const& first = detail["items"][0];
    EXPECT_EQ(first["amount"], 6.0);
    EXPECT_EQ(first["sort_order"], 0);
    EXPECT_EQ(first["deal_id"], deal_);
    EXPECT_NE(first["id"], 5);
    // An integer column does not take the JSON real 7.0 and stores 0, whereas the text "7" in the
    // second item is parsed to 7.
    EXPECT_EQ(first["product_id"], 0);
    EXPECT_EQ(first["hs_code"], "847");
    EXPECT_EQ(first["description"], "Bolt");
    EXPECT_EQ(first["photo_path"], "products/a.png");
    // A structured value sent for a text column is kept as its compact JSON text, so the expected
    // value is a string and not an object.
    EXPECT_EQ(first["declare_elements"], R"({"k":1})");
    EXPECT_EQ(first["gross_weight"], 1.5);
    EXPECT_EQ(first["volume"], 0.0);
    EXPECT_EQ(first["unit"], "");

    Json const& second = detail["items"][1];  // every member may be absent
    EXPECT_EQ(second["product_id"], 7);
    EXPECT_EQ(second["qty"], 0.0);
    EXPECT_EQ(second["amount"], 0.0);
    EXPECT_EQ(second["sort_order"], 1);
}

TEST_F(DealItems, TotalsRoundToTwoDecimalsInTheDetailNotInTheList) {
    struct Case {
        std::vector<double> prices;  // one item of quantity 1 each
        double detail_total;
        double list_total;
    };
    // With quantity 1 the amounts equal the prices. The list gives their plain sum and the detail
    // rounds it: 0.125 becomes 0.13, and 0.1 + 0.2 = 0.30000000000000004 becomes 0.3. 1.005
    // becomes 1.0 rather than 1.01 because the nearest double lies just below 1.005.
    Case const cases[] = {
        {{0.125}, 0.13, 0.125}, {{-0.125}, -0.13, -0.125},
        {{1.005}, 1.0, 1.005},  {{0.1, 0.2}, 0.3, 0.1 + 0.2},
        {{}, 0.0, 0.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.detail_total);
        Json items = Json::array();
        for (double p : c.prices) items.push_back({{"qty", 1}, {"unit_price", p}});
        Json const detail = ok_data(replace(items));
        EXPECT_EQ(detail["total_amount"], c.detail_total);
        EXPECT_EQ(detail["item_count"], c.prices.size());
        Json const entry = ok_data(server_.get("/api/deals"))[0];
        EXPECT_EQ(entry["total_amount"], c.list_total);
        EXPECT_EQ(entry["item_count"], c.prices.size());
    }
}

TEST_F(DealItems, ReplacingTwiceGivesTheSameDetailWithNewIds) {
    Json const items = {{{"qty", 2}, {"unit_price", 1.5}, {"unit", "pcs"}}, {{"qty", 1}}};
    Json first = ok_data(replace(items));
    // updated_at must be strictly later after the second replace. Without the pause both could
    // carry the same time and the comparison would fail.
    wait_for_clock();
    Json second = ok_data(replace(items));
    EXPECT_GT(second["updated_at"].get<std::string>(), first["updated_at"].get<std::string>());
    // The lowest new id is compared with the highest old one, so every row of the second replace
    // is newer than every row of the first.
    EXPECT_GT(second["items"][0]["id"], first["items"][1]["id"]);
    // ids and updated_at are the only members allowed to differ. They are removed from both copies
    // so that the rest can be compared whole.
    for (Json* d : {&first, &second}) {
        d->erase("updated_at");
        for (auto& item : (*d)["items"]) item.erase("id");
    }
    EXPECT_EQ(first, second);
    // Two rows and not four: the earlier items are deleted, not just hidden from the answer.
    EXPECT_EQ(query_int(server_, "SELECT COUNT(*) FROM deal_items"), 2);

    wait_for_clock();
    // An empty array is a valid request that removes all items, unlike a missing "items" member,
    // which is refused.
    Json const emptied = ok_data(replace(Json::array()));
    EXPECT_EQ(emptied["items"], Json::array());
    EXPECT_EQ(emptied["total_amount"], 0.0);
    EXPECT_EQ(query_int(server_, "SELECT COUNT(*) FROM deal_items"), 0);
}

TEST_F(DealItems, ItemsOfEqualPositionComeInIdOrder) {
    std::string const id = std::to_string(deal_);
    // Written by SQL because the endpoint numbers items 0, 1, 2 and would not produce equal
    // positions. "a" is inserted last but has position 0, so it comes first; "b" and "c" share
    // position 1 and keep their id order.
    exec_sql(server_, "INSERT INTO deal_items (deal_id, description, sort_order) VALUES (" + id +
                          ", 'b', 1), (" + id + ", 'c', 1), (" + id + ", 'a', 0)");
    Json const items = stored_items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["description"], "a");
    EXPECT_EQ(items[1]["description"], "b");
    EXPECT_EQ(items[2]["description"], "c");
}

TEST_F(DealItems, RefusedBodiesLeaveThePreviousItems) {
    Json const before = ok_data(replace({{{"qty", 1}, {"unit_price", 2}}}));
    expect_error(server_.put(items_path(), Json::array({{{"qty", 1}}})), 400, "items 必须是数组");
    expect_error(server_.put(items_path(), {{"items", {{"qty", 1}}}}), 400, "items 必须是数组");
    expect_error(server_.put(items_path(), {{"other", 1}}), 400, "items 必须是数组");
    // The bad element stands last, behind two valid ones. If items were written as they were
    // checked, without a rollback, the comparison below would find quantities 5 and 6.
    expect_error(replace({{{"qty", 5}}, {{"qty", 6}}, "third"}), 400, "明细项必须是对象");
    expect_error(replace({{{"qty", 5}}, nullptr}), 400, "明细项必须是对象");

    Json const after = ok_data(server_.get("/api/deals/" + std::to_string(deal_)));
    EXPECT_EQ(after, before);  // items and updated_at untouched
}

TEST_F(DealItems, MissingDealIsReportedBeforeTheBody) {
    std::string const missing = "/api/deals/" + std::to_string(deal_ + 1) + "/items";
    expect_error(server_.put(missing, {{"items", Json::array()}}), 404, "业务单不存在");
    // This body is wrong too and would give 400 for an existing deal. The 404 shows that the deal
    // is looked up first. An id that is not a number, as in the last check, is refused with 400.
    expect_error(server_.put(missing, Json::array()), 404, "业务单不存在");
    EXPECT_EQ(query_int(server_, "SELECT COUNT(*) FROM deal_items"), 0);
    EXPECT_EQ(server_.put("/api/deals/abc/items", {{"items", Json::array()}}).status, 400u);
}

}  // namespace
}  // namespace zv::test
