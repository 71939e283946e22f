#include "platform/self_update_command.h"

namespace zv::platform {

std::vector<std::string> self_update_arguments(std::uint32_t parent_pid, std::string_view package,
                                               std::string_view target, std::string_view log_file) {
    return {kSelfUpdateSwitch, std::to_string(parent_pid), std::string(package),
            std::string(target), std::string(log_file)};
}

}  // namespace zv::platform
