#pragma once
// A finished HTTP answer and the constructors every handler uses.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/app_error.h"
#include "util/json.h"

namespace zv::http {

struct Response {
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Bytes that outlive every request (data of the executable); sent instead of `body`
    // without being copied.
    std::string_view static_body;

    Response& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    [[nodiscard]] std::string_view find_header(std::string_view name) const;
};

// HTTP 200 with {"code":0,"data":...,"message":"ok"}.
[[nodiscard]] Response ok_envelope(const Json& data);
// The same envelope around data that is already JSON text (long lists written row by row).
[[nodiscard]] Response ok_envelope_text(std::string_view data_json);
// The error's status with {"code":...,"data":null,"message":...}.
[[nodiscard]] Response error_response(AppError error);
// The framework's own rejections: plain text, not enveloped.
[[nodiscard]] Response plain_text(unsigned status, std::string text);
// A status with an empty body and no content type.
[[nodiscard]] Response bare(unsigned status);

// What a handler returns: a finished response or an AppError that becomes its envelope.
class Reply {
public:
    Reply(Response r) : response_(std::move(r)) {}
    Reply(AppError e) : response_(error_response(std::move(e))) {}
    [[nodiscard]] Response& response() & { return response_; }
    [[nodiscard]] Response&& response() && { return std::move(response_); }

private:
    Response response_;
};

}  // namespace zv::http
