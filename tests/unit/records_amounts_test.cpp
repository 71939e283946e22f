#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/amounts.h"

namespace zv::test {
using namespace zv::services;
namespace {

struct AmountCase {
    double qty;
    double unit_price;
    double amount;
};

TEST(RecordsAmounts, ItemAmountRoundsHalfAwayFromZeroToFourDecimals) {
    AmountCase const cases[] = {
        {3, 0.1, 0.3},           // 0.30000000000000004 rounds away
        {1, 0.03125, 0.0313},    // 312.5 rounds up
        {-1, 0.03125, -0.0313},  // and down for negatives
        {2, 3, 6},
        {0, 5, 0},
        {1.23456, 1, 1.2346},
        {1e305, 10, 1e305 * 10},  // too large to scale: kept as it is
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qty << " x " << c.unit_price);
        EXPECT_EQ(item_amount(c.qty, c.unit_price), c.amount);
    }
    EXPECT_TRUE(std::isinf(item_amount(1e300, 1e300)));
}

TEST(RecordsAmounts, TotalRoundsToTwoDecimalsOnTheBinaryValue) {
    struct TotalCase {
        double sum;
        double total;
    };
    TotalCase const cases[] = {
        {0.125, 0.13}, {-0.125, -0.13}, {1.005, 1.0}, {0.1 + 0.2, 0.3}, {0.0, 0.0}, {12.344, 12.34},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.sum);
        auto const total = rounded_total(c.sum);
        ASSERT_TRUE(total.has_value());
        EXPECT_EQ(*total, c.total);
    }
    auto const tiny_negative = rounded_total(-0.001);
    ASSERT_TRUE(tiny_negative.has_value());
    EXPECT_EQ(*tiny_negative, 0.0);
    EXPECT_FALSE(std::signbit(*tiny_negative));

    EXPECT_FALSE(rounded_total(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE(rounded_total(std::numeric_limits<double>::quiet_NaN()).has_value());
}

}  // namespace
}  // namespace zv::test
