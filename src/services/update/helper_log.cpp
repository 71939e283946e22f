#include "services/update/helper_log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <fstream>

namespace zv::services::update {

std::string log_time_stamp(std::chrono::system_clock::time_point time) {
    auto const epoch = std::chrono::system_clock::time_point{};
    auto const seconds = std::chrono::floor<std::chrono::seconds>(std::max(time, epoch));
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", seconds);
}

void append_log_line(const std::filesystem::path& log_file, std::string_view message) {
    std::ofstream out(log_file, std::ios::binary | std::ios::app);
    out << log_time_stamp(std::chrono::system_clock::now()) << ' ' << message << '\n';
}

}  // namespace zv::services::update
