/*
 * Checks how stored JSON is guarded and written: a scan of the raw text measures its nesting, the
 * parser returns no value for texts that are too deep or broken, and the dump yields stable, valid
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/json.h"

namespace zv::test {
namespace {

TEST(StoredJson, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        std::size_t max_depth;
        bool deeper;
    };
    // An object holding an array holding an object is three levels, so it passes a limit of 3 and
    // exceeds 2. The limit itself is still allowed.
    for (auto const& c : {
             Case{"[]", 1, false}, Case{"[[]]", 1, true}, Case{R"({"a":[{}]})", 3, false},
             Case{R"({"a":[{}]})", 2, true},
             Case{R"(["[[[[", "{{{{"])", 1, false},  // brackets inside strings
             Case{R"(["\"[[[", 1])", 1, false},      // an escaped quote keeps the string open
             Case{R"(["\\", [[]]])", 2, true},       // an escaped backslash closes it
             Case{"]]]][", 1, false},                // stray closers never go below zero
         }) {
        EXPECT_EQ(nests_deeper_than(c.text, c.max_depth), c.deeper) << c.text;
    }
}

TEST(StoredJson, ParsesUpToTheCapAndRefusesDeeperOrBrokenTexts) {
    auto const nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // The cap is inclusive: exactly kMaxJsonDepth levels parse, one more does not.
    auto const at_cap = parse_stored_json(nested(kMaxJsonDepth));
    ASSERT_TRUE(at_cap.has_value());
    EXPECT_TRUE(at_cap->is_array());
    EXPECT_FALSE(parse_stored_json(nested(kMaxJsonDepth + 1)).has_value());
    EXPECT_FALSE(parse_stored_json(nested(52'000)).has_value());
    EXPECT_FALSE(parse_stored_json("x").has_value());
    EXPECT_FALSE(parse_stored_json("").has_value());
    EXPECT_EQ(parse_stored_json(R"({"b":1,"a":[2]})"), Json::parse(R"({"a":[2],"b":1})"));
}

TEST(StoredJson, DumpWritesSortedKeysAndReplacesInvalidUtf8) {
    EXPECT_EQ(dump_json(Json{{"b", 1}, {"a", "x"}}), R"({"a":"x","b":1})");
    // The byte 0xFF cannot occur in UTF-8; it is written as the replacement character U+FFFD, so
    // one bad byte does not make the whole dump fail.
    EXPECT_EQ(dump_json(Json(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace zv::test
