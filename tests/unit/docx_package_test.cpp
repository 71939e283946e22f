// The package read back by an independent reader (Python's zipfile).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>

#include "docx_test_util.h"
#include "services/docx/document_xml.h"
#include "services/docx/export.h"
#include "services/docx/package.h"

namespace zv::test {
using namespace zv::services;
using namespace zv::services::docx;
namespace {

using nlohmann::json;

constexpr int kDeflate = 8;
constexpr int kUnixSystem = 3;
// Octal: 0100000 marks a regular file, and 0644 lets the owner write and others read.
constexpr unsigned kRegularFile0644 = 0100644;

// A bit-by-bit CRC-32, kept apart from the code that writes the package so that the two can be
// compared. The register starts as all ones and is inverted at the end, which gives 0 for empty
// input.
std::uint32_t crc32_of(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char const c : bytes) {
        // Going through uint8_t stops a byte of 0x80 or more from being sign-extended into the
        // upper bits where char is signed.
        crc ^= static_cast<std::uint8_t>(c);
        // The subtraction gives a mask of all ones or zero, so the polynomial is applied just when
        // the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Gathers six bits per character and emits a byte once eight are there. For "TQ==", T is 19 and Q
// is 16, giving 19 * 64 + 16 = 1232 in 12 bits; shifted right by 4 that is 77, the letter M.
// Characters outside the alphabet, such as padding and line breaks, are skipped, and leftover bits
// are dropped.
std::string base64_decode(std::string_view text) {
    auto const value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char const c : text) {
        int const v = value(c);
        if (v < 0) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// Python's view of the archive: {"bad_entry": null, "entries": [...]}.
json read_with_python(const std::string& bytes) {
    // The folder has to outlive the pipe, since the script opens the file while its output is
    // being read. Being declared first, it is destroyed last.
    test::TempDir const dir;
    auto const file = dir.path() / "package.docx";
    test::write_file(file, bytes);
    std::string const command = "python3 '" + test::docx_fixture_path("zip_entries.py").string() +
                                "' '" + file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // This function returns a value, so the ASSERT macros, which return nothing, cannot be used.
    // The read loop tests the pipe again for that reason.
    EXPECT_TRUE(pipe);
    std::string output;
    char chunk[4096];
    while (pipe && std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
    // With exceptions turned off, bad output gives a discarded value, which fails the check below
    // and prints what the script wrote.
    json described = json::parse(output, nullptr, false);
    EXPECT_TRUE(described.is_object()) << output;
    return described;
}

// Sets TZ for the lifetime of the object.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        if (char const* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, which the destructor restores by unsetting it; that
    // differs from TZ set to an empty string.
    std::optional<std::string> previous_;
};

TEST(DocxPackage, FixedPartsAreExact) {
    // The lengths catch an accidental edit in any of the four constants, of which one is also
    // compared in full below.
    EXPECT_EQ(kContentTypesXml.size(), 562u);
    EXPECT_EQ(kPackageRelsXml.size(), 300u);
    EXPECT_EQ(kDocumentRelsXml.size(), 285u);
    EXPECT_EQ(kStylesXml.size(), 451u);
    EXPECT_EQ(kDocumentRelsXml,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Relationships "
              "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
              "<Relationship Id=\"rId1\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
              "styles\" Target=\"styles.xml\"/>\n"
              "</Relationships>");
    for (std::string_view const part :
         {kContentTypesXml, kPackageRelsXml, kDocumentRelsXml, kStylesXml}) {
        EXPECT_FALSE(part.ends_with("\n"));
        EXPECT_TRUE(
            part.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"));
    }
}

TEST(DocxPackage, EntriesAsAnIndependentReaderSeesThem) {
    std::string const document = render_document_xml(test::snapshot_fixture("sc_zh"));
    Result<std::string> const package = build_docx_package(document);
    ASSERT_TRUE(package) << package.error();

    json const described = read_with_python(*package);
    EXPECT_TRUE(described["bad_entry"].is_null());  // every CRC checked
    json const& entries = described["entries"];
    // The order is part of the check, as entries are compared by index: the content types come
    // first and the document last.
    std::vector<std::pair<std::string, std::string_view>> const expected = {
        {"[Content_Types].xml", kContentTypesXml},
        {"_rels/.rels", kPackageRelsXml},
        {"word/_rels/document.xml.rels", kDocumentRelsXml},
        {"word/styles.xml", kStylesXml},
        {"word/document.xml", document}};
    // Has to stop the test on a mismatch, because the loop indexes entries by the expected count.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        json const& entry = entries[i];
        auto const& [name, content] = expected[i];
        EXPECT_EQ(entry["name"], name);
        EXPECT_EQ(entry["method"], kDeflate) << name;
        // The earliest date a ZIP entry can hold, used in place of the clock so that equal input
        // gives equal bytes.
        EXPECT_EQ(entry["date_time"], json::array({1980, 1, 1, 0, 0, 0})) << name;
        EXPECT_EQ(entry["system"], kUnixSystem) << name;
        EXPECT_EQ(entry["mode"], kRegularFile0644) << name;
        std::string const bytes = base64_decode(entry["content"].get<std::string>());
        EXPECT_EQ(bytes, content) << name;
        EXPECT_EQ(entry["crc"].get<std::uint32_t>(), crc32_of(content)) << name;
        EXPECT_EQ(entry["compressed_size"], entry["level6_size"]) << name;  // zlib's level 6
    }
}

TEST(DocxPackage, BytesDoNotDependOnTheTimeZone) {
    json const snapshot = test::snapshot_fixture("decl");
    // The zone is in force just for the export, as tz restores the old one on return. A failed
    // export gives an empty string, so the check that utc is not empty keeps the comparisons from
    // passing on two failures.
    auto const export_under = [&](const char* zone) {
        TimeZone const tz(zone);
        Result<DocxFile> file = export_document(json("DECL2026-0003"), snapshot);
        EXPECT_TRUE(file);
        return file ? file->bytes : std::string();
    };
    std::string const utc = export_under("UTC");
    EXPECT_FALSE(utc.empty());
    // Compared inside EXPECT_TRUE so that a failure does not print whole binary packages.
    EXPECT_TRUE(export_under("Pacific/Kiritimati") == utc);
    EXPECT_TRUE(export_under("America/Los_Angeles") == utc);
    // Summer time from the first minute of the year: local midnight of 1980-01-01 never was.
    EXPECT_TRUE(export_under("AAA3BBB,J1/0,J365/23") == utc);
    EXPECT_TRUE(export_under("UTC") == utc);  // the same document twice: the same bytes
    json const described = read_with_python(utc);
    for (json const& entry : described["entries"])
        EXPECT_EQ(entry["date_time"], json::array({1980, 1, 1, 0, 0, 0}));
}

TEST(DocxExport, FileNames) {
    struct Case {
        json doc_no;
        char const* name;
    };
    // Characters that file names cannot hold, and control characters, become one underscore each:
    // the tab in "QT\t1\r\n\x7F" gives the first, and CR, LF and DEL the last three. Spaces stay,
    // even at the ends. An empty string, null or a number such as 42 falls back to "document".
    for (Case const& c : {
             Case{"PI/2026:1", "PI_2026_1.docx"},
             Case{"", "document.docx"},
             Case{nullptr, "document.docx"},
             Case{42, "document.docx"},
             Case{"a\"b*c/d:e<f>g?h\\i|j", "a_b_c_d_e_f_g_h_i_j.docx"},
             Case{"QT\t1\r\n\x7F", "QT_1___.docx"},
             Case{" QT-1 ", " QT-1 .docx"},
         })
        EXPECT_EQ(docx_file_name(c.doc_no), c.name) << c.doc_no.dump();
}

TEST(DocxExport, StoredSnapshotThatIsNoJsonRendersBlank) {
    std::string const blank = render_document_xml(json::object());
    // Stored values are JSON strings holding JSON text, so "{}" is parsed into an empty object.
    // Text that does not parse, and values that are no string, must end up rendering the same
    // blank document and still give a package of five entries.
    for (json const& stored :
         {json("{}"), json("not json"), json("{\"deal\":"), json(nullptr), json(17), json("")}) {
        EXPECT_EQ(render_document_xml(snapshot_from_stored(stored)), blank) << stored.dump();
        Result<DocxFile> const file = export_document(json("X"), snapshot_from_stored(stored));
        ASSERT_TRUE(file);
        EXPECT_EQ(read_with_python(file->bytes)["entries"].size(), 5u);
    }
}

}  // namespace
}  // namespace zv::test
