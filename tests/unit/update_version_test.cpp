// Version texts of the update service: parsing and the comparison with this program's own.

#include <gtest/gtest.h>

#include "services/update/version.h"

namespace zv::test {
using namespace zv::services::update;
namespace {

TEST(UpdateVersion, ParsesVersionTexts) {
    struct Case {
        const char* text;
        VersionTriple triple;
    };
    // Blanks and any number of leading "v" or "V" are dropped, then the text is split at the dots.
    // Missing or empty parts are 0, so "1..3" gives 1, 0, 3, and a fourth part is ignored. A part
    // too large for 64 bits becomes 0 without touching its neighbours.
    for (auto const& c : {
             Case{"0.1.41", {0, 1, 41}},
             Case{"v0.1.42", {0, 1, 42}},
             Case{"V0.1.42", {0, 1, 42}},
             Case{"vv0.1.42", {0, 1, 42}},
             Case{" \u3000v1.2.3\n", {1, 2, 3}},
             Case{"0.2", {0, 2, 0}},
             Case{"1.0.0-beta", {1, 0, 0}},
             Case{"0.1.41.9", {0, 1, 41}},
             Case{"x.y.z", {0, 0, 0}},
             Case{"", {0, 0, 0}},
             Case{"2", {2, 0, 0}},
             Case{"1..3", {1, 0, 3}},
             Case{"18446744073709551615.0.1", {18446744073709551615u, 0, 1}},
             Case{"18446744073709551616.0.1", {0, 0, 1}},
             Case{"99999999999999999999.1.2", {0, 1, 2}},
         }) {
        EXPECT_EQ(parse_version(c.text), c.triple) << c.text;
    }
}

TEST(UpdateVersion, PartTakesTheLeadingDigits) {
    EXPECT_EQ(parse_version_part("42rc1"), 42u);
    EXPECT_EQ(parse_version_part("rc1"), 0u);
    // A sign is not a digit, so nothing is read here.
    EXPECT_EQ(parse_version_part("+5"), 0u);
    EXPECT_EQ(parse_version_part("00017"), 17u);
    EXPECT_EQ(parse_version_part("12345678901234567890"), 12345678901234567890u);
    EXPECT_EQ(parse_version_part("98765432109876543210"), 0u);  // 20 digits beyond 64 bits
}

TEST(UpdateVersion, ComparesWithTheCurrentVersion) {
    struct Case {
        const char* text;
        bool newer;
    };
    for (auto const& c : {
             Case{"v0.1.42", true},
             Case{"V0.1.42", true},
             Case{"vv0.1.42", true},
             Case{"0.1.41", false},
             Case{"0.1.41.9", false},
             Case{"0.2", true},
             Case{"0.1.40", false},
             Case{"1.0.0-beta", true},
             Case{"x.y.z", false},
             Case{"0.0.99", false},
         }) {
        EXPECT_EQ(is_newer_than_current(c.text), c.newer) << c.text;
    }
    // The table above holds only for this version; raising it means revising those cases.
    EXPECT_STREQ(kCurrentVersion, "0.1.41");
}

}  // namespace
}  // namespace zv::test
