#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "db/json_binding.h"
#include "util/text.h"

namespace zv::test {
using namespace zv::db;
namespace {

struct CoercionCase {
    const char* input;  // JSON text; nullptr for an absent member
    double f64;         // NaN and infinities compared by class
    std::int64_t i64;
    std::string text;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const CoercionCase kCases[] = {
    {nullptr, 0.0, 0, ""},
    {"null", 0.0, 0, ""},
    {"true", 0.0, 1, "true"},
    {"false", 0.0, 0, "false"},
    {"12", 12.0, 12, "12"},
    {"-7", -7.0, -7, "-7"},
    {"12.0", 12.0, 0, "12.0"},
    {"1.5", 1.5, 0, "1.5"},
    {"18446744073709551615", 18446744073709551615.0, 0, "18446744073709551615"},
    {"\"12\"", 12.0, 12, "12"},
    {"\"+12\"", 12.0, 12, "+12"},
    {"\"-12\"", -12.0, -12, "-12"},
    {"\" 12\"", 0.0, 0, " 12"},
    {"\"12 \"", 0.0, 0, "12 "},
    {"\"2.5\"", 2.5, 0, "2.5"},
    {"\"1e3\"", 1000.0, 0, "1e3"},
    {"\"1e400\"", kInf, 0, "1e400"},
    {"\"inf\"", kInf, 0, "inf"},
    {"\"-Infinity\"", -kInf, 0, "-Infinity"},
    {"\"nan\"", kNaN, 0, "nan"},
    {"\"NaN\"", kNaN, 0, "NaN"},
    {"\"abc\"", 0.0, 0, "abc"},
    {"\"\"", 0.0, 0, ""},
    {"\"9223372036854775808\"", 9223372036854775808.0, 0, "9223372036854775808"},
    {"[1, \"a\"]", 0.0, 0, "[1,\"a\"]"},
    {"{\"b\": 1, \"a\": [true]}", 0.0, 0, "{\"a\":[true],\"b\":1}"},
};

TEST(RecordsCoercion, EveryInputFormGivesItsValue) {
    for (auto const& c : kCases) {
        SCOPED_TRACE(c.input ? c.input : "(absent)");
        std::optional<Json> parsed;
        if (c.input) parsed = Json::parse(c.input);
        Json const object = parsed ? Json{{"member", *parsed}} : Json::object();
        Json const& value = member_or_null(object, "member");

        double const f = to_f64(value);
        if (std::isnan(c.f64)) {
            EXPECT_TRUE(std::isnan(f));
        } else {
            EXPECT_EQ(f, c.f64);
        }
        EXPECT_EQ(to_i64(value), c.i64);
        EXPECT_EQ(to_text(value), c.text);
    }
}

TEST(RecordsCoercion, NonFiniteNumbersBecomeZero) {
    EXPECT_EQ(finite_or_zero(kInf), 0.0);
    EXPECT_EQ(finite_or_zero(-kInf), 0.0);
    EXPECT_EQ(finite_or_zero(kNaN), 0.0);
    EXPECT_EQ(finite_or_zero(-2.5), -2.5);
}

TEST(RecordsCoercion, FindMemberOnlyInObjects) {
    Json const object = {{"qty", 2}};
    EXPECT_EQ(member_or_null(object, "qty"), 2);
    EXPECT_TRUE(member_or_null(object, "price").is_null());
    EXPECT_TRUE(member_or_null(Json::array({1}), "qty").is_null());
    EXPECT_TRUE(member_or_null(Json("qty"), "qty").is_null());
}

}  // namespace
}  // namespace zv::test
