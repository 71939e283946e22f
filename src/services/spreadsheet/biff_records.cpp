/*
 * Walks a workbook stream record by record and reads typed values out of each. BiffStream::next
 * gathers a record with the CONTINUE records behind it, and BiffReader treats those pieces as a
 * list of fragments with one position moving through them. Nothing is copied until text is
 * produced: records and readers hold views, so the stream's bytes must outlive both. Failure is
 * sticky in the reader, and its larger reads are built on the smaller ones, so they inherit that.
 */
#include "services/spreadsheet/biff_records.h"

#include <algorithm>
#include <bit>
#include <string>

#include "services/spreadsheet/text_codec.h"

namespace zv::services::spreadsheet {

namespace {

constexpr std::uint16_t kContinue = 0x003C;
constexpr std::size_t kRecordHeaderBytes = 4;
constexpr std::uint8_t kHighByteFlag = 0x01;
constexpr std::uint8_t kExtendedFlag = 0x04;
constexpr std::uint8_t kRichFlag = 0x08;

std::uint16_t u16_at(std::string_view s, std::size_t pos) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[pos]) |
                                      (static_cast<unsigned char>(s[pos + 1]) << 8));
}

}  // namespace

Result<std::optional<BiffRecord>> BiffStream::next() {
    auto header_at = [this](std::size_t pos) -> Result<std::pair<std::uint16_t, std::string_view>> {
        auto const past_end = [pos] {
            return fail("record at offset " + std::to_string(pos) + ": runs past the stream");
        };
        // The tests subtract from the size rather than add to pos, which cannot wrap because pos
        // never exceeds the size here.
        if (stream_.size() - pos < kRecordHeaderBytes) return past_end();
        std::uint16_t const type = u16_at(stream_, pos);
        std::size_t const size = u16_at(stream_, pos + 2);
        if (stream_.size() - pos - kRecordHeaderBytes < size) return past_end();
        return std::pair{type, stream_.substr(pos + kRecordHeaderBytes, size)};
    };
    if (pos_ >= stream_.size()) return std::optional<BiffRecord>{};
    auto first = header_at(pos_);
    if (!first) return fail(std::move(first.error()));
    // The offset is stored before pos_ moves on, so it names the header and not the data.
    BiffRecord record{first->first, pos_, first->second, {}};
    pos_ += kRecordHeaderBytes + first->second.size();
    // Fewer than four bytes left end this loop without an error; the record is still returned, and
    // the following call fails on the remainder. A CONTINUE that follows no other record is
    // returned as a record of its own.
    while (stream_.size() - pos_ >= kRecordHeaderBytes && u16_at(stream_, pos_) == kContinue) {
        auto more = header_at(pos_);
        if (!more) return fail(std::move(more.error()));
        record.continues.push_back(more->second);
        pos_ += kRecordHeaderBytes + more->second.size();
    }
    return std::optional<BiffRecord>{std::move(record)};
}

BiffReader::BiffReader(const BiffRecord& record) {
    // The record's own data goes in even when empty, so there is always a fragment for index_ to
    // refer to.
    fragments_.push_back(record.data);
    fragments_.insert(fragments_.end(), record.continues.begin(), record.continues.end());
}

bool BiffReader::next_fragment() {
    if (index_ + 1 >= fragments_.size()) return false;
    ++index_;
    pos_ = 0;
    return true;
}

std::string BiffReader::failed() {
    ok_ = false;
    return {};
}

// Empty fragments at the tail count as the end. A failed reader also reports the end, so a loop
// over at_end stops, and ok() tells the two cases apart.
bool BiffReader::at_end() const {
    if (!ok_) return true;
    if (pos_ < fragments_[index_].size()) return false;
    for (std::size_t i = index_ + 1; i < fragments_.size(); ++i)
        if (!fragments_[i].empty()) return false;
    return true;
}

