#pragma once
// The small WordprocessingML writer every layout uses: runs and paragraphs.
// Sizes are in half-points; 0 leaves the size to the document defaults.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::services::docx {

// Text area widths of an A4 page with 2 cm side margins, in twips.
inline constexpr std::uint32_t kPortraitTableWidth = 9638;
inline constexpr std::uint32_t kLandscapeTableWidth = 14570;

// Set once per rendering by the document type and read by the table builders.
struct PageState {
    std::uint32_t table_width = kPortraitTableWidth;
    std::uint32_t text_size = 0;  // half-points; 0: no explicit size in table cells
};

struct DocxRun {
    std::string text;
    bool bold = false;
};

using RunCell = std::vector<DocxRun>;

[[nodiscard]] RunCell single_run(std::string text);
[[nodiscard]] RunCell single_bold_run(std::string text);

// One run per line of `text`, with break runs between the lines.
void append_runs_xml(std::string& out, std::string_view text, bool bold, std::uint32_t size);
[[nodiscard]] std::string runs_xml(std::string_view text, bool bold, std::uint32_t size);

// A paragraph of one text; centring is the only alignment written.
void append_paragraph_xml(std::string& out, std::string_view text, bool bold, bool centred,
                          std::uint32_t size);
[[nodiscard]] std::string paragraph_xml(std::string_view text, bool bold, bool centred,
                                        std::uint32_t size);
[[nodiscard]] std::string empty_paragraph_xml();

// A paragraph of runs that each keep their own boldness.
void append_cell_paragraph_xml(std::string& out, const RunCell& runs, std::uint32_t size);
[[nodiscard]] std::string cell_paragraph_xml(const RunCell& runs, std::uint32_t size);

}  // namespace zv::services::docx
