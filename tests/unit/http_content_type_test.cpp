/*
 * Checks that a content type is chosen from the text after the last dot of a name, ignoring case,
 * with application/octet-stream as the fallback.
 */
#include <gtest/gtest.h>

#include "http/content_type.h"

namespace zv::test {
using namespace zv::http;
namespace {

TEST(ContentTypeFor, ByLowerCasedExtension) {
    struct Case {
        std::string_view name;
        std::string_view type;
    };
    // The HTML, script, style and JSON types carry a charset, while the SVG type goes without one.
    // Only the last extension counts, so "archive.tar.gz" is looked up as "gz", and a name ending
    // in a dot has an empty extension and gets the fallback.
    for (auto const& c : std::initializer_list<Case>{
             {"index.HTML", "text/html; charset=utf-8"},
             {"assets/app.js", "application/javascript; charset=utf-8"},
             {"x.mjs", "application/javascript; charset=utf-8"},
             {"a.css", "text/css; charset=utf-8"},
             {"a.json", "application/json; charset=utf-8"},
             {"site.webmanifest", "application/json; charset=utf-8"},
             {"logo.svg", "image/svg+xml"},
             {"LOGOS/X.PNG", "image/png"},
             {"a.jpg", "image/jpeg"},
             {"a.JPEG", "image/jpeg"},
             {"favicon.ico", "image/x-icon"},
             {"f.woff2", "font/woff2"},
             {"logos/1-x.webp", "application/octet-stream"},
             {"archive.tar.gz", "application/octet-stream"},
             {"README", "application/octet-stream"},
             {"png", "image/png"},  // no dot: the whole name is the extension
             {"x.", "application/octet-stream"},
             {"", "application/octet-stream"},
         }) {
        EXPECT_EQ(content_type_for(c.name), c.type) << c.name;
    }
}

}  // namespace
}  // namespace zv::test
