#pragma once
// The money rules of deals: a line's amount to four decimals, a deal's total to two,
// halfway cases away from zero on the binary value as computed.

#include <optional>

namespace zv::services {

// round(qty * unit_price * 10000) / 10000, the product formed first.
[[nodiscard]] double item_amount(double qty, double unit_price);

// round(sum * 100) / 100 without negative zero; nullopt when the sum is not finite.
[[nodiscard]] std::optional<double> rounded_total(double sum);

}  // namespace zv::services
