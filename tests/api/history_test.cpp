// Field history: recording with its byte limits and suggestions with their ordering.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "records_support.h"

namespace zv::test {
namespace {

// Wraps the two endpoints: a POST records values under a field, a GET suggests them again. Each
// test has a fresh server, so use counts and rows start from zero.
class FieldHistory : public testing::Test {
protected:
    // Returns the raw answer, for tests that expect a refusal; recorded() below passes the same
    // request through ok_data and returns only the number.
    HttpResult record(const Json& field, const Json& values) {
        return server_.post("/api/history", {{"field", field}, {"values", values}});
    }
    std::int64_t recorded(const Json& field, const Json& values) {
        return ok_data(record(field, values))["recorded"].get<std::int64_t>();
    }
    // The text is appended to the path as it stands, so callers percent-encode blanks and
    // non-ASCII letters themselves.
    Json suggest(const std::string& path_and_query) {
        return ok_data(server_.get("/api/history/" + path_and_query));
    }
    std::vector<std::string> values_of(const std::string& path_and_query) {
        std::vector<std::string> values;
        for (auto const& s : suggest(path_and_query)) values.push_back(s["value"]);
        return values;
    }
    std::int64_t rows() { return query_int(server_, "SELECT COUNT(*) FROM field_history"); }

    TestServer server_;
};

// Counts units, not bytes: 中 takes three bytes in UTF-8, so 21 of them make 63 bytes.
std::string repeat(const std::string& unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

TEST_F(FieldHistory, FieldKeysAreTrimmedAndLimitedTo64Bytes) {
    struct Case {
        std::string field;
        bool accepted;
    };
    // The limit applies after trimming: the fifth key is 67 bytes as sent but 64 once its blanks
    // and tab are gone, so it passes.
    Case const cases[] = {
        {repeat("a", 64), true},
        {repeat("a", 65), false},
        {repeat("中", 21), true},   // 63 bytes
        {repeat("中", 22), false},  // 66 bytes, though only 22 characters
        {"  " + repeat("b", 64) + "\t", true},
        {"", false},
        {" \xE3\x80\x80 ", false},  // only white space, an ideographic blank among it
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.field);
        // The braces make a one-element JSON array, not a string.
        auto const r = record(c.field, {"v"});
        if (c.accepted) {
            EXPECT_EQ(ok_data(r), (Json{{"recorded", 1}}));
        } else {
            expect_error(r, 400, "字段名无效");
        }
    }
    // One row for each of the three accepted keys; the four refused ones left nothing behind.
    EXPECT_EQ(rows(), 3);
}

TEST_F(FieldHistory, ValuesOutsideOneTo200BytesAreSkipped) {
    // Values are skipped one at a time and do not fail the request. Of the seven, three remain:
    // 200 bytes of x, 198 bytes of 中, and Hamburg after trimming.
    std::vector<std::string> const values = {repeat("x", 200),
                                             repeat("y", 201),
                                             repeat("中", 66) /* 198 bytes */,
                                             repeat("文", 67) /* 201 bytes */,
                                             "",
                                             "   ",
                                             "  Hamburg  "};
    EXPECT_EQ(recorded("f", values), 3);
    // Sorted because the order of suggestions is not the subject here; bytewise, H comes before x
    // and x before the first byte of 中.
    auto stored = values_of("f?limit=30");
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"Hamburg", repeat("x", 200), repeat("中", 66)}));
    EXPECT_EQ(recorded("f", Json::array()), 0);
    EXPECT_EQ(rows(), 3);
}

