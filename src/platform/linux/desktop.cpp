// Browser and clipboard through the desktop's command-line tools.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/linux/spawn.h"
#include "platform/platform.h"

namespace zv::platform {

namespace {

constexpr char kBrowserOpener[] = "xdg-open";

struct ClipboardTool {
    const char* program;
    std::vector<std::string> args;
};

// Under Wayland wl-copy comes first; the X11 tools serve XWayland too.
[[nodiscard]] std::vector<ClipboardTool> clipboard_tools() {
    ClipboardTool const wayland{"wl-copy", {}};
    std::vector<ClipboardTool> const x11{{"xclip", {"-selection", "clipboard"}},
                                         {"xsel", {"--clipboard", "--input"}}};
    char const* wayland_display = std::getenv("WAYLAND_DISPLAY");
    std::vector<ClipboardTool> tools;
    if (wayland_display && *wayland_display) tools.push_back(wayland);
    tools.insert(tools.end(), x11.begin(), x11.end());
    if (tools.size() == x11.size()) tools.push_back(wayland);
    return tools;
}

[[nodiscard]] bool is_on_path(const std::string& name) {
    char const* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (true) {
        auto const end = rest.find(':');
        std::filesystem::path dir(std::string(rest.substr(0, end)));
        if (dir.empty()) dir = ".";
        if (access((dir / name).c_str(), X_OK) == 0) return true;
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + 1);
    }
}

[[nodiscard]] std::optional<ClipboardTool> find_clipboard_tool() {
    for (auto& tool : clipboard_tools())
        if (is_on_path(tool.program)) return tool;
    return std::nullopt;
}

// Owns one descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

[[nodiscard]] Status send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A socket rather than a pipe, so that a tool that quits early gives EPIPE, no signal.
        ssize_t const sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return fail(linux_impl::errno_text(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

}  // namespace

void open_in_browser(const std::string& url) {
    linux_impl::SpawnRequest request;
    request.program = kBrowserOpener;
    request.args = {url};
    request.search_path = true;
    auto pid = linux_impl::spawn(request);
    if (pid) linux_impl::reap_in_background(*pid);
}

Status copy_to_clipboard(std::string_view text) {
    auto tool = find_clipboard_tool();
    if (!tool) return fail("未找到剪贴板工具（wl-copy、xclip 或 xsel）");

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return fail(linux_impl::errno_text(errno));
    Descriptor ours(ends[0]);
    Descriptor theirs(ends[1]);
    shutdown(ours.get(), SHUT_RD);

    linux_impl::SpawnRequest request;
    request.program = tool->program;
    request.args = tool->args;
    request.search_path = true;
    request.stdin_fd = theirs.get();
    auto pid = linux_impl::spawn(request);
    if (!pid) return fail(std::move(pid).error());
    theirs.reset();

    auto sent = send_all(ours.get(), text);
    ours.reset();
    auto waited = linux_impl::wait_for(*pid);
    if (!sent) return sent;
    if (!waited) return fail(std::move(waited).error());
    return {};
}

}  // namespace zv::platform
