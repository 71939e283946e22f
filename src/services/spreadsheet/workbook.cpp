/*
 * Recognises a workbook by its leading bytes and hands it to the reader for its kind. The bytes
 * move into one shared constant string, which is passed on to the chosen reader. A compound file
 * goes straight to the xls reader; a ZIP archive is looked into further, first for the marks of
 * OpenDocument, then for the workbook part, whose suffix tells xlsb from xlsx. Content that
 * matches nothing fails, with a message of its own for bare BIFF records.
 */
#include "services/spreadsheet/workbook.h"

#include "services/spreadsheet/byte_reader.h"
#include "services/spreadsheet/compound_file.h"
#include "services/spreadsheet/package_relationships.h"
#include "services/spreadsheet/readers.h"

namespace zv::services::spreadsheet {

namespace {

constexpr char kUnknownFormat[] = "Cannot detect file format";
constexpr std::string_view kZipSignature{"PK\x03\x04", 4};
constexpr std::string_view kEmptyZipSignature{"PK\x05\x06", 4};
constexpr std::size_t kMaxMimetypeBytes = 256;
constexpr std::string_view kOdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";
constexpr char kDefaultXlsxWorkbook[] = "xl/workbook.xml";
constexpr char kDefaultXlsbWorkbook[] = "xl/workbook.bin";

// Excel 2.x to 4.0 wrote their BIFF2 to BIFF4 records straight into the file, without a
// compound file around them: such a file begins with its BOF record (type 0x0009, 0x0209 or
// 0x0409, a few bytes long). A BIFF5/BIFF8 stream (0x0809) outside a compound file is as odd.
constexpr std::uint16_t kBofTypes[] = {0x0009, 0x0209, 0x0409, 0x0809};
constexpr std::uint16_t kMaxBofBytes = 20;
constexpr char kOldExcelFormat[] =
    "Excel 2.x, 3.0 and 4.0 workbooks (BIFF2 to BIFF4) and xls records outside a compound "
    "document are not supported";

// The size is tested as well as the type, since two bytes alone match too easily: type 0x0809 with
// size 16 passes, with size 40 it does not. Input under four bytes fails the reader and gives
// false.
bool starts_with_bof_record(std::string_view bytes) {
    ByteReader reader(bytes);
    auto const type = reader.u16();
    auto const size = reader.u16();
    if (!reader.ok()) return false;
    for (auto const bof : kBofTypes)
        if (type == bof && size >= 4 && size <= kMaxBofBytes) return true;
    return false;
}

bool starts_with(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// The length test comes first because the subtraction would wrap for a text shorter than the
// suffix, and substr would then throw.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A mimetype entry decides alone: if it names another type, content.xml is not considered.
bool is_ods(const ZipArchive& archive) {
    if (archive.contains("mimetype")) {
        auto const mimetype = archive.read("mimetype", kMaxMimetypeBytes);
        // The spreadsheet type and its template variant.
        return mimetype && starts_with(*mimetype, kOdsMimetype);
    }
    return archive.contains("content.xml") && !archive.contains("[Content_Types].xml");
}

Result<std::unique_ptr<Workbook>> open_package(WorkbookBytes bytes, XlsxSheetReading reading) {
    auto archive = ZipArchive::open(*bytes);
    if (!archive) return fail(std::move(archive.error()));
    if (is_ods(*archive)) return open_ods(std::move(bytes), std::move(*archive));

    auto package = read_relationships(*archive, "");
    if (!package) return fail(std::move(package.error()));
    std::string workbook_part;
    // The default paths serve only a package without this relationship. If its target is absent
    // from the archive, opening fails below instead of trying them.
    if (auto const office = find_relationship(*package, "officeDocument"))
        workbook_part = office->target;
    else if (archive->contains(kDefaultXlsxWorkbook))
        workbook_part = kDefaultXlsxWorkbook;
    else if (archive->contains(kDefaultXlsbWorkbook))
        workbook_part = kDefaultXlsbWorkbook;
    if (workbook_part.empty() || !archive->contains(workbook_part)) return fail(kUnknownFormat);
    if (ends_with(workbook_part, ".bin"))
        return open_xlsb(std::move(bytes), std::move(*archive), std::move(workbook_part));
    return open_xlsx(std::move(bytes), std::move(*archive), std::move(workbook_part), reading);
}

}  // namespace

Result<std::unique_ptr<Workbook>> open_workbook(std::string bytes, XlsxSheetReading reading) {
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    if (starts_with(*shared, kCompoundFileSignature)) return open_xls(std::move(shared));
    if (starts_with(*shared, kZipSignature) || starts_with(*shared, kEmptyZipSignature))
        return open_package(std::move(shared), reading);
    if (starts_with_bof_record(*shared)) return fail(kOldExcelFormat);
    return fail(kUnknownFormat);
}

}  // namespace zv::services::spreadsheet
