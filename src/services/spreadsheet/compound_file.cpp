/*
 * Opens a compound file held in memory and copies named streams out of it. Opening runs load(),
 * which fills the allocation table, the directory entries, the list of the root's children and the
 * mini stream; the const read methods then work from these. A read looks the name up among the
 * root's children, picks the regular or the mini sectors by the stream's size, follows the chain
 * of sector ids and joins their bytes. Ids and sizes come from the file itself, so they are
 * checked before they index a table or size a buffer.
 */
#include "services/spreadsheet/compound_file.h"

#include <algorithm>
#include <unordered_set>

#include "services/spreadsheet/byte_reader.h"
#include "services/spreadsheet/text_codec.h"
#include "util/text.h"

namespace zv::services::spreadsheet {

namespace {

constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;
constexpr std::uint32_t kMiniSectorBytes = 64;
// Ids above this are markers, not places in the file. The sector count is capped here, so sector()
// refuses each marker as out of range.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint8_t kStreamObject = 2;
constexpr std::uint8_t kRootObject = 5;
constexpr std::uint16_t kLittleEndianMark = 0xFFFE;
constexpr std::uint16_t kSmallSectorShift = 9;   // 512-byte sectors (version 3)
constexpr std::uint16_t kLargeSectorShift = 12;  // 4096-byte sectors (version 4)
constexpr std::uint16_t kVersionWithLargeSizes = 4;

// Fields of the file header, by their offset.
constexpr std::size_t kMajorVersionAt = 26;
constexpr std::size_t kByteOrderAt = 28;
constexpr std::size_t kSectorShiftAt = 30;
constexpr std::size_t kFatSectorCountAt = 44;
constexpr std::size_t kFirstDirectorySectorAt = 48;
constexpr std::size_t kMiniStreamCutoffAt = 56;
constexpr std::size_t kFirstMiniFatSectorAt = 60;
constexpr std::size_t kMiniFatSectorCountAt = 64;
constexpr std::size_t kFirstDifatSectorAt = 68;
constexpr std::size_t kHeaderDifatAt = 76;

// Fields of a directory entry, by their offset.
constexpr std::size_t kNameFieldBytes = 64;
constexpr std::size_t kNameLengthAt = 64;
constexpr std::size_t kObjectTypeAt = 66;
constexpr std::size_t kLeftSiblingAt = 68;
constexpr std::size_t kRightSiblingAt = 72;
constexpr std::size_t kChildAt = 76;
constexpr std::size_t kStartSectorAt = 116;
constexpr std::size_t kStreamSizeAt = 120;  // 32 bits, 64 from version 4 on

// A field inside a structure already known to be whole.
std::uint32_t u32_at(std::string_view b, std::size_t at) {
    // substr() throws when `at` lies past the end, and a field cut short reads as 0, so callers
    // make sure of the length first.
    ByteReader reader(b.substr(at));
    return reader.u32();
}
std::uint16_t u16_at(std::string_view b, std::size_t at) {
    ByteReader reader(b.substr(at));
    return reader.u16();
}
std::uint64_t u64_at(std::string_view b, std::size_t at) {
    ByteReader reader(b.substr(at));
    return reader.u64();
}

Failure<std::string> truncated(std::string_view where) {
    return fail("the compound file is truncated or damaged (" + std::string(where) + ")");
}

}  // namespace

// Needed only while load() runs. The view in it points into bytes_, not into a copy.
struct CompoundFile::Header {
    std::uint16_t major = 0;
    std::uint32_t fat_sectors = 0;
    std::uint32_t first_directory_sector = 0;
    std::uint32_t first_mini_fat_sector = 0;
    std::uint32_t mini_fat_sectors = 0;
    std::uint32_t first_difat_sector = 0;
    std::string_view header_difat;  // the first 109 allocation table sector ids
};

Result<CompoundFile> CompoundFile::open(std::string_view bytes) {
    CompoundFile file(bytes);
    auto status = file.load();
    if (!status) return fail(std::move(status.error()));
    return file;
}

Result<std::string_view> CompoundFile::sector(std::uint32_t id) const {
    // This check also keeps the offset below inside bytes_, so substr() cannot throw.
    if (id >= sector_count_) return truncated("sector " + std::to_string(id));
    // The header fills the room of one sector: with 512-byte sectors, id 0 starts at 512 and id 3
    // at 2048. Widening the id before adding 1 keeps the sum out of 32-bit arithmetic.
    std::size_t const offset = (std::size_t{id} + 1) * sector_size_;
    // The last sector may be short; what is missing reads as nothing.
    return bytes_.substr(offset, sector_size_);
}

// Entry n of the table holds the id that follows sector n, so the same walk serves both the
// regular and the mini table. A start equal to the end mark gives an empty list, which suits an
// empty stream.
Result<std::vector<std::uint32_t>> CompoundFile::chain(
    std::uint32_t start, const std::vector<std::uint32_t>& table) const {
    std::vector<std::uint32_t> ids;
    std::uint32_t id = start;
    while (id != kEndOfChain) {
        // A chain longer than its table loops.
        if (id >= table.size() || id > kMaxRegularSector || ids.size() >= table.size())
            return truncated("the chain from sector " + std::to_string(start));
        ids.push_back(id);
        id = table[id];
    }
    return ids;
}

Result<std::string> CompoundFile::read_chain(std::uint32_t start, std::uint64_t size) const {
    auto ids = chain(start, fat_);
    if (!ids) return fail(std::move(ids.error()));
    // Comes before reserve(), so a damaged size cannot ask for more memory than the chain's
    // sectors could fill.
    if (size > std::uint64_t{ids->size()} * sector_size_)
        return truncated("a stream longer than its sectors");
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    for (auto const id : *ids) {
        // A chain may have more sectors than the size needs; the surplus ones are not read.
        if (out.size() >= size) break;
        auto const data = sector(id);
        if (!data) return fail(std::move(data.error()));
        out.append(*data);
    }
    // The file's last sector may be short, so enough ids do not yet prove enough bytes.
    if (out.size() < size) return truncated("a stream past the end of the file");
    out.resize(static_cast<std::size_t>(size));
    return out;
}

Result<std::string> CompoundFile::read_mini_chain(std::uint32_t start, std::uint64_t size) const {
    auto ids = chain(start, mini_fat_);
    if (!ids) return fail(std::move(ids.error()));
    if (size > std::uint64_t{ids->size()} * kMiniSectorBytes)
        return truncated("a small stream longer than its sectors");
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    for (auto const id : *ids) {
        if (out.size() >= size) break;
        // Mini sectors are counted from the start of the mini stream with no header before them,
        // so id 2 starts at byte 128.
        std::size_t const offset = std::size_t{id} * kMiniSectorBytes;
        if (offset + kMiniSectorBytes > mini_stream_.size())
            return truncated("a small stream past the mini stream");
        out.append(mini_stream_, offset, kMiniSectorBytes);
    }
    // Each pass added a whole 64 bytes and the chain was long enough, so this only cuts the tail:
    // a size of 100 takes two sectors and drops 28 bytes.
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// The order matters: the header gives the sector size and count, the allocation table is needed to
// follow the directory's chain, and the root entry locates the mini stream. The first failure
// skips the remaining steps.
Status CompoundFile::load() {
    auto header = read_header();
    if (!header) return fail(std::move(header.error()));
    auto status = read_allocation_table(*header);
    if (status) status = read_directory(*header);
    if (status) status = read_mini_stream(*header);
    return status;
}

Result<CompoundFile::Header> CompoundFile::read_header() {
    if (bytes_.size() < kHeaderBytes ||
        bytes_.substr(0, kCompoundFileSignature.size()) != kCompoundFileSignature)
        return fail("not a compound file");
    std::string_view const raw = bytes_.substr(0, kHeaderBytes);
    std::uint16_t const sector_shift = u16_at(raw, kSectorShiftAt);
    if (u16_at(raw, kByteOrderAt) != kLittleEndianMark ||
        !(sector_shift == kSmallSectorShift || sector_shift == kLargeSectorShift))
        return fail("unsupported compound file header");
    sector_size_ = 1u << sector_shift;
    // Also keeps the subtraction below from wrapping. The division there rounds up: 1300 bytes in
    // 512-byte sectors leave 788 after the header, which makes 2 sectors, the last one 276 bytes
    // long.
    if (bytes_.size() <= sector_size_) return truncated("the header");
    // Sector 0 follows the header, which takes one sector's room.
    sector_count_ = static_cast<std::uint32_t>(std::min<std::size_t>(
        (bytes_.size() - sector_size_ + sector_size_ - 1) / sector_size_, kMaxRegularSector));
    mini_cutoff_ = u32_at(raw, kMiniStreamCutoffAt);
    Header header;
    header.major = u16_at(raw, kMajorVersionAt);
    header.fat_sectors = u32_at(raw, kFatSectorCountAt);
    header.first_directory_sector = u32_at(raw, kFirstDirectorySectorAt);
    header.first_mini_fat_sector = u32_at(raw, kFirstMiniFatSectorAt);
    header.mini_fat_sectors = u32_at(raw, kMiniFatSectorCountAt);
    header.first_difat_sector = u32_at(raw, kFirstDifatSectorAt);
    header.header_difat = raw.substr(kHeaderDifatAt, 4 * kHeaderDifatEntries);
    return header;
}

// The allocation table's own sectors: 109 listed in the header, the rest in a chain of DIFAT
// sectors, each ending with the id of the next.
Status CompoundFile::read_allocation_table(const Header& header) {
    // Bounds the loops and the reserve() below by the size of the file.
    if (header.fat_sectors > sector_count_) return truncated("the allocation table");
    std::vector<std::uint32_t> fat_ids;
    for (std::size_t i = 0; i < kHeaderDifatEntries && fat_ids.size() < header.fat_sectors; ++i)
        fat_ids.push_back(u32_at(header.header_difat, 4 * i));
    std::uint32_t difat = header.first_difat_sector;
    std::unordered_set<std::uint32_t> seen_difat;
    // The last id of a DIFAT sector is the link to the next one, so 512 bytes hold 128 ids, 127 of
    // them for table sectors.
    std::size_t const ids_per_difat = sector_size_ / 4 - 1;
    while (fat_ids.size() < header.fat_sectors) {
        if (!seen_difat.insert(difat).second) return truncated("the DIFAT chain loops");
        // The end mark is no valid sector id, so a DIFAT chain that stops before all table sectors
        // are listed fails here.
        auto const data = sector(difat);
        if (!data) return fail(std::move(data.error()));
        if (data->size() < sector_size_) return truncated("DIFAT sector " + std::to_string(difat));
        for (std::size_t i = 0; i < ids_per_difat && fat_ids.size() < header.fat_sectors; ++i)
            fat_ids.push_back(u32_at(*data, 4 * i));
        difat = u32_at(*data, 4 * ids_per_difat);
    }
    fat_.reserve(std::size_t{header.fat_sectors} * (sector_size_ / 4));
    // fat_ is indexed by sector id, so the table sectors must be appended in their listed order:
    // with 512-byte sectors, the second one holds entries 128 to 255.
    for (auto const id : fat_ids) {
        auto const data = sector(id);
        if (!data) return fail(std::move(data.error()));
        if (data->size() < sector_size_)
            return truncated("allocation table sector " + std::to_string(id));
        for (std::size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(u32_at(*data, 4 * i));
    }
    return {};
}

// The directory: 128-byte entries in its own chain; entry 0 is the root storage.
Status CompoundFile::read_directory(const Header& header) {
    auto directory = chain(header.first_directory_sector, fat_);
    if (!directory) return fail(std::move(directory.error()));
    for (auto const id : *directory) {
        auto const data = sector(id);
        if (!data) return fail(std::move(data.error()));
        if (data->size() < sector_size_) return truncated("directory sector " + std::to_string(id));
        // Each entry is kept, whatever its type, because sibling and child ids are positions in
        // entries_. A 512-byte sector holds 4, so id 5 is the second entry of the second sector.
        for (std::size_t at = 0; at + kDirectoryEntryBytes <= data->size();
             at += kDirectoryEntryBytes) {
            entries_.push_back(read_entry(data->substr(at, kDirectoryEntryBytes), header.major));
        }
    }
    // Later steps use entries_[0] without a check of their own and rely on this one.
    if (entries_.empty() || entries_[0].type != kRootObject) return truncated("the root entry");
    collect_root_children();
    return {};
}

CompoundFile::Entry CompoundFile::read_entry(std::string_view raw, std::uint16_t major) {
    // The name's length counts its terminating NUL.
    std::size_t const name_bytes =
        std::min<std::size_t>(u16_at(raw, kNameLengthAt), kNameFieldBytes);
    Entry entry;
    // A length of 10 leaves 8 bytes, four UTF-16 units. A length of 0 or 1 gives an empty name
    // instead of wrapping below zero.
    entry.name = utf16le_to_utf8(raw.substr(0, name_bytes >= 2 ? name_bytes - 2 : 0));
    entry.type = static_cast<std::uint8_t>(raw[kObjectTypeAt]);
    entry.left = u32_at(raw, kLeftSiblingAt);
    entry.right = u32_at(raw, kRightSiblingAt);
    entry.child = u32_at(raw, kChildAt);
    entry.start = u32_at(raw, kStartSectorAt);
    // Version 3 files may leave garbage in the high half of the size.
    entry.size =
        major >= kVersionWithLargeSizes ? u64_at(raw, kStreamSizeAt) : u32_at(raw, kStreamSizeAt);
    return entry;
}

// The root's children form a tree of siblings; a damaged tree is walked once per entry.
void CompoundFile::collect_root_children() {
    std::vector<std::uint32_t> pending{entries_[0].child};
    std::unordered_set<std::uint32_t> visited;
    while (!pending.empty()) {
        std::uint32_t const id = pending.back();
        pending.pop_back();
        // Ids outside the directory are dropped without an error, so a damaged tree still yields
        // the entries that can be reached.
        if (id == kNoStream || id >= entries_.size() || !visited.insert(id).second) continue;
        root_children_.push_back(id);
        // Only siblings are followed, not an entry's own child, so streams inside nested storages
        // are not found by name.
        pending.push_back(entries_[id].left);
        pending.push_back(entries_[id].right);
    }
}

// Small streams live in the mini stream, which the root entry holds, in 64-byte sectors
// chained through the mini allocation table.
Status CompoundFile::read_mini_stream(const Header& header) {
    // Both mini tables stay empty then, and a small stream that names a start sector fails in
    // chain().
    if (header.mini_fat_sectors == 0) return {};
    auto mini = chain(header.first_mini_fat_sector, fat_);
    if (!mini) return fail(std::move(mini.error()));
    for (auto const id : *mini) {
        auto const data = sector(id);
        if (!data) return fail(std::move(data.error()));
        // Only whole ids are taken, so a short last sector adds fewer entries and no partial one.
        for (std::size_t i = 0; i + 4 <= data->size(); i += 4)
            mini_fat_.push_back(u32_at(*data, i));
    }
    // Read through the regular table whatever its size: the mini stream cannot be stored in
    // itself, even when it is shorter than the cutoff.
    auto stream = read_chain(entries_[0].start, entries_[0].size);
    if (!stream) return fail(std::move(stream.error()));
    mini_stream_ = std::move(*stream);
    return {};
}

// The pointer leads into entries_, which does not change after load(). If two names match, the
// first in walking order is taken.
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
    // Refuses an impossible size before any chain is followed.
    if (entry->size > bytes_.size()) return truncated("stream " + std::string(name));
    // The cutoff itself counts as regular: with a cutoff of 4096, a stream of 4095 bytes is in
    // mini sectors and one of 4096 is not.
    if (entry->size < mini_cutoff_) return read_mini_chain(entry->start, entry->size);
    return read_chain(entry->start, entry->size);
}

}  // namespace zv::services::spreadsheet