std::uint8_t BiffReader::u8() {
    if (!ok_) return 0;
    // A loop rather than a single test, since a CONTINUE record may be empty and has to be stepped
    // over.
    while (pos_ >= fragments_[index_].size()) {
        if (!next_fragment()) {
            ok_ = false;
            return 0;
        }
    }
    return static_cast<std::uint8_t>(fragments_[index_][pos_++]);
}

std::uint16_t BiffReader::u16() {
    // Two statements fix the order, low byte first; within one expression the calls could run in
    // either order. Going through u8 also lets a number straddle two records.
    auto const lo = u8();
    auto const hi = u8();
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t BiffReader::u32() {
    auto const lo = u16();
    auto const hi = u16();
    return static_cast<std::uint32_t>(lo | (static_cast<std::uint32_t>(hi) << 16));
}

std::uint64_t BiffReader::u64() {
    auto const lo = u32();
    auto const hi = u32();
    return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

double BiffReader::f64() {
    return std::bit_cast<double>(u64());
}

void BiffReader::skip(std::size_t n) {
    while (ok_ && n > 0) {
        while (pos_ >= fragments_[index_].size()) {
            if (!next_fragment()) {
                ok_ = false;
                return;
            }
        }
        // Takes what the current fragment still holds, at most n, then goes on in the next. No
        // flags byte is expected at the crossing, unlike in characters.
        std::size_t const step = std::min(n, fragments_[index_].size() - pos_);
        pos_ += step;
        n -= step;
    }
}

std::string BiffReader::bytes(std::size_t n) {
    std::string out;
    while (ok_ && out.size() < n) {
        while (pos_ >= fragments_[index_].size())
            if (!next_fragment()) return failed();
        std::size_t const step = std::min(n - out.size(), fragments_[index_].size() - pos_);
        out.append(fragments_[index_].substr(pos_, step));
        pos_ += step;
    }
    return ok_ ? out : std::string();
}

std::string BiffReader::characters(std::size_t count, bool two_byte) {
    std::string out;
    while (ok_ && count > 0) {
        if (pos_ >= fragments_[index_].size()) {
            // Characters that go on in the next record start with a new flags byte there.
            if (!next_fragment() || fragments_[index_].empty()) return failed();
            // The flags byte uses up no character, and the width may change here. With count 5 and
            // two one-byte characters left in this record, a following flag of 0x01 makes the
            // other three take six bytes.
            two_byte = (static_cast<std::uint8_t>(fragments_[index_][pos_++]) & kHighByteFlag) != 0;
            continue;
        }
        std::size_t const width = two_byte ? 2 : 1;
        std::size_t const available = (fragments_[index_].size() - pos_) / width;
        // A single byte left over cannot hold a two-byte character, and characters are not joined
        // across records, so the read fails.
        if (available == 0) return failed();
        std::size_t const n = std::min(count, available);
        std::string_view const bytes = fragments_[index_].substr(pos_, n * width);
        out += two_byte ? utf16le_to_utf8(bytes) : latin1_to_utf8(bytes);
        pos_ += n * width;
        count -= n;
    }
    return ok_ ? out : std::string();
}

std::string BiffReader::unicode_string(bool short_count) {
    // The header fields must be read in this order: count, flags, then the run count and the
    // extended size, each present only if its flag is set.
    std::size_t const count = short_count ? u8() : u16();
    auto const flags = u8();
    std::uint16_t const runs = (flags & kRichFlag) != 0 ? u16() : 0;
    std::uint32_t const extended = (flags & kExtendedFlag) != 0 ? u32() : 0;
    if (!ok_) return {};
    auto text = characters(count, (flags & kHighByteFlag) != 0);
    // Each run takes four bytes. Runs and extended data follow the characters, so they are passed
    // over to leave the reader at the first byte after the string. If they are cut short, the text
    // is dropped too.
    skip(std::size_t{runs} * 4);
    skip(extended);
    return ok_ ? text : std::string();
}

}  // namespace zv::services::spreadsheet
