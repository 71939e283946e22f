#pragma once
// A C file handle that closes itself, and the text of the last system error.

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

namespace zv::services::update {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, FileCloser>;

[[nodiscard]] inline std::string errno_message(int error = errno) {
    return std::generic_category().message(error);
}

}  // namespace zv::services::update
