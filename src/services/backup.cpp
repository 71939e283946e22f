#include "services/backup.h"

#include <algorithm>
#include <future>
#include <optional>
#include <system_error>

#include "db/database.h"
#include "db/database_file.h"
#include "services/folder_copy.h"
#include "util/text.h"
#include "util/uuid.h"

namespace zv::services {

namespace {

namespace fs = std::filesystem;

constexpr char kAlreadyExists[] = "备份已存在: ";

[[nodiscard]] BackupFailure failed(BackupStep step, std::string cause) {
    return BackupFailure{step, std::move(cause)};
}

// Removes the folder being written unless it was completed.
class IncompleteFolder {
public:
    explicit IncompleteFolder(fs::path path) : path_(std::move(path)) {}
    ~IncompleteFolder() {
        std::error_code ignored;
        if (!completed_) fs::remove_all(path_, ignored);
    }
    IncompleteFolder(const IncompleteFolder&) = delete;
    IncompleteFolder& operator=(const IncompleteFolder&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }
    void completed() { completed_ = true; }

private:
    fs::path path_;
    bool completed_ = false;
};

[[nodiscard]] Status copy_database(db::Pool& pool, const fs::path& target) {
    auto conn = pool.acquire();
    if (!conn) return fail(std::move(conn).error());
    return db::vacuum_into(**conn, target);
}

// Builds the folder under a hidden name and renames it once complete. The rename refuses a
// folder that holds a backup already, so a backup of the same second never replaces one.
[[nodiscard]] Result<BackupMade, BackupFailure> build_backup(
    db::Pool& pool, const fs::path& data_dir, const std::string& name,
    const std::optional<fs::path>& uploads) {
    auto const backups = data_dir / kBackupsFolder;
    auto const final_path = backups / name;
    std::error_code error;
    fs::create_directories(backups, error);
    if (error) return fail(failed(BackupStep::CreateFolder, error.message()));
    if (fs::exists(final_path / db::kDatabaseFileName, error))
        return fail(failed(BackupStep::CopyDatabase, kAlreadyExists + name));

    IncompleteFolder folder(backups / (kIncompletePrefix + name + "-" + uuid_v4()));
    fs::create_directory(folder.path(), error);
    if (error) return fail(failed(BackupStep::CreateFolder, error.message()));

    // The engine's copy and the file copies wait on different things; side by side the backup
    // takes about as long as the longer of the two.
    std::future<Status> uploads_copied;
    if (uploads && fs::is_directory(*uploads, error)) {
        uploads_copied = std::async(std::launch::async, [&uploads, &folder] {
            return copy_dir(*uploads, folder.path() / kUploadsFolder);
        });
    }
    auto const database_copied = copy_database(pool, folder.path() / db::kDatabaseFileName);
    auto const files_copied = uploads_copied.valid() ? uploads_copied.get() : Status();
    if (!database_copied) return fail(failed(BackupStep::CopyDatabase, database_copied.error()));
    if (!files_copied) return fail(failed(BackupStep::CopyUploads, files_copied.error()));

    fs::rename(folder.path(), final_path, error);
    if (error) {
        auto const taken =
            error == std::errc::directory_not_empty || error == std::errc::file_exists;
        return fail(
            failed(BackupStep::CopyDatabase, taken ? kAlreadyExists + name : error.message()));
    }
    folder.completed();
    return BackupMade{name, final_path};
}

}  // namespace

std::int64_t unix_seconds(std::chrono::system_clock::time_point now) {
    auto const seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return std::max<std::int64_t>(seconds, 0);
}

std::vector<BackupEntry> list_backups(const fs::path& data_dir) {
    std::vector<BackupEntry> entries;
    std::error_code error;
    fs::directory_iterator it(data_dir / kBackupsFolder, error);
    if (error) return entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code entry_error;
        if (!it->is_directory(entry_error) || entry_error) continue;
        std::string name = sanitize_utf8(it->path().filename().string());
        if (name.starts_with(kIncompletePrefix)) continue;
        bool const valid = fs::exists(it->path() / db::kDatabaseFileName, entry_error);
        entries.push_back(BackupEntry{std::move(name), valid});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry& a, const BackupEntry& b) { return a.name > b.name; });
    return entries;
}

Result<BackupMade, BackupFailure> create_backup(db::Pool& pool, const fs::path& data_dir,
                                                std::int64_t seconds) {
    return build_backup(pool, data_dir, kBackupPrefix + std::to_string(seconds),
                        data_dir / kUploadsFolder);
}

Result<BackupMade, BackupFailure> create_safety_copy(db::Pool& pool, const fs::path& data_dir,
                                                     std::int64_t seconds) {
    return build_backup(pool, data_dir, kBeforeRestorePrefix + std::to_string(seconds),
                        std::nullopt);
}

void remove_incomplete_backups(const fs::path& data_dir) {
    std::error_code error;
    fs::directory_iterator it(data_dir / kBackupsFolder, error);
    if (error) return;
    std::vector<fs::path> incomplete;
    for (; it != fs::directory_iterator(); it.increment(error))
        if (it->path().filename().string().starts_with(kIncompletePrefix))
            incomplete.push_back(it->path());
    for (auto const& folder : incomplete) fs::remove_all(folder, error);
}

}  // namespace zv::services
