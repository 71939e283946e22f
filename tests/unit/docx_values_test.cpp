/*
 * Pins how JSON values become the text, numbers and amounts of a document. Most tests walk a table
 * of inputs and expected results, and a failing row prints its input while the loop goes on. The
 * common rule is that unusable input never raises an error: it gives empty text where text is
 * wanted and zero where a number is wanted. Blanks around a usable text are kept, although a text
 * of blanks alone counts as empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/docx/tables.h"
#include "services/docx/values.h"

namespace zv::test {
using namespace zv::services;
using namespace zv::services::docx;
namespace {

using nlohmann::json;

// A missing key and null both give empty text. Doubles are written without an exponent and without
// a trailing ".0", and containers become compact JSON with sorted keys. The "big" value is the
// largest unsigned 64-bit integer, so going through a signed integer or a double would spoil it.
TEST(DocxValues, DisplayTextByType) {
    json const object = json::parse(R"({
        "null": null, "yes": true, "no": false, "int": -42, "big": 18446744073709551615,
        "two": 2.0, "tenth": 0.1, "huge": 1e21, "tiny": 1e-7, "text": " as is ",
        "list": [1, "a", {"b": 2.5}], "object": {"z": 1, "a": "x"}})");
    struct Case {
        char const* key;
        char const* text;
    };
    for (Case const& c : {
             Case{"missing", ""},
             Case{"null", ""},
             Case{"yes", "是"},
             Case{"no", "否"},
             Case{"int", "-42"},
             Case{"big", "18446744073709551615"},
             Case{"two", "2"},
             Case{"tenth", "0.1"},
             Case{"huge", "1000000000000000000000"},
             Case{"tiny", "0.0000001"},
             Case{"text", " as is "},
             Case{"list", R"([1,"a",{"b":2.5}])"},
             Case{"object", R"({"a":"x","z":1})"},
         })
        EXPECT_EQ(display_text(object, c.key), c.text) << c.key;
    // Lookup by key works on objects only; an array is not indexed by "0", and a plain string has
    // no fields.
    EXPECT_EQ(display_text(json::array({1}), "0"), "");
    EXPECT_EQ(display_text(json("text"), "text"), "");
}

TEST(DocxValues, TextFallbacks) {
    json const object = json::parse(R"({"blank": " \u3000 ", "name": "", "name_en": " ACME ",
                                        "flag": false})");
    EXPECT_EQ(field_text_or(object, "blank", "dflt"), "dflt");
    EXPECT_EQ(field_text_or(object, "name_en", "dflt"), " ACME ");
    // False is a real value with a text of its own, so the fallback is not used.
    EXPECT_EQ(field_text_or(object, "flag", "dflt"), "否");
    EXPECT_EQ(first_non_empty(object, "name", "name_en"), " ACME ");
    EXPECT_EQ(first_non_empty(object, "blank", "missing"), "");
    // The code 9617001100 does not fit in 32 bits and must still print digit for digit.
    EXPECT_EQ(item_hs_code(json::parse(R"({"hs_code": 9617001100})")), "9617001100");
}

// A string counts only if it is a number from its first to its last character, so "5 CTNS" gives
// 0, not 5, and a single blank at either end spoils it. Hexadecimal, "inf", "nan" and values
// beyond the range of a double give 0 too. True is 0, not 1.
TEST(DocxValues, JsonNumber) {
    struct Case {
        json value;
        double number;
    };
    for (Case const& c : {
             Case{12, 12},
             Case{-2.5, -2.5},
             Case{"12", 12},
             Case{"-1.5e3", -1500},
             Case{"+.5", 0.5},
             Case{" 12", 0},
             Case{"12 ", 0},
             Case{"twelve", 0},
             Case{"5 CTNS", 0},
             Case{"", 0},
             Case{"0x10", 0},
             Case{"inf", 0},
             Case{"nan", 0},
             Case{"1e999", 0},
             Case{true, 0},
             Case{nullptr, 0},
             Case{json::array({1}), 0},
             Case{json::object(), 0},
         })
        EXPECT_EQ(json_number(c.value), c.number) << c.value.dump();
}

TEST(DocxValues, NumberText) {
    struct Case {
        double value;
        char const* text;
    };
    for (Case const& c : {
             Case{2, "2"},
             Case{2.5, "2.50"},
             Case{1.999999999999, "2"},
             Case{0.005, "0.01"},
             Case{-3, "-3"},
             Case{1234567.891, "1234567.89"},
             Case{0, "0"},
         })
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
    // A string is read by the same strict rules as above, so a word prints as "0" instead of empty
    // text.
    EXPECT_EQ(value_number_text(json("12")), "12");
    EXPECT_EQ(value_number_text(json("twelve")), "0");
}

// Amounts keep two decimals even when whole. Rounding has to come before grouping: 999.999 becomes
// 1000.00 and only then needs its comma. The sign must survive when the whole part is zero, as in
// "-0.50".
TEST(DocxValues, MoneyText) {
    struct Case {
        double value;
        char const* text;
    };
    for (Case const& c : {
             Case{1234567.891, "1,234,567.89"},
             Case{-1234.5, "-1,234.50"},
             Case{0, "0.00"},
             Case{999.999, "1,000.00"},
             Case{5, "5.00"},
             Case{50.25, "50.25"},
             Case{100, "100.00"},
             Case{1000, "1,000.00"},
             Case{12345, "12,345.00"},
             Case{123456, "123,456.00"},
             Case{-0.5, "-0.50"},
             Case{1e15, "1,000,000,000,000,000.00"},
         })
        EXPECT_EQ(money_text(c.value), c.text) << c.value;
    // The largest double still prints in full, without exponent or overflow.
    std::string const largest = money_text(std::numeric_limits<double>::max());
    // The largest double has 309 digits before the point, a multiple of three, so the first group
    // is a full one.
    EXPECT_EQ(largest.substr(0, 8), "179,769,");
    EXPECT_EQ(largest.substr(largest.size() - 3), ".00");
}

// Only 5 and 7 count, giving 12. The text "5 CTNS", the empty object and the entries that are not
// objects each add 0, and a container that is not an array sums to 0.
TEST(DocxValues, SumItemsField) {
    json const items = json::parse(R"([{"packing": "5"}, {"packing": 7}, {"packing": "5 CTNS"},
                                        {}, "not an item", null])");
    EXPECT_EQ(sum_items_field(items, "packing"), 12);
    EXPECT_EQ(sum_items_field(json::array(), "packing"), 0);
    EXPECT_EQ(sum_items_field(json::object(), "packing"), 0);
}

TEST(DocxValues, PushLabelRowSkipsBlankValues) {
    TextRows rows;
    push_label_row(rows, "Destination", "  ");
    push_label_row(rows, "Payment", " T/T ");
    // Stops before rows[0] is read from an empty list.
    ASSERT_EQ(rows.size(), 1u);
    // The blank check does not trim what is stored.
    EXPECT_EQ(rows[0], (TextRow{"Payment", " T/T "}));
}

}  // namespace
}  // namespace zv::test
