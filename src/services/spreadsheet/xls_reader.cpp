// xls workbooks: a compound file whose "Workbook" stream (Excel 97 and later, BIFF8) or "Book"
// stream (Excel 5.0 and 95, BIFF5) holds the records, first the workbook globals, then one
// substream per sheet at the offset its BOUNDSHEET record gives.

#include <string>
#include <vector>

#include "services/spreadsheet/compound_file.h"
#include "services/spreadsheet/readers.h"
#include "services/spreadsheet/xls_globals.h"
#include "services/spreadsheet/xls_sheet.h"

namespace zv::services::spreadsheet {

namespace {

constexpr char kWorkbookStream[] = "Workbook";
constexpr char kOldWorkbookStream[] = "Book";
constexpr char kEncryptedPackageStream[] = "EncryptedPackage";

class XlsWorkbook final : public Workbook {
public:
    XlsWorkbook(std::string stream, xls::Globals globals)
        : stream_(std::move(stream)), globals_(std::move(globals)) {
        for (auto const& sheet : globals_.sheets) names_.push_back(sheet.name);
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Result<Range> worksheet_range(std::string_view sheet_name) override {
        for (auto const& sheet : globals_.sheets)
            if (sheet.name == sheet_name) return xls::read_sheet(stream_, sheet.offset, globals_);
        return fail("no sheet named " + std::string(sheet_name));
    }

private:
    std::string stream_;
    xls::Globals globals_;
    std::vector<std::string> names_;
};

}  // namespace

Result<std::unique_ptr<Workbook>> open_xls(WorkbookBytes bytes) {
    auto file = CompoundFile::open(*bytes);
    if (!file) return fail(std::move(file.error()));
    // Encrypted Office Open workbooks travel in a compound file too.
    if (file->has_stream(kEncryptedPackageStream)) return fail(xls::kEncryptedMessage);
    char const* const name = file->has_stream(kWorkbookStream)      ? kWorkbookStream
                             : file->has_stream(kOldWorkbookStream) ? kOldWorkbookStream
                                                                    : nullptr;
    if (name == nullptr) return fail("the compound file holds no workbook");
    auto stream = file->read_stream(name);
    if (!stream) return fail(std::move(stream.error()));
    auto globals = xls::read_globals(*stream);
    if (!globals) return fail(std::move(globals.error()));
    return std::unique_ptr<Workbook>(
        std::make_unique<XlsWorkbook>(std::move(*stream), std::move(*globals)));
}

}  // namespace zv::services::spreadsheet
