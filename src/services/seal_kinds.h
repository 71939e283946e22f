#pragma once
// The kinds of seal with the default name and print size that an upload gives them.

#include <string_view>

namespace zv::services {

struct SealKindDefaults {
    std::string_view name;
    double print_w_mm;
    double print_h_mm;
};

// Kinds are compared exactly (case-sensitive); any other text, "other" included, gets
// "印章" at 40 x 40 mm.
[[nodiscard]] SealKindDefaults seal_kind_defaults(std::string_view kind);

}  // namespace zv::services
