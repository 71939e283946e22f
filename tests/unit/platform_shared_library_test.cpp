// Libraries opened at run time: found functions work, missing ones and missing files are said.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/shared_library.h"

namespace zv::test {
using zv::platform::SharedLibrary;
namespace {

TEST(SharedLibrary, FunctionsOfAnOpenedLibraryAreCallable) {
    auto libc = SharedLibrary::open("libc.so.6");
    ASSERT_TRUE(libc) << libc.error();
    pid_t (*own_pid)() = nullptr;
    ASSERT_TRUE(libc->find("getpid", own_pid));
    EXPECT_EQ(own_pid(), getpid());
}

TEST(SharedLibrary, AMissingFunctionIsFalseAndLeavesThePointer) {
    auto libc = SharedLibrary::open("libc.so.6");
    ASSERT_TRUE(libc) << libc.error();
    void (*missing)() = nullptr;
    EXPECT_FALSE(libc->find("zv_no_such_function", missing));
    EXPECT_EQ(missing, nullptr);
}

TEST(SharedLibrary, AMissingLibraryGivesTheLoadersTextWithItsName) {
    auto missing = SharedLibrary::open("libzv-no-such-library.so.1");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("libzv-no-such-library.so.1"), std::string::npos)
        << missing.error();
    EXPECT_EQ(dlopen("libzv-no-such-library.so.1", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace zv::test
