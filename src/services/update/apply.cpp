#include "services/update/apply.h"

#include <fstream>
#include <system_error>

#include "platform/platform.h"
#include "platform/self_update_command.h"
#include "services/update/package.h"

namespace zv::services::update {

namespace {

constexpr char kNotDownloaded[] = "请先下载更新包";
constexpr char kInstallerFailed[] = "启动安装程序失败";
constexpr char kNoOwnPath[] = "获取当前程序路径失败";
constexpr char kHelperCopyFailed[] = "准备自更新程序失败";
constexpr char kHelperStartFailed[] = "启动自更新程序失败";
constexpr char kInstallerHint[] = "安装程序已启动，请按提示完成安装；完成后软件将使用新版本。";
constexpr char kPortableHint[] = "更新已就绪：软件将自动退出并替换为新版本后重启，请勿手动关闭。";
constexpr char kHelperFolder[] = "helper";
constexpr char kHelperName[] = "ZentavoroUpdater.exe";
constexpr char kHelperLog[] = "self_update.log";
constexpr char kLauncherLog[] = "launcher.log";
constexpr char kLauncherLine[] = "spawned native self-update helper pid=";

[[nodiscard]] Json apply_result(const char* hint, const char* mode) {
    return {{"hint", hint}, {"mode", mode}};
}

// Only a package whose digest matched in this run, and whose file is still there, is installed.
[[nodiscard]] bool verified_in_this_run(const ProgressMap& progress, const std::string& package,
                                        const std::filesystem::path& file) {
    auto const entry = progress.get(package);
    std::error_code error;
    return entry && entry->status == kDone && std::filesystem::is_regular_file(file, error);
}

[[nodiscard]] Result<Json, AppError> start_installer(const std::filesystem::path& installer,
                                                     const ApplyActions& actions) {
    // A downloaded file carries no execute permission where the system has one.
    std::error_code error;
    std::filesystem::permissions(installer, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    if (error) return fail(step_failed(kInstallerFailed, error.message()));
    auto started = actions.start_installer(installer);
    if (!started) return fail(step_failed(kInstallerFailed, started.error()));
    return apply_result(kInstallerHint, kInstallerPackage);
}

void write_launcher_log(const std::filesystem::path& file, std::uint32_t helper_pid) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << kLauncherLine << helper_pid << '\n';
}

[[nodiscard]] Result<Json, AppError> start_helper(const std::filesystem::path& data_dir,
                                                  const std::filesystem::path& package,
                                                  const ApplyActions& actions) {
    auto exe = actions.executable_path();
    if (!exe) return fail(step_failed(kNoOwnPath, exe.error()));

    auto const updates = updates_dir(data_dir);
    auto const log_file = updates / kHelperLog;
    std::error_code ignored;
    std::filesystem::remove(log_file, ignored);
    auto const helper = helper_copy_path(data_dir);
    std::filesystem::create_directories(helper.parent_path(), ignored);
    std::filesystem::remove(helper, ignored);
    std::error_code copy_error;
    std::filesystem::copy_file(*exe, helper, copy_error);
    if (copy_error) return fail(step_failed(kHelperCopyFailed, copy_error.message()));

    auto const args = platform::self_update_arguments(actions.process_id(), package.string(),
                                                      exe->string(), log_file.string());
    auto pid = actions.start_helper(helper, args);
    if (!pid) return fail(step_failed(kHelperStartFailed, pid.error()));
    write_launcher_log(updates / kLauncherLog, *pid);
    if (actions.schedule_exit) actions.schedule_exit();
    return apply_result(kPortableHint, kPortablePackage);
}

}  // namespace

ApplyActions platform_apply_actions() {
    ApplyActions actions;
    actions.executable_path = [] { return platform::executable_path(); };
    actions.process_id = [] { return platform::process_id(); };
    actions.start_installer = [](const std::filesystem::path& installer) {
        return platform::start_detached(installer);
    };
    actions.start_helper = [](const std::filesystem::path& helper,
                              const std::vector<std::string>& args) {
        return platform::start_hidden(helper, args);
    };
    return actions;
}

std::filesystem::path helper_copy_path(const std::filesystem::path& data_dir) {
    return updates_dir(data_dir) / kHelperFolder / kHelperName;
}

Result<Json, AppError> apply_package(const std::string& package,
                                     const std::filesystem::path& data_dir,
                                     const ProgressMap& progress, const ApplyActions& actions) {
    auto const kind = package_kind(package);
    if (!kind) return fail(bad_request(kUnknownPackageMessage));
    auto const file = package_file(data_dir, *kind);
    if (!verified_in_this_run(progress, package, file)) return fail(bad_request(kNotDownloaded));
    if (*kind == PackageKind::Installer) return start_installer(file, actions);
    return start_helper(data_dir, file, actions);
}

}  // namespace zv::services::update
