/*
 * Checks the tray menu, the embedded icon and what building the tray does when no display can be
 * reached. The menu and icon tests need no desktop. The last two set the display variables, then
 * look at the error and at which shared libraries the process has loaded.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "app/brand_icon.h"
#include "app/tray_setup.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::app;
namespace {

// Turns an entry into one comparable string: "id|text" for an item, and "---" for the other kind,
// the separator.
[[nodiscard]] std::string describe(const platform::TrayMenuEntry& entry) {
    if (auto const* item = std::get_if<platform::TrayMenuItem>(&entry))
        return item->id + "|" + item->text;
    return "---";
}

TEST(TrayMenu, ItemsSeparatorsAndTooltip) {
    std::vector<std::string> menu;
    for (auto const& entry : tray_menu()) menu.push_back(describe(entry));
    EXPECT_EQ(menu, (std::vector<std::string>{"open|打开主界面", "copy_lan|复制局域网地址", "---",
                                              "settings|设置", "about|关于", "---", "quit|退出"}));
    auto spec = tray_spec();
    ASSERT_TRUE(spec) << spec.error();
    EXPECT_EQ(spec->tooltip, "赞塔沃罗 Zentavoro v0.1.41");
}

TEST(TrayIcon, EmbeddedPngDecodesTo32By32Rgba) {
    auto icon = decode_tray_icon(brand_icon_png());
    ASSERT_TRUE(icon) << icon.error();
    EXPECT_EQ(icon->width(), 32u);
    EXPECT_EQ(icon->height(), 32u);
    ASSERT_EQ(icon->byte_size(), 32u * 32u * 4u);
    // Index 3 is the alpha byte of an RGBA pixel.
    EXPECT_EQ(icon->pixel(0, 0)[3], 0) << "the corner is transparent";
    EXPECT_EQ(icon->pixel(16, 16)[3], 255) << "the middle is opaque";
}

TEST(TrayIcon, BrokenPngIsAnError) {
    auto const png = brand_icon_png();
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep a readable size
    // but no complete chunk after it.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + 40);
    EXPECT_FALSE(decode_tray_icon(truncated));
    EXPECT_FALSE(decode_tray_icon({}));
}

TEST(TrayIcon, WithoutADisplayTheTrayIsNotBuilt) {
    test::ScopedEnv display("DISPLAY", std::nullopt);
    test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    auto tray = build_tray();
    ASSERT_FALSE(tray);
    EXPECT_FALSE(tray.error().empty());
    // The desktop libraries are loaded only for a display (each test runs in its own process).
    EXPECT_EQ(dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
    // RTLD_NOLOAD loads nothing itself: it gives null unless the library is already in the
    // process.
    EXPECT_EQ(dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(TrayIcon, WithADisplayNamedTheLibrariesAreLoadedAndAskedForIt) {
    test::ScopedEnv display("DISPLAY", ":64999");  // no server listens there
    test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    auto tray = build_tray();
    ASSERT_FALSE(tray);
    // This message belongs to the failed connection, so the libraries must have been found and
    // loaded first.
    EXPECT_EQ(tray.error(), "无法连接图形桌面");
}

}  // namespace
}  // namespace zv::test
