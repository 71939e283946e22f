#pragma once
// A stored document as a downloadable Word file: its name and its package bytes.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services::docx {

inline constexpr std::string_view kDocxContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

struct DocxFile {
    std::string file_name;  // "{stem}.docx", safe inside a quoted header parameter
    std::string bytes;
};

// The stored `doc_no` value (any JSON) as a file name: "document" when it is no non-empty
// text; characters that file systems or the header refuse become "_".
[[nodiscard]] std::string docx_file_name(const nlohmann::json& doc_no);

// The stored snapshot text parsed, or an empty object when it does not parse.
[[nodiscard]] nlohmann::json snapshot_from_text(std::string_view snapshot_json);

// The same for a stored value of any kind: an empty object when it is no text.
[[nodiscard]] nlohmann::json snapshot_from_stored(const nlohmann::json& snapshot_json);

// Renders and packs one document from its parsed snapshot; the error is the message for the
// user.
[[nodiscard]] Result<DocxFile> export_document(const nlohmann::json& doc_no,
                                               const nlohmann::json& snapshot);

}  // namespace zv::services::docx
