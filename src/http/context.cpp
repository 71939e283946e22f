/*
 * Turns raw path, query and body text into typed values, or into a finished error response that
 * the handler can return. The query extractors build on one another: query_text collects the
 * values of a field and rejects repeats, and query_i64 and required_query_text pass its error on
 * unchanged before adding their own checks. Nothing is cached, so each query call scans the query
 * string again and each json_body call parses the body again.
 */
#include "http/context.h"

#include <vector>

#include "http/json_text.h"
#include "util/text.h"

namespace zv::http {

namespace {

// These are char arrays, so the text added to them must already be a std::string; hence the
// parentheses around the concatenations below.
constexpr char kInvalidUrlPrefix[] = "Invalid URL: ";
constexpr char kQueryPrefix[] = "Failed to deserialize query string: ";
constexpr char kJsonSyntaxPrefix[] = "Failed to parse the request body as JSON: ";
constexpr char kJsonContentTypeMissing[] = "Expected request with `Content-Type: application/json`";

// application/json or application/<anything>+json, parameters allowed.
bool is_json_content_type(std::string_view value) {
    // Without a semicolon, find gives npos and substr keeps the whole value. `Application/LD+JSON;
    // charset=utf-8` becomes `application/ld+json` and passes.
    auto const semicolon = value.find(';');
    std::string const mime = ascii_lower(trim_ascii(value.substr(0, semicolon)));
    auto const slash = mime.find('/');
    if (slash == std::string::npos) return false;
    std::string_view const type = std::string_view(mime).substr(0, slash);
    std::string_view const subtype = std::string_view(mime).substr(slash + 1);
    if (type != "application") return false;
    // The length check rejects a bare `+json`, which has nothing before the suffix.
    return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

// Every value of the field `name` in an application/x-www-form-urlencoded query.
std::vector<std::string> query_values(std::string_view query, std::string_view name) {
    std::vector<std::string> values;
    // Pairs are split at the raw `&` and `=` before decoding, so an encoded %26 or %3D stays part
    // of the data. For the name `a`, `a=1&&b&a=2` gives `1` and `2`: the empty pair is skipped,
    // and `b` would count as a field with an empty value.
    while (!query.empty()) {
        auto const amp = query.find('&');
        std::string_view const pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        auto const eq = pair.find('=');
        std::string const key = sanitize_utf8(percent_decode(pair.substr(0, eq), true));
        if (key != name) continue;
        std::string_view const raw_value =
            eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        values.push_back(sanitize_utf8(percent_decode(raw_value, true)));
    }
    return values;
}

// Why a text is not a signed 64-bit integer, in the words of a number reader.
std::string integer_fault(std::string_view text) {
    if (text.empty()) return "cannot parse integer from empty string";
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return "invalid digit found in string";
    for (char const c : digits)
        if (c < '0' || c > '9') return "invalid digit found in string";
    return negative ? "number too small to fit in target type"
                    : "number too large to fit in target type";
}

}  // namespace

// The first parameter of that name wins. A name that is not there gives an empty string, which
// callers cannot tell from an empty value.
std::string Context::path_text(std::string_view name) const {
    for (auto const& [key, value] : params_)
        if (key == name) return value;
    return {};
}

Extracted<std::int64_t> Context::path_i64(std::string_view name) const {
    std::string const text = path_text(name);
    if (auto v = parse_i64(text)) return *v;
    return fail(plain_text(
        400, kInvalidUrlPrefix + ("Cannot parse `" + sanitize_utf8(text) + "` to a `i64`")));
}

// The outer result carries the rejection and the inner optional tells whether the field was there.
// `a=1&a=1` is refused although both values agree.
Extracted<std::optional<std::string>> Context::query_text(std::string_view name) const {
    auto values = query_values(request_.query, name);
    if (values.empty()) return std::optional<std::string>();
    if (values.size() > 1) {
        return fail(
            plain_text(400, kQueryPrefix + ("duplicate field `" + std::string(name) + "`")));
    }
    return std::optional<std::string>(std::move(values.front()));
}

Extracted<std::optional<std::int64_t>> Context::query_i64(std::string_view name) const {
    auto text = query_text(name);
    if (!text) return fail(std::move(text).error());
    // Only an absent field gives the empty optional; `n=` is present and goes on to the number
    // parser with empty text.
    if (!text->has_value()) return std::optional<std::int64_t>();
    if (auto v = parse_i64(**text)) return std::optional<std::int64_t>(*v);
    return fail(plain_text(400, kQueryPrefix + integer_fault(**text)));
}

Extracted<std::string> Context::required_query_text(std::string_view name) const {
    auto text = query_text(name);
    if (!text) return fail(std::move(text).error());
    // Presence is all that is checked, so `name=` passes with an empty string.
    if (!text->has_value())
        return fail(plain_text(400, kQueryPrefix + ("missing field `" + std::string(name) + "`")));
    return std::move(**text);
}

Extracted<Json> Context::json_body() const {
    // The type is checked before parsing, so a malformed body with the wrong type answers 415, not
    // 400.
    if (!is_json_content_type(request_.header("Content-Type"))) {
        return fail(plain_text(415, kJsonContentTypeMissing));
    }
    auto parsed = parse_json_text(request_.body);
    if (!parsed) return fail(plain_text(400, kJsonSyntaxPrefix + parsed.error()));
    return std::move(parsed).value();
}

}  // namespace zv::http
