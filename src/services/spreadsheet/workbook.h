#pragma once
// A workbook opened from bytes in memory, whatever its kind: xls (compound file with BIFF5 or
// BIFF8), xlsx (Office Open XML), xlsb (binary Office Open) or ods (OpenDocument). The kind
// is recognised from the content, never from a file name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/spreadsheet/range.h"
#include "util/result.h"

namespace zv::services::spreadsheet {

class Workbook {
public:
    virtual ~Workbook() = default;

    // Every sheet's name in the workbook's own order, hidden sheets included.
    [[nodiscard]] virtual const std::vector<std::string>& sheet_names() const = 0;
    // The used range of the named sheet; the error text says why it cannot be read.
    [[nodiscard]] virtual Result<Range> worksheet_range(std::string_view sheet_name) = 0;
};

// How xlsx sheets are read: the rows by a scanner for the plain form spreadsheet programs
// write, falling back to the XML parser for anything else; or by one of the two alone, which
// tests use to hold the scanner to the parser's cells.
enum class XlsxSheetReading { ScannerFirst, ScannerOnly, ParserOnly };

// The error text for content of no known kind is "Cannot detect file format".
[[nodiscard]] Result<std::unique_ptr<Workbook>> open_workbook(
    std::string bytes, XlsxSheetReading reading = XlsxSheetReading::ScannerFirst);

}  // namespace zv::services::spreadsheet
