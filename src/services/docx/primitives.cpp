/*
 * Writes text as WordprocessingML runs and paragraphs. The append functions add to a string the
 * caller owns, and their counterparts without that prefix return a fresh one. All text passes
 * through append_runs_xml, which splits it at newlines and escapes each piece, so callers hand
 * over plain text and never markup.
 */
#include "services/docx/primitives.h"

#include "services/docx/xml_text.h"

namespace zv::services::docx {

namespace {

constexpr std::string_view kLineBreakRun = "<w:r><w:br/></w:r>";

// Returns nothing when neither property is set, so plain runs carry no empty w:rPr. Bold at size
// 28 gives w:b followed by w:sz and w:szCs of 28; the second size covers complex scripts.
std::string run_properties(bool bold, std::uint32_t size) {
    if (!bold && size == 0) return {};
    std::string props = "<w:rPr>";
    if (bold) props += "<w:b/>";
    if (size != 0) {
        auto const value = std::to_string(size);
        props += "<w:sz w:val=\"" + value + "\"/><w:szCs w:val=\"" + value + "\"/>";
    }
    props += "</w:rPr>";
    return props;
}

}  // namespace

RunCell single_run(std::string text) {
    return {DocxRun{std::move(text), false}};
}

RunCell single_bold_run(std::string text) {
    return {DocxRun{std::move(text), true}};
}

void append_runs_xml(std::string& out, std::string_view text, bool bold, std::uint32_t size) {
    std::string const props = run_properties(bold, size);
    std::size_t start = 0;
    // Ends only after a piece without a newline, so at least one run is written even for empty
    // text. "a\n" gives a run with "a", a break and an empty run.
    while (true) {
        std::size_t const end = text.find('\n', start);
        std::string_view const piece = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += "<w:r>";
        out += props;
        // Without xml:space Word would drop blanks at the start and end of a piece.
        out += "<w:t xml:space=\"preserve\">";
        append_escaped_text(out, piece);
        out += "</w:t></w:r>";
        if (end == std::string_view::npos) break;
        out += kLineBreakRun;
        start = end + 1;
    }
}

std::string runs_xml(std::string_view text, bool bold, std::uint32_t size) {
    std::string out;
    append_runs_xml(out, text, bold, size);
    return out;
}

void append_paragraph_xml(std::string& out, std::string_view text, bool bold, bool centred,
                          std::uint32_t size) {
    out += "<w:p><w:pPr>";
    if (centred) out += "<w:jc w:val=\"center\"/>";
    out += "</w:pPr>";
    append_runs_xml(out, text, bold, size);
    out += "</w:p>";
}

std::string paragraph_xml(std::string_view text, bool bold, bool centred, std::uint32_t size) {
    std::string out;
    append_paragraph_xml(out, text, bold, centred, size);
    return out;
}

std::string empty_paragraph_xml() {
    return paragraph_xml("", false, false, 0);
}

void append_cell_paragraph_xml(std::string& out, const RunCell& runs, std::uint32_t size) {
    // The paragraph is written even when there are no runs, because a Word table cell must contain
    // one. Newlines inside a run still become breaks.
    out += "<w:p><w:pPr></w:pPr>";
    for (DocxRun const& run : runs) append_runs_xml(out, run.text, run.bold, size);
    out += "</w:p>";
}

std::string cell_paragraph_xml(const RunCell& runs, std::uint32_t size) {
    std::string out;
    append_cell_paragraph_xml(out, runs, size);
    return out;
}

}  // namespace zv::services::docx
