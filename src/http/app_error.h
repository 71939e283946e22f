#pragma once
// The error value of every handler: a message, and a code that always equals the HTTP status.

#include <string>
#include <string_view>

namespace zv::http {

struct AppError {
    std::string message;
    int code = 500;
    unsigned status = 500;
};

[[nodiscard]] inline AppError app_error(unsigned status, std::string message) {
    return AppError{std::move(message), static_cast<int>(status), status};
}
[[nodiscard]] inline AppError bad_request(std::string message) {
    return app_error(400, std::move(message));
}
[[nodiscard]] inline AppError not_found(std::string message) {
    return app_error(404, std::move(message));
}
[[nodiscard]] inline AppError internal_error(std::string message) {
    return app_error(500, std::move(message));
}
// A 500 whose message is `format` ("保存失败: {}") with the cause in its one placeholder.
[[nodiscard]] AppError internal_error_of(std::string_view format, std::string_view cause);

}  // namespace zv::http
