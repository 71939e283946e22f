/*
 * Checks how a request context turns query text, path parameters and a body into typed values.
 * Each test fills a Request by hand, builds a Context from it and the path parameters, and reads
 * through the context. Bad input comes back as a complete error response with status and plain
 * text body, so the tests compare the exact wording a client would see.
 */
#include <gtest/gtest.h>

#include "http/context.h"

namespace zv::test {
using namespace zv::http;
namespace {

// An empty refusal marks an accepted query, and then an empty value means the parameter was
// absent, which is not an error.
struct QueryCase {
    std::string query;
    std::optional<std::int64_t> value;  // when accepted
    std::string refusal;                // when refused
};

TEST(ContextQuery, ReadsSignedIntegers) {
    // "%2B3" decodes to "+3", and a leading plus is accepted. A present but empty parameter is
    // refused, unlike an absent one. Twenty nines exceed the signed 64-bit range and get their own
    // message, and a repeated name is refused rather than letting one of the two win.
    for (auto const& c : std::initializer_list<QueryCase>{
             {"", std::nullopt, ""},
             {"limit=5&q=x", 5, ""},
             {"q=x&limit=-7", -7, ""},
             {"limit=%2B3", 3, ""},
             {"limit=abc", std::nullopt, "invalid digit found in string"},
             {"limit=", std::nullopt, "cannot parse integer from empty string"},
             {"limit=1.5", std::nullopt, "invalid digit found in string"},
             {"limit=99999999999999999999", std::nullopt, "number too large to fit in target type"},
             {"limit=1&limit=2", std::nullopt, "duplicate field `limit`"},
         }) {
        Request request;
        request.query = c.query;
        Context const ctx(request, {});
        auto limit = ctx.query_i64("limit");
        if (c.refusal.empty()) {
            ASSERT_TRUE(limit.ok()) << c.query;
            // The result holds an optional, so one comparison covers both a number and an absent
            // parameter.
            EXPECT_EQ(*limit, c.value) << c.query;
        } else {
            ASSERT_FALSE(limit.ok()) << c.query;
            EXPECT_EQ(limit.error().status, 400u);
            EXPECT_EQ(limit.error().find_header("Content-Type"), "text/plain; charset=utf-8");
            EXPECT_EQ(limit.error().body, "Failed to deserialize query string: " + c.refusal);
        }
    }
}

TEST(ContextQuery, DecodesFormText) {
    Request request;
    // In form encoding a plus is a blank, and the last three escapes are the UTF-8 bytes of one
    // character.
    request.query = "q=a+b%21%E4%B8%AD&x";
    Context const ctx(request, {});
    EXPECT_EQ(ctx.query_text("q")->value(), "a b!\u4e2d");
    // A name without "=" is present with empty text, while a name that does not occur has no
    // value.
    EXPECT_EQ(ctx.query_text("x")->value(), "");
    EXPECT_FALSE(ctx.query_text("y")->has_value());
}

TEST(ContextPath, RefusesIdsThatAreNotIntegers) {
    Request const request;
    // Path parameters are handed in as already matched pairs; no route is involved.
    Context const ctx(request, {{"id", "12x"}, {"ok", "-3"}});
    EXPECT_EQ(*ctx.path_i64("ok"), -3);
    // The whole text must be an integer: "12x" is refused, not cut to 12.
    auto bad = ctx.path_i64("id");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().status, 400u);
    EXPECT_EQ(bad.error().body, "Invalid URL: Cannot parse `12x` to a `i64`");
}

// Letter case and parameters after the semicolon do not matter, and a "+json" suffix is accepted.
// The subtype must match in full, so "jsonx" fails, and "text/json" is refused as well.
TEST(ContextJsonBody, NeedsAJsonContentType) {
    struct Case {
        std::string content_type;
        unsigned status;  // 0: accepted
    };
    for (auto const& c : std::initializer_list<Case>{
             {"application/json", 0},
             {"application/json; charset=utf-8", 0},
             {"Application/JSON", 0},
             {"application/vnd.api+json", 0},
             {"text/plain", 415},
             {"", 415},
             {"application/jsonx", 415},
             {"text/json", 415},
         }) {
        Request request;
        // An empty entry sends no header at all, which is refused just like a wrong type.
        if (!c.content_type.empty()) request.headers.emplace_back("Content-Type", c.content_type);
        // The body is valid JSON in each row, so the header alone decides the outcome.
        request.body = "{}";
        Context const ctx(request, {});
        auto body = ctx.json_body();
        if (c.status == 0) {
            EXPECT_TRUE(body.ok()) << c.content_type;
        } else {
            ASSERT_FALSE(body.ok()) << c.content_type;
            EXPECT_EQ(body.error().status, c.status);
            EXPECT_EQ(body.error().body, "Expected request with `Content-Type: application/json`");
        }
    }
}

}  // namespace
}  // namespace zv::test
