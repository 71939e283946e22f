// Companies, customers and products through the generic record routes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records_support.h"

namespace zv::test {
namespace {

struct CrudCase {
    std::string table;
    std::size_t column_count;  // writable columns
    Json create;               // body of the create request
    Json created;              // members the new record must have
    Json update;
    Json updated;
};

std::vector<CrudCase> crud_cases() {
    return {
        {"companies",
         14,
         {{"name", "甲公司"}, {"name_en", "Alpha"}, {"is_default", "1"}, {"id", 999}, {"x", 1}},
         {{"name", "甲公司"}, {"name_en", "Alpha"}, {"is_default", 1}, {"swift", ""}},
         {{"email", "a@b.c"}, {"is_default", false}, {"name", nullptr}},
         {{"email", "a@b.c"}, {"is_default", 0}, {"name", "甲公司"}}},
        {"customers",
         7,
         {{"name", nullptr}, {"country", "DE"}},
         {{"name", ""}, {"country", "DE"}, {"note", ""}},
         {{"name", "Beta"}, {"note", 12}},
         {{"name", "Beta"}, {"note", "12"}, {"country", "DE"}}},
        {"products",
         12,
         {{"name", "Bolt"}, {"unit_price", "2.5"}, {"category_id", 7.0}, {"gross_weight", 3}},
         {{"name", "Bolt"},
          {"unit_price", 2.5},
          {"category_id", 0},
          {"gross_weight", 3.0},
          {"volume", 0.0}},
         {{"unit_price", 1.25}, {"category_id", "+4"}},
         {{"unit_price", 1.25}, {"category_id", 4}, {"name", "Bolt"}}},
    };
}

void expect_members(const Json& record, const Json& expected) {
    for (auto const& [key, value] : expected.items()) {
        EXPECT_EQ(record[key], value) << key << " in " << record.dump();
        // Reals stay floating-point and integers stay integers on the wire.
        EXPECT_EQ(record[key].is_number_float(), value.is_number_float()) << key;
    }
}

TEST(RecordsCrud, EveryTableCreatesReadsUpdatesListsAndDeletes) {
    TestServer server;
    for (auto const& c : crud_cases()) {
        SCOPED_TRACE(c.table);
        std::string const base = "/api/" + c.table;

        Json const created = ok_data(server.post(base, c.create));
        expect_members(created, c.created);
        EXPECT_EQ(created.size(), c.column_count + 3);  // id, created_at, updated_at
        ASSERT_TRUE(created["id"].is_number_integer());
        EXPECT_NE(created["id"], 999);
        std::string const item = base + "/" + std::to_string(created["id"].get<std::int64_t>());

        EXPECT_EQ(ok_data(server.get(item)), created);

        wait_for_clock();
        Json const updated = ok_data(server.put(item, c.update));
        expect_members(updated, c.updated);
        EXPECT_EQ(updated["created_at"], created["created_at"]);
        EXPECT_GT(updated["updated_at"].get<std::string>(),
                  created["updated_at"].get<std::string>());

        Json const second = ok_data(server.post(base, c.create));
        Json const list = ok_data(server.get(base));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0], second);  // newest first
        EXPECT_EQ(list[1], updated);

        EXPECT_EQ(ok_data(server.del(item)), (Json{{"deleted", true}, {"id", created["id"]}}));
        expect_error(server.get(item), 404, "记录不存在");
        expect_error(server.del(item), 404, "记录不存在");
        expect_error(server.put(item, c.update), 404, "记录不存在");
        EXPECT_EQ(ok_data(server.get(base)).size(), 1u);
    }
}

TEST(RecordsCrud, BodiesWithoutColumnsWriteNothing) {
    TestServer server;
    for (std::string const table : {"companies", "customers", "products"}) {
        SCOPED_TRACE(table);
        std::string const base = "/api/" + table;
        for (Json const& body : {Json::object(), Json{{"bogus", 1}, {"id", 3}}, Json::array({1}),
                                 Json("name"), Json(nullptr)})
            expect_error(server.post(base, body), 400, "没有可写入的字段");
        EXPECT_EQ(ok_data(server.get(base)), Json::array());

        Json const record = ok_data(server.post(base, {{"name", "kept"}}));
        std::string const item = base + "/" + std::to_string(record["id"].get<std::int64_t>());
        for (Json const& body : {Json{{"name", nullptr}}, Json::object(), Json::array()})
            expect_error(server.put(item, body), 400, "没有可更新的字段");
        EXPECT_EQ(ok_data(server.get(item)), record);  // updated_at unchanged too
    }
}

