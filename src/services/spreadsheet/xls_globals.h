#pragma once
// The globals substream that opens an xls workbook stream (BIFF5 or BIFF8): the sheet list,
// how texts are stored, the shared strings, the number formats with their cell styles and the
// date system.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/spreadsheet/number_format.h"
#include "services/spreadsheet/shared_strings.h"
#include "services/spreadsheet/xls_records.h"
#include "util/result.h"

namespace zv::services::spreadsheet::xls {

struct SheetEntry {
    std::string name;
    std::uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
};

struct Globals {
    TextForm text = TextForm::biff8();
    std::vector<SheetEntry> sheets;  // worksheets, charts and macro sheets; no code modules
    SharedStrings strings;           // empty in BIFF5, which keeps texts in the cells
    NumberFormats formats;
};

// Fails for an encrypted workbook, a BIFF version other than 5 (Excel 5.0 and 95) or 8
// (Excel 97 and later), an unknown code page and damaged records.
[[nodiscard]] Result<Globals> read_globals(std::string_view stream);

}  // namespace zv::services::spreadsheet::xls
