#pragma once
// The RK form of a number shared by xls and xlsb: 30 bits of either a signed integer or the
// high bits of a double, optionally to be divided by 100.

#include <bit>
#include <cstdint>

#include "services/spreadsheet/cell.h"
#include "services/spreadsheet/number_format.h"

namespace zv::services::spreadsheet {

[[nodiscard]] inline double rk_value(std::uint32_t rk) {
    bool const divided_by_100 = (rk & 1u) != 0;
    double value = 0;
    if ((rk & 2u) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    }
    return divided_by_100 ? value / 100 : value;
}

// Whole RK integers stay integers unless their style shows them as dates.
[[nodiscard]] inline Cell rk_cell(std::uint32_t rk, const NumberFormats& formats,
                                  std::uint32_t style) {
    if ((rk & 3u) == 2u && formats.style_kind(style) == FormatKind::Number)
        return Integer{static_cast<std::int32_t>(rk) >> 2};
    return formats.number_cell(rk_value(rk), style);
}

}  // namespace zv::services::spreadsheet
