/*
 * Brings a backup back in two phases that meet only in the data folder. stage_restore checks the
 * name, fills the partial folder through stage_into and renames it to the pending folder;
 * apply_staged_restore later moves the pending database and uploads over the live data. The
 * pending folder's existence is the signal between the two, so staging fills another folder first.
 * A mutex serialises staging, while applying takes no lock and relies on the database being
 * closed.
 */
#include "services/restore.h"

#include <array>
#include <mutex>
#include <system_error>

#include "db/database.h"
#include "db/database_file.h"
#include "services/backup.h"
#include "services/folder_copy.h"
#include "util/text.h"

namespace zv::services {

namespace {

namespace fs = std::filesystem;

// Matched anywhere in the name, so "a..b" is refused as well as "..".
constexpr std::array<std::string_view, 4> kRefusedParts{"..", "/", "\\", ":"};

// One restore stages at a time: they share the staging folders.
std::mutex staging_mutex;

[[nodiscard]] RestoreFailure failed(RestoreStep step, std::string cause) {
    return RestoreFailure{step, std::move(cause)};
}

[[nodiscard]] bool has_refused_part(std::string_view name) {
    for (auto const part : kRefusedParts)
        if (name.find(part) != std::string_view::npos) return true;
    // NUL is searched for as a char: written as a C string in the table it would become an empty
    // view, which is found in every name.
    return name.find('\0') != std::string_view::npos;
}

[[nodiscard]] std::string error_text(const fs::path& where, const std::error_code& error) {
    return where.string() + ": " + error.message();
}

[[nodiscard]] Result<void, RestoreFailure> stage_into(const fs::path& backup,
                                                      const fs::path& staging) {
    std::error_code error;
    // Leftovers must go first: copy_file without an overwrite option fails on an existing target,
    // and old uploads would mix with the new ones.
    fs::remove_all(staging, error);
    if (!error) fs::create_directories(staging, error);
    if (error) return fail(failed(RestoreStep::CopyDatabase, error_text(staging, error)));

    auto const staged_db = staging / db::kDatabaseFileName;
    fs::copy_file(backup / db::kDatabaseFileName, staged_db, error);
    if (error) return fail(failed(RestoreStep::CopyDatabase, error.message()));
    // The copy is checked, not the backup: it is what the next start will open.
    if (auto sound = db::check_database_file(staged_db); !sound)
        return fail(failed(RestoreStep::CopyDatabase, sound.error()));

    auto const uploads = backup / kUploadsFolder;
    // A backup without this folder is accepted and stages its database alone.
    if (fs::is_directory(uploads, error)) {
        if (auto copied = copy_dir(uploads, staging / kUploadsFolder); !copied)
            return fail(failed(RestoreStep::CopyUploads, copied.error()));
    }
    return {};
}

[[nodiscard]] Status remove_companions(const fs::path& database) {
    for (auto const suffix : db::kCompanionSuffixes) {
        auto companion = database;
        // += extends the file name itself, where /= would add a path level. Removing a companion
        // that does not exist is no error.
        companion += suffix;
        std::error_code error;
        fs::remove(companion, error);
        if (error) return fail(error_text(companion, error));
    }
    return {};
}

}  // namespace

bool is_plain_backup_name(std::string_view name) {
    auto const plain = [](std::string_view text) {
        return !text.empty() && text != "." && !has_refused_part(text);
    };
    // Both the raw and the decoded text must pass: "%2e%2e" holds no refused part until it is
    // decoded to "..".
    return plain(name) && plain(percent_decode(name));
}

Result<void, RestoreFailure> stage_restore(db::Pool& pool, const fs::path& data_dir,
                                           std::string_view name, std::int64_t seconds) {
    if (!is_plain_backup_name(name)) return fail(failed(RestoreStep::BadName, std::string(name)));
    auto const backup = data_dir / kBackupsFolder / fs::path(std::string(name));
    std::error_code error;
    if (!fs::exists(backup / db::kDatabaseFileName, error))
        return fail(failed(RestoreStep::Missing, std::string(name)));

    (void)create_safety_copy(pool, data_dir, seconds);

    // Held until return, so the clearing, filling and renaming of one restore cannot interleave
    // with another's.
    std::lock_guard lock(staging_mutex);
    auto const staging = data_dir / kPartialRestoreFolder;
    auto staged = stage_into(backup, staging);
    if (staged) {
        // The one step that makes the restore count: an earlier staged one gives way to it.
        auto const pending = data_dir / kPendingRestoreFolder;
        // A directory cannot be renamed onto a non-empty one, so the earlier restore is cleared
        // first.
        fs::remove_all(pending, error);
        if (!error) fs::rename(staging, pending, error);
        if (error) staged = fail(failed(RestoreStep::CopyDatabase, error_text(pending, error)));
    }
    // The result keeps the first failure; an error in this cleanup is not reported.
    if (!staged) fs::remove_all(staging, error);
    return staged;
}

Status apply_staged_restore(const fs::path& data_dir) {
    remove_incomplete_backups(data_dir);
    std::error_code error;
    fs::remove_all(data_dir / kPartialRestoreFolder, error);
    if (error) return fail(error_text(data_dir / kPartialRestoreFolder, error));

    auto const pending = data_dir / kPendingRestoreFolder;
    // A missing folder gives false without an error, which is the ordinary start with nothing to
    // restore.
    if (!fs::exists(pending, error)) {
        if (error) return fail(error_text(pending, error));
        return {};
    }

    // While the staged database is there the old one is never opened again, so its log may
    // go first; the rename is the moment the restored data takes over.
    auto const staged_db = pending / db::kDatabaseFileName;
    auto const live_db = data_dir / db::kDatabaseFileName;
    // False when an earlier run stopped after the rename below; this run then goes on with the
    // uploads.
    bool const database_staged = fs::exists(staged_db, error);
    if (error) return fail(error_text(staged_db, error));
    if (database_staged) {
        if (auto removed = remove_companions(live_db); !removed) return removed;
        fs::rename(staged_db, live_db, error);
        if (error) return fail(error_text(live_db, error));
    }
    auto const staged_uploads = pending / kUploadsFolder;
    if (fs::is_directory(staged_uploads, error)) {
        if (auto moved = move_dir_contents(staged_uploads, data_dir / kUploadsFolder); !moved)
            return moved;
    }
    // Removed last, because the folder's existence is what makes the next start repeat an
    // interrupted run.
    fs::remove_all(pending, error);
    if (error) return fail(error_text(pending, error));
    return {};
}

}  // namespace zv::services