TEST(RecordsCrud, MalformedRequestsAreRefusedBeforeTheHandler) {
    TestServer server;
    EXPECT_EQ(server.get("/api/customers/abc").status, 400u);
    EXPECT_EQ(
        server
            .request("POST", "/api/customers", R"({"name":"x"})", {{"Content-Type", "text/plain"}})
            .status,
        415u);
    EXPECT_EQ(
        server.request("POST", "/api/customers", "{nope", {{"Content-Type", "application/json"}})
            .status,
        400u);
    EXPECT_EQ(ok_data(server.get("/api/customers")), Json::array());
}

class RecordsList : public testing::Test {
protected:
    void SetUp() override {
        for (Json const& body :
             {Json{{"name", "abc"}, {"contact", "Ann"}},
              Json{{"name", "ABD"}, {"country", "Germany"}},
              Json{{"name", "xyz"}, {"email", "x@q.io"}},
              Json{{"name", "50% off"}, {"address", "abc street"}}, Json{{"name", "中文客户"}}})
            ids_.push_back(ok_data(server_.post("/api/customers", body))["id"].get<std::int64_t>());
    }

    // The ids that a list request answers, in order.
    std::vector<std::int64_t> ids_of(const std::string& query) {
        std::vector<std::int64_t> ids;
        for (auto const& record : ok_data(server_.get("/api/customers" + query)))
            ids.push_back(record["id"].get<std::int64_t>());
        return ids;
    }

    TestServer server_;
    std::vector<std::int64_t> ids_;  // in creation order
};

TEST_F(RecordsList, SearchMatchesTheSearchColumnsWithWildcards) {
    auto const& id = ids_;
    struct Case {
        std::string query;
        std::vector<std::int64_t> expected;
    };
    Case const cases[] = {
        {"", {id[4], id[3], id[2], id[1], id[0]}},
        {"?search=%20%20", {id[4], id[3], id[2], id[1], id[0]}},
        {"?search=%25", {id[4], id[3], id[2], id[1], id[0]}},  // "%" matches every row
        {"?search=a_c", {id[0]}},                              // "_" is one character
        {"?search=AB", {id[1], id[0]}},                        // ASCII case is ignored
        {"?search=germ", {id[1]}},                             // country
        {"?search=ann", {id[0]}},                              // contact
        {"?search=q.io", {id[2]}},                             // email
        {"?search=street", {}},                                // address is not searched
        {"?search=0%25%20o", {id[3]}},                         // "0% o" with its wildcard
        {"?search=%E4%B8%AD%E6%96%87", {id[4]}},               // 中文
        {"?search=+abc+", {id[0]}},                            // blanks trimmed
        {"?other=1&search=xyz", {id[2]}},                      // unknown keys ignored
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids_of(c.query), c.expected);
    }
}

TEST_F(RecordsList, LimitAndOffsetWindowTheList) {
    auto const& id = ids_;
    struct Case {
        std::string query;
        std::vector<std::int64_t> expected;
    };
    Case const cases[] = {
        {"?limit=2", {id[4], id[3]}},
        {"?limit=2&offset=1", {id[3], id[2]}},
        {"?offset=3", {id[4], id[3], id[2], id[1], id[0]}},  // no limit: offset ignored
        {"?limit=0", {}},
        {"?limit=-1", {id[4], id[3], id[2], id[1], id[0]}},
        {"?limit=%2B2", {id[4], id[3]}},  // "+2"
        {"?limit=2&offset=-3", {id[4], id[3]}},
        {"?search=a&limit=1&offset=1", {id[0]}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids_of(c.query), c.expected);
    }
    for (std::string const bad : {"?limit=", "?limit=abc", "?limit=1.5", "?offset=x&limit=1",
                                  "?limit=1&limit=2", "?limit=99999999999999999999"}) {
        SCOPED_TRACE(bad);
        auto const r = server_.get("/api/customers" + bad);
        EXPECT_EQ(r.status, 400u);
        EXPECT_EQ(r.header("Content-Type").rfind("text/plain", 0), 0u) << r.header("Content-Type");
    }
}

