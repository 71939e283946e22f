#pragma once
// Reading a JSON body into a named record (LoginBody, GenerateBody, ...). A body that does
// not fit is refused with 422 "Failed to deserialize the JSON body into the target type: "
// and a reader message with line and column, naming the record as "struct LoginBody".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/json_text.h"
#include "http/response.h"
#include "util/result.h"

namespace zv::http {

class BodyRecord {
public:
    // `raw` is the body text, used only to place line and column in messages.
    BodyRecord(const Json& body, std::string record_name, std::string_view raw);

    // The body must be an object; otherwise "invalid type: ..., expected struct X".
    [[nodiscard]] Result<void, Response> expect_object() const;

    [[nodiscard]] Result<std::string, Response> required_string(std::string_view key) const;
    [[nodiscard]] Result<std::int64_t, Response> required_i64(std::string_view key) const;
    [[nodiscard]] Result<bool, Response> required_bool(std::string_view key) const;
    [[nodiscard]] Result<std::vector<std::int64_t>, Response> required_i64_list(
        std::string_view key) const;
    // Absent or null gives nullopt; a value of another type is refused.
    [[nodiscard]] Result<std::optional<std::string>, Response> optional_string(
        std::string_view key) const;
    [[nodiscard]] Result<std::optional<std::int64_t>, Response> optional_i64(
        std::string_view key) const;
    [[nodiscard]] Result<std::optional<double>, Response> optional_f64(std::string_view key) const;
    [[nodiscard]] Result<std::optional<bool>, Response> optional_bool(std::string_view key) const;
    [[nodiscard]] Result<std::optional<std::vector<std::string>>, Response> optional_string_list(
        std::string_view key) const;

    // An object of texts, its members in the body's key order; refused unless every value is
    // a string.
    [[nodiscard]] Result<std::vector<std::pair<std::string, std::string>>, Response>
    required_string_map(std::string_view key) const;

    // A list of nested records: the number of its elements, refused unless it is a list.
    [[nodiscard]] Result<std::size_t, Response> required_array(std::string_view key) const;
    // Element `index` of the list `key` read as the record `record_name`; its refusals point
    // at the element's own place in the body text.
    [[nodiscard]] BodyRecord element(std::string_view key, std::size_t index,
                                     std::string record_name) const;

    // The member itself (nullptr when absent), for nested records.
    [[nodiscard]] const Json* member(std::string_view key) const;
    // A refusal with a reader message of the caller's own.
    [[nodiscard]] Response refuse(std::string_view reader_message) const;
    // A refusal whose message gets the line and column of the member `key` appended.
    [[nodiscard]] Response refuse_member(std::string_view key,
                                         std::string_view reader_message) const;
    [[nodiscard]] const std::string& record_name() const { return record_name_; }

private:
    BodyRecord(const Json& body, std::string record_name, std::string_view raw,
               std::vector<JsonStep> steps);

    [[nodiscard]] Response type_error(const Json& value, std::vector<JsonStep> steps,
                                      std::string_view expected) const;
    [[nodiscard]] Response missing_field(std::string_view key) const;
    [[nodiscard]] std::vector<JsonStep> steps_to(std::string_view key) const;
    [[nodiscard]] std::string position_of(const std::vector<JsonStep>& steps, bool at_end) const;

    const Json& body_;
    std::string record_name_;
    std::string_view raw_;
    std::vector<JsonStep> steps_;  // from the body's root to this record
};

}  // namespace zv::http
