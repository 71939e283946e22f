/*
 * Checks both ways in which the store drops tokens by itself, on expiry by a sweep that needs no
 * lookup and on overflow by removing the oldest, along with replacing a token and clearing.
 */
#include "api/token_store.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using zv::api::TokenStore;
using namespace std::chrono_literals;

TEST(TokenStore, ExpiredTokensAreSweptWithoutAnyLookup) {
    TokenStore store(100, 10ms);
    auto const now = TokenStore::Clock::now();
    store.insert("short", now + 20ms);
    store.insert("long", now + 1h);
    EXPECT_EQ(store.size(), 2u);
    // The sweep runs on its own time, so the size is polled; the 5 s limit makes a missing sweep
    // fail the test instead of hanging it.
    auto const deadline = TokenStore::Clock::now() + 5s;
    while (store.size() > 1 && TokenStore::Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_TRUE(store.is_live("long", TokenStore::Clock::now()));
}

TEST(TokenStore, BeyondItsCapacityTheOldestGoesFirst) {
    TokenStore store(3);
    auto const now = TokenStore::Clock::now();
    // Later tokens also expire later, so t0 and t1 are the oldest by either measure and make way
    // for t3 and t4.
    for (int i = 0; i < 5; ++i) {
        std::string token = "t";
        token += std::to_string(i);
        store.insert(token, now + std::chrono::hours(i + 1));
    }
    EXPECT_EQ(store.size(), 3u);
    EXPECT_FALSE(store.is_live("t0", now));
    EXPECT_FALSE(store.is_live("t1", now));
    EXPECT_TRUE(store.is_live("t2", now));
    EXPECT_TRUE(store.is_live("t4", now));

    // The same token again replaces its entry instead of taking a second place.
    store.insert("t4", now + 10h);
    EXPECT_EQ(store.size(), 3u);
    store.clear();
    EXPECT_EQ(store.size(), 0u);
}

}  // namespace
