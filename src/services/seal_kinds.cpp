#include "services/seal_kinds.h"

namespace zv::services {
namespace {

struct KindRow {
    std::string_view kind;
    SealKindDefaults defaults;
};

constexpr KindRow kKinds[] = {
    {"official", {"公章", 40, 40}},      {"inspection", {"报检专用章", 40, 40}},
    {"contract", {"合同章", 40, 40}},    {"declaration", {"报关专用章", 50, 36}},
    {"customs", {"单证业务章", 50, 30}}, {"signature", {"手写签名", 40, 14}},
};
constexpr SealKindDefaults kAnyOtherKind{"印章", 40, 40};

}  // namespace

SealKindDefaults seal_kind_defaults(std::string_view kind) {
    for (auto const& row : kKinds)
        if (row.kind == kind) return row.defaults;
    return kAnyOtherKind;
}

}  // namespace zv::services
