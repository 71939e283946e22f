/*
 * Makes a downloadable file from stored values. The snapshot_from functions turn stored text into
 * JSON, giving an empty object where that fails; export_document renders it, packs the result and
 * only then builds the file name. Rendering has no error path here, so packaging is the one step
 * whose failure reaches the caller.
 */
#include "services/docx/export.h"

#include "services/docx/document_xml.h"
#include "services/docx/package.h"
#include "util/json.h"

namespace zv::services::docx {

namespace {

constexpr std::string_view kDefaultStem = "document";
constexpr std::string_view kDocxExtension = ".docx";
constexpr std::string_view kRefusedNameCharacters = "\"*/:<>?\\|";
constexpr char kReplacement = '_';

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string docx_file_name(const nlohmann::json& doc_no) {
    // The type is tested first because get_ref throws on a value that is not a string.
    std::string name = doc_no.is_string() && !doc_no.get_ref<const std::string&>().empty()
                           ? doc_no.get<std::string>()
                           : std::string(kDefaultStem);
    // Works byte by byte and keeps the length: "A/1:2" becomes "A_1_2.docx". Bytes of 0x80 and
    // above match neither test, so Chinese names in UTF-8 pass unchanged.
    for (char& c : name) {
        if (kRefusedNameCharacters.find(c) != std::string_view::npos ||
            is_control(static_cast<unsigned char>(c)))
            c = kReplacement;
    }
    name += kDocxExtension;
    return name;
}

nlohmann::json snapshot_from_text(std::string_view snapshot_json) {
    auto parsed = parse_stored_json(snapshot_json);
    return parsed ? std::move(*parsed) : nlohmann::json::object();
}

nlohmann::json snapshot_from_stored(const nlohmann::json& snapshot_json) {
    // A stored null, number or object stops here, before get_ref could throw on it.
    if (!snapshot_json.is_string()) return nlohmann::json::object();
    return snapshot_from_text(snapshot_json.get_ref<const std::string&>());
}

Result<DocxFile> export_document(const nlohmann::json& doc_no, const nlohmann::json& snapshot) {
    std::string const document_xml = render_document_xml(snapshot);
    Result<std::string> package = build_docx_package(document_xml);
    if (!package) return fail(std::move(package).error());
    return DocxFile{docx_file_name(doc_no), std::move(package).value()};
}

}  // namespace zv::services::docx
