#pragma once
// The record stream of an xls workbook (BIFF5 and BIFF8 alike): a 16-bit type, a 16-bit size
// and the data. Longer records go on in CONTINUE records, which BIFF8's strings cross with a
// fresh flags byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace zv::services::spreadsheet {

struct BiffRecord {
    std::uint16_t type = 0;
    std::size_t offset = 0;                   // where the record's header begins in the stream
    std::string_view data;                    // the record's own data
    std::vector<std::string_view> continues;  // the data of the CONTINUE records after it
};

class BiffStream {
public:
    explicit BiffStream(std::string_view stream, std::size_t offset = 0)
        : stream_(stream), pos_(offset) {}
    // nullopt at the end of the stream; an error when a record runs past it.
    [[nodiscard]] Result<std::optional<BiffRecord>> next();

private:
    std::string_view stream_;
    std::size_t pos_;
};

// Reads across a record and its CONTINUE records as one sequence of bytes, except that BIFF8
// string characters follow their own rule for crossing into the next record. A read past the
// last byte fails the reader for good: later reads give 0 or "" and consume nothing, so a
// run of fields is read first and ok() checked once.
class BiffReader {
public:
    explicit BiffReader(const BiffRecord& record);

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] bool at_end() const;
    [[nodiscard]] std::uint8_t u8();
    [[nodiscard]] std::uint16_t u16();
    [[nodiscard]] std::uint32_t u32();
    [[nodiscard]] std::uint64_t u64();
    [[nodiscard]] double f64();
    void skip(std::size_t n);
    // The next `n` bytes as they stand (BIFF5's 8-bit strings).
    [[nodiscard]] std::string bytes(std::size_t n);
    // `count` characters, one or two bytes each as the flags say, as UTF-8.
    [[nodiscard]] std::string characters(std::size_t count, bool two_byte);
    // XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count), with any rich
    // text runs and phonetic data skipped.
    [[nodiscard]] std::string unicode_string(bool short_count);

private:
    [[nodiscard]] bool next_fragment();
    // Fails the reader; gives the value a failed read gives.
    std::string failed();
    std::vector<std::string_view> fragments_;
    std::size_t index_ = 0;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace zv::services::spreadsheet
