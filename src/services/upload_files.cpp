#include "services/upload_files.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "util/text.h"

namespace zv::services {

std::filesystem::path uploads_root(const std::filesystem::path& data_dir) {
    return data_dir / kUploadsFolder;
}

std::string upload_url(std::string_view relative) {
    if (relative.empty()) return {};
    return std::string(kUploadsUrlPrefix) + std::string(relative);
}

std::optional<std::string> file_extension(std::string_view file_name) {
    auto const dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return ascii_lower(file_name.substr(dot + 1));
}

Result<void> write_new_file(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return fail(std::generic_category().message(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::string const cause = std::generic_category().message(errno);
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return fail(cause);
    }
    return {};
}

std::optional<std::filesystem::path> resolve_inside(const std::filesystem::path& root,
                                                    std::string_view relative) {
    std::error_code ec;
    auto const base = std::filesystem::canonical(root, ec);
    if (ec) return std::nullopt;
    auto const target = std::filesystem::canonical(root / std::filesystem::path(relative), ec);
    if (ec) return std::nullopt;
    auto const [base_end, target_at] =
        std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (base_end != base.end()) return std::nullopt;
    return target;
}

void remove_upload(const std::filesystem::path& uploads, std::string_view relative) {
    if (relative.empty()) return;
    auto const file = resolve_inside(uploads, relative);
    std::error_code ignored;
    if (!file || !std::filesystem::is_regular_file(*file, ignored)) return;
    std::filesystem::remove(*file, ignored);
}

}  // namespace zv::services
