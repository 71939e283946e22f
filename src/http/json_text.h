#pragma once
// Our own strict JSON reader for request bodies. It never throws, refuses what JSON does not
// allow (with a message that names the fault and its line and column), and can find where a
// value of an already parsed body sits in the text, so that later type errors can point there.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/result.h"

namespace zv::http {

// "at line 2 column 5": line from 1, column counted in bytes consumed on that line.
[[nodiscard]] std::string position_text(std::string_view text, std::size_t offset);

// The body as JSON, or a message such as "expected value at line 1 column 1".
[[nodiscard]] Result<nlohmann::json> parse_json_text(std::string_view text);

// Where one value lies in the text: [begin, end).
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One step from a container to one of its members: an object key or an array index.
using JsonStep = std::variant<std::string, std::size_t>;

// The span of the value reached by the steps from the root; for a key that occurs more than
// once, its last occurrence (the one the parser keeps). Empty result when the text does not
// hold it.
[[nodiscard]] std::optional<TextSpan> locate_json_value(std::string_view text,
                                                        const std::vector<JsonStep>& steps);

}  // namespace zv::http
