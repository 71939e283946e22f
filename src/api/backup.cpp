// Backups: the list, a new backup, and the restore of one at the next start.

#include "services/backup.h"

#include <chrono>
#include <string>

#include "api/route_table.h"
#include "api/step_error.h"
#include "app/app_state.h"
#include "services/restore.h"
#include "util/text.h"

namespace zv::api {

namespace {

using http::Context;
using http::Reply;
using Json = nlohmann::json;

constexpr char kCreateFolderFailed[] = "创建备份目录失败";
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

[[nodiscard]] http::AppError backup_error(const services::BackupFailure& failure) {
    switch (failure.step) {
        case services::BackupStep::CreateFolder:
            return step_failed(kCreateFolderFailed, failure.cause);
        case services::BackupStep::CopyDatabase:
            return step_failed(kCopyDatabaseFailed, failure.cause);
        case services::BackupStep::CopyUploads:
            break;
    }
    return step_failed(kCopyUploadsFailed, failure.cause);
}

[[nodiscard]] http::AppError restore_error(const services::RestoreFailure& failure) {
    switch (failure.step) {
        case services::RestoreStep::BadName:
            return http::bad_request(kBadName);
        case services::RestoreStep::Missing:
            return http::not_found(kNoSuchBackup);
        case services::RestoreStep::CopyDatabase:
            return step_failed(kRestoreFailed, failure.cause);
        case services::RestoreStep::CopyUploads:
            break;
    }
    return step_failed(kRestoreUploadsFailed, failure.cause);
}

Reply list_backups(Context& ctx) {
    Json list = Json::array();
    for (auto const& entry : services::list_backups(ctx.state().config->data_dir))
        list.push_back(Json{{"name", entry.name}, {"valid", entry.valid}});
    return http::ok_envelope(list);
}

Reply create_backup(Context& ctx) {
    auto made =
        services::create_backup(*ctx.state().db, ctx.state().config->data_dir, now_seconds());
    if (!made) return backup_error(made.error());
    return http::ok_envelope(
        Json{{"name", made->name}, {"path", sanitize_utf8(made->path.string())}});
}

Reply restore_backup(Context& ctx) {
    std::string const name = ctx.path_text("name");
    auto staged =
        services::stage_restore(*ctx.state().db, ctx.state().config->data_dir, name, now_seconds());
    if (!staged) return restore_error(staged.error());
    return http::ok_envelope(Json{{"note", kRestartNote}, {"restored", name}});
}

}  // namespace

http::RouteTable backup_routes() {
    return {
        {.method = "POST", .path = "/api/backup", .handler = create_backup},
        {.method = "GET", .path = "/api/backup", .handler = list_backups},
        {.method = "POST", .path = "/api/backup/:name/restore", .handler = restore_backup},
    };
}

}  // namespace zv::api
