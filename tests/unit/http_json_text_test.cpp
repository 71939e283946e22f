/*
 * Checks the JSON parser and the typed reader of request bodies built on it. A body is first
 * parsed from its raw text, then a BodyRecord gets the parsed value, a type name for messages and
 * the same raw text, and hands out members by type. Syntax faults come from the parser as plain
 * messages; faults of shape come from the record as responses with status 422. Both give a line
 * and column in the raw text, so the expected columns depend on the exact spacing of the inputs.
 */
#include <gtest/gtest.h>

#include "http/body_record.h"
#include "http/json_text.h"

namespace zv::test {
using namespace zv::http;
namespace {

TEST(JsonText, ParsesValuesAsNlohmannWould) {
    struct Case {
        std::string_view text;
        Json expected;
    };
    for (auto const& c : std::initializer_list<Case>{
             {R"({"b":[1,-2,3.5,true,null],"a":"x"})",
              Json{{"a", "x"}, {"b", {1, -2, 3.5, true, nullptr}}}},
             {" \t\r\n\"\\u00e9\\ud83d\\ude00\\n\" ", Json("\u00e9\U0001F600\n")},
             {"18446744073709551615", Json(18446744073709551615ULL)},
             {"-9223372036854775808", Json(INT64_MIN)},
             {"18446744073709551616", Json(18446744073709551616.0)},
             {"1e-400", Json(0.0)},
             {R"({"a":1,"a":2})", Json{{"a", 2}}},  // the last of a repeated key
         }) {
        auto parsed = parse_json_text(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(JsonText, RefusesWithMessageLineAndColumn) {
    struct Case {
        std::string text;
        std::string_view message;
    };
    for (auto const& c : std::initializer_list<Case>{
             {"", "EOF while parsing a value at line 1 column 0"},
             {"x", "expected value at line 1 column 1"},
             {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
             {"[1,2", "EOF while parsing a list at line 1 column 4"},
             {"{}x", "trailing characters at line 1 column 3"},
             {"{\n  \"a\" 1}", "expected `:` at line 2 column 7"},
             {"{1:2}", "key must be a string at line 1 column 2"},
             {"[1,]", "trailing comma at line 1 column 4"},
             {"{\"a\":1,}", "trailing comma at line 1 column 8"},
             {"[1 2]", "expected `,` or `]` at line 1 column 4"},
             {"{\"a\":1 \"b\"}", "expected `,` or `}` at line 1 column 8"},
             {"nul", "EOF while parsing a value at line 1 column 3"},
             {"nulx", "expected ident at line 1 column 4"},
             {"01", "invalid number at line 1 column 2"},
             {"-x", "invalid number at line 1 column 2"},
             {"1e400", "number out of range at line 1 column 5"},
             {"\"a\\qb\"", "invalid escape at line 1 column 4"},
             {"\"a\x01\"",
              "control character (\\u0000-\\u001F) found while parsing a string at "
              "line 1 column 3"},
             {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
             {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
             {"\"abc", "EOF while parsing a string at line 1 column 4"},
             {std::string(129, '['), "recursion limit exceeded at line 1 column 129"},
         }) {
        auto parsed = parse_json_text(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.message) << c.text;
    }
    // Exactly 128 nested lists still parse; the row above shows that the 129th bracket is the one
    // refused.
    EXPECT_TRUE(parse_json_text(std::string(128, '[') + std::string(128, ']')).ok());
}

// Shared start of each refusal from a BodyRecord; the tables below list only what follows it.
constexpr char kPrefix[] = "Failed to deserialize the JSON body into the target type: ";

// Reads the body the way a login does, or the nested list of a bindings body.
std::string login_refusal(std::string_view raw) {
    auto body = parse_json_text(raw);
    // Keeps a typing slip in a test body apart from a refusal by the record.
    if (!body) return "not JSON";
    // The type name appears in the message when the body is not an object.
    BodyRecord const record(*body, "LoginBody", raw);
    auto password = record.required_string("password");
    if (password) return "accepted";
    EXPECT_EQ(password.error().status, 422u);
    return password.error().body;
}

TEST(BodyRecord, RefusalsNameTheFaultAndWhereItIs) {
    struct Case {
        std::string_view raw;
        std::string_view message;
    };
    // A wrong scalar is reported at its last character: in {"password":1} that is column 13, and
    // null in the same place ends at 16. A wrong list or map is reported just before its opening
    // bracket, hence column 0 for "[1]". A missing field is reported at the closing brace of its
    // object.
    for (auto const& c : std::initializer_list<Case>{
             {"{}", "missing field `password` at line 1 column 2"},
             {R"({"password":1})",
              "invalid type: integer `1`, expected a string at line 1 column 13"},
             {R"("x")", "invalid type: string \"x\", expected struct LoginBody at line 1 column 3"},
             {"[1]", "invalid type: sequence, expected struct LoginBody at line 1 column 0"},
             {R"({"password":null})", "invalid type: null, expected a string at line 1 column 16"},
             {R"({"password":1.5})",
              "invalid type: floating point `1.5`, expected a string at line 1 column 15"},
             {R"({"password":{"a":1}})",
              "invalid type: map, expected a string at line 1 column 12"},
             {"{\n \"x\": 1,\n \"password\": true\n}",
              "invalid type: boolean `true`, expected a string at line 3 column 17"},
         }) {
        EXPECT_EQ(login_refusal(c.raw), std::string(kPrefix) + std::string(c.message)) << c.raw;
    }
    // Members the reader does not ask for are ignored.
    EXPECT_EQ(login_refusal(R"({"password":"pw","other":1})"), "accepted");
}

TEST(BodyRecord, TypedAndNestedMembers) {
    // The expected columns below are counted in this text, so changing one member shifts those of
    // the members after it.
    std::string_view const raw =
        R"({"ids":[1,"2"],"big":18446744073709551615,"n":2.5,"items":[{"a":1},{"b":2}]})";
    auto body = parse_json_text(raw);
    ASSERT_TRUE(body.ok());
    BodyRecord const record(*body, "DeleteManyBody", raw);

    // One bad element refuses the whole list, and the message points at the element: the text "2"
    // ends at column 13.
    auto ids = record.required_i64_list("ids");
    ASSERT_FALSE(ids.ok());
    EXPECT_EQ(ids.error().body, std::string(kPrefix) +
                                    "invalid type: string \"2\", expected i64 at line 1 column 13");
    auto big = record.required_i64("big");
    ASSERT_FALSE(big.ok());
    // The number is an integer but above the signed 64-bit maximum, so the message speaks of an
    // invalid value instead of an invalid type. Its 20 digits fill columns 22 to 41.
    EXPECT_EQ(
        big.error().body,
        std::string(kPrefix) +
            "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 41");
    auto n = record.optional_f64("n");
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 2.5);
    // An absent optional member is a success without a value, not an error.
    auto absent = record.optional_string("nothing");
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent->has_value());

    // Gives the number of elements only; each one is then opened by its index, counted from 0.
    auto count = record.required_array("items");
    ASSERT_TRUE(count.ok());
    ASSERT_EQ(*count, 2u);
    auto second = record.element("items", 1, "BindingItem").required_i64("a");
    ASSERT_FALSE(second.ok());
    // The position is the closing brace of the second element, not that of the whole body.
    EXPECT_EQ(second.error().body, std::string(kPrefix) + "missing field `a` at line 1 column 74");
}

TEST(BodyRecord, MapOfTexts) {
    // Flattens the outcome into one string, either the pairs or the refusal, so that each case
    // fits on one line.
    auto read = [](std::string_view raw) -> std::string {
        auto body = parse_json_text(raw);
        if (!body) return "not JSON";
        auto map = BodyRecord(*body, "SettingsBody", raw).required_string_map("settings");
        // The shared prefix is cut off by its length, taken through a string_view because the
        // array's size would also count the terminating zero.
        if (!map) return map.error().body.substr(std::string_view(kPrefix).size());
        std::string pairs;
        for (auto const& [key, value] : *map) pairs += key + "=" + value + ";";
        return pairs;
    };
    // The pairs come out in key order, not in the order they were sent.
    EXPECT_EQ(read(R"({"settings":{"b":"2","a":"1"}})"), "a=1;b=2;");
    // An empty map is accepted, while an absent one is refused in the next case.
    EXPECT_EQ(read(R"({"settings":{}})"), "");
    EXPECT_EQ(read("{}"), "missing field `settings` at line 1 column 2");
    EXPECT_EQ(read(R"({"settings":[]})"),
              "invalid type: sequence, expected a map at line 1 column 12");
    EXPECT_EQ(read(R"({"settings":{"lan_enabled":true}})"),
              "invalid type: boolean `true`, expected a string at line 1 column 31");
    // One value that is not a string refuses the whole map, even after a good entry, and the
    // column is that of the bad value.
    EXPECT_EQ(read(R"({"settings":{"a":"x","n":1}})"),
              "invalid type: integer `1`, expected a string at line 1 column 26");
}

}  // namespace
}  // namespace zv::test
