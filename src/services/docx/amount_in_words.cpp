/*
 * Spells the whole part of an amount in English capitals. The amount is first brought into the
 * unsigned 64-bit range, then divided by the billions, millions, thousands and ones in turn, each
 * quotient below 1000 being spelt by one helper. The words gather in one vector as views of static
 * text and are joined with single spaces at the end.
 */
#include "services/docx/amount_in_words.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace zv::services::docx {

namespace {

constexpr std::array<std::string_view, 10> kOnes = {"",     "ONE", "TWO",   "THREE", "FOUR",
                                                    "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
constexpr std::array<std::string_view, 10> kTeens = {"TEN",      "ELEVEN",  "TWELVE",  "THIRTEEN",
                                                     "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN",
                                                     "EIGHTEEN", "NINETEEN"};
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

struct Group {
    std::uint64_t divisor;
    std::string_view name;
};
// Largest first: the loop in add_number_words leaves the remainder of each divisor to the next.
constexpr std::array<Group, 4> kGroups = {{
    {1'000'000'000, "BILLION"},
    {1'000'000, "MILLION"},
    {1'000, "THOUSAND"},
    {1, ""},
}};

constexpr std::string_view kZero = "ZERO ONLY";
constexpr std::string_view kOnly = "ONLY";
// 2^64 as a double: the first value that no longer fits the unsigned 64-bit range.
constexpr double kTwoToThe64 = 18446744073709551616.0;

using Words = std::vector<std::string_view>;

// 215 gives TWO HUNDRED, then 15 gives FIFTEEN. A g of 1000 would index kOnes past its end.
void add_group_words(Words& words, std::uint64_t g) {  // g in 1..999
    if (g >= 100) {
        words.push_back(kOnes[g / 100]);
        words.push_back("HUNDRED");
        g %= 100;
    }
    if (g >= 20) {
        words.push_back(kTens[g / 10]);
        if (g % 10 != 0) words.push_back(kOnes[g % 10]);
    } else if (g >= 10) {
        words.push_back(kTeens[g - 10]);
    } else if (g >= 1) {
        words.push_back(kOnes[g]);
    }
}

// 12000345 skips the billions, gives TWELVE MILLION, skips the thousands and ends with THREE
// HUNDRED FORTY FIVE.
void add_number_words(Words& words, std::uint64_t n) {  // n >= 1
    for (Group const& group : kGroups) {
        if (group.divisor > n) continue;
        std::uint64_t const g = n / group.divisor;
        // Only the billions can reach 1000; they are spelt as a number of their own.
        if (g >= 1000) {
            add_number_words(words, g);
        } else {
            add_group_words(words, g);
        }
        if (!group.name.empty()) words.push_back(group.name);
        n %= group.divisor;
    }
}

std::uint64_t whole_part(double amount) {
    double const magnitude = std::fabs(amount);
    if (std::isnan(magnitude)) return 0;
    // Converting a double outside the integer's range is undefined, so both this and NaN are
    // handled before the cast.
    if (magnitude >= kTwoToThe64) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(magnitude);
}

}  // namespace

std::string amount_in_words(double amount) {
    std::uint64_t const n = whole_part(amount);
    // Also taken for 0.99; without it the text would be a bare ONLY.
    if (n == 0) return std::string(kZero);
    Words words;
    add_number_words(words, n);
    words.push_back(kOnly);
    std::string out;
    for (std::string_view const word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

}  // namespace zv::services::docx
