#pragma once
// The 500 answer of a failed step: the step's name, ": " and the cause's text.

#include <string>
#include <string_view>

#include "http/app_error.h"

namespace zv::api {

[[nodiscard]] inline http::AppError step_failed(std::string_view step, std::string_view cause) {
    std::string message(step);
    message += ": ";
    message += cause;
    return http::internal_error(std::move(message));
}

}  // namespace zv::api
