#include <gtest/gtest.h>

#include "api/auth.h"

namespace zv::test {
using namespace zv::api;
namespace {

TEST(BearerToken, TakesTheTextAfterTheExactPrefix) {
    struct Case {
        std::string_view header;
        std::string_view token;
    };
    for (auto const& c : std::initializer_list<Case>{
             {"Bearer abc", "abc"},
             {"Bearer abc ", "abc "},  // untrimmed
             {"Bearer  abc", " abc"},  // a second blank stays part of the token
             {"Bearer a\tb", "a\tb"},  // tabs are allowed
             {"bearer abc", ""},       // the prefix is case-sensitive
             {"Bearer", ""},
             {"Basic abc", ""},
             {"", ""},
             {"Bearer ab\x80", ""},  // not visible ASCII
             {"Bearer a\x01z", ""},
         }) {
        EXPECT_EQ(bearer_token(c.header), c.token) << c.header;
    }
}

}  // namespace
}  // namespace zv::test
