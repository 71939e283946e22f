#include "services/seal_kinds.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(SealKinds, DefaultsByExactKind) {
    struct Case {
        const char* kind;
        const char* name;
        double w, h;
    };
    Case const cases[] = {
        {"official", "公章", 40, 40},
        {"inspection", "报检专用章", 40, 40},
        {"contract", "合同章", 40, 40},
        {"declaration", "报关专用章", 50, 36},
        {"customs", "单证业务章", 50, 30},
        {"signature", "手写签名", 40, 14},
        {"other", "印章", 40, 40},
        {"Official", "印章", 40, 40},
        {"", "印章", 40, 40},
        {" official", "印章", 40, 40},
    };
    for (auto const& c : cases) {
        auto const d = zv::services::seal_kind_defaults(c.kind);
        EXPECT_EQ(d.name, c.name) << c.kind;
        EXPECT_EQ(d.print_w_mm, c.w) << c.kind;
        EXPECT_EQ(d.print_h_mm, c.h) << c.kind;
    }
}

}  // namespace
}  // namespace zv::test
