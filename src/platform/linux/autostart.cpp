// Autostart through an entry in the user's XDG autostart folder.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/linux/desktop_entry.h"
#include "platform/platform.h"

namespace zv::platform {

namespace {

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

[[nodiscard]] Status write_file(const std::filesystem::path& file, const std::string& text) {
    auto staging = file;
    staging += ".tmp-" + std::to_string(getpid());
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) return fail("无法写入 " + staging.string());
    }
    auto renamed = rename_over(staging, file);
    if (!renamed) {
        std::error_code ignored;
        std::filesystem::remove(staging, ignored);
    }
    return renamed;
}

}  // namespace

Status register_autostart(const std::filesystem::path& executable) {
    auto exec = linux_impl::desktop_entry_exec(executable);
    if (!exec) return fail(std::move(exec).error());
    auto file = entry_path();
    if (!file) return fail(std::move(file).error());

    std::error_code error;
    std::filesystem::create_directories(file->parent_path(), error);
    if (error) return fail(error.message());
    return write_file(*file, linux_impl::autostart_entry_text(*exec));
}

Status unregister_autostart() {
    auto file = entry_path();
    if (!file) return fail(std::move(file).error());
    std::error_code error;
    std::filesystem::remove(*file, error);  // false without error when it was not there
    if (error) return fail(error.message());
    return {};
}

}  // namespace zv::platform
