/*
 * Checks the rules for a setting on its way in and out: refuse_setting judges key and value,
 * stored_setting_text gives the text to keep, and listed_setting_text gives the text to show. The
 * password is the special case in the last two, hashed when stored and masked when listed.
 */
#include "services/settings_rules.h"

#include <gtest/gtest.h>

#include "util/password.h"

namespace zv::test {
using namespace zv::services;
namespace {

TEST(SettingsRules, WritableKeysAndBindAddresses) {
    for (auto const* key : {"lan_enabled", "access_password", "auto_open_browser", "auto_start",
                            "language", "update_url"})
        EXPECT_EQ(refuse_setting(key, "anything at all"), std::nullopt) << key;
    EXPECT_EQ(refuse_setting("bind_addr", "0.0.0.0"), std::nullopt);
    EXPECT_EQ(refuse_setting("bind_addr", "127.0.0.1"), std::nullopt);

    // The address is compared as exact text: padding, host names and a longer spelling of zero are
    // all refused.
    for (auto const* value : {"localhost", " 127.0.0.1", "127.0.0.1 ", "", "::1", "0.0.0.00"})
        EXPECT_EQ(refuse_setting("bind_addr", value), "bind_addr 只能是 0.0.0.0 或 127.0.0.1")
            << value;
    EXPECT_EQ(refuse_setting("foo", "x"), "未知的设置项: foo");
    EXPECT_EQ(refuse_setting("Language", "x"), "未知的设置项: Language");
    // Braces in a key must come out unchanged, so the key may not be used as a format string.
    EXPECT_EQ(refuse_setting("{}", "x"), "未知的设置项: {}");
}

TEST(SettingsRules, PasswordIsStoredAsAFreshHash) {
    EXPECT_EQ(*stored_setting_text("language", "en"), "en");
    // An empty password stays empty instead of being hashed, which lets the list tell "none" from
    // "set".
    EXPECT_EQ(*stored_setting_text("access_password", ""), "");
    auto const first = stored_setting_text("access_password", "s3cret");
    auto const second = stored_setting_text("access_password", "s3cret");
    ASSERT_TRUE(first && second);
    // Two hashes of one password differ, so comparing stored texts proves nothing; use
    // verify_password.
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(is_password_hash(*first));
    EXPECT_TRUE(verify_password(*first, "s3cret"));
    EXPECT_TRUE(verify_password(*second, "s3cret"));
    EXPECT_EQ(first->find("s3cret"), std::string::npos);
}

TEST(SettingsRules, ListMasksASetPassword) {
    EXPECT_EQ(listed_setting_text("access_password", "$argon2id$..."), "******");
    EXPECT_EQ(listed_setting_text("access_password", ""), "");
    EXPECT_EQ(listed_setting_text("language", "zh-CN"), "zh-CN");
}

}  // namespace
}  // namespace zv::test
