#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/platform.h"
#include "support/platform_test_env.h"

namespace zv::test {
using namespace zv::platform;
namespace {

namespace fs = std::filesystem;

[[nodiscard]] bool has_text(const fs::path& file) {
    return fs::exists(file) && read_file(file).ends_with("\n");
}

TEST(OwnProcess, PathAndId) {
    auto path = executable_path();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, fs::read_symlink("/proc/self/exe"));
    EXPECT_EQ(process_id(), static_cast<std::uint32_t>(getpid()));
}

TEST(OwnProcess, OpenFileLimitIsRaisedToTheHardLimit) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max > 256) {
        rlimit lowered = limit;
        lowered.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    auto const raised = zv::platform::raise_open_file_limit();
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(raised, limit.rlim_cur);
    // Raised all the way, unless the system refuses an unlimited value.
    if (limit.rlim_max != RLIM_INFINITY) {
        EXPECT_EQ(limit.rlim_cur, limit.rlim_max);
    }
}

TEST(StartHidden, ChildGetsNullStreamsNoOtherDescriptorAndItsFolder) {
    test::TempDir dir;
    // A descriptor that would be inherited if nothing closed it.
    int const leaked = open((dir.path() / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(leaked, 3);
    auto const report = dir.path() / "report";
    // The readlinks run in subshells; $$ still names the child's own descriptors.
    auto const tmp = report.string() + ".tmp";
    auto const script =
        "s=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) "
        "$(readlink /proc/$$/fd/2)\"; [ -e /proc/$$/fd/" +
        std::to_string(leaked) + " ] && s=\"$s inherited\"; echo \"$s $(pwd)\" > '" + tmp +
        "'; mv '" + tmp + "' '" + report.string() + "'";
    auto const work = dir.path() / "work";
    fs::create_directory(work);

    auto pid = start_hidden("/bin/sh", {"-c", script}, work);
    close(leaked);
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_GT(*pid, 0u);
    ASSERT_TRUE(wait_until([&] { return has_text(report); }));
    EXPECT_EQ(read_file(report), "/dev/null /dev/null /dev/null " + work.string() + "\n");
}

TEST(StartHidden, MissingProgramFails) {
    auto pid = start_hidden("/nonexistent/program", {});
    ASSERT_FALSE(pid);
    EXPECT_FALSE(pid.error().empty());
}

TEST(StartDetached, InstallerRunsInASessionOfItsOwn) {
    test::TempDir dir;
    auto const report = dir.path() / "report";
    auto const installer = dir.path() / "setup.exe";
    test::write_script(installer, "echo \"$$ $(cut -d' ' -f6 /proc/$$/stat)\" > '" +
                                      report.string() + ".tmp'; mv '" + report.string() +
                                      ".tmp' '" + report.string() + "'\n");
    auto pid = start_detached(installer);
    ASSERT_TRUE(pid) << pid.error();
    ASSERT_TRUE(wait_until([&] { return has_text(report); }));
    auto const pid_text = std::to_string(*pid);
    EXPECT_EQ(read_file(report), pid_text + " " + pid_text + "\n");
}

TEST(Browser, OpensTheAddressWithXdgOpen) {
    test::TempDir dir;
    auto const record = dir.path() / "opened";
    test::write_script(dir.path() / "xdg-open",
                       "printf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\n");
    test::ScopedEnv path("PATH", dir.path().string());
    open_in_browser("http://127.0.0.1:17890/settings?about=1");
    ASSERT_TRUE(wait_until([&] { return has_text(record); }));
    EXPECT_EQ(read_file(record), "1\nhttp://127.0.0.1:17890/settings?about=1\n");
}

TEST(Browser, MissingOpenerIsIgnored) {
    test::TempDir dir;
    test::ScopedEnv path("PATH", dir.path().string());
    open_in_browser("http://127.0.0.1:1/");  // nothing to assert beyond not failing
}

TEST(Clipboard, HandsTheExactBytesToTheTool) {
    test::TempDir dir;
    auto const copied = dir.path() / "copied";
    auto const args = dir.path() / "args";
    test::write_script(dir.path() / "xclip", "printf '%s\\n' \"$@\" > '" + args.string() +
                                                 "'; /bin/cat > '" + copied.string() + "'\n");
    test::ScopedEnv path("PATH", dir.path().string());
    test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);

    auto const address = "http://192.168.1.5:17890/";
    ASSERT_TRUE(copy_to_clipboard(address));
    // The copy was waited for: the file is complete now.
    EXPECT_EQ(read_file(copied), address);
    EXPECT_EQ(read_file(args), "-selection\nclipboard\n");
}

TEST(Clipboard, WithoutAToolItSaysWhichItLookedFor) {
    test::TempDir dir;
    test::ScopedEnv path("PATH", dir.path().string());
    auto copied = copy_to_clipboard("x");
    ASSERT_FALSE(copied);
    EXPECT_NE(copied.error().find("xclip"), std::string::npos);
}

TEST(LanAddress, IsADottedQuad) {
    auto const address = outgoing_lan_ipv4();
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
}

}  // namespace
}  // namespace zv::test
