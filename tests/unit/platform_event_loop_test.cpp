#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_loop.h"

namespace zv::test {
using namespace zv::platform;
namespace {

[[nodiscard]] std::string describe(const LoopEvent& event) {
    if (std::holds_alternative<LoopExiting>(event)) return "exiting";
    auto const& user = std::get<UserEvent>(event);
    if (auto const* menu = std::get_if<MenuEvent>(&user)) return "menu:" + menu->id;
    if (std::holds_alternative<TrayEvent>(user)) return "tray";
    return "update-exit";
}

TEST(EventLoop, DeliversPostedEventsInOrderThenTheClosingEvent) {
    EventLoop loop;
    auto proxy = loop.proxy();
    ASSERT_TRUE(proxy.post(MenuEvent{"before-run"}));

    std::thread poster([proxy] {
        for (int i = 0; i < 3; ++i) (void)proxy.post(MenuEvent{std::to_string(i)});
        (void)proxy.post(UpdateExit{});
    });

    std::vector<std::string> seen;
    loop.run([&](const LoopEvent& event, LoopTarget& target) {
        seen.push_back(describe(event));
        if (describe(event) == "update-exit") target.exit();
    });
    poster.join();

    EXPECT_EQ(seen, (std::vector<std::string>{"menu:before-run", "menu:0", "menu:1", "menu:2",
                                              "update-exit", "exiting"}));
    EXPECT_FALSE(proxy.post(MenuEvent{"late"}));
}

TEST(EventLoop, NothingButTheClosingEventFollowsAnExit) {
    EventLoop loop;
    auto proxy = loop.proxy();
    ASSERT_TRUE(proxy.post(MenuEvent{"quit"}));
    ASSERT_TRUE(proxy.post(MenuEvent{"after"}));

    std::vector<std::string> seen;
    loop.run([&](const LoopEvent& event, LoopTarget& target) {
        seen.push_back(describe(event));
        if (describe(event) == "menu:quit") target.exit();
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"menu:quit", "exiting"}));
}

TEST(EventLoop, ProxyOutlivingTheLoopFailsToPost) {
    std::optional<EventLoopProxy> proxy;
    {
        EventLoop loop;
        proxy = loop.proxy();
    }
    EXPECT_FALSE(proxy->post(UpdateExit{}));
}

}  // namespace
}  // namespace zv::test
