/*
 * Assembles workbook files in memory and returns their bytes as strings. The XML builders paste
 * the caller's fragments into fixed wrappers and pack the parts with build_zip. The record
 * builders return single framed records, which the caller joins into a stream; for xls that stream
 * then goes through build_compound_file. Fragments are pasted without escaping, so the caller
 * supplies valid XML. On the other side, describe and cell_at turn what a reader produced into
 * short strings that can be compared with a table.
 */
#pragma once
// Builders for small workbook files made by the tests themselves: ZIP packages (xlsx, xlsb,
// ods), BIFF12 and BIFF8 records, and a minimal compound file; plus a compact description of
// a cell for tables of expected values.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "services/product_import.h"
#include "services/spreadsheet/cell.h"
#include "services/spreadsheet/range.h"
#include "support/byte_builder.h"

namespace zv::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// A file that cannot be opened records a test failure but does not stop the test; the result is
// then empty.
inline std::string read_fixture(const std::string& relative) {
    std::ifstream in(std::filesystem::path(ZV_FIXTURES_DIR) / relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A ZIP archive in memory with the entries deflated.
inline std::string build_zip(const ZipEntries& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // Closing the archive gives up its reference to the buffer. This extra one keeps the buffer
    // alive so that the finished bytes can be read back, and zip_source_free below releases it.
    zip_source_keep(buffer);
    for (auto const& [name, data] : entries) {
        // The final 0 leaves ownership with the caller: libzip neither copies nor frees the data.
        // It is read only in zip_close, so the entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        zip_int64_t const index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    zip_close(archive);
    std::string out;
    // The buffer holds the finished archive only after zip_close. Its size is found by seeking to
    // the end, so it must be rewound before reading.
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// --- Office Open XML -----------------------------------------------------------------------

inline constexpr char kXlsxContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

// The content types of build_xlsx's parts, as spreadsheet programs write them.
inline std::string xlsx_content_types(std::size_t sheets) {
    std::string const sml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)";
    types += "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + sml + "sheet.main+xml\"/>";
    // Counts from 1 because build_xlsx names its parts sheet1.xml, sheet2.xml and so on; the two
    // must agree.
    for (std::size_t i = 1; i <= sheets; ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
                 ".xml\" ContentType=\"" + sml + "worksheet+xml\"/>";
    types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + sml +
             "sharedStrings+xml\"/>";
    types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + sml + "styles+xml\"/>";
    return types + "</Types>";
}

// The target is resolved from the package root, so it carries the full path, such as
// xl/workbook.xml.
inline std::string package_rels(const std::string& workbook_part) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target=")" +
           workbook_part + R"("/></Relationships>)";
}

// Workbook rels: sheets rId1.., then styles and sharedStrings.
inline std::string workbook_rels(const std::vector<std::string>& sheet_targets,
                                 const std::string& styles, const std::string& strings) {
    std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    std::string const base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // The id is the sheet's position plus one, which is the r:id that build_xlsx writes into the
    // workbook for the same sheet.
    for (std::size_t i = 0; i < sheet_targets.size(); ++i)
        rels += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + base +
                "worksheet\" Target=\"" + sheet_targets[i] + "\"/>";
    // An empty target leaves the relationship out, for packages without that part. The ids rS and
    // rT cannot clash with the numbered sheet ids.
    if (!styles.empty())
        rels += "<Relationship Id=\"rS\" Type=\"" + base + "styles\" Target=\"" + styles + "\"/>";
    if (!strings.empty())
        rels += "<Relationship Id=\"rT\" Type=\"" + base + "sharedStrings\" Target=\"" + strings +
                "\"/>";
    return rels + "</Relationships>";
}

struct XlsxParts {
    std::vector<std::pair<std::string, std::string>> sheets;  // name, sheetData inner XML
    std::string shared_strings;                               // <si> items
    std::string styles;                                       // inner XML of <styleSheet>
};

// Sheets, styles and shared strings are written even when their fragments are empty, so the
// relationships and content types have a part to point to.
inline std::string build_xlsx(const XlsxParts& parts) {
    std::string workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    std::vector<std::string> targets;
    ZipEntries entries{{"[Content_Types].xml", xlsx_content_types(parts.sheets.size())},
                       {"_rels/.rels", package_rels("xl/workbook.xml")}};
    for (std::size_t i = 0; i < parts.sheets.size(); ++i) {
        std::string const n = std::to_string(i + 1);
        workbook += "<sheet name=\"" + parts.sheets[i].first + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        // Relationship targets are relative to the folder of the workbook, xl/, while the ZIP
        // entry needs the whole path: worksheets/sheet1.xml here, xl/worksheets/sheet1.xml below.
        targets.push_back("worksheets/sheet" + n + ".xml");
        entries.emplace_back(
            "xl/worksheets/sheet" + n + ".xml",
            R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
                parts.sheets[i].second + "</sheetData></worksheet>");
    }
    workbook += "</sheets></workbook>";
    // Added after the loop because the sheet list inside it is complete only now. The order of
    // entries in the ZIP does not have to follow the order of the relationships.
    entries.emplace_back("xl/workbook.xml", workbook);
    entries.emplace_back("xl/_rels/workbook.xml.rels",
                         workbook_rels(targets, "styles.xml", "sharedStrings.xml"));
    entries.emplace_back(
        "xl/sharedStrings.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
            parts.shared_strings + "</sst>");
    entries.emplace_back(
        "xl/styles.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
            parts.styles + "</styleSheet>");
    return build_zip(entries);
}

// --- OpenDocument ------------------------------------------------------------------------

// An ods package whose content.xml body holds `tables`.
inline std::string build_ods(const std::string& tables) {
    // The tables may use only the prefixes declared here: office, table, text and calcext. Another
    // prefix would make the XML ill-formed for a namespace-aware parser unless the fragment
    // declares it itself.
    std::string const content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content )"
        R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
        R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">)"
        R"(<office:body><office:spreadsheet>)" +
        tables + "</office:spreadsheet></office:body></office:document-content>";
    return build_zip(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// --- BIFF12 (xlsb) ----------------------------------------------------------------------

inline void put_varint(std::string& out, std::uint32_t v, int max_bytes) {
    // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC
    // 02. The value must fit in 7 * max_bytes bits, or the last byte written still announces
    // another.
    for (int i = 0; i < max_bytes; ++i) {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v != 0) b |= 0x80;
        put_u8(out, b);
        if (v == 0) return;
    }
}
// Type and size are both variable-length, so type 156 is written as 9C 01. Two bytes limit the
// type to 16383, and four limit the size to 2^28 - 1.
inline std::string biff12(std::uint32_t type, const std::string& data) {
    std::string out;
    put_varint(out, type, 2);
    put_varint(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}
// The count is in UTF-16 units, not bytes: u"ab" gives 02 00 00 00 and then four bytes of text.
inline std::string wide_string(const std::u16string& text) {
    std::string out;
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    return out + utf16(text);
}
// The Cell structure that begins every cell record: column and style.
inline std::string biff12_cell(std::uint32_t column, std::uint32_t style) {
    std::string out;
    put_u32(out, column);
    // The style takes 24 bits; the mask keeps the fourth byte, which holds flags, at zero.
    put_u32(out, style & 0xFFFFFF);
    return out;
}

// --- Compound file with one "Workbook" stream (xls) ------------------------------------------

inline constexpr std::uint32_t kCfbEnd = 0xFFFFFFFE;
// In directory entries the same value means "no such entry", for siblings and children.
inline constexpr std::uint32_t kCfbFree = 0xFFFFFFFF;

// Version 3, 512-byte sectors: sector 0 the allocation table, 1 the directory, 2.. the stream
// (padded to 4096 bytes so that it lives outside the mini stream).
inline std::string build_compound_file(std::string stream,
                                       const std::u16string& stream_name = u"Workbook") {
    constexpr std::size_t kSector = 512;
    // The padding counts as part of the stream: stream_size is taken after it, so a reader sees
    // the added zeros. The later rounding to whole sectors is not counted; 5000 bytes occupy 10
    // sectors, 5120 bytes, but are recorded as 5000.
    if (stream.size() < 4096) stream.resize(4096, '\0');
    std::size_t const stream_size = stream.size();
    stream.resize((stream.size() + kSector - 1) / kSector * kSector, '\0');
    std::size_t const stream_sectors = stream.size() / kSector;
    // One table sector holds 512 / 4 = 128 entries, two of them taken by the table and the
    // directory. That leaves 126 stream sectors, or 64512 bytes; a longer stream fails the test
    // here.
    EXPECT_LE(stream_sectors + 2, kSector / 4);

    std::string header;
    header += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += std::string(16, '\0');
    put_u16(header, 0x003E);
    put_u16(header, 3);
    put_u16(header, 0xFFFE);
    // Sector sizes are given as powers of two: 2^9 = 512, which must match kSector, and 2^6 = 64
    // for the mini stream.
    put_u16(header, 9);
    put_u16(header, 6);
    header += std::string(6, '\0');
    put_u32(header, 0);        // directory sectors (v3)
    put_u32(header, 1);        // FAT sectors
    put_u32(header, 1);        // first directory sector
    put_u32(header, 0);        // transaction
    put_u32(header, 4096);     // mini stream cutoff
    put_u32(header, kCfbEnd);  // first mini FAT sector
    put_u32(header, 0);        // mini FAT sectors
    put_u32(header, kCfbEnd);  // first DIFAT sector
    put_u32(header, 0);        // DIFAT sectors
    // The 108 free slots that follow bring the header to exactly 512 bytes. Sector 0 starts right
    // after it, so every sector number depends on that length.
    put_u32(header, 0);        // DIFAT[0]: the FAT is sector 0
    while (header.size() < kSector) put_u32(header, kCfbFree);

    // Each entry names the sector that follows its own. Entry 0 marks the table itself and entry 1
    // ends the directory's chain. Stream sector i sits at entry i + 2 and points to i + 3: for
    // 4096 bytes, entries 2 to 8 hold 3 to 9 and entry 9 ends the chain.
    std::string fat;
    put_u32(fat, 0xFFFFFFFD);
    put_u32(fat, kCfbEnd);
    for (std::size_t i = 0; i < stream_sectors; ++i)
        put_u32(fat, i + 1 == stream_sectors ? kCfbEnd : static_cast<std::uint32_t>(i + 3));
    while (fat.size() < kSector) put_u32(fat, kCfbFree);

    // Builds one directory entry of exactly 128 bytes. The name field is 64 bytes including its
    // terminator, so a name may have at most 31 units.
    auto entry = [](const std::u16string& name, std::uint8_t type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size) {
        std::string e = utf16(name);
        e.resize(64, '\0');
        // The length is in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2 = 18.
        put_u16(e, static_cast<std::uint16_t>((name.size() + 1) * 2));
        put_u8(e, type);
        put_u8(e, 1);
        put_u32(e, kCfbFree);
        put_u32(e, kCfbFree);
        put_u32(e, child);
        e += std::string(16 + 4 + 16, '\0');
        put_u32(e, start);
        put_u32(e, size);
        put_u32(e, 0);
        return e;
    };
    // The root's child is entry 1, the stream, which starts at sector 2. The root itself has no
    // data because there is no mini stream.
    std::string directory = entry(u"Root Entry", 5, 1, kCfbEnd, 0);
    directory += entry(stream_name, 2, kCfbFree, 2, static_cast<std::uint32_t>(stream_size));
    directory.resize(kSector, '\0');
    // This order is what makes the sector numbers above true: table 0, directory 1, stream from 2.
    return header + fat + directory + stream;
}

// --- BIFF8 (xls) -----------------------------------------------------------------------------

inline std::string biff8(std::uint16_t type, const std::string& data) {
    // The size field has 16 bits and nothing is split into continuation records, so the data must
    // stay below 65536 bytes.
    std::string out;
    put_u16(out, type);
    put_u16(out, static_cast<std::uint16_t>(data.size()));
    return out + data;
}
inline std::string biff8_bof(std::uint16_t kind) {
    std::string data;
    put_u16(data, 0x0600);
    put_u16(data, kind);
    // Zeros fill the rest of the 16-byte BIFF8 body, whose remaining fields no caller can set.
    data += std::string(12, '\0');
    return biff8(0x0809, data);
}
inline std::string biff8_eof() {
    return biff8(0x000A, "");
}
// The six bytes that begin a single-cell record, with row and column counted from 0. The BIFF5
// builders use them too.
inline std::string biff8_address(std::uint16_t row, std::uint16_t column, std::uint16_t style) {
    std::string out;
    put_u16(out, row);
    put_u16(out, column);
    put_u16(out, style);
    return out;
}

// --- Expected cells ---------------------------------------------------------------------------

// "text:...", "number:...", "bool:1", "datetime", "error:#N/A" or "empty".
inline std::string describe(const services::spreadsheet::Cell& cell) {
    using namespace services::spreadsheet;
    if (auto const* t = std::get_if<Text>(&cell)) return "text:" + t->value;
    // Both number types give the same prefix, so an expected value does not say whether the reader
    // chose an integer or a float.
    if (std::holds_alternative<Integer>(cell) || std::holds_alternative<Float>(cell))
        return "number:" + services::sheet_cell_text(cell);
    if (auto const* b = std::get_if<Boolean>(&cell)) return b->value ? "bool:1" : "bool:0";
    // Only the kind is reported for dates and durations; their value has to be checked separately.
    if (std::holds_alternative<DateTime>(cell) || std::holds_alternative<DateTimeText>(cell) ||
        std::holds_alternative<DurationText>(cell))
        return "datetime";
    if (auto const* e = std::get_if<ErrorValue>(&cell)) return "error:" + e->code;
    return "empty";
}

// One row of an expectation table, with the expected text in the form that describe returns.
struct CellCase {
    std::uint32_t row;     // absolute, from 0
    std::uint32_t column;  // absolute, from 0
    std::string expected;
};

inline const services::spreadsheet::Cell& cell_at(const services::spreadsheet::Range& range,
                                                  std::uint32_t row, std::uint32_t column) {
    // The range counts from its own first cell: with first_row 2, absolute row 5 becomes 3. The
    // subtraction is unsigned, so a position before the range wraps to a huge index instead of
    // going negative.
    return range.at(row - range.first_row(), column - range.first_column());
}

}  // namespace zv::test
