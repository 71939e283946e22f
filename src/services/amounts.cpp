#include "services/amounts.h"

#include <cmath>

namespace zv::services {

namespace {
constexpr double kAmountScale = 10000.0;
constexpr double kTotalScale = 100.0;
}  // namespace

double item_amount(double qty, double unit_price) {
    double const product = qty * unit_price;
    double const scaled = product * kAmountScale;
    // A product this large has no decimals left to round; scaling it would overflow.
    if (std::isfinite(product) && !std::isfinite(scaled)) return product;
    return std::round(scaled) / kAmountScale;
}

std::optional<double> rounded_total(double sum) {
    if (!std::isfinite(sum)) return std::nullopt;
    double const scaled = sum * kTotalScale;
    if (!std::isfinite(scaled)) return sum;
    double const total = std::round(scaled) / kTotalScale;
    return total == 0.0 ? 0.0 : total;  // no negative zero
}

}  // namespace zv::services
