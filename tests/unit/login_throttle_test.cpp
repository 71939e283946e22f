#include "api/login_throttle.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using zv::api::LoginThrottle;
using namespace std::chrono_literals;

TEST(LoginThrottle, FiveFreeAttemptsThenGrowingTurnsPerAddress) {
    LoginThrottle throttle;
    auto const t0 = LoginThrottle::Clock::now();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(throttle.admit("10.0.0.1", t0), milliseconds(0));
    // At once, the next attempts queue one behind another: 250, then 500 more, then 1000.
    EXPECT_EQ(throttle.admit("10.0.0.1", t0), milliseconds(250));
    EXPECT_EQ(throttle.admit("10.0.0.1", t0), milliseconds(750));
    EXPECT_EQ(throttle.admit("10.0.0.1", t0), milliseconds(1750));
    // Another address is not slowed.
    EXPECT_EQ(throttle.admit("10.0.0.2", t0), milliseconds(0));

    // The steps stop growing at 8 s, and no wait passes a minute.
    milliseconds last{};
    for (int i = 0; i < 40; ++i) last = throttle.admit("10.0.0.1", t0);
    EXPECT_EQ(last, milliseconds(60'000));
}

TEST(LoginThrottle, ASuccessOrAQuietMinuteClearsTheAddress) {
    LoginThrottle throttle;
    auto const t0 = LoginThrottle::Clock::now();
    for (int i = 0; i < 6; ++i) (void)throttle.admit("a", t0);
    throttle.succeeded("a");
    EXPECT_EQ(throttle.admit("a", t0), milliseconds(0));

    for (int i = 0; i < 6; ++i) (void)throttle.admit("b", t0);
    EXPECT_EQ(throttle.admit("b", t0 + 61s), milliseconds(0));
}

}  // namespace
