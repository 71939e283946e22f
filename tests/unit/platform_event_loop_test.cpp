#include <dlfcn.h>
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

// Events posted before and during the run arrive in order, the closing one last.
void expect_events_in_order_then_the_closing_event() {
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

TEST(EventLoop, DeliversPostedEventsInOrderThenTheClosingEvent) {
    // Without the tray nothing has loaded GLib (under ctest each test runs in a process of its
    // own): the loop is a plain queue.
    expect_events_in_order_then_the_closing_event();
}

TEST(EventLoop, WithGlibLoadedTheLoopRunsOnItsMainContextAlike) {
    // As the tray's libraries load it; GTK then dispatches on the same context.
    ASSERT_NE(dlopen("libglib-2.0.so.0", RTLD_NOW), nullptr) << dlerror();
    expect_events_in_order_then_the_closing_event();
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
