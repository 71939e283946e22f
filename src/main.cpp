// Start-up: logging, the helper mode, the data folders, the server thread, the tray and the
// event loop that runs until the tray's quit item or an update ends it.

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/server_config.h"
#include "app/desktop_shell.h"
#include "app/logging.h"
#include "app/server_task.h"
#include "app/startup.h"
#include "app/tray_setup.h"
#include "platform/event_loop.h"
#include "platform/platform.h"
#include "services/self_update.h"

namespace {

constexpr char kDataFolderName[] = "data";

[[nodiscard]] std::optional<std::string_view> environment(const char* name) {
    char const* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

[[nodiscard]] int run_helper_mode(const zv::services::SelfUpdateArgs& args) {
    auto updated = zv::services::run_self_update(args);
    if (updated) return EXIT_SUCCESS;
    zv::app::print_error_line("self-update helper failed: " + updated.error());
    return EXIT_FAILURE;
}

// The server thread is neither told nor joined: the process ends here at once, without the
// destructors of objects that thread may still be using.
[[noreturn]] void end_process() {
    spdlog::default_logger()->flush();
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace

int main(int argc, char** argv) {
    namespace api = zv::api;
    namespace app = zv::app;
    namespace platform = zv::platform;

    app::install_logging();

    std::vector<std::string> const args(argv, argv + argc);
    if (auto helper = app::parse_helper_args(args)) return run_helper_mode(*helper);

    auto const data_dir = app::base_folder(platform::executable_path()) / kDataFolderName;
    auto const port = app::parse_port(environment(app::kPortVariable));
    if (auto created = app::create_data_folders(data_dir); !created) {
        app::print_error_line("无法创建数据目录: " + created.error());
        return EXIT_FAILURE;
    }
    app::remove_leftover_helper(data_dir);

    platform::EventLoop loop;
    auto config = std::make_shared<api::ServerConfig>(data_dir, port);
    app::start_server(loop.proxy(), config);

    auto tray = app::build_tray();
    if (tray) {
        app::install_forwarders(loop.proxy());
    } else {
        spdlog::warn("托盘创建失败，服务仍可正常使用: {}", tray.error());
    }
    spdlog::info("Zentavoro 已就绪: http://127.0.0.1:{}", port);

    auto const shell = app::make_shell(config);
    loop.run([&shell](const platform::LoopEvent& event, platform::LoopTarget& target) {
        app::handle_event(event, target, shell);
    });

    platform::set_menu_event_handler({});
    platform::set_tray_event_handler({});
    if (tray) tray->reset();
    end_process();
}
