/*
 * Lower-cases the end of a file name and looks it up in a fixed table of literals, so the returned
 * view stays valid for the whole program.
 */
#include "http/content_type.h"

#include <array>
#include <string>
#include <utility>

#include "util/text.h"

namespace zv::http {

namespace {

constexpr std::string_view kDefaultType = "application/octet-stream";

// Keys must be lower case and without the dot to match. The size must follow the rows: a larger
// one would add empty keys, which a name ending in a dot would match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypesByExtension{{
    {"html", "text/html; charset=utf-8"},
    {"js", "application/javascript; charset=utf-8"},
    {"mjs", "application/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"webmanifest", "application/json; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
}};

}  // namespace

std::string_view content_type_for(std::string_view name) {
    auto const dot = name.rfind('.');
    // A name without a dot is looked up whole, so `html` gives text/html, while `a.PNG` is looked
    // up as `png`.
    std::string const extension =
        ascii_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    for (auto const& [ext, type] : kTypesByExtension)
        if (ext == extension) return type;
    return kDefaultType;
}

}  // namespace zv::http
