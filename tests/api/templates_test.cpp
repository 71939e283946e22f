/*
 * Tests the routes that list document templates and serve the label sets, each against a fresh
 * server. Template tests put rows straight into the database and check that a configuration that
 * can't be parsed costs its row only the `config` field, never the whole list. Label set tests
 * compare each served language with a fixture and check how codes are lower-cased or refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/documents_support.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

TEST(TemplatesApi, ListsTheBuiltInTemplatesWithTheirParsedConfig) {
    TestServer server;
    auto const answer = server.get("/api/templates");
    ASSERT_EQ(answer.status, 200u) << answer.body;
    auto const templates = answer.json()["data"];
    ASSERT_EQ(templates.size(), 9u);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        auto const& t = templates[i];
        // Ids run from 1 in list order, so index 0 has id 1 and index 8 has id 9.
        EXPECT_EQ(t["id"], i + 1);
        EXPECT_EQ(t["config"]["header_text"], "#1f2937");
        // The background and accent colours repeat the row's own `primary_color`, so a built-in
        // template has to change all of them together.
        EXPECT_EQ(t["config"]["header_bg"], t["primary_color"]);
        EXPECT_EQ(t["config"]["accent"], t["primary_color"]);
    }
    // The parsed config is written with sorted keys; the stored text keeps its own order.
    EXPECT_NE(answer.body.find(
                  R"("config":{"accent":"#c9dcff","header_bg":"#c9dcff","header_text":"#1f2937"})"),
              std::string::npos);
    // `config_json` is a string inside the JSON answer, hence the escaped quotes. The raw body is
    // searched because parsing would hide the order of the keys.
    EXPECT_NE(
        answer.body.find(
            R"("config_json":"{\"header_bg\":\"#c9dcff\",\"header_text\":\"#1f2937\",\"accent\":\"#c9dcff\"}")"),
        std::string::npos);
}

TEST(TemplatesApi, AConfigThatDoesNotParseIsListedWithoutConfig) {
    TestServer server;
    exec_sql(server,
             "INSERT INTO templates (id, name, config_json) VALUES (20, 'empty', '{}'), "
             "(21, 'broken', 'x')");
    auto const templates = server.get("/api/templates").json()["data"];
    // Nine built-in rows and two new ones make 11. With ids 20 and 21 the new rows come last, at
    // indexes 9 and 10.
    ASSERT_EQ(templates.size(), 11u);
    // An empty object is still a valid configuration and is listed as such; only text that fails
    // to parse drops the field.
    EXPECT_EQ(templates[9]["config"], Json::object());
    EXPECT_FALSE(templates[10].contains("config"));
    EXPECT_EQ(templates[10]["config_json"], "x");
}

TEST(TemplatesApi, AConfigNestedTooDeepIsListedWithoutConfig) {
    TestServer server;
    // Makes 104,000 characters of braces, which must come back unchanged in `config_json` below.
    std::string const deep = std::string(52'000, '{') + std::string(52'000, '}');
    exec_sql(server,
             "INSERT INTO templates (id, name, config_json) VALUES (30, 'deep', '" + deep + "')");
    auto const answer = server.get("/api/templates");
    ASSERT_EQ(answer.status, 200u);
    auto const templates = answer.json()["data"];
    ASSERT_EQ(templates.size(), 10u);
    EXPECT_FALSE(templates[9].contains("config"));
    EXPECT_EQ(templates[9]["config_json"], deep);
    // A further request shows that the server survived handling the deep text.
    EXPECT_EQ(server.get("/api/health").status, 200u);
}

TEST(LabelSetsApi, AnswersEveryCodeExactlyAsTabled) {
    TestServer server;
    auto const expected = Json::parse(read_fixture("label_sets.json"));
    ASSERT_EQ(expected.size(), 12u);
    for (auto const& [code, set] : expected.items()) {
        auto const answer = server.get("/api/i18n/" + code);
        ASSERT_EQ(answer.status, 200u) << code;
        EXPECT_EQ(answer.json()["data"], set) << code;
        // The sizes are checked apart from the fixture, so dropping an entry from both the fixture
        // and the server would still fail.
        EXPECT_EQ(answer.json()["data"]["labels"].size(), 18u);
        EXPECT_EQ(answer.json()["data"]["clauses"].size(), 10u);
    }
}

TEST(LabelSetsApi, CodesAreLowerCasedAndOnlyTheTwelveAreServed) {
    TestServer server;
    auto const upper = server.get("/api/i18n/ZH-CN").json()["data"];
    EXPECT_EQ(upper["lang"], "zh-cn");
    EXPECT_EQ(upper["labels"]["seller"], "出单人");
    EXPECT_EQ(server.get("/api/i18n/Ja").json()["data"]["clauses"][0],
              "Goods, Quantity and Price: as specified in the above table.");

    // `EN-US` is lower-cased to `en-us` and then refused; it is not cut down to a shorter code.
    for (auto const code : {"EN-US", "zh-tw", "x"}) {
        auto const refused = server.get(std::string("/api/i18n/") + code);
        EXPECT_EQ(refused.status, 404u);
        std::string lower = code;
        // The cast to unsigned char matters because `std::tolower` is undefined for negative
        // values other than EOF.
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(refused.json()["message"], "不支持的语言: " + lower);
    }
}

}  // namespace
}  // namespace zv::test
