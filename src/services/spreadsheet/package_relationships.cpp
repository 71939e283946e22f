/*
 * Finds the parts of an Office Open package by following relationships instead of relying on fixed
 * paths. read_relationships derives the name of a part's rels file, parses it and turns each
 * internal target into a full part name; find_relationship then picks one by its type.
 * SheetDirectory joins sheet names to those targets by relationship id and later answers which
 * part holds a named sheet. A missing sheet part is reported only when that sheet is asked for.
 */
#include "services/spreadsheet/package_relationships.h"

#include "services/spreadsheet/xml_stream.h"

namespace zv::services::spreadsheet {

namespace {

constexpr std::size_t kMaxRelationshipsBytes = 4u * 1024 * 1024;

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name of the package itself
// gives "_rels/.rels".
std::string rels_part_of(std::string_view part) {
    auto const slash = part.rfind('/');
    std::string_view const folder =
        slash == std::string_view::npos ? std::string_view{} : part.substr(0, slash + 1);
    std::string_view const file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    std::string rels;
    rels.append(folder).append("_rels/").append(file).append(".rels");
    return rels;
}

class RelationshipsReader final : public XmlHandler {
public:
    explicit RelationshipsReader(std::string_view source) : source_(source) {}
    std::vector<Relationship> found;

    Status start_element(const XmlName& name, const XmlAttributes& attributes) override {
        if (name.local != "Relationship") return {};
        // An external target is a link out of the archive, so it must not be resolved as a part
        // name.
        if (attributes.get("TargetMode").value_or("") == "External") return {};
        auto const id = attributes.get("Id");
        auto const type = attributes.get("Type");
        auto const target = attributes.get("Target");
        // An incomplete relationship is passed over and does not fail the whole package.
        if (!id || !type || !target) return {};
        found.push_back(Relationship{std::string(*id), std::string(*type),
                                     resolve_part_name(source_, *target)});
        return {};
    }
    Status end_element(const XmlName&) override { return {}; }
    Status characters(std::string_view) override { return {}; }

private:
    // Only a view: the source part's name must outlive the reader.
    std::string_view source_;
};

}  // namespace

std::string resolve_part_name(std::string_view source_part, std::string_view target) {
    std::string path;
    // A leading "/" means the archive's root. Anything else starts from the source's folder:
    // "../media/a.png" from "xl/worksheets/sheet1.xml" becomes "xl/media/a.png".
    if (!target.empty() && target.front() == '/') {
        path = std::string(target.substr(1));
    } else {
        auto const slash = source_part.rfind('/');
        if (slash != std::string_view::npos) path = std::string(source_part.substr(0, slash + 1));
        path += target;
    }
    // Fold "." and ".." segments; a ".." above the root is dropped.
    std::vector<std::string> segments;
    std::size_t begin = 0;
    // At begin == size the last segment is empty and is skipped; the step past it then ends the
    // loop. An empty path takes one such pass and gives an empty name.
    while (begin <= path.size()) {
        auto end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        std::string const segment = path.substr(begin, end - begin);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        begin = end + 1;
    }
    std::string joined;
    for (auto const& s : segments) {
        if (!joined.empty()) joined += '/';
        joined += s;
    }
    return joined;
}

Result<std::vector<Relationship>> read_relationships(const ZipArchive& archive,
                                                     std::string_view part) {
    std::string const rels = rels_part_of(part);
    if (!archive.contains(rels)) return std::vector<Relationship>{};
    auto document = archive.read(rels, kMaxRelationshipsBytes);
    if (!document) return fail(std::move(document.error()));
    RelationshipsReader reader(part);
    auto status = parse_xml(*document, reader, XmlNames::LocalOnly);
    if (!status) return fail(rels + ": " + status.error());
    return std::move(reader.found);
}

std::optional<Relationship> find_relationship(const std::vector<Relationship>& relationships,
                                              std::string_view kind) {
    for (auto const& r : relationships) {
        std::string_view const type = r.type;
        // Only the end of the URI is compared, because the strict and transitional forms of the
        // format use different prefixes. The "/" keeps "sheet" from matching ".../worksheet", and
        // the size test keeps its index from going below zero.
        if (type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
            type[type.size() - kind.size() - 1] == '/')
            return r;
    }
    return std::nullopt;
}

void SheetDirectory::add(std::string name, std::string_view relationship_id,
                         const std::vector<Relationship>& relationships) {
    // Stays empty when no id matches. If an id occurs twice, the last one counts.
    std::string part;
    for (auto const& r : relationships)
        if (r.id == relationship_id) part = r.target;
    // Both lists grow together, since part_of uses one index for the two.
    names_.push_back(std::move(name));
    parts_.push_back(std::move(part));
}

Result<std::string> SheetDirectory::part_of(std::string_view sheet_name,
                                            const ZipArchive& archive) const {
    std::size_t index = 0;
    while (index < names_.size() && names_[index] != sheet_name) ++index;
    if (index == names_.size()) return fail("no sheet named " + std::string(sheet_name));
    if (parts_[index].empty() || !archive.contains(parts_[index]))
        return fail("the part of sheet " + std::string(sheet_name) + " is missing");
    return parts_[index];
}

}  // namespace zv::services::spreadsheet
