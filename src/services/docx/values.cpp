#include "services/docx/values.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "util/text.h"

namespace zv::services::docx {

namespace {

constexpr std::string_view kTrueText = "是";
constexpr std::string_view kFalseText = "否";
constexpr double kWholeNumberTolerance = 1e-9;
// Holds every double in fixed notation: 309 integer digits, a sign, a point and decimals.
constexpr std::size_t kFixedBufferSize = 400;

std::string fixed_text(double value, int decimals) {
    char buffer[kFixedBufferSize];
    auto const [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Shortest text that reads back as the same double, never in exponent form.
std::string shortest_plain_text(double value) {
    char buffer[kFixedBufferSize];
    auto const [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string group_thousands(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string scalar_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Compact JSON text, written with a stack of its own: a stored snapshot may nest arrays
// deeper than the call stack could follow.
std::string compact_json(const Json& root) {
    struct Frame {
        const Json* container;
        Json::const_iterator next;
    };
    std::string out;
    std::vector<Frame> open;
    auto const enter = [&](const Json& container) {
        out += container.is_object() ? '{' : '[';
        open.push_back({&container, container.cbegin()});
    };
    enter(root);
    while (!open.empty()) {
        Frame& top = open.back();
        if (top.next == top.container->cend()) {
            out += top.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (top.next != top.container->cbegin()) out += ',';
        if (top.container->is_object()) {
            out += scalar_json(Json(top.next.key()));
            out += ':';
        }
        Json const& value = *top.next;
        ++top.next;  // before `enter`, which may move the frames
        if (value.is_structured()) {
            enter(value);
        } else {
            out += scalar_json(value);
        }
    }
    return out;
}

}  // namespace

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto const it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string value_display_text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return {};
        case Json::value_t::boolean:
            return std::string(value.get<bool>() ? kTrueText : kFalseText);
        case Json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return shortest_plain_text(value.get<double>());
        case Json::value_t::string:
            return value.get<std::string>();
        default:
            return compact_json(value);
    }
}

std::string display_text(const Json& object, std::string_view key) {
    Json const* const value = member(object, key);
    return value ? value_display_text(*value) : std::string{};
}

bool is_blank(std::string_view text) {
    return trim_unicode(text).empty();
}

std::string field_text_or(const Json& object, std::string_view key, std::string_view fallback) {
    std::string text = display_text(object, key);
    if (is_blank(text)) return std::string(fallback);
    return text;
}

std::string first_non_empty(const Json& object, std::string_view first_key,
                            std::string_view second_key) {
    for (std::string_view const key : {first_key, second_key}) {
        std::string text = display_text(object, key);
        if (!is_blank(text)) return text;
    }
    return {};
}

std::string item_hs_code(const Json& item) {
    return display_text(item, "hs_code");
}

double json_number(const Json& value) {
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        std::string const& text = value.get_ref<const std::string&>();
        std::optional<double> const parsed = parse_f64(text);
        number = parsed.value_or(0);
    }
    // Words like "inf" and overflowing exponents are no amount that can be printed.
    return std::isfinite(number) ? number : 0;
}

std::string number_text(double value) {
    if (std::fabs(value - std::round(value)) < kWholeNumberTolerance) return fixed_text(value, 0);
    return fixed_text(value, 2);
}

std::string value_number_text(const Json& value) {
    return number_text(json_number(value));
}

double member_number(const Json& object, std::string_view key) {
    Json const* const value = member(object, key);
    return value ? json_number(*value) : 0;
}

std::string member_number_text(const Json& object, std::string_view key) {
    return number_text(member_number(object, key));
}

std::string money_text(double value) {
    std::string const text = fixed_text(value, 2);
    std::string_view body = text;
    std::string_view sign;
    if (!body.empty() && body.front() == '-') {
        sign = body.substr(0, 1);
        body.remove_prefix(1);
    }
    std::size_t const point = body.find('.');
    std::string_view const integer = body.substr(0, point);
    std::string_view const decimals =
        point == std::string_view::npos ? std::string_view("00") : body.substr(point + 1);
    std::string out(sign);
    out += group_thousands(integer);
    out += '.';
    out += decimals;
    return out;
}

double sum_items_field(const Json& items, std::string_view key) {
    double sum = 0;
    if (!items.is_array()) return sum;
    for (Json const& item : items) {
        sum += member_number(item, key);
    }
    return sum;
}

}  // namespace zv::services::docx
