// The notification-area icon through Ayatana AppIndicator (GTK 3), where the build has it and
// a graphical desktop is there; elsewhere create_tray fails and the program runs without one.
// The indicator library and GTK are loaded at run time, and only when there is a display: a
// start without one loads none of their many libraries.

#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "platform/shared_library.h"

#ifdef ZENTAVORO_HAVE_APPINDICATOR
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <system_error>
#endif

namespace zv::platform {

namespace {

std::function<void(const MenuEvent&)>& menu_handler() {
    static std::function<void(const MenuEvent&)> handler;
    return handler;
}

std::function<void(const TrayIconEvent&)>& icon_handler() {
    static std::function<void(const TrayIconEvent&)> handler;
    return handler;
}

}  // namespace

void set_menu_event_handler(std::function<void(const MenuEvent&)> handler) {
    menu_handler() = std::move(handler);
}

// AppIndicator passes clicks on the icon to the desktop's own tray host (which opens the
// menu) and reports none of them, so this handler is kept for platforms that do.
void set_tray_event_handler(std::function<void(const TrayIconEvent&)> handler) {
    icon_handler() = std::move(handler);
}

#ifdef ZENTAVORO_HAVE_APPINDICATOR

namespace {

constexpr char kIndicatorId[] = "zentavoro";
constexpr char kIconDirTemplate[] = "zentavoro-tray-XXXXXX";
constexpr char kIconFileName[] = "zentavoro-tray.png";
constexpr char kMenuIdKey[] = "zentavoro-menu-id";
// Its dependencies bring GTK and GdkPixbuf; their functions are looked up through it.
constexpr char kIndicatorLibrary[] = "libayatana-appindicator3.so.1";

// The functions of the tray libraries this file calls.
#define ZV_TRAY_FUNCTIONS(X)        \
    X(gtk_init_check)               \
    X(gtk_menu_new)                 \
    X(gtk_menu_item_new_with_label) \
    X(gtk_separator_menu_item_new)  \
    X(gtk_menu_shell_append)        \
    X(gtk_widget_show_all)          \
    X(gtk_widget_destroy)           \
    X(gdk_pixbuf_new_from_data)     \
    X(gdk_pixbuf_save)              \
    X(app_indicator_new)            \
    X(app_indicator_set_icon_full)  \
    X(app_indicator_set_title)      \
    X(app_indicator_set_menu)       \
    X(app_indicator_set_status)     \
    X(g_dir_make_tmp)               \
    X(g_error_free)                 \
    X(g_free)                       \
    X(g_object_get_data)            \
    X(g_object_ref_sink)            \
    X(g_object_set_data_full)       \
    X(g_object_unref)               \
    X(g_signal_connect_data)        \
    X(g_strdup)

struct TrayLibrary {
#define ZV_TRAY_POINTER(name) decltype(&::name) name = nullptr;
    ZV_TRAY_FUNCTIONS(ZV_TRAY_POINTER)
#undef ZV_TRAY_POINTER
};

// Loaded once and kept: GTK cannot be unloaded. The error names what was missing.
[[nodiscard]] Result<const TrayLibrary*> tray_library() {
    static Result<const TrayLibrary*> const loaded = []() -> Result<const TrayLibrary*> {
        auto opened = SharedLibrary::open(kIndicatorLibrary);
        if (!opened) return fail("无法加载托盘库: " + opened.error());
        static TrayLibrary library;
#define ZV_TRAY_LOOKUP(name)                \
    if (!opened->find(#name, library.name)) \
        return fail(std::string("无法加载托盘库: 缺少 ") + #name);
        ZV_TRAY_FUNCTIONS(ZV_TRAY_LOOKUP)
#undef ZV_TRAY_LOOKUP
        return &library;
    }();
    return loaded;
}

[[nodiscard]] bool has_display() {
    for (char const* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        char const* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Plain casts: the checked GLib casts would call into GObject by its link-time name.
[[nodiscard]] GObject* as_object(gpointer instance) {
    return static_cast<GObject*>(instance);
}

[[nodiscard]] std::string take_error(const TrayLibrary& gtk, GError* error) {
    std::string text = error ? error->message : "未知错误";
    if (error) gtk.g_error_free(error);
    return text;
}

void on_menu_item_activated(GtkMenuItem* item, gpointer library) {
    auto const& gtk = *static_cast<const TrayLibrary*>(library);
    auto const* id = static_cast<const char*>(gtk.g_object_get_data(as_object(item), kMenuIdKey));
    if (id && menu_handler()) menu_handler()(MenuEvent{id});
}

// AppIndicator takes its icon as an image file: the pixels go into a private folder.
[[nodiscard]] Result<std::filesystem::path> write_icon(const TrayLibrary& gtk,
                                                       const RgbaImage& icon,
                                                       const std::filesystem::path& dir) {
    if (icon.width() == 0 || icon.height() == 0 || icon.data() == nullptr)
        return fail("托盘图标像素数据无效");
    GdkPixbuf* pixbuf = gtk.gdk_pixbuf_new_from_data(
        icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width()),
        static_cast<int>(icon.height()), static_cast<int>(icon.stride()), nullptr, nullptr);
    if (!pixbuf) return fail("无法创建托盘图标");
    auto const file = dir / kIconFileName;
    GError* error = nullptr;
    gboolean const saved = gtk.gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr);
    gtk.g_object_unref(pixbuf);
    if (!saved) return fail("无法写入托盘图标: " + take_error(gtk, error));
    return file;
}

[[nodiscard]] GtkWidget* build_menu(const TrayLibrary& gtk,
                                    const std::vector<TrayMenuEntry>& entries) {
    GtkWidget* menu = gtk.gtk_menu_new();
    for (auto const& entry : entries) {
        GtkWidget* widget = nullptr;
        if (auto const* item = std::get_if<TrayMenuItem>(&entry)) {
            widget = gtk.gtk_menu_item_new_with_label(item->text.c_str());
            gtk.g_object_set_data_full(as_object(widget), kMenuIdKey,
                                       gtk.g_strdup(item->id.c_str()), gtk.g_free);
            gtk.g_signal_connect_data(widget, "activate", G_CALLBACK(on_menu_item_activated),
                                      const_cast<TrayLibrary*>(&gtk), nullptr, GConnectFlags{});
        } else {
            widget = gtk.gtk_separator_menu_item_new();
        }
        // A plain cast, as above.
        gtk.gtk_menu_shell_append(reinterpret_cast<GtkMenuShell*>(menu), widget);
    }
    gtk.gtk_widget_show_all(menu);
    return menu;
}

}  // namespace

struct Tray::Impl {
    const TrayLibrary* gtk = nullptr;
    std::filesystem::path icon_dir;
    GtkWidget* menu = nullptr;
    AppIndicator* indicator = nullptr;

    ~Impl() {
        if (indicator) gtk->g_object_unref(indicator);
        if (menu) {
            gtk->gtk_widget_destroy(menu);
            gtk->g_object_unref(menu);
        }
        std::error_code ignored;
        if (!icon_dir.empty()) std::filesystem::remove_all(icon_dir, ignored);
    }
};

Result<std::unique_ptr<Tray>> create_tray(const TraySpec& spec) {
    if (!has_display()) return fail("没有图形桌面（DISPLAY 与 WAYLAND_DISPLAY 均未设置）");
    auto library = tray_library();
    if (!library) return fail(library.error());
    TrayLibrary const& gtk = **library;
    if (!gtk.gtk_init_check(nullptr, nullptr)) return fail("无法连接图形桌面");

    auto impl = std::make_unique<Tray::Impl>();
    impl->gtk = &gtk;
    GError* error = nullptr;
    gchar* dir = gtk.g_dir_make_tmp(kIconDirTemplate, &error);
    if (!dir) return fail("无法创建托盘图标目录: " + take_error(gtk, error));
    impl->icon_dir = dir;
    gtk.g_free(dir);

    auto icon_file = write_icon(gtk, spec.icon, impl->icon_dir);
    if (!icon_file) return fail(std::move(icon_file).error());

    impl->menu = build_menu(gtk, spec.menu);
    (gtk.g_object_ref_sink)(impl->menu);  // parenthesised: GLib has a macro of that name
    impl->indicator = gtk.app_indicator_new(kIndicatorId, icon_file->c_str(),
                                            APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!impl->indicator) return fail("无法创建托盘图标");
    gtk.app_indicator_set_icon_full(impl->indicator, icon_file->c_str(), spec.tooltip.c_str());
    gtk.app_indicator_set_title(impl->indicator, spec.tooltip.c_str());
    gtk.app_indicator_set_menu(impl->indicator, reinterpret_cast<GtkMenu*>(impl->menu));
    gtk.app_indicator_set_status(impl->indicator, APP_INDICATOR_STATUS_ACTIVE);
    return std::make_unique<Tray>(std::move(impl));
}

#else

struct Tray::Impl {};

Result<std::unique_ptr<Tray>> create_tray(const TraySpec&) {
    return fail("此版本未包含托盘支持");
}

#endif

Tray::Tray(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Tray::~Tray() = default;

}  // namespace zv::platform