class RecordsDefault : public testing::Test {
protected:
    std::int64_t create(const Json& body) {
        return ok_data(server_.post("/api/companies", body))["id"].get<std::int64_t>();
    }
    HttpResult set_default(std::int64_t id, const Json& body) {
        return server_.post("/api/companies/" + std::to_string(id) + "/set-default", body);
    }
    std::vector<std::int64_t> marked() {
        std::vector<std::int64_t> ids;
        for (auto const& c : ok_data(server_.get("/api/companies")))
            if (c["is_default"] == 1) ids.push_back(c["id"].get<std::int64_t>());
        return ids;
    }
    TestServer server_;
};

TEST_F(RecordsDefault, TrueLeavesExactlyOneMark) {
    std::int64_t const a = create({{"name", "A"}, {"is_default", true}});
    std::int64_t const b = create({{"name", "B"}, {"is_default", 1}});
    std::int64_t const c = create({{"name", "C"}});
    EXPECT_EQ(marked(), (std::vector<std::int64_t>{b, a}));  // create does not clear others

    Json const answer = ok_data(set_default(c, {{"value", true}, {"other", 1}}));
    EXPECT_EQ(answer["id"], c);
    EXPECT_EQ(answer["is_default"], 1);
    EXPECT_EQ(answer["default_id"], c);
    EXPECT_EQ(answer["name"], "C");
    EXPECT_EQ(marked(), (std::vector<std::int64_t>{c}));
}

TEST_F(RecordsDefault, FalseClearsOnlyThisCompany) {
    std::int64_t const a = create({{"name", "A"}});
    std::int64_t const b = create({{"name", "B"}});
    Json const before = ok_data(server_.get("/api/companies/" + std::to_string(a)));

    wait_for_clock();
    Json answer = ok_data(set_default(a, {{"value", false}}));
    EXPECT_EQ(answer["is_default"], 0);
    EXPECT_TRUE(answer["default_id"].is_null());
    EXPECT_GT(answer["updated_at"].get<std::string>(), before["updated_at"].get<std::string>());

    ASSERT_EQ(set_default(b, {{"value", true}}).status, 200u);
    answer = ok_data(set_default(a, {{"value", false}}));
    EXPECT_EQ(answer["default_id"], b);
    EXPECT_EQ(marked(), (std::vector<std::int64_t>{b}));
}

TEST_F(RecordsDefault, MissingCompanyAndBadBodiesChangeNothing) {
    std::int64_t const a = create({{"name", "A"}, {"is_default", true}});
    expect_error(set_default(a + 100, {{"value", true}}), 404, "抬头不存在");
    for (Json const& body : {Json::object(), Json{{"value", "true"}}, Json{{"value", 1}},
                             Json{{"value", nullptr}}, Json::array({true})}) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(set_default(a, body).status, 422u);
    }
    EXPECT_EQ(marked(), (std::vector<std::int64_t>{a}));
}

TEST(RecordsDelete, RemovesOnlyTheRow) {
    TestServer server;
    auto const logo = server.data_dir() / "uploads" / "logos" / "1-logo.png";
    std::filesystem::create_directories(logo.parent_path());
    std::ofstream(logo) << "png";
    Json const company =
        ok_data(server.post("/api/companies", {{"name", "A"}, {"logo_path", "logos/1-logo.png"}}));
    std::int64_t const id = company["id"].get<std::int64_t>();
    exec_sql(server, "INSERT INTO seals (company_id, name) VALUES (" + std::to_string(id) +
                         ", 'seal'); INSERT INTO deals (title, company_id) VALUES ('d', " +
                         std::to_string(id) + ")");
    ASSERT_EQ(server.del("/api/companies/" + std::to_string(id)).status, 200u);
    EXPECT_EQ(query_int(server, "SELECT COUNT(*) FROM seals"), 1);
    EXPECT_EQ(query_int(server, "SELECT company_id FROM deals"), id);
    EXPECT_TRUE(std::filesystem::exists(logo));
}

}  // namespace
}  // namespace zv::test
