/*
 * Turns loosely typed JSON members into column values, with a default in place of an error.
 * find_member answers a pointer into the object, or null, and the converters accept either, so
 * calls can be chained without a check between them. The pointer is usable only while the object
 * lives unchanged.
 */
#include "services/json_coerce.h"

#include <cmath>
#include <limits>

#include "util/json.h"
#include "util/text.h"

namespace zv::services {

using Json = nlohmann::json;

const Json* find_member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto const it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

double json_to_f64(const Json* value) {
    if (value == nullptr) return 0.0;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return parse_f64(value->get_ref<const std::string&>()).value_or(0.0);
    // Booleans end here too: true gives 0.0, while json_to_i64 gives 1.
    return 0.0;
}

std::int64_t json_to_i64(const Json* value) {
    if (value == nullptr) return 0;
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    // Tested before is_number_integer, which also holds for unsigned values. 9223372036854775808,
    // one past the signed maximum, becomes 0 here instead of wrapping to a negative number.
    if (value->is_number_unsigned()) {
        auto const v = value->get<std::uint64_t>();
        auto const max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return v <= max ? static_cast<std::int64_t>(v) : 0;
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    if (value->is_string()) return parse_i64(value->get_ref<const std::string&>()).value_or(0);
    return 0;  // floats (3.0 included), null, lists and objects
}

std::string json_to_text(const Json* value) {
    if (value == nullptr || value->is_null()) return {};
    if (value->is_string()) return value->get<std::string>();
    // A number too large for a double has no JSON text; it is stored as 0 like any other.
    if (value->is_number_float() && !std::isfinite(value->get<double>())) return "0";
    return dump_json(*value);
}

}  // namespace zv::services
