// Backups: the list, a new backup, and the restore of one at the next start.

#include "services/backup.h"

#include <chrono>
#include <string>

#include "api/route_table.h"
#include "api/state.h"
#include "services/restore.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

using http::Context;
using http::Reply;

constexpr char kCreateBackupFolderFailed[] = "创建备份目录失败";
constexpr char kCopyDatabaseFailed[] = "备份数据库失败";
constexpr char kCopyUploadsFailed[] = "备份图片失败";
constexpr char kBadName[] = "非法备份名";
constexpr char kNoSuchBackup[] = "备份不存在";
constexpr char kRestoreFailed[] = "恢复失败";
constexpr char kRestoreUploadsFailed[] = "恢复图片失败";
constexpr char kRestartNote[] = "请重启软件使恢复的数据生效";

[[nodiscard]] std::int64_t now_seconds() {
    return services::unix_seconds(std::chrono::system_clock::now());
}

// Picks the message by the step that failed and passes the cause along. The last step leaves the
// switch by break, so the return below serves it and every path returns a value; without a
// default, compilers can warn when a new step is not handled.
[[nodiscard]] AppError backup_error(const services::BackupFailure& failure) {
    switch (failure.step) {
        case services::BackupStep::CreateFolder:
            return step_failed(kCreateBackupFolderFailed, failure.cause);
        case services::BackupStep::CopyDatabase:
            return step_failed(kCopyDatabaseFailed, failure.cause);
        case services::BackupStep::CopyUploads:
            break;
    }
    return step_failed(kCopyUploadsFailed, failure.cause);
}

// A bad name and a missing backup are mistakes in the request and get their own answers without a
// cause; the two copy steps are reported as failed steps with one.
[[nodiscard]] AppError restore_error(const services::RestoreFailure& failure) {
    switch (failure.step) {
        case services::RestoreStep::BadName:
            return bad_request(kBadName);
        case services::RestoreStep::Missing:
            return not_found(kNoSuchBackup);
        case services::RestoreStep::CopyDatabase:
            return step_failed(kRestoreFailed, failure.cause);
        case services::RestoreStep::CopyUploads:
            break;
    }
    return step_failed(kRestoreUploadsFailed, failure.cause);
}

Reply list_backups(const AppState& state, Context&) {
    // Starts as an array so that having no backups is answered with an empty list and not with
    // null.
    Json list = Json::array();
    // Entries that are not valid are listed as well, with their flag, so a client has to look at
    // "valid" before offering a restore.
    for (auto const& entry : services::list_backups(state.config->data_dir))
        list.push_back(Json{{"name", entry.name}, {"valid", entry.valid}});
    return http::ok_envelope(list);
}

Reply create_backup(const AppState& state, Context&) {
    auto made = services::create_backup(*state.db, state.config->data_dir, now_seconds());
    if (!made) return backup_error(made.error());
    // A file system path may hold bytes that are not valid UTF-8, which JSON text must be.
    return http::ok_envelope(
        Json{{"name", made->name}, {"path", sanitize_utf8(made->path.string())}});
}

Reply restore_backup(const AppState& state, Context& ctx) {
    std::string const name = ctx.path_text("name");
    // The name goes on as it came in the path; this handler relies on stage_restore to report a
    // bad or unknown one. Success means the restore is prepared, hence the note in the answer
    // asking for a restart.
    auto staged = services::stage_restore(*state.db, state.config->data_dir, name, now_seconds());
    if (!staged) return restore_error(staged.error());
    return http::ok_envelope(Json{{"note", kRestartNote}, {"restored", name}});
}

}  // namespace

// Creating and listing share one path and differ by method. The ":name" part must keep the
// spelling that restore_backup passes to path_text.
http::RouteTable backup_routes(const AppState& state) {
    return {
        {.method = "POST", .path = "/api/backup", .handler = with_state(state, create_backup)},
        {.method = "GET", .path = "/api/backup", .handler = with_state(state, list_backups)},
        {.method = "POST",
         .path = "/api/backup/:name/restore",
         .handler = with_state(state, restore_backup)},
    };
}

}  // namespace zv::api
