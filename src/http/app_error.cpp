/*
 * Builds the message at run time, so a malformed format throws here.
 */
#include "http/app_error.h"

#include <fmt/format.h>

namespace zv::http {

AppError internal_error_of(std::string_view format, std::string_view cause) {
    return internal_error(fmt::format(fmt::runtime(format), cause));
}

}  // namespace zv::http
