#include "platform/windows_commands.h"

#include "platform/self_update_command.h"
#include "util/text.h"

namespace zv::platform::windows {

namespace {
constexpr char kRunKey[] = "HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunValueName[] = "Zentavoro";
}  // namespace

CommandLine open_url_command(std::string_view url) {
    return {"cmd", {"/C", "start", "", std::string(url)}};
}

CommandLine clipboard_command() {
    return {"powershell", {"-NoProfile", "-Command", "Set-Clipboard"}};
}

std::string powershell_quoted(std::string_view text) {
    return single_quoted(text);
}

std::string autostart_enable_script(std::string_view executable_path) {
    std::string value = "\"";
    value += executable_path;
    value += '"';
    return "New-ItemProperty -Path " + powershell_quoted(kRunKey) + " -Name " +
           powershell_quoted(kRunValueName) + " -Value " + powershell_quoted(value) +
           " -PropertyType String -Force";
}

std::string autostart_disable_script() {
    return "Remove-ItemProperty -Path " + powershell_quoted(kRunKey) + " -Name " +
           powershell_quoted(kRunValueName) + " -ErrorAction SilentlyContinue";
}

CommandLine powershell_command(std::string script) {
    return {"powershell", {"-NoProfile", "-Command", std::move(script)}};
}

ProcessLaunch installer_launch(std::string_view installer) {
    return {{std::string(installer), {}}, kDetachedProcess};
}

ProcessLaunch self_update_helper_launch(std::string_view helper, std::uint32_t parent_pid,
                                        std::string_view package, std::string_view target,
                                        std::string_view log_file) {
    return {{std::string(helper), self_update_arguments(parent_pid, package, target, log_file)},
            kCreateNoWindow};
}

ProcessLaunch updated_program_launch(std::string_view program) {
    return {{std::string(program), {}}, kCreateNoWindow};
}

}  // namespace zv::platform::windows
