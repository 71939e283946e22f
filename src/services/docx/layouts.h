#pragma once
// The bodies of word/document.xml, one layout per family of document types.

#include <string>
#include <string_view>

#include "services/docx/primitives.h"
#include "services/docx/render_context.h"

namespace zv::services::docx {

// Quotation, proforma, commercial invoice, sales contract, packing list and unknown types.
[[nodiscard]] std::string render_common_layout(const RenderContext& context, const PageState& page,
                                               std::string_view type);

// The customs export declaration on a landscape page.
[[nodiscard]] std::string render_declaration(const RenderContext& context, const PageState& page);

// The English customs set: "cs", "cinv" or "cpl".
[[nodiscard]] std::string render_contract_set(const RenderContext& context, const PageState& page,
                                              std::string_view type);

}  // namespace zv::services::docx
