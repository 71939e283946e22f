#pragma once
// The relationship parts of an Office Open package (xlsx and xlsb): which part is the
// workbook, where its sheets, shared strings and styles live.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/spreadsheet/zip_archive.h"

namespace zv::services::spreadsheet {

struct Relationship {
    std::string id;
    std::string type;    // the full type URI
    std::string target;  // resolved to a part name inside the archive, without a leading "/"
};

// The relationships of `part` ("" for the package itself); none when it has no rels part.
[[nodiscard]] Result<std::vector<Relationship>> read_relationships(const ZipArchive& archive,
                                                                   std::string_view part);

// The first relationship whose type ends in "/" + `kind` ("officeDocument", "styles", ...).
[[nodiscard]] std::optional<Relationship> find_relationship(
    const std::vector<Relationship>& relationships, std::string_view kind);

// A relationship target taken relative to the folder of `source_part`.
[[nodiscard]] std::string resolve_part_name(std::string_view source_part, std::string_view target);

// The sheets of an Office Open workbook in workbook order, each with the part that holds it.
class SheetDirectory {
public:
    // A sheet whose relationship is missing is listed with no part; reading it fails.
    void add(std::string name, std::string_view relationship_id,
             const std::vector<Relationship>& relationships);
    [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
    // The part of the named sheet, or why it cannot be read.
    [[nodiscard]] Result<std::string> part_of(std::string_view sheet_name,
                                              const ZipArchive& archive) const;

private:
    std::vector<std::string> names_;
    std::vector<std::string> parts_;
};

}  // namespace zv::services::spreadsheet
