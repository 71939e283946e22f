// Autostart through an entry in the user's XDG autostart folder.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/linux/desktop_entry.h"
#include "platform/platform.h"
#include "util/uuid.h"

namespace zv::platform {

namespace {

constexpr char kUnknownExecutable[] = "找不到程序路径";

[[nodiscard]] std::optional<std::string_view> environment(const char* name) {
    char const* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

[[nodiscard]] Result<std::filesystem::path> entry_path() {
    auto dir = linux_impl::autostart_dir(environment("XDG_CONFIG_HOME"), environment("HOME"));
    if (!dir) return fail(std::move(dir).error());
    return *dir / linux_impl::kAutostartEntryName;
}

// Written beside the entry under a name of its own, then renamed over it: a session that logs
// on meanwhile reads the old entry or the new one, and two writers never share a file.
[[nodiscard]] Status write_file(const std::filesystem::path& file, const std::string& text) {
    auto staging = file;
    staging += ".tmp-" + uuid_v4();
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(staging, ignored);
            return fail("无法写入 " + staging.string());
        }
    }
    auto renamed = rename_over(staging, file);
    if (!renamed) {
        std::error_code ignored;
        std::filesystem::remove(staging, ignored);
    }
    return renamed;
}

[[nodiscard]] Result<std::string> entry_for(const std::filesystem::path& executable) {
    // An entry without a program would start nothing at log-on.
    if (executable.empty()) return fail(kUnknownExecutable);
    auto exec = linux_impl::desktop_entry_exec(executable);
    if (!exec) return fail(std::move(exec).error());
    return linux_impl::autostart_entry_text(*exec);
}

}  // namespace

Status register_autostart(const std::filesystem::path& executable) {
    auto text = entry_for(executable);
    if (!text) return fail(std::move(text).error());
    auto file = entry_path();
    if (!file) return fail(std::move(file).error());

    std::error_code error;
    std::filesystem::create_directories(file->parent_path(), error);
    if (error) return fail(error.message());
    return write_file(*file, *text);
}

Status unregister_autostart() {
    auto file = entry_path();
    if (!file) return fail(std::move(file).error());
    std::error_code error;
    std::filesystem::remove(*file, error);  // false without error when it was not there
    if (error) return fail(error.message());
    return {};
}

Result<bool> is_autostart_registered(const std::filesystem::path& executable) {
    auto file = entry_path();
    if (!file) return fail(std::move(file).error());
    std::error_code error;
    if (!std::filesystem::exists(*file, error)) {
        if (error) return fail(error.message());
        return false;
    }
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) return fail("无法读取 " + file->string());
    auto const expected = linux_impl::desktop_entry_exec(executable);
    return expected.ok() && linux_impl::exec_value_of(text.str()) == *expected;
}

}  // namespace zv::platform
