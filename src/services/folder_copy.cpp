#include "services/folder_copy.h"

#include <system_error>

namespace zv::services {

namespace {

namespace fs = std::filesystem;

using FileStep = void (*)(const fs::path& from, const fs::path& to, std::error_code& error);

void copy_file_over(const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

void rename_file_over(const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::rename(from, to, error);
}

[[nodiscard]] Status failure(const fs::path& where, const std::error_code& error) {
    return fail(where.string() + ": " + error.message());
}

// Folders are walked by their own entry (a link to a folder is not followed into), so a link
// cannot make the walk leave the tree or loop.
[[nodiscard]] Status merge_tree(const fs::path& source, const fs::path& target, FileStep step) {
    std::error_code error;
    fs::create_directories(target, error);
    if (error) return failure(target, error);
    fs::directory_iterator it(source, error);
    if (error) return failure(source, error);
    for (; it != fs::directory_iterator(); it.increment(error)) {
        auto const status = it->symlink_status(error);
        if (error) return failure(it->path(), error);
        auto const to = target / it->path().filename();
        if (fs::is_directory(status)) {
            if (auto merged = merge_tree(it->path(), to, step); !merged) return merged;
        } else {
            step(it->path(), to, error);
            if (error) return failure(it->path(), error);
        }
    }
    if (error) return failure(source, error);
    return {};
}

}  // namespace

Status copy_dir(const fs::path& source, const fs::path& target) {
    return merge_tree(source, target, copy_file_over);
}

Status move_dir_contents(const fs::path& source, const fs::path& target) {
    return merge_tree(source, target, rename_file_over);
}

}  // namespace zv::services
