#pragma once
// One worksheet substream of an xls workbook (BIFF5 or BIFF8): its cells from LABEL, LABELSST,
// RSTRING, NUMBER, RK, MULRK, BOOLERR and FORMULA records with their cached results.

#include <cstdint>
#include <string_view>

#include "services/spreadsheet/range.h"
#include "services/spreadsheet/xls_globals.h"
#include "util/result.h"

namespace zv::services::spreadsheet::xls {

// The used range of the sheet whose BOF record begins at `offset` in the workbook stream.
[[nodiscard]] Result<Range> read_sheet(std::string_view stream, std::uint32_t offset,
                                       const Globals& globals);

}  // namespace zv::services::spreadsheet::xls
