// The exported files as a word processor lays them out: LibreOffice converts them to PDF in
// one run, poppler reads back the page size and the text.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "docx_test_util.h"
#include "services/docx/export.h"

namespace zv::test {
using namespace zv::services;
using namespace zv::services::docx;
namespace {

using nlohmann::json;

// Ties one snapshot fixture to what its printed page must show; the fixture name is also the stem
// of the .docx and .pdf files made from it.
struct Expectation {
    char const* fixture;
    bool landscape;
    // Each text is searched for after white space has been squeezed, so it must be written with
    // single blanks and without line breaks.
    std::vector<std::string> texts;
};

// Runs the command through the shell and returns its standard output. The exit status is dropped,
// so a failing command shows up as empty or short text, which the caller's own checks must catch.
std::string run_and_read(const std::string& command) {
    // The pipe must be closed with pclose rather than fclose, because pclose also waits for the
    // child process.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    if (!pipe) return output;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
    return output;
}

// Asks the shell, whose "command -v" exits with 0 when the name resolves. The name goes in
// unquoted, so pass plain words only.
bool have_tool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep blanks and shell characters in a path from splitting the command. The path
// itself must hold no single quote.
std::string quoted(const std::filesystem::path& path) {
    return fmt::format("'{}'", path.string());
}

// Runs of white space become one blank, so cell and line breaks do not matter.
std::string squeezed(std::string_view text) {
    std::string out;
    // A blank is remembered here and written only in front of the next visible character, so
    // trailing white space never reaches the result: " a \n\tb " becomes "a b".
    bool blank = false;
    for (char const c : text) {
        bool const space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space) {
            // Leading white space is dropped because nothing has been written yet.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

TEST(DocxRendering, WordProcessorLaysOutEveryLayout) {
    // GTEST_SKIP returns from the test, so one absent tool skips the whole check instead of
    // failing it.
    for (char const* tool : {"soffice", "pdfinfo", "pdftotext"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";

    std::vector<Expectation> const expectations = {
        {"sc_zh",
         false,
         {"SC2026-0007", "销售合同", "SALES CONTRACT", "TOTAL: USD 5,220.00", "TERMS & CONDITIONS",
          "宁波海曙贸易有限公司"}},
        {"quotation_en",
         false,
         {"QT2026-0012", "报价单", "QUOTATION", "TOTAL: EUR 3,089.85", "ACME TRADING LTD."}},
        {"decl",
         true,
         {"中华人民共和国海关出口货物报关单", "4,620.00", "0110 一般贸易", "DECL2026-0003"}},
        {"cs",
         false,
         {"CS2026-0004", "SALES CONTRACT", "5,220.00",
          "AMOUNT IN WORDS: USD FIVE THOUSAND TWO HUNDRED TWENTY ONLY"}},
        {"cinv",
         false,
         {"CINV2026-0004", "COMMERCIAL INVOICE", "5,220.00",
          "SAY TOTAL: USD FIVE THOUSAND TWO HUNDRED TWENTY ONLY"}},
        {"cpl",
         false,
         {"CPL2026-0004", "PACKING LIST", "Total Packages: 50 CARTONS",
          "Total Gross Weight: 540.50 KGS"}},
        {"empty", false, {"单据", "DOCUMENT", "TOTAL: USD 0.00"}},
    };

    test::TempDir const dir;
    std::string files;
    for (Expectation const& e : expectations) {
        // A snapshot without "doc_no" passes JSON null as the document number rather than
        // throwing.
        json const snapshot = test::snapshot_fixture(e.fixture);
        Result<DocxFile> const file = export_document(snapshot.value("doc_no", json()), snapshot);
        // Must stop the test on failure, since the next lines read the bytes of the result.
        ASSERT_TRUE(file) << file.error();
        auto const path = dir.path() / fmt::format("{}.docx", e.fixture);
        test::write_file(path, file->bytes);
        // The leading blank separates the names, so the list can be appended straight after the
        // output folder in the command.
        files += fmt::format(" {}", quoted(path));
    }

    // A private profile keeps the run independent of any user's LibreOffice settings.
    auto const pdf_dir = dir.path() / "pdf";
    // HOME is set for this one command only. The whole -env argument sits inside one pair of
    // quotes, and both output streams go to a log file that the assertion below prints when the
    // conversion fails.
    std::string const convert = "HOME=" + quoted(dir.path()) +
                                " soffice --headless --norestore --nologo "
                                "'-env:UserInstallation=file://" +
                                (dir.path() / "profile").string() + "' --convert-to pdf --outdir " +
                                quoted(pdf_dir) + files + " >" +
                                quoted(dir.path() / "soffice.log") + " 2>&1";
    // The log is read only when the assertion fails, because GoogleTest evaluates the streamed
    // message only then.
    ASSERT_EQ(std::system(convert.c_str()), 0) << test::read_file(dir.path() / "soffice.log");

    for (Expectation const& e : expectations) {
        // The converter names each PDF after the stem of its input, so "cs.docx" is expected as
        // "cs.pdf".
        auto const pdf = pdf_dir / (std::string(e.fixture) + ".pdf");
        // A zero exit status does not prove that each input was converted, so every PDF is looked
        // for by itself.
        ASSERT_TRUE(std::filesystem::exists(pdf)) << e.fixture;
        // "Page size:       595.304 x 841.89 pts (A4)"
        std::string const info = run_and_read("pdfinfo " + quoted(pdf));
        std::size_t const at = info.find("Page size:");
        ASSERT_NE(at, std::string::npos) << info;
        // Cuts out the one line. If no line feed follows, the length is huge and substr stops at
        // the end of the text.
        std::string const size_line = info.substr(at, info.find('\n', at) - at);
        double width = 0;
        double height = 0;
        // A blank in the format matches a run of blanks of whatever length, and scanning ends
        // after the second number, so the unit and paper name do not matter here.
        ASSERT_EQ(std::sscanf(size_line.c_str(), "Page size: %lf x %lf", &width, &height), 2);
        EXPECT_NE(size_line.find("(A4)"), std::string::npos) << e.fixture << ": " << size_line;
        // Orientation is judged by the sides alone: 595.304 x 841.89 is portrait, and the sides
        // swapped count as landscape.
        EXPECT_EQ(width > height, e.landscape) << e.fixture << ": " << size_line;
        std::string const text =
            squeezed(run_and_read("pdftotext -enc UTF-8 " + quoted(pdf) + " -"));
        for (std::string const& wanted : e.texts)
            EXPECT_NE(text.find(wanted), std::string::npos)
                << e.fixture << " lacks " << wanted << "\n"
                << text;
    }
}

}  // namespace
}  // namespace zv::test