TEST_F(FieldHistory, RepeatedValuesCountUpAndOrderTheSuggestions) {
    EXPECT_EQ(recorded(" destination ", {"Hamburg", "Oldham", "Oslo"}), 3);
    // The trimmed field and value meet the entries of the first call, and Oldham counts twice
    // within one list. Recorded is therefore 3 for two distinct values, and the counts are now
    // Oldham 3, Hamburg 2, Oslo 1.
    EXPECT_EQ(recorded("destination", {" Hamburg", "Oldham", "Oldham"}), 3);
    // Oslo is about to draw level with Hamburg at 2. Without a later timestamp for it, nothing
    // would decide which of the two comes first.
    wait_for_clock();
    EXPECT_EQ(recorded("destination", {"Oslo"}), 1);  // ties on count: newest first

    EXPECT_EQ(suggest("destination"), (Json{{{"use_count", 3}, {"value", "Oldham"}},
                                            {{"use_count", 2}, {"value", "Oslo"}},
                                            {{"use_count", 2}, {"value", "Hamburg"}}}));
    // The search ignores ASCII case and matches anywhere in the value, so Oldham is found too, and
    // first because of its higher count.
    EXPECT_EQ(values_of("destination?q=HAM"), (std::vector<std::string>{"Oldham", "Hamburg"}));
    // A search text of blanks only does not filter, so all three values come back.
    EXPECT_EQ(values_of("destination?q=%20%20").size(), 3u);
    EXPECT_EQ(values_of("%20destination%20"),
              std::vector<std::string>{});  // keys are stored trimmed
    EXPECT_EQ(values_of("other"), std::vector<std::string>{});
}

TEST_F(FieldHistory, SearchTextIsLowerCasedByUnicodeRules) {
    EXPECT_EQ(recorded("k", {"οδος", "Ölfeld", "straße"}), 3);
    struct Case {
        std::string q;  // percent-encoded
        std::vector<std::string> expected;
    };
    // The search text is lowered by Unicode rules, but the stored value only as far as the
    // database folds it. So ÖL becomes öl and misses the stored Ölfeld, although its capital Ö was
    // the same, while FELD becomes feld and finds it.
    Case const cases[] = {
        {"%CE%9F%CE%94%CE%9F%CE%A3", {"οδος"}},  // ΟΔΟΣ lowers to οδος, final sigma included
        {"%C3%B6l", {}},                         // the stored Ö is not folded by the database
        {"%C3%96L", {}},
        {"FELD", {"Ölfeld"}},
        {"STRA%C3%9FE", {"straße"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(values_of("k?q=" + c.q), c.expected);
    }
}

TEST_F(FieldHistory, LimitIsClamped) {
    std::vector<std::string> values;
    // 35 values are more than the highest limit of 30, so the upper clamp becomes visible.
    for (int i = 0; i < 35; ++i) values.push_back(fmt::format("v{}", i));
    EXPECT_EQ(recorded("k", values), 35);
    struct Case {
        std::string query;
        std::size_t count;
    };
    // Without a limit 8 come back; 0 and -5 are raised to 1, and 100 is lowered to 30. The search
    // for v1 matches v1 and v10 to v19, which is 11 and below the clamp.
    Case const cases[] = {{"", 8},           {"?limit=0", 1},
                          {"?limit=-5", 1},  {"?limit=100", 30},
                          {"?limit=12", 12}, {"?q=v1&limit=100", 11}};
    for (auto const& c : cases) EXPECT_EQ(suggest("k" + c.query).size(), c.count) << c.query;
    // An empty limit is not the same as none: it fails to parse as a number and is refused.
    EXPECT_EQ(server_.get("/api/history/k?limit=").status, 400u);
}

TEST_F(FieldHistory, BodiesThatDoNotFitAreRefused) {
    // Covers a missing member, a wrong type for the field, the list or an element of it, a null,
    // and a body that is not an object. These are 422, whereas a field of the right type but with
    // unusable text is a 400.
    for (Json const& body :
         {Json{{"field", "k"}}, Json{{"values", {"a"}}}, Json{{"field", "k"}, {"values", {1}}},
          Json{{"field", "k"}, {"values", "a"}}, Json{{"field", "k"}, {"values", nullptr}},
          Json{{"field", 3}, {"values", {"a"}}}, Json::array()}) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(server_.post("/api/history", body).status, 422u);
    }
    EXPECT_EQ(rows(), 0);
}

}  // namespace
}  // namespace zv::test
