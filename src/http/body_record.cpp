/*
 * Turns members of a parsed JSON body into typed values, or into a finished 422 answer that says
 * where the text went wrong. A reader first checks that the record is an object, then looks the
 * member up, then checks its type, and the first failure ends the read. The parsed value holds no
 * positions, so a refusal walks the raw text again along the steps from the body's root to the
 * offending value. Nested records share the root's raw text and carry longer steps, which keeps
 * their line and column true for the whole body.
 */
#include "http/body_record.h"

#include <cstdint>
#include <limits>

#include "util/text.h"

namespace zv::http {

namespace {

constexpr char kRejectionPrefix[] = "Failed to deserialize the JSON body into the target type: ";
constexpr unsigned kUnprocessable = 422;

// These complete "expected ..." in type_error. The refusals of integers out of range spell out
// "expected i64" themselves, so a change of wording has to touch both.
constexpr char kExpectString[] = "a string";
constexpr char kExpectI64[] = "i64";
constexpr char kExpectF64[] = "f64";
constexpr char kExpectBool[] = "a boolean";
constexpr char kExpectSequence[] = "a sequence";
constexpr char kExpectMap[] = "a map";

// How a reader names the value it did not expect: "integer `1`", "string \"x\"", "map".
std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float: {
            std::string text = format_double(value.get<double>());
            // A whole number printed without a point would read like an integer, so "2" becomes
            // "2.0". Text with an exponent stays as it is, and the "n" in the set spares "nan" and
            // "inf".
            if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
            return "floating point `" + text + "`";
        }
        case Json::value_t::string:
            return "string " + dump_json(value);
        case Json::value_t::array:
            return "sequence";
        default:
            return "map";
    }
}

// Decides which end of a value a message points at: the opening of a list or map, the end of a
// scalar.
bool is_container(const Json& value) {
    return value.is_array() || value.is_object();
}

}  // namespace

// A root record has no steps, so its own position is that of the whole body.
BodyRecord::BodyRecord(const Json& body, std::string record_name, std::string_view raw)
    : BodyRecord(body, std::move(record_name), raw, {}) {}

// The body is kept by reference and the raw text as a view, so both must outlive this record and
// the records made from it by element.
BodyRecord::BodyRecord(const Json& body, std::string record_name, std::string_view raw,
                       std::vector<JsonStep> steps)
    : body_(body), record_name_(std::move(record_name)), raw_(raw), steps_(std::move(steps)) {}

Result<void, Response> BodyRecord::expect_object() const {
    if (body_.is_object()) return {};
    return fail(type_error(body_, steps_, "struct " + record_name_));
}

Result<std::string, Response> BodyRecord::required_string(std::string_view key) const {
    // This check has to come before the lookup: member also gives nullptr when the body is no
    // object, and a body such as [1] would be refused for a missing field instead of its type.
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr) return fail(missing_field(key));
    // A null member is present, so it is refused here as "invalid type: null, expected a string"
    // and not as missing.
    if (!value->is_string()) return fail(type_error(*value, steps_to(key), kExpectString));
    return value->get<std::string>();
}

Result<std::int64_t, Response> BodyRecord::required_i64(std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr) return fail(missing_field(key));
    if (auto v = exact_i64(*value)) return *v;
    // An unsigned number that exact_i64 turns down has the right type but an unusable value, so
    // 9223372036854775808, one above the largest i64, is an "invalid value". Other misfits, such
    // as a string, fall through to the type error.
    if (value->is_number_unsigned()) {
        return fail(refuse("invalid value: " + describe(*value) + ", expected i64 " +
                           position_of(steps_to(key), true)));
    }
    return fail(type_error(*value, steps_to(key), kExpectI64));
}

Result<bool, Response> BodyRecord::required_bool(std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr) return fail(missing_field(key));
    if (!value->is_boolean()) return fail(type_error(*value, steps_to(key), kExpectBool));
    return value->get<bool>();
}

Result<std::vector<std::int64_t>, Response> BodyRecord::required_i64_list(
    std::string_view key) const {
    auto count = required_array(key);
    if (!count) return fail(std::move(count).error());
    std::vector<std::int64_t> out;
    out.reserve(*count);
    // required_array has already proved that the member exists and is a list, which makes this
    // dereference valid.
    const Json& list = *member(key);
    for (std::size_t i = 0; i < *count; ++i) {
        auto steps = steps_to(key);
        // The index extends the path, so a refusal points at the element and not at the list.
        steps.emplace_back(i);
        if (auto v = exact_i64(list[i])) {
            out.push_back(*v);
        } else if (list[i].is_number_unsigned()) {
            return fail(refuse("invalid value: " + describe(list[i]) + ", expected i64 " +
                               position_of(steps, true)));
        } else {
            return fail(type_error(list[i], std::move(steps), kExpectI64));
        }
    }
    return out;
}

Result<std::optional<std::string>, Response> BodyRecord::optional_string(
    std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return fail(type_error(*value, steps_to(key), kExpectString));
    return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<std::int64_t>, Response> BodyRecord::optional_i64(std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr || value->is_null()) return std::optional<std::int64_t>();
    if (auto v = exact_i64(*value)) return std::optional<std::int64_t>(*v);
    if (value->is_number_unsigned()) {
        return fail(refuse("invalid value: " + describe(*value) + ", expected i64 " +
                           position_of(steps_to(key), true)));
    }
    return fail(type_error(*value, steps_to(key), kExpectI64));
}

