#pragma once
// What the program needs of the operating system. Only the implementation behind this header
// (and event_loop.h) includes system headers for these services.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/event_loop.h"
#include "platform/user_event.h"
#include "util/result.h"
#include "util/rgba_image.h"

namespace zv::platform {

// ---- Notification-area icon ----

struct TrayMenuItem {
    std::string id;
    std::string text;
};
struct TrayMenuSeparator {};
using TrayMenuEntry = std::variant<TrayMenuItem, TrayMenuSeparator>;

struct TraySpec {
    RgbaImage icon;
    std::string tooltip;
    std::vector<TrayMenuEntry> menu;
};

// The icon stays in the notification area for as long as this object lives.
class Tray {
public:
    struct Impl;
    explicit Tray(std::unique_ptr<Impl> impl);
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

private:
    std::unique_ptr<Impl> impl_;
};

// Must run on the thread that runs the event loop. Fails where no tray can be shown.
[[nodiscard]] Result<std::unique_ptr<Tray>> create_tray(const TraySpec& spec);

// Process-wide handlers, called on the event loop's thread; an empty function removes one.
void set_menu_event_handler(std::function<void(const MenuEvent&)> handler);
void set_tray_event_handler(std::function<void(const TrayIconEvent&)> handler);

// ---- Desktop services ----

// Opens the address in the default browser; never waits and reports nothing.
void open_in_browser(const std::string& url);

// Puts the text on the clipboard; waits until the clipboard tool has taken it.
[[nodiscard]] Status copy_to_clipboard(std::string_view text);

// The local IPv4 address the system would use towards the internet, "127.0.0.1" without one.
// No packet is sent.
[[nodiscard]] std::string outgoing_lan_ipv4();

// Makes the executable start at log-on, or stops that; removing a missing entry is no error.
[[nodiscard]] Status register_autostart(const std::filesystem::path& executable);
[[nodiscard]] Status unregister_autostart();
// Whether the log-on entry is there and starts this executable, as read back from the system.
[[nodiscard]] Result<bool> is_autostart_registered(const std::filesystem::path& executable);

// ---- This process and its children ----

[[nodiscard]] Result<std::filesystem::path> executable_path();
[[nodiscard]] std::uint32_t process_id();

// Raises this process's limit of open files (sockets included) as far as the system lets it
// without privileges; the limit in effect afterwards.
[[nodiscard]] std::uint64_t raise_open_file_limit();

// Starts a program without a console, with standard streams connected to nothing and no other
// descriptor inherited; the caller does not wait for it. An empty working folder keeps ours.
[[nodiscard]] Result<std::uint32_t> start_hidden(const std::filesystem::path& program,
                                                 const std::vector<std::string>& args,
                                                 const std::filesystem::path& working_dir = {});

// Starts an installer detached from this process (a session of its own); not waited for.
[[nodiscard]] Result<std::uint32_t> start_detached(const std::filesystem::path& program);

// ---- Files ----

// True when the file cannot be opened for reading and writing exclusively: missing, denied,
// or held by another process (a running executable, an advisory lock).
[[nodiscard]] bool is_file_locked(const std::filesystem::path& file);

// Replaces `to` with a copy of `from`; `to` is never left half-written.
[[nodiscard]] Status copy_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to`, replacing an existing `to`.
[[nodiscard]] Status rename_over(const std::filesystem::path& from,
                                 const std::filesystem::path& to);

}  // namespace zv::platform
