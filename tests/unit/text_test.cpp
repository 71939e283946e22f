// UTF-8 checks, trimming and case of user text.

#include "util/text.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unicode/uvernum.h>

#include <string>

#include "services/text_case.h"

namespace zv::test {
namespace {

TEST(Utf8, WellFormedSequencesAreTheOnlyValidOnes) {
    struct Case {
        std::string text;
        bool valid;
    };
    Case const cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80", true},  // ä 中 😀
        {"\xED\x9F\xBF", true},                          // U+D7FF, below the surrogates
        {"\xF4\x8F\xBF\xBF", true},                      // U+10FFFF
        {"\xC0\xAF", false},                             // overlong '/'
        {"\xE0\x80\xAF", false},                         // overlong, three bytes
        {"\xF0\x80\x80\xAF", false},                     // overlong, four bytes
        {"\xED\xA0\x80", false},                         // a surrogate
        {"\xF4\x90\x80\x80", false},                     // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE4\xB8", false},  // cut short
        {"\x80", false},      // a continuation byte alone
        {"\xC3\xA4\x80", false},
        {"\xFF", false},
    };
    for (auto const& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
    EXPECT_EQ(sanitize_utf8("a\xE4\xB8"
                            "b\xC3\xA4"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b\xC3\xA4");
}

TEST(Utf8, TrimmingTakesUnicodeSpaceFromBothEndsOnly) {
    EXPECT_EQ(trim_unicode("\xE3\x80\x80 \t\xC2\xA0中 文\xE2\x80\x83\n\xE3\x80\x80"), "中 文");
    EXPECT_EQ(trim_unicode("\xE2\x80\xA8"), "");
    // A malformed byte at an end is no space: trimming stops there.
    EXPECT_EQ(trim_unicode(" \x80 x \xA0"), "\x80 x \xA0");
    EXPECT_EQ(trim_unicode("x\xC3\xA4\xC2\xA0"), "x\xC3\xA4");
}

TEST(TextCase, LowerCasingCoversMoreThanAscii) {
    EXPECT_EQ(services::unicode_lower("ÄÖÜ Straße ΣΑΣ ABC"), "äöü straße σας abc");
    EXPECT_EQ(services::unicode_lower("\xC4\xB0"), "i\xCC\x87");  // İ becomes two characters
    EXPECT_EQ(services::unicode_lower("A\xFF"), "a\xEF\xBF\xBD");
    EXPECT_NE(dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace zv::test
