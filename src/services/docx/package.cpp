/*
 * Packs the rendered body and four constant parts into a ZIP archive held in memory.
 * build_docx_package opens an archive over a growing buffer source, adds the parts through
 * add_zip_part, closes the archive, which is when libzip writes it, and reads the bytes back.
 * Finally pin_entry_times overwrites the time fields in those bytes. The order is strict: the part
 * data must live until the close, and the buffer source must outlive the archive.
 */
#include "services/docx/package.h"

#include <sys/stat.h>
#include <zip.h>

#include <array>
#include <cstdint>
#include <memory>

#include "util/app_error.h"

namespace zv::services::docx {

namespace {
// Steps whose failure the packaging reports.
constexpr char kWriteContentFailed[] = "写入 DOCX 内容失败";
constexpr char kWriteEntryFailed[] = "写入 DOCX 条目失败";
constexpr char kFinishPackageFailed[] = "完成 DOCX 打包失败";
constexpr char kMakeDocxFailed[] = "生成 DOCX 失败";
}  // namespace

// The override names are the part names with a leading slash, so they must stay in step with
// kDocumentPart and kStylesPart. The relationship files are covered by the "rels" default.
const std::string_view kContentTypesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
    "</Types>";

// The entry point of the package: this target is relative to the package root, while the one in
// kDocumentRelsXml is relative to word/, which is why that one reads just "styles.xml".
const std::string_view kPackageRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>\n"
    "</Relationships>";

const std::string_view kDocumentRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>\n"
    "</Relationships>";

// The default size is 20 half-points, or 10 pt, and applies to each run written with size 0.
const std::string_view kStylesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
    "w:hAnsi=\"Times New Roman\" w:eastAsia=\"Microsoft YaHei\"/><w:sz w:val=\"20\"/>"
    "<w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>\n"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
    "<w:name w:val=\"Normal\"/></w:style>\n"
    "</w:styles>";

namespace {

// 1980-01-01 00:00:00 in MS-DOS form: written as is, so no time zone is ever consulted.
constexpr zip_uint16_t kDosTime = 0;
// Year since 1980 in the high bits, then month from bit 5, then day: 0, 1 and 1 give 33. Month and
// day start at 1, so a date of 0 would not be valid.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// A regular file readable by all, writable by its owner, in the high half as Unix tools read it.
constexpr zip_uint32_t kUnixFileAttributes = (S_IFREG | 0644u) << 16;
// zlib's own default: nearly the size of level 9 in well under half its time.
constexpr zip_uint32_t kDeflateLevel = 6;

// Drops an archive without writing it. This runs on the error paths after opening; after a
// successful close the pointer is released instead.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
// Gives up one reference; libzip frees the source when the last one is gone.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;

// ZIP record signatures and the offsets of the fields read or rewritten here.
constexpr std::uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
// These three sizes cover the fixed part of each record only. Names, extra fields and comments
// follow it and are measured separately.
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;

std::string archive_error(zip_t* archive) {
    return zip_strerror(archive);
}

// ZIP numbers are little-endian, so the loop starts at the highest byte: 50 4B 05 06 reads as
// 0x06054b50. The cast to an unsigned byte stops values from 0x80 up from being sign-extended.
// Width is at most 4, and the caller checks the range.
std::uint32_t read_le(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

void write_le16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// libzip turns the DOS time into a time_t and back through the local time zone, which moves
// it where local midnight of 1980-01-01 did not exist. The fixed time is therefore written
// into every local header and directory entry here; the CRCs do not cover these fields.
Status pin_entry_times(std::string& zip) {
    // Must come before the subtraction, which is unsigned and would wrap to a huge offset for a
    // shorter input.
    if (zip.size() < kEndOfDirectorySize) return fail("archive too short");
    std::size_t const end = zip.size() - kEndOfDirectorySize;  // written without a comment
    if (read_le(zip, end, 4) != kEndOfDirectorySignature) return fail("no end of directory");
    // The end record holds the total entry count at offset 10 and the start of the directory at
    // offset 16.
    std::size_t const entries = read_le(zip, end + 10, 2);
    std::size_t entry = read_le(zip, end + 16, 4);
    for (std::size_t i = 0; i < entries; ++i) {
        // The bounds are tested first, so the signature is never read past the directory; || skips
        // the read when the test fails.
        if (entry + kDirectoryEntrySize > end || read_le(zip, entry, 4) != kDirectoryEntrySignature)
            return fail("damaged directory");
        // Time and date sit at offsets 12 and 14 in a directory entry but at 10 and 12 in a local
        // header, since the entry has one more version field in front.
        write_le16(zip, entry + 12, kDosTime);
        write_le16(zip, entry + 14, kDosDate);
        // Each directory entry points to its own local header through this offset from the start
        // of the archive.
        std::size_t const local = read_le(zip, entry + 42, 4);
        if (local + kLocalHeaderSize > end || read_le(zip, local, 4) != kLocalHeaderSignature)
            return fail("damaged local header");
        write_le16(zip, local + 10, kDosTime);
        write_le16(zip, local + 12, kDosDate);
        // The next entry follows the fixed part plus the lengths of name, extra field and comment.
        // For "word/styles.xml", 15 characters, with neither of the others, the step is 46 + 15 =
        // 61.
        entry += kDirectoryEntrySize + read_le(zip, entry + 28, 2) + read_le(zip, entry + 30, 2) +
                 read_le(zip, entry + 32, 2);
    }
    return {};
}

// Adds one Deflate entry; the bytes must stay alive until the archive is closed.
Status add_zip_part(zip_t* archive, std::string_view name, std::string_view bytes) {
    // The final 0 tells libzip not to free the data, which it reads without copying when the
    // archive is closed.
    zip_source_t* const source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr) return fail(step_text(kWriteContentFailed, archive_error(archive)));
    // The name is copied into a string because the C call needs a terminating NUL, which a view
    // does not promise.
    zip_int64_t const index =
        zip_file_add(archive, std::string(name).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when adding succeeds, so it is freed here and
        // nowhere later; a second free after success would be a double free.
        zip_source_free(source);
        return fail(step_text(kWriteEntryFailed, archive_error(archive)));
    }
    auto const entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, kDeflateLevel) != 0 ||
        zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) != 0 ||
        zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, kUnixFileAttributes) !=
            0)
        return fail(step_text(kWriteEntryFailed, archive_error(archive)));
    return {};
}

