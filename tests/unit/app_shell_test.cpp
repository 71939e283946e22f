/*
 * Drives the desktop shell's event handling without a real desktop. Events go through handle_event
 * into a Shell whose two callbacks append to a list, while a fake loop target counts the waits and
 * exits. The later tests run a real event loop and the real copy and open functions, with scripts
 * in a temporary folder standing in for the desktop tools. Log output is checked by swapping
 * spdlog's default logger, which is global to the process.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "app/desktop_shell.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::app;
namespace {

using platform::ButtonState;
using platform::MouseButton;
using platform::TrayIconEvent;

// Captures the log lines as "level message" for the life of the object.
class LogCapture {
public:
    // Keeps the old default logger so that the destructor can put it back.
    LogCapture() : previous_(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(lines_);
        // Level and message only, without a time, so that a test can compare the whole text.
        sink->set_pattern("%l %v");
        auto logger = std::make_shared<spdlog::logger>("corvath", sink);
        // The lowest level, so that the logger itself drops nothing.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // The sink refers to lines_, so the default logger is replaced here, before the members are
    // destroyed.
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    [[nodiscard]] std::string text() const { return lines_.str(); }

private:
    std::ostringstream lines_;
    std::shared_ptr<spdlog::logger> previous_;
};

// Stands in for the event loop and only counts what the handler asks of it.
struct RecordingTarget final : platform::LoopTarget {
    int waits = 0;
    int exits = 0;
    void wait_for_events() override { ++waits; }
    void exit() override { ++exits; }
};

// shell is declared after config and actions because it is built from the one and its callbacks
// write to the other; members are built in order of declaration.
struct ShellFixture : ::testing::Test {
    std::shared_ptr<api::ServerConfig> config =
        std::make_shared<api::ServerConfig>("/tmp/data", 17890);
    std::vector<std::string> actions;
    Shell shell{config,
                [this](std::uint16_t port, const std::string& path) {
                    // The path follows the port directly, so port 17890 with "/settings" is
                    // recorded as "open 17890/settings".
                    actions.push_back("open " + std::to_string(port) + path);
                },
                [this](std::uint16_t port) { actions.push_back("copy " + std::to_string(port)); }};
    RecordingTarget target;

    void deliver(platform::UserEvent event) {
        handle_event(platform::LoopEvent{event}, target, shell);
    }
};

[[nodiscard]] TrayIconEvent click(MouseButton button, ButtonState state) {
    TrayIconEvent event;
    event.kind = TrayIconEvent::Kind::Click;
    event.button = button;
    event.state = state;
    return event;
}

TEST_F(ShellFixture, MenuItemsOpenTheirPagesAndCopy) {
    // The last two ids match no menu item: they must add no action, yet still count as handled
    // events.
    for (auto const* id : {"open", "copy_lan", "settings", "about", "unknown", ""})
        deliver(platform::MenuEvent{id});
    EXPECT_EQ(actions, (std::vector<std::string>{"open 17890/", "copy 17890", "open 17890/settings",
                                                 "open 17890/settings?about=1"}));
    // One wait for each of the six events, including the two that did nothing.
    EXPECT_EQ(target.waits, 6);
    EXPECT_EQ(target.exits, 0);
}

TEST_F(ShellFixture, ActionsUseThePortInUseOnceTheServerHasBound) {
    deliver(platform::MenuEvent{"open"});
    // The port changes after the shell was built, so the second action shows that it is read at
    // the time of the click and not kept from the start.
    config->port.store(17891);
    deliver(platform::MenuEvent{"open"});
    EXPECT_EQ(actions, (std::vector<std::string>{"open 17890/", "open 17891/"}));
}

TEST_F(ShellFixture, OnlyTheReleaseOfALeftClickOpensThePage) {
    deliver(platform::TrayEvent{click(MouseButton::Left, ButtonState::Down)});
    deliver(platform::TrayEvent{click(MouseButton::Left, ButtonState::Up)});
    deliver(platform::TrayEvent{click(MouseButton::Right, ButtonState::Up)});
    deliver(platform::TrayEvent{click(MouseButton::Middle, ButtonState::Up)});
    for (auto kind : {TrayIconEvent::Kind::DoubleClick, TrayIconEvent::Kind::Enter,
                      TrayIconEvent::Kind::Move, TrayIconEvent::Kind::Leave}) {
        // Starts from the one combination that does open the page, so only the kind can be the
        // reason that nothing happens.
        auto event = click(MouseButton::Left, ButtonState::Up);
        event.kind = kind;
        deliver(platform::TrayEvent{event});
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"open 17890/"}));
}

TEST_F(ShellFixture, QuitUpdateExitAndTheClosingEventAreLogged) {
    LogCapture log;
    deliver(platform::MenuEvent{"quit"});
    EXPECT_EQ(target.exits, 1);
    deliver(platform::UpdateExit{});
    EXPECT_EQ(target.exits, 2);
    handle_event(platform::LoopEvent{platform::LoopExiting{}}, target, shell);
    // The closing event comes when the loop is already ending, so it logs a line but asks for no
    // further exit.
    EXPECT_EQ(target.exits, 2);
    EXPECT_EQ(log.text(),
              "info 托盘退出\ninfo 在线更新：进程退出，等待替换脚本接管\ninfo 服务关闭\n");
    EXPECT_TRUE(actions.empty());
}

TEST(Forwarders, PostMenuAndTrayEventsIntoTheLoop) {
    platform::EventLoop loop;
    auto proxy = loop.proxy();
    forward_menu_event(proxy, platform::MenuEvent{"settings"});
    auto icon = click(MouseButton::Right, ButtonState::Down);
    icon.id = "tray-1";
    icon.x = 12.5;
    forward_tray_event(proxy, icon);
    // The thread gets its own copy of proxy. Its UpdateExit arrives about 10 ms later and is what
    // ends the loop below; without it run would not return.
    std::thread(delayed_update_exit, proxy, std::chrono::milliseconds(10)).detach();

    std::vector<platform::UserEvent> seen;
    loop.run([&](const platform::LoopEvent& event, platform::LoopTarget& target) {
        if (auto const* user = std::get_if<platform::UserEvent>(&event)) {
            seen.push_back(*user);
            if (std::holds_alternative<platform::UpdateExit>(*user)) target.exit();
        }
    });
    // The two forwarded events were posted before run began, so they were queued and come out in
    // order ahead of the exit event.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::get<platform::MenuEvent>(seen[0]).id, "settings");
    auto const& tray = std::get<platform::TrayEvent>(seen[1]).event;
    EXPECT_EQ(tray.id, "tray-1");
    EXPECT_EQ(tray.x, 12.5);
    EXPECT_EQ(tray.button, MouseButton::Right);
    EXPECT_EQ(tray.state, ButtonState::Down);

    // The loop has ended: forwarding is silently lost.
    forward_menu_event(proxy, platform::MenuEvent{"open"});
}

TEST(CopyLanAddress, LogsTheCopiedAddressOrTheFailure) {
    test::TempDir dir;
    auto const copied = dir.path() / "copied";
    // PATH holds only the empty temporary folder, so no clipboard program of the machine can be
    // found and the first copy must fail.
    test::ScopedEnv path("PATH", dir.path().string());
    test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    auto const address = "http://" + platform::outgoing_lan_ipv4() + ":17891/";
    {
        LogCapture log;
        copy_lan_address(17891);
        // rfind with position 0 tests for a prefix; the cause after it is left open.
        EXPECT_EQ(log.text().rfind("warning 复制局域网地址失败: ", 0), 0u) << log.text();
    }
    // The script names /bin/cat in full because PATH no longer leads to it. With xsel in place the
    // same call now succeeds.
    test::write_script(dir.path() / "xsel", "/bin/cat > '" + copied.string() + "'\n");
    LogCapture log;
    copy_lan_address(17891);
    EXPECT_EQ(log.text(), "info 已复制局域网地址: " + address + "\n");
    // The clipboard gets the bare address, without the newline that ends the log line.
    EXPECT_EQ(test::read_file(copied), address);
}

TEST(OpenUrl, BuildsTheLoopbackAddress) {
    test::TempDir dir;
    auto const record = dir.path() / "opened";
    // echo is built into the shell, so the script works with the reduced PATH.
    test::write_script(dir.path() / "xdg-open", "echo \"$1\" > '" + record.string() + "'\n");
    test::ScopedEnv path("PATH", dir.path().string());
    open_url(8080, "/settings");
    // The script may still be running when open_url returns. Waiting for the newline, not just for
    // the file, avoids reading it while it is still empty.
    ASSERT_TRUE(test::wait_until([&] { return test::read_file(record).ends_with("\n"); }));
    EXPECT_EQ(test::read_file(record), "http://127.0.0.1:8080/settings\n");
}

}  // namespace
}  // namespace zv::test
