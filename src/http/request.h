#pragma once
// One parsed HTTP request as the handlers see it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/delimiter_index.h"

namespace zv::http {

struct Request {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the path as sent, still percent-encoded, without the query
    std::string query;   // the raw query string without "?", empty when there is none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A multipart body's delimiters, found while it was read; none for other bodies.
    std::optional<DelimiterIndex> body_delimiters;
    std::string peer;  // the client's IP address as text, "" when unknown

    // The first header of that name (case-insensitive), empty when absent.
    [[nodiscard]] std::string_view header(std::string_view name) const;
    [[nodiscard]] bool has_header(std::string_view name) const;
};

// Path parameters in route order: (name, percent-decoded value).
using PathParams = std::vector<std::pair<std::string, std::string>>;

}  // namespace zv::http
