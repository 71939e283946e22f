#pragma once
// word/document.xml of one stored document, rendered from its snapshot alone.

#include <nlohmann/json.hpp>
#include <string>

namespace zv::services::docx {

// Any JSON value is accepted; what is missing or unusable renders blank.
[[nodiscard]] std::string render_document_xml(const nlohmann::json& snapshot);

}  // namespace zv::services::docx
