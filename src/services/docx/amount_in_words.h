#pragma once
// An amount spelt in English capitals for the customs set: "TWELVE THOUSAND ... ONLY".

#include <string>

namespace zv::services::docx {

// Spells the whole part of |amount| (the fraction is dropped, not rounded). NaN counts as 0;
// amounts beyond the 64-bit range are held at its largest value; billions of 1000 or more
// are spelt by the same rule ("ONE THOUSAND BILLION ONLY").
[[nodiscard]] std::string amount_in_words(double amount);

}  // namespace zv::services::docx
