/*
 * Splits a chunked byte stream into records and hands each one to the sink as soon as it is
 * complete. Bytes of an unfinished record wait in pending_ for the next feed, and finish, called
 * after the last chunk, reports any that are left over.
 */
#include "services/spreadsheet/biff12_records.h"

#include <optional>

#include "services/spreadsheet/text_codec.h"

namespace zv::services::spreadsheet {

namespace {

// No record of a sheet or string table comes near this; larger is a damaged file.
constexpr std::uint32_t kMaxRecordBytes = 4u * 1024 * 1024;
constexpr std::uint32_t kMaxWideStringUnits = 1u << 20;

// A variable-length number of at most `max_bytes` bytes; nullopt when the data ends first.
std::optional<std::uint32_t> read_varint(std::string_view data, std::size_t& pos, int max_bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < max_bytes; ++i) {
        if (pos >= data.size()) return std::nullopt;
        auto const b = static_cast<unsigned char>(data[pos++]);
        // The lowest seven bits come first: 0x81 0x02 gives 1 + (2 << 7) = 257.
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return value;
    }
    return value;
}

}  // namespace

Status Biff12Parser::feed(std::string_view chunk) {
    pending_.append(chunk);
    std::string_view const data(pending_);
    std::size_t pos = 0;
    for (;;) {
        // Parsing moves a copy, so when the data runs short pos still marks the record's start and
        // the next feed reads its header again.
        std::size_t cursor = pos;
        auto const type = read_varint(data, cursor, 2);
        if (!type) break;
        auto const size = read_varint(data, cursor, 4);
        if (!size) break;
        if (*size > kMaxRecordBytes)
            return fail("record of " + std::to_string(*size) + " bytes is too large");
        if (data.size() - cursor < *size) break;
        // The record's data points into pending_, so a sink must copy what it wants to keep after
        // it returns.
        auto status = sink_(Biff12Record{*type, data.substr(cursor, *size)});
        if (!status) return status;
        pos = cursor + *size;
    }
    pending_.erase(0, pos);
    return {};
}

Status Biff12Parser::finish() const {
    if (!pending_.empty()) return fail("the record stream ends inside a record");
    return {};
}

std::string read_wide_string(ByteReader& reader) {
    auto const units = reader.u32();
    // Checked before any bytes are taken, so a damaged count is not used as a length.
    if (units > kMaxWideStringUnits) {
        reader.fail();
        return {};
    }
    return utf16le_to_utf8(reader.take(std::size_t{units} * 2));
}

}  // namespace zv::services::spreadsheet
