#include "platform/linux/desktop_entry.h"

#include "util/text.h"

namespace zv::platform::linux_impl {

namespace {

constexpr char kEntryHeader[] =
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Zentavoro\n"
    "Terminal=false\n"
    "X-GNOME-Autostart-enabled=true\n";

[[nodiscard]] bool has_control_character(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Inside a double-quoted Exec argument these four need a backslash.
[[nodiscard]] bool needs_exec_escape(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

}  // namespace

Result<std::string> desktop_entry_exec(const std::filesystem::path& executable) {
    std::string const path = executable.string();
    if (!is_valid_utf8(path)) return fail("程序路径不是有效的 UTF-8 文本");
    if (has_control_character(path)) return fail("程序路径含有控制字符");

    std::string quoted = "\"";
    for (char c : path) {
        if (needs_exec_escape(c)) quoted += '\\';
        quoted += c;
    }
    quoted += '"';

    // Then the value escapes of every desktop-entry string: a backslash doubles, and "%"
    // doubles so that it is no field code.
    std::string value;
    for (char c : quoted) {
        if (c == '\\' || c == '%') value += c;
        value += c;
    }
    return value;
}

std::string autostart_entry_text(std::string_view exec_value) {
    std::string text = kEntryHeader;
    text += "Exec=";
    text += exec_value;
    text += '\n';
    return text;
}

std::optional<std::string> exec_value_of(std::string_view entry_text) {
    constexpr std::string_view kGroup = "[Desktop Entry]";
    constexpr std::string_view kExecKey = "Exec=";
    bool in_group = false;
    while (!entry_text.empty()) {
        auto const end = entry_text.find('\n');
        std::string_view line = entry_text.substr(0, end);
        entry_text =
            end == std::string_view::npos ? std::string_view() : entry_text.substr(end + 1);
        if (line.starts_with('[')) in_group = line == kGroup;
        if (in_group && line.starts_with(kExecKey))
            return std::string(line.substr(kExecKey.size()));
    }
    return std::nullopt;
}

Result<std::filesystem::path> autostart_dir(std::optional<std::string_view> xdg_config_home,
                                            std::optional<std::string_view> home) {
    if (xdg_config_home && !xdg_config_home->empty()) {
        std::filesystem::path const config(*xdg_config_home);
        if (config.is_absolute()) return config / "autostart";
    }
    if (home && !home->empty()) return std::filesystem::path(*home) / ".config" / "autostart";
    return fail("无法确定用户配置目录（HOME 未设置）");
}

}  // namespace zv::platform::linux_impl
