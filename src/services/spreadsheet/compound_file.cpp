#include "services/spreadsheet/compound_file.h"

#include <algorithm>
#include <unordered_set>

#include "services/spreadsheet/byte_reader.h"
#include "services/spreadsheet/text_codec.h"
#include "util/text.h"

namespace zv::spreadsheet {

namespace {

constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;
constexpr std::uint32_t kMiniSectorBytes = 64;
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint8_t kStreamObject = 2;
constexpr std::uint8_t kRootObject = 5;

std::uint32_t u32_at(std::string_view b, std::size_t pos) {
    ByteReader reader(b.substr(pos, 4));
    return reader.u32().value_or(0);
}
std::uint16_t u16_at(std::string_view b, std::size_t pos) {
    ByteReader reader(b.substr(pos, 2));
    return reader.u16().value_or(0);
}

Failure<std::string> truncated() {
    return fail("the compound file is truncated or damaged");
}

}  // namespace

Result<CompoundFile> CompoundFile::open(std::string_view bytes) {
    CompoundFile file(bytes);
    auto status = file.load();
    if (!status) return fail(std::move(status.error()));
    return file;
}

Result<std::string_view> CompoundFile::sector(std::uint32_t id) const {
    if (id >= sector_count_) return truncated();
    std::size_t const offset = (std::size_t{id} + 1) * sector_size_;
    // The last sector may be short; what is missing reads as nothing.
    return bytes_.substr(offset, sector_size_);
}

Result<std::vector<std::uint32_t>> CompoundFile::chain(
    std::uint32_t start, const std::vector<std::uint32_t>& table) const {
    std::vector<std::uint32_t> ids;
    std::uint32_t id = start;
    while (id != kEndOfChain) {
        // A chain longer than its table loops.
        if (id >= table.size() || id > kMaxRegularSector || ids.size() >= table.size())
            return truncated();
        ids.push_back(id);
        id = table[id];
    }
    return ids;
}

Result<std::string> CompoundFile::read_chain(std::uint32_t start, std::uint64_t size) const {
    auto ids = chain(start, fat_);
    if (!ids) return fail(std::move(ids.error()));
    if (size > std::uint64_t{ids->size()} * sector_size_) return truncated();
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    for (auto const id : *ids) {
        if (out.size() >= size) break;
        auto const data = sector(id);
        if (!data) return fail(std::move(data.error()));
        out.append(*data);
    }
    if (out.size() < size) return truncated();
    out.resize(static_cast<std::size_t>(size));
    return out;
}

Result<std::string> CompoundFile::read_mini_chain(std::uint32_t start, std::uint64_t size) const {
    auto ids = chain(start, mini_fat_);
    if (!ids) return fail(std::move(ids.error()));
    if (size > std::uint64_t{ids->size()} * kMiniSectorBytes) return truncated();
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    for (auto const id : *ids) {
        if (out.size() >= size) break;
        std::size_t const offset = std::size_t{id} * kMiniSectorBytes;
        if (offset + kMiniSectorBytes > mini_stream_.size()) return truncated();
        out.append(mini_stream_, offset, kMiniSectorBytes);
    }
    out.resize(static_cast<std::size_t>(size));
    return out;
}

Status CompoundFile::load() {
    if (bytes_.size() < kHeaderBytes || bytes_.substr(0, 8) != kCompoundFileSignature)
        return fail("not a compound file");
    std::string_view const header = bytes_.substr(0, kHeaderBytes);
    std::uint16_t const major = u16_at(header, 26);
    std::uint16_t const sector_shift = u16_at(header, 30);
    if (u16_at(header, 28) != 0xFFFE || !(sector_shift == 9 || sector_shift == 12))
        return fail("unsupported compound file header");
    sector_size_ = 1u << sector_shift;
    if (bytes_.size() <= sector_size_) return truncated();
    sector_count_ = static_cast<std::uint32_t>(std::min<std::size_t>(
        (bytes_.size() - sector_size_ + sector_size_ - 1) / sector_size_, kMaxRegularSector));
    mini_cutoff_ = u32_at(header, 56);

    // The allocation table's own sectors: 109 listed in the header, the rest in DIFAT sectors.
    std::uint32_t const fat_sectors = u32_at(header, 44);
    if (fat_sectors > sector_count_) return truncated();
    std::vector<std::uint32_t> fat_ids;
    for (std::size_t i = 0; i < kHeaderDifatEntries && fat_ids.size() < fat_sectors; ++i)
        fat_ids.push_back(u32_at(header, 76 + 4 * i));
    std::uint32_t difat = u32_at(header, 68);
    std::unordered_set<std::uint32_t> seen_difat;
    while (fat_ids.size() < fat_sectors) {
        if (!seen_difat.insert(difat).second) return truncated();
        auto const data = sector(difat);
        if (!data) return fail(std::move(data.error()));
        std::size_t const per_sector = sector_size_ / 4 - 1;
        for (std::size_t i = 0; i < per_sector && fat_ids.size() < fat_sectors; ++i)
            fat_ids.push_back(u32_at(*data, 4 * i));
        difat = u32_at(*data, 4 * per_sector);
    }
    fat_.reserve(std::size_t{fat_sectors} * (sector_size_ / 4));
    for (auto const id : fat_ids) {
        auto const data = sector(id);
        if (!data || data->size() < sector_size_) return truncated();
        for (std::size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(u32_at(*data, 4 * i));
    }

    // The directory: 128-byte entries in its own chain.
    auto directory = chain(u32_at(header, 48), fat_);
    if (!directory) return fail(std::move(directory.error()));
    for (auto const id : *directory) {
        auto const data = sector(id);
        if (!data || data->size() < sector_size_) return truncated();
        for (std::size_t offset = 0; offset + kDirectoryEntryBytes <= data->size();
             offset += kDirectoryEntryBytes) {
            std::string_view const raw = data->substr(offset, kDirectoryEntryBytes);
            std::size_t const name_bytes = std::min<std::size_t>(u16_at(raw, 64), 64);
            Entry entry;
            entry.name = utf16le_to_utf8(raw.substr(0, name_bytes >= 2 ? name_bytes - 2 : 0));
            entry.type = static_cast<std::uint8_t>(raw[66]);
            entry.left = u32_at(raw, 68);
            entry.right = u32_at(raw, 72);
            entry.child = u32_at(raw, 76);
            entry.start = u32_at(raw, 116);
            entry.size = u32_at(raw, 120);
            if (major >= 4) entry.size |= std::uint64_t{u32_at(raw, 124)} << 32;
            entries_.push_back(std::move(entry));
        }
    }
    if (entries_.empty() || entries_[0].type != kRootObject) return truncated();

    // The root's children form a tree of siblings.
    std::vector<std::uint32_t> pending{entries_[0].child};
    std::unordered_set<std::uint32_t> visited;
    while (!pending.empty()) {
        std::uint32_t const id = pending.back();
        pending.pop_back();
        if (id == kNoStream || id >= entries_.size() || !visited.insert(id).second) continue;
        root_children_.push_back(id);
        pending.push_back(entries_[id].left);
        pending.push_back(entries_[id].right);
    }

    // Small streams live in the mini stream, which the root entry holds.
    if (u32_at(header, 64) > 0) {
        auto mini = chain(u32_at(header, 60), fat_);
        if (!mini) return fail(std::move(mini.error()));
        for (auto const id : *mini) {
            auto const data = sector(id);
            if (!data) return fail(std::move(data.error()));
            for (std::size_t i = 0; i + 4 <= data->size(); i += 4)
                mini_fat_.push_back(u32_at(*data, i));
        }
        auto stream = read_chain(entries_[0].start, entries_[0].size);
        if (!stream) return fail(std::move(stream.error()));
        mini_stream_ = std::move(*stream);
    }
    return {};
}

const CompoundFile::Entry* CompoundFile::find_root_stream(std::string_view name) const {
    std::string const wanted = ascii_lower(name);
    for (auto const id : root_children_) {
        auto const& entry = entries_[id];
        if (entry.type == kStreamObject && ascii_lower(entry.name) == wanted) return &entry;
    }
    return nullptr;
}

bool CompoundFile::has_stream(std::string_view name) const {
    return find_root_stream(name) != nullptr;
}

Result<std::string> CompoundFile::read_stream(std::string_view name) const {
    const Entry* entry = find_root_stream(name);
    if (entry == nullptr) return fail("the compound file has no stream " + std::string(name));
    if (entry->size > bytes_.size()) return truncated();
    if (entry->size < mini_cutoff_) return read_mini_chain(entry->start, entry->size);
    return read_chain(entry->start, entry->size);
}

}  // namespace zv::spreadsheet
