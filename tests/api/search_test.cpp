// Global search over deals, customers and products.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "records_support.h"

namespace zv::test {
namespace {

// Gives each test its own server and therefore an empty database, so expected hits can be listed
// completely. Both helpers go through ok_data, which hands back the data of a successful answer.
class GlobalSearch : public testing::Test {
protected:
    // The table name doubles as the last part of the API path, and the returned id is what the
    // tests compare hits with.
    std::int64_t create(const std::string& table, const Json& body) {
        return ok_data(server_.post("/api/" + table, body))["id"].get<std::int64_t>();
    }
    // The query is appended as it stands, so the caller supplies the question mark and any URL
    // encoding.
    Json search(const std::string& query) { return ok_data(server_.get("/api/search" + query)); }

    TestServer server_;
};

TEST_F(GlobalSearch, BlankTextAnswersNothing) {
    create("customers", {{"name", "anything"}});
    // A missing, empty or blank text gives an empty list rather than every row, although a
    // customer exists. Both %20 and + stand for a space in a query string, and a limit does not
    // change the result.
    for (std::string const query : {"", "?q=", "?q=%20%20", "?limit=5", "?q=+&limit=3"})
        EXPECT_EQ(search(query), Json::array()) << query;
    // A limit that is not a number is an error, in contrast to one that is merely out of range.
    EXPECT_EQ(server_.get("/api/search?q=a&limit=x").status, 400u);
}

TEST_F(GlobalSearch, HitsCarryTitlesSubtitlesAndRoutes) {
    std::int64_t const acme =
        create("customers", {{"name", "ACME zz"}, {"contact", "Bob"}, {"country", "DE"}});
    std::int64_t const bare = create("customers", {{"name", "Bare zz"}});
    std::int64_t const p_full =
        create("products", {{"name", "Bolt zz"}, {"spec_model", "M8"}, {"hs_code", "7318"}});
    std::int64_t const p_hs = create("products", {{"name", "Nut zz"}, {"hs_code", "7318.16"}});
    std::int64_t const d_full = create("deals", {{"title", "zz one"},
                                                 {"status", "draft"},
                                                 {"destination", "Hamburg"},
                                                 {"customer_id", acme}});
    std::int64_t const d_no_dest =
        create("deals", {{"title", "zz two"}, {"status", "confirmed"}, {"customer_id", acme}});
    std::int64_t const d_empty_status =
        create("deals", {{"title", "zz three"}, {"status", ""}, {"destination", "Hamburg"}});
    // No customer has id 999, yet the deal must still be found, with its subtitle holding the
    // status alone.
    std::int64_t const d_other =
        create("deals", {{"title", "zz four"}, {"status", "shipped"}, {"customer_id", 999}});

    Json const hits = search("?q=zz");
    auto const hit = [](std::int64_t id, std::string type, std::string title, std::string subtitle,
                        std::string route) {
        return Json{
            {"id", id}, {"route", route}, {"subtitle", subtitle}, {"title", title}, {"type", type}};
    };
    auto const deal_route = [](std::int64_t id) {
        return "/deals/" + std::to_string(id) + "/edit";
    };
    // Deals come first, then customers, then products, each with the newest first. Subtitle parts
    // are joined by a middle dot and absent ones are skipped, so a deal without a destination goes
    // from status straight to customer. An empty status still keeps its place, which is why one
    // subtitle starts with the separator. The statuses draft and confirmed are translated, while
    // shipped appears as stored.
    Json const expected = {
        hit(d_other, "deal", "zz four", "shipped", deal_route(d_other)),
        hit(d_empty_status, "deal", "zz three", " \xC2\xB7 Hamburg", deal_route(d_empty_status)),
        hit(d_no_dest, "deal", "zz two", "已确认 · ACME zz", deal_route(d_no_dest)),
        hit(d_full, "deal", "zz one", "草稿 · Hamburg · ACME zz", deal_route(d_full)),
        hit(bare, "customer", "Bare zz", "", "/customers"),
        hit(acme, "customer", "ACME zz", "Bob · DE", "/customers"),
        hit(p_hs, "product", "Nut zz", "7318.16", "/products"),
        hit(p_full, "product", "Bolt zz", "M8 · 7318", "/products"),
    };
    EXPECT_EQ(hits, expected);
    // Comparing parsed values can hide the order of the members, so the raw text is searched for
    // an id directly followed by its route.
    auto const r = server_.get("/api/search?q=zz");
    EXPECT_NE(r.body.find(R"({"id":)" + std::to_string(d_other) + R"(,"route":)"),
              std::string::npos);
}

TEST_F(GlobalSearch, MatchesItsOwnColumnsWithWildcards) {
    // The first deal has the word in its incoterm, a column that is not searched. The second has
    // it in incoterm_place with a capital N, so the match must also ignore case.
    create("deals", {{"title", "A"}, {"incoterm", "needle-terms"}});
    std::int64_t const place = create("deals", {{"title", "B"}, {"incoterm_place", "Needle port"}});
    std::int64_t const by_mail = create("customers", {{"name", "C"}, {"email", "needle@x.io"}});
    std::int64_t const abc = create("customers", {{"name", "abc"}});

    std::vector<std::int64_t> ids;
    for (auto const& h : search("?q=needle")) ids.push_back(h["id"].get<std::int64_t>());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{place, by_mail}));  // not the incoterm

    // The underscore is passed on as a wildcard for one character, so a_c finds abc.
    Json const wildcard = search("?q=a_c");
    ASSERT_EQ(wildcard.size(), 1u);
    EXPECT_EQ(wildcard[0]["id"], abc);
}

TEST_F(GlobalSearch, LimitAppliesToEachKindAndIsClamped) {
    // Thirteen rows of each kind are one more than the largest limit, so the cap of 12 shows up in
    // the counts.
    for (int i = 0; i < 13; ++i) {
        create("customers", {{"name", fmt::format("c{}", i)}});
        create("products", {{"name", fmt::format("p{}", i)}});
        create("deals", {{"title", fmt::format("d{}", i)}});
    }
    struct Case {
        std::string limit;
        std::size_t per_kind;
    };
    // No limit means 6. Values below the range are raised to 1 and 100 is lowered to 12, without
    // an error.
    Case const cases[] = {{"", 6},         {"&limit=0", 1},   {"&limit=-5", 1},
                          {"&limit=3", 3}, {"&limit=12", 12}, {"&limit=100", 12}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.limit);
        Json const hits = search("?q=%25" + c.limit);  // "%" matches every row
        ASSERT_EQ(hits.size(), 3 * c.per_kind);
        EXPECT_EQ(hits[0]["title"], "d12");  // newest first within each kind
        // The limit counts per kind, so the groups start at multiples of it. With a limit of 3,
        // deals take positions 0 to 2, customers 3 to 5 and products 6 to 8, which puts c12 at 3,
        // p12 at 6 and the last product at 8.
        EXPECT_EQ(hits[c.per_kind]["title"], "c12");
        EXPECT_EQ(hits[2 * c.per_kind]["title"], "p12");
        EXPECT_EQ(hits[3 * c.per_kind - 1]["type"], "product");
    }
}

}  // namespace
}  // namespace zv::test
