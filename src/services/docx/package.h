#pragma once
// The OOXML package of a Word document, written in memory: four fixed parts and the body.

#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services::docx {

inline constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
inline constexpr std::string_view kPackageRelsPart = "_rels/.rels";
inline constexpr std::string_view kDocumentRelsPart = "word/_rels/document.xml.rels";
inline constexpr std::string_view kStylesPart = "word/styles.xml";
inline constexpr std::string_view kDocumentPart = "word/document.xml";

extern const std::string_view kContentTypesXml;
extern const std::string_view kPackageRelsXml;
extern const std::string_view kDocumentRelsXml;
extern const std::string_view kStylesXml;

// The package bytes: the parts in a fixed order, Deflate, a fixed time and mode, so the same
// document always gives the same bytes. The error is the message for the user.
[[nodiscard]] Result<std::string> build_docx_package(std::string_view document_xml);

}  // namespace zv::services::docx
