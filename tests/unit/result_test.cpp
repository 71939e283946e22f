#include "util/result.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

Result<int> half(int v) {
    if (v % 2 != 0) return fail("odd");
    return v / 2;
}

TEST(Result, CarriesValueOrError) {
    auto good = half(4);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 2);
    auto bad = half(3);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "odd");
}

}  // namespace
}  // namespace zv::test
