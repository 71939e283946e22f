#pragma once
// The record stream of the binary Office Open parts (xlsb): each record is a type and a size,
// both in a variable-length form of 7 bits per byte, followed by its data.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/spreadsheet/byte_reader.h"
#include "util/result.h"

namespace zv::services::spreadsheet {

struct Biff12Record {
    std::uint32_t type = 0;
    std::string_view data;
};

// Cuts records out of a stream that arrives in chunks of any size.
class Biff12Parser {
public:
    using RecordSink = std::function<Status(const Biff12Record&)>;
    explicit Biff12Parser(RecordSink sink) : sink_(std::move(sink)) {}

    [[nodiscard]] Status feed(std::string_view chunk);
    // Fails when the stream ends inside a record.
    [[nodiscard]] Status finish() const;

private:
    std::string pending_;
    RecordSink sink_;
};

// An XLWideString: a 32-bit count of UTF-16 units, then the units; as UTF-8. A count past
// what any cell holds fails the reader.
[[nodiscard]] std::string read_wide_string(ByteReader& reader);

}  // namespace zv::services::spreadsheet
