#pragma once
// The product's error value: a message and the HTTP status it is answered with. The transport
// writes it as the envelope; every layer below it can make one without knowing HTTP.

#include <string>
#include <string_view>
#include <utility>

namespace zv {

struct AppError {
    std::string message;
    unsigned status = 500;
};

[[nodiscard]] inline AppError app_error(unsigned status, std::string message) {
    return AppError{std::move(message), status};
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

// The text of a failed step: the step's name, ": " and the cause's text.
[[nodiscard]] inline std::string step_text(std::string_view step, std::string_view cause) {
    std::string message(step);
    message += ": ";
    message += cause;
    return message;
}
// The 500 of a failed step.
[[nodiscard]] inline AppError step_failed(std::string_view step, std::string_view cause) {
    return internal_error(step_text(step, cause));
}

// Steps that more than one file names; a step that only one file names is defined there.
inline constexpr char kBeginFailed[] = "开启事务失败";
inline constexpr char kCommitFailed[] = "提交失败";
inline constexpr char kCreateFolderFailed[] = "创建目录失败";
inline constexpr char kInsertFailed[] = "新增失败";
inline constexpr char kQueryBindingsFailed[] = "查询绑定失败";
inline constexpr char kQueryDocumentFailed[] = "查询单据失败";
inline constexpr char kQueryFailed[] = "查询失败";
inline constexpr char kQueryItemsFailed[] = "查询明细失败";
inline constexpr char kQuerySealFailed[] = "查询印章失败";
inline constexpr char kReadSettingFailed[] = "读取设置失败";
inline constexpr char kSaveSettingFailed[] = "保存设置失败";
inline constexpr char kUpdateFailed[] = "更新失败";
inline constexpr char kUpdateSealFailed[] = "更新印章失败";

}  // namespace zv
