#pragma once
// The readers behind open_workbook, one per kind of workbook. Each keeps `bytes` alive for
// as long as the workbook it returns.

#include <memory>
#include <string>

#include "services/spreadsheet/workbook.h"
#include "services/spreadsheet/zip_archive.h"

namespace zv::services::spreadsheet {

using WorkbookBytes = std::shared_ptr<const std::string>;

[[nodiscard]] Result<std::unique_ptr<Workbook>> open_xlsx(WorkbookBytes bytes, ZipArchive archive,
                                                          std::string workbook_part,
                                                          XlsxSheetReading reading);
[[nodiscard]] Result<std::unique_ptr<Workbook>> open_xlsb(WorkbookBytes bytes, ZipArchive archive,
                                                          std::string workbook_part);
[[nodiscard]] Result<std::unique_ptr<Workbook>> open_ods(WorkbookBytes bytes, ZipArchive archive);
[[nodiscard]] Result<std::unique_ptr<Workbook>> open_xls(WorkbookBytes bytes);

}  // namespace zv::services::spreadsheet
