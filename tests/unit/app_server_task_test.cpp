/*
 * Checks, through tables of inputs and results, how the listening address is chosen from two
 * optional settings and which port follows a given one.
 */
#include <gtest/gtest.h>

#include "app/server_task.h"

namespace zv::test {
using namespace zv::app;
namespace {

TEST(BindAddress, LoopbackOnlyWhenLanIsOffOrTheBindAddressSaysSo) {
    struct Case {
        std::optional<std::string_view> lan_enabled;
        std::optional<std::string_view> bind_addr;
        const char* address;
    };
    // Only the exact text "false" turns LAN access off: "False", an empty value and an unset one
    // all leave 0.0.0.0.
    for (auto const& c : {
             Case{"true", "0.0.0.0", "0.0.0.0"},
             Case{std::nullopt, std::nullopt, "0.0.0.0"},
             Case{"false", "0.0.0.0", "127.0.0.1"},
             Case{"true", "127.0.0.1", "127.0.0.1"},
             Case{"False", "0.0.0.0", "0.0.0.0"},
             Case{"", "", "0.0.0.0"},
         }) {
        EXPECT_EQ(choose_bind_address(c.lan_enabled, c.bind_addr), c.address);
    }
}

TEST(FallbackPort, NextPortAndTheWrapAtTheTop) {
    EXPECT_EQ(fallback_port(17890), 17891);
    EXPECT_EQ(fallback_port(0), 1);
    // 65535 + 1 does not fit in 16 bits and wraps to 0, the port number that lets the system pick
    // a free one.
    EXPECT_EQ(fallback_port(65535), 0);
}

}  // namespace
}  // namespace zv::test