Result<std::string> read_source(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size field may be used only when its valid flag is set, and it fixes the length of the
    // result.
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
        return fail(std::string(zip_error_strerror(zip_source_error(source))));
    if (zip_source_open(source) != 0)
        return fail(std::string(zip_error_strerror(zip_source_error(source))));
    std::string bytes(stat.size, '\0');
    std::size_t filled = 0;
    // One read may return less than asked for, so reading goes on until the buffer is full. An
    // early end or an error leaves the loop, and the length check after closing turns both into a
    // failure.
    while (filled < bytes.size()) {
        zip_int64_t const read =
            zip_source_read(source, bytes.data() + filled, bytes.size() - filled);
        if (read <= 0) break;
        filled += static_cast<std::size_t>(read);
    }
    zip_source_close(source);
    if (filled != bytes.size())
        return fail(std::string(zip_error_strerror(zip_source_error(source))));
    return bytes;
}

}  // namespace

// After the archive has opened, an early return needs no cleanup by hand: the archive is declared
// after the buffer, so it is discarded first and the buffer's reference is dropped second.
Result<std::string> build_docx_package(std::string_view document_xml) {
    zip_error_t error;
    zip_error_init(&error);
    // With no initial data the source starts empty and receives the finished archive.
    SourcePtr const buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        // The message is built before zip_error_fini, which releases what the error holds.
        std::string message = step_text(kFinishPackageFailed, zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(std::move(message));
    }
    // The archive takes a reference of its own; ours keeps the bytes readable after closing.
    zip_source_keep(buffer.get());
    ArchivePtr archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(buffer.get());  // the reference the archive did not take
        std::string message = step_text(kFinishPackageFailed, zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(std::move(message));
    }
    zip_error_fini(&error);

    // The array order is the entry order in the archive, so it is part of the guarantee that equal
    // input gives equal bytes. The views are not copied; document_xml belongs to the caller and
    // lasts for the whole call.
    std::array<std::pair<std::string_view, std::string_view>, 5> const parts = {{
        {kContentTypesPart, kContentTypesXml},
        {kPackageRelsPart, kPackageRelsXml},
        {kDocumentRelsPart, kDocumentRelsXml},
        {kStylesPart, kStylesXml},
        {kDocumentPart, document_xml},
    }};
    for (auto const& [name, bytes] : parts) {
        Status const added = add_zip_part(archive.get(), name, bytes);
        if (!added) return fail(step_text(kMakeDocxFailed, added.error()));
    }
    // A failed close leaves the archive open, so the deleter still has to discard it. Only success
    // frees it, and then release must follow or it would be freed twice.
    if (zip_close(archive.get()) != 0)
        return fail(step_text(kFinishPackageFailed, archive_error(archive.get())));
    (void)archive.release();  // closing freed it

    Result<std::string> bytes = read_source(buffer.get());
    if (!bytes) return fail(step_text(kFinishPackageFailed, bytes.error()));
    // Runs on the finished bytes, since the close writes the times.
    Status const pinned = pin_entry_times(*bytes);
    if (!pinned) return fail(step_text(kFinishPackageFailed, pinned.error()));
    return bytes;
}

}  // namespace zv::services::docx
