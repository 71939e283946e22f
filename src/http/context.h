#pragma once
// What a handler receives from the transport: the request and its path parameters, with the
// extractors that answer malformed input the way the framework does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/request.h"
#include "http/response.h"
#include "util/result.h"

namespace zv::http {

template <class T>
using Extracted = Result<T, Response>;  // the error is the finished rejection

class Context {
public:
    Context(const Request& request, PathParams params)
        : request_(request), params_(std::move(params)) {}

    [[nodiscard]] const Request& request() const { return request_; }
    [[nodiscard]] const PathParams& params() const { return params_; }

    // Path parameters. A value that does not parse: 400 "Invalid URL: ...".
    [[nodiscard]] std::string path_text(std::string_view name) const;
    [[nodiscard]] Extracted<std::int64_t> path_i64(std::string_view name) const;

    // Query fields, percent-decoded ("+" is a blank). A repeated field or a number that
    // does not parse: 400 "Failed to deserialize query string: ...".
    [[nodiscard]] Extracted<std::optional<std::string>> query_text(std::string_view name) const;
    [[nodiscard]] Extracted<std::optional<std::int64_t>> query_i64(std::string_view name) const;
    // A field the query must carry: 400 "... missing field `name`" without it.
    [[nodiscard]] Extracted<std::string> required_query_text(std::string_view name) const;

    // The body as JSON: 415 without a JSON content type, 400 when it does not parse.
    [[nodiscard]] Extracted<Json> json_body() const;

private:
    const Request& request_;
    PathParams params_;
};

}  // namespace zv::http