Result<std::optional<double>, Response> BodyRecord::optional_f64(std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr || value->is_null()) return std::optional<double>();
    // Integers pass too: 3 is read as 3.0.
    if (!value->is_number()) return fail(type_error(*value, steps_to(key), kExpectF64));
    return std::optional<double>(value->get<double>());
}

Result<std::optional<bool>, Response> BodyRecord::optional_bool(std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr || value->is_null()) return std::optional<bool>();
    if (!value->is_boolean()) return fail(type_error(*value, steps_to(key), kExpectBool));
    return std::optional<bool>(value->get<bool>());
}

Result<std::optional<std::vector<std::string>>, Response> BodyRecord::optional_string_list(
    std::string_view key) const {
    using List = std::optional<std::vector<std::string>>;
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    // An empty list does not end here; it comes back as an engaged optional holding an empty
    // vector, so callers can tell [] from an absent member.
    if (value == nullptr || value->is_null()) return List();
    if (!value->is_array()) return fail(type_error(*value, steps_to(key), kExpectSequence));
    std::vector<std::string> out;
    out.reserve(value->size());
    for (std::size_t i = 0; i < value->size(); ++i) {
        const Json& element = (*value)[i];
        // Null stands for absence only for the whole member; a null element is refused like any
        // other non-string.
        if (!element.is_string()) {
            auto steps = steps_to(key);
            steps.emplace_back(i);
            return fail(type_error(element, std::move(steps), kExpectString));
        }
        out.push_back(element.get<std::string>());
    }
    return List(std::move(out));
}

Result<std::vector<std::pair<std::string, std::string>>, Response> BodyRecord::required_string_map(
    std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr) return fail(missing_field(key));
    if (!value->is_object()) return fail(type_error(*value, steps_to(key), kExpectMap));
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(value->size());
    for (auto const& [name, element] : value->items()) {
        if (!element.is_string()) {
            auto steps = steps_to(key);
            // The member's name is the last step here, so for {"m": {"a": 1}} read with key "m"
            // the path is m, a.
            steps.emplace_back(name);
            return fail(type_error(element, std::move(steps), kExpectString));
        }
        out.emplace_back(name, element.get<std::string>());
    }
    return out;
}

Result<std::size_t, Response> BodyRecord::required_array(std::string_view key) const {
    if (auto ok = expect_object(); !ok) return fail(std::move(ok.error()));
    const Json* value = member(key);
    if (value == nullptr) return fail(missing_field(key));
    if (!value->is_array()) return fail(type_error(*value, steps_to(key), kExpectSequence));
    // Callers can pass indexes from 0 up to this count, exclusive, to element.
    return value->size();
}

// Call required_array first: at() throws when the key is absent or the index is past the end. The
// steps grow with the nesting, so element("items", 2) on the root gives items, 2, and
// element("tags", 0) on that record gives items, 2, tags, 0.
BodyRecord BodyRecord::element(std::string_view key, std::size_t index,
                               std::string record_name) const {
    auto steps = steps_to(key);
    steps.emplace_back(index);
    return BodyRecord(body_.at(std::string(key)).at(index), std::move(record_name), raw_,
                      std::move(steps));
}

// The pointer leads into the body and copies nothing. A member whose value is null gives a valid
// pointer to a JSON null, so nullptr does not stand for null.
const Json* BodyRecord::member(std::string_view key) const {
    if (!body_.is_object()) return nullptr;
    auto it = body_.find(key);
    return it == body_.end() ? nullptr : &*it;
}

Response BodyRecord::refuse(std::string_view reader_message) const {
    return plain_text(kUnprocessable, kRejectionPrefix + std::string(reader_message));
}

Response BodyRecord::refuse_member(std::string_view key, std::string_view reader_message) const {
    const Json* value = member(key);
    // An absent member has no place of its own, so the message points at the end of this record
    // instead.
    bool const at_end = value == nullptr || !is_container(*value);
    auto const steps = value == nullptr ? steps_ : steps_to(key);
    return refuse(std::string(reader_message) + " " + position_of(steps, at_end));
}

Response BodyRecord::type_error(const Json& value, std::vector<JsonStep> steps,
                                std::string_view expected) const {
    // A scalar is read whole before it is found wrong; a list or map is refused at its opening.
    return refuse("invalid type: " + describe(value) + ", expected " + std::string(expected) + " " +
                  position_of(steps, !is_container(value)));
}

// Points at the record's end, since only there is it certain that the key will not come.
Response BodyRecord::missing_field(std::string_view key) const {
    return refuse("missing field `" + std::string(key) + "` " + position_of(steps_, true));
}

// Works on a copy, because steps_ must go on naming this record for later reads.
std::vector<JsonStep> BodyRecord::steps_to(std::string_view key) const {
    auto steps = steps_;
    steps.emplace_back(std::string(key));
    return steps;
}

std::string BodyRecord::position_of(const std::vector<JsonStep>& steps, bool at_end) const {
    auto const span = locate_json_value(raw_, steps);
    // When the path cannot be found in the raw text, the message falls back to offset 0, so a
    // refusal still carries a position.
    if (!span) return position_text(raw_, 0);
    return position_text(raw_, at_end ? span->end : span->begin);
}

}  // namespace zv::http
