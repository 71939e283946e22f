/*
 * Turns a snapshot into the complete word/document.xml. The snapshot is first read into a
 * RenderContext, the lowercased document type then picks the page state and one of three layouts
 * for the body, and the body is set between the frame and the page section. The "decl" type
 * decides page state, layout and section alike, and these must agree or the tables would not fit
 * the page.
 */
#include "services/docx/document_xml.h"

#include <string_view>

#include "services/docx/layouts.h"
#include "services/docx/values.h"
#include "util/text.h"

namespace zv::services::docx {

namespace {

constexpr std::string_view kFrameStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body>";
// Begins by closing w:sectPr because both section constants leave that element open; a section is
// therefore always written directly before this text.
constexpr std::string_view kFrameEnd = "</w:sectPr></w:body></w:document>";

// A4 portrait with 2 cm margins; the declaration turns the page and narrows top and bottom.
constexpr std::string_view kPortraitSection =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
    "w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/>";
// The side margins give the table width: 16838 - 2 * 1134 = 14570, which is kLandscapeTableWidth.
// In portrait, 11906 - 2 * 1134 = 9638. Changing a side margin means changing the matching width.
constexpr std::string_view kLandscapeSection =
    "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
    "<w:pgMar w:top=\"450\" w:right=\"1134\" w:bottom=\"450\" w:left=\"1134\" "
    "w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/>";

// Half-points, so 16 is 8 pt. The other types pass 0 and get the 10 pt of the default style.
constexpr std::uint32_t kDeclarationTextSize = 16;

bool is_contract_set(std::string_view type) {
    return type == "cs" || type == "cinv" || type == "cpl";
}

}  // namespace

std::string render_document_xml(const nlohmann::json& snapshot) {
    RenderContext const context = make_render_context(snapshot);
    std::string const type = ascii_lower(display_text(snapshot, "doc_type"));
    bool const declaration = type == "decl";
    PageState const page = declaration ? PageState{kLandscapeTableWidth, kDeclarationTextSize}
                                       : PageState{kPortraitTableWidth, 0};

    std::string body;
    if (is_contract_set(type)) {
        body = render_contract_set(context, page, type);
    } else if (declaration) {
        body = render_declaration(context, page);
    } else {
        // An empty or unknown type also ends here, so a body is written for any snapshot.
        body = render_common_layout(context, page, type);
    }

    std::string xml;
    // The landscape section is the longer of the two, so this reservation is enough for either.
    xml.reserve(kFrameStart.size() + body.size() + kLandscapeSection.size() + kFrameEnd.size());
    xml += kFrameStart;
    xml += body;
    xml += declaration ? kLandscapeSection : kPortraitSection;
    xml += kFrameEnd;
    return xml;
}

}  // namespace zv::services::docx
