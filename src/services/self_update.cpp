#include "services/self_update.h"

#include <fmt/format.h>

#include <thread>

#include "platform/platform.h"
#include "services/update/helper_log.h"
#include "services/update/package_archive.h"
#include "services/update/sha256.h"
#include "util/text.h"

namespace zv::services {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using update::append_log_line;

constexpr auto kParentExitWait = 2000ms;
constexpr int kUnlockProbes = 60;
constexpr auto kUnlockProbeInterval = 500ms;
constexpr int kReplaceAttempts = 30;
constexpr auto kReplaceInterval = 400ms;

constexpr auto kExecutable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

constexpr char kWorkFolder[] = "updates_tmp";
constexpr char kBackupExtension[] = "exe.old";

constexpr char kTargetLocked[] = "目标程序仍被占用";
constexpr char kOpenFailed[] = "打开更新包失败: ";
constexpr char kArchiveFailed[] = "解析更新包失败: ";
constexpr char kEntryMissing[] = "更新包缺少 {}: {}";
constexpr char kCreateFailed[] = "创建目标文件失败: ";
constexpr char kExtractFailed[] = "解压写入失败: ";
constexpr char kHashFailed[] = "计算新 exe 哈希失败: ";
constexpr char kBackupFailed[] = "备份失败: ";
constexpr char kVerifyFailed[] = "校验落盘失败: ";
constexpr char kRestartFailed[] = "重启失败: ";
constexpr char kMismatchRolledBack[] = "校验失败，已回滚";
constexpr char kReplaceRolledBack[] = "替换失败，已回滚";

// One run's paths and log.
class HelperRun {
public:
    HelperRun(const SelfUpdateArgs& args, const HelperActions& actions)
        : args_(args), actions_(actions) {
        folder_ = args.target.parent_path();
        if (folder_.empty()) folder_ = ".";
        work_ = folder_ / kWorkFolder;
        new_exe_ = work_ / update::kPackagedExecutable;
        backup_ = args.target;
        backup_.replace_extension(kBackupExtension);
    }

    [[nodiscard]] Status run() {
        log(fmt::format("=== native self-update helper start (pid={}) ===", actions_.own_pid()));
        log(fmt::format("parent_pid={} pkg={} target={}", args_.parent_pid, args_.package.string(),
                        args_.target.string()));
        actions_.sleep(kParentExitWait);
        log("wait for parent done");
        if (!wait_for_unlocked_target()) {
            log("ERROR: target exe locked after 30s, abort");
            return fail(kTargetLocked);
        }
        log("target exe unlocked");

        std::error_code ignored;
        fs::create_directories(work_, ignored);
        if (auto extracted = extract(); !extracted) return extracted;
        // An archive written elsewhere carries no execute permission for this system.
        fs::permissions(new_exe_, kExecutable, fs::perm_options::add, ignored);
        log("extracted new exe");
        auto new_sha = update::file_sha256(new_exe_);
        if (!new_sha) return fail(kHashFailed + new_sha.error());
        log("new exe sha=" + *new_sha);
        if (auto backed_up = back_up(); !backed_up) return backed_up;
        log("backup created");

        if (!replace_target()) {
            log("ERROR: all replace attempts failed, rolling back");
            roll_back();
            return fail(kReplaceRolledBack);
        }
        return verify_and_restart(*new_sha);
    }

private:
    void log(std::string_view message) const { append_log_line(args_.log_file, message); }

    [[nodiscard]] bool wait_for_unlocked_target() const {
        for (int probe = 0; probe < kUnlockProbes; ++probe) {
            if (!actions_.is_locked(args_.target)) return true;
            actions_.sleep(kUnlockProbeInterval);
        }
        return false;
    }

    [[nodiscard]] Status extract() const {
        auto extracted =
            update::extract_entry(args_.package, update::kPackagedExecutable, new_exe_);
        if (extracted) return {};
        auto const& failure = extracted.error();
        switch (failure.step) {
            case update::ExtractStep::OpenPackage:
                return fail(kOpenFailed + failure.text);
            case update::ExtractStep::ReadArchive:
                return fail(kArchiveFailed + failure.text);
            case update::ExtractStep::FindEntry:
                return fail(fmt::format(kEntryMissing, update::kPackagedExecutable, failure.text));
            case update::ExtractStep::CreateFile:
                return fail(kCreateFailed + failure.text);
            case update::ExtractStep::CopyEntry:
                break;
        }
        return fail(kExtractFailed + failure.text);
    }

    [[nodiscard]] Status back_up() const {
        std::error_code error;
        fs::remove(backup_, error);
        fs::copy_file(args_.target, backup_, fs::copy_options::overwrite_existing, error);
        if (error) return fail(kBackupFailed + error.message());
        return {};
    }

    // True once a copy over the target succeeded.
    [[nodiscard]] bool replace_target() const {
        for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
            if (actions_.is_locked(args_.target)) {
                actions_.sleep(kReplaceInterval);
                continue;
            }
            auto copied = actions_.copy_over(new_exe_, args_.target);
            if (copied) {
                log(fmt::format("replaced on attempt {}", attempt));
                return true;
            }
            log(fmt::format("replace attempt {} failed: {}", attempt, copied.error()));
            actions_.sleep(kReplaceInterval);
        }
        return false;
    }

    [[nodiscard]] Status verify_and_restart(const std::string& new_sha) const {
        auto target_sha = update::file_sha256(args_.target);
        if (!target_sha) return fail(kVerifyFailed + target_sha.error());
        if (ascii_lower(*target_sha) != ascii_lower(new_sha)) {
            log(fmt::format("ERROR: sha mismatch {} != {}, rolling back", *target_sha, new_sha));
            roll_back();
            return fail(kMismatchRolledBack);
        }
        log("post-replace sha=" + *target_sha);
        auto started = actions_.start(args_.target, folder_);
        if (!started) {
            log("ERROR: restart failed: " + started.error());
            return fail(kRestartFailed + started.error());
        }
        log(fmt::format("restarted pid={}", *started));
        std::error_code ignored;
        fs::remove(backup_, ignored);
        fs::remove_all(work_, ignored);
        log("=== self-update done ===");
        return {};
    }

    // The old executable back in place and running again, so the user keeps a program.
    void roll_back() const {
        (void)actions_.copy_over(backup_, args_.target);
        auto started = actions_.start(args_.target, folder_);
        if (started) {
            log(fmt::format("restarted previous exe pid={}", *started));
        } else {
            log("ERROR: restart of previous exe failed: " + started.error());
        }
    }

    const SelfUpdateArgs& args_;
    const HelperActions& actions_;
    fs::path folder_;
    fs::path work_;
    fs::path new_exe_;
    fs::path backup_;
};

}  // namespace

HelperActions platform_helper_actions() {
    HelperActions actions;
    actions.sleep = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
    actions.is_locked = [](const fs::path& file) { return platform::is_file_locked(file); };
    actions.copy_over = [](const fs::path& from, const fs::path& to) {
        return platform::copy_over(from, to);
    };
    actions.start = [](const fs::path& program, const fs::path& working_dir) {
        return platform::start_hidden(program, {}, working_dir);
    };
    actions.own_pid = [] { return platform::process_id(); };
    return actions;
}

Status run_self_update(const SelfUpdateArgs& args, const HelperActions& actions) {
    return HelperRun(args, actions).run();
}

Status run_self_update(const SelfUpdateArgs& args) {
    return run_self_update(args, platform_helper_actions());
}

}  // namespace zv::services
