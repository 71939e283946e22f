#include "app/startup.h"

#include <cstdio>
#include <system_error>

#include "api/server_config.h"
#include "services/update/apply.h"
#include "util/text.h"

namespace zv::app {

namespace {
constexpr char kHelperLogName[] = "self_update.log";
constexpr std::size_t kHelperMinArgs = 5;  // the program and four more
constexpr std::uint64_t kMaxPid = 4294967295u;
constexpr std::uint64_t kMaxPort = 65535;
}  // namespace

std::uint16_t parse_port(std::optional<std::string_view> variable) {
    if (!variable) return api::kDefaultPort;
    auto const port = parse_unsigned(*variable, kMaxPort);
    return port ? static_cast<std::uint16_t>(*port) : api::kDefaultPort;
}

std::uint32_t parse_parent_pid(std::string_view text) {
    return static_cast<std::uint32_t>(parse_unsigned(text, kMaxPid).value_or(0));
}

std::optional<services::SelfUpdateArgs> parse_helper_args(const std::vector<std::string>& args) {
    if (args.size() < kHelperMinArgs || args[1] != kSelfUpdateSwitch) return std::nullopt;
    services::SelfUpdateArgs helper;
    helper.parent_pid = parse_parent_pid(args[2]);
    helper.package = args[3];
    helper.target = args[4];
    if (args.size() > kHelperMinArgs) {
        helper.log_file = args[5];
    } else {
        auto folder = helper.target.parent_path();
        if (folder.empty()) folder = ".";
        helper.log_file = folder / kHelperLogName;
    }
    return helper;
}

std::filesystem::path base_folder(const Result<std::filesystem::path>& executable) {
    if (!executable) return ".";
    auto folder = executable->parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

Status create_data_folders(const std::filesystem::path& data_dir) {
    for (auto const& folder : {data_dir, data_dir / "uploads", data_dir / "backups"}) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return fail(error.message());
        // create_directories accepts an existing file of that name without complaint.
        if (!std::filesystem::is_directory(folder, error))
            return fail(std::make_error_code(std::errc::not_a_directory).message());
    }
    return {};
}

std::filesystem::path leftover_helper_path(const std::filesystem::path& data_dir) {
    return services::update::helper_copy_path(data_dir);
}

void remove_leftover_helper(const std::filesystem::path& data_dir) {
    std::error_code ignored;
    std::filesystem::remove(leftover_helper_path(data_dir), ignored);
}

void print_error_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace zv::app
