/*
 * Runs amount_in_words over a JSON table of amounts and expected words. The table is parsed once,
 * each amount is turned into a double, and the result is compared with the words beside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "services/docx/amount_in_words.h"

namespace zv::test {
using namespace zv::services;
using namespace zv::services::docx;
namespace {

// The table is shared with the web application's tests.
nlohmann::json shared_cases() {
    std::ifstream in(std::filesystem::path(ZV_FIXTURES_DIR) / "amount_in_words.json");
    std::ostringstream text;
    text << in.rdbuf();
    nlohmann::json const table = nlohmann::json::parse(text.str(), nullptr, false);
    EXPECT_TRUE(table.is_object());
    return table.value("cases", nlohmann::json::array());
}

double amount_of(const nlohmann::json& value) {
    // JSON has no infinities or NaN, so the table spells them as strings. A string other than the
    // two infinities becomes NaN.
    if (value.is_number()) return value.get<double>();
    std::string const name = value.get<std::string>();
    if (name == "Infinity") return HUGE_VAL;
    if (name == "-Infinity") return -HUGE_VAL;
    return std::nan("");
}

TEST(DocxAmountInWords, SharedTable) {
    nlohmann::json const cases = shared_cases();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(cases.empty());
    for (nlohmann::json const& c : cases)
        EXPECT_EQ(amount_in_words(amount_of(c.at("amount"))), c.at("words").get<std::string>())
            << c.at("amount").dump();
}

}  // namespace
}  // namespace zv::test
