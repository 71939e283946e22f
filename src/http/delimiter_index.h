#pragma once
// Where a byte sequence occurs in a body that arrives piece by piece: a multipart body's
// delimiters are found while it is read, each piece while the next one is on its way, so
// that the reader need not go through megabytes again once the whole body is in.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv::http {

// The first occurrence of `needle` in `text` at or after `from`; npos when there is none.
[[nodiscard]] std::size_t find_bytes(std::string_view text, std::string_view needle,
                                     std::size_t from = 0);

class DelimiterIndex {
public:
    explicit DelimiterIndex(std::string delimiter);

    // Looks through what `body` holds beyond the bytes already looked through; `body` is the
    // same body each time, only longer.
    void scan(std::string_view body);

    // Whether every occurrence in the first `size` bytes has been found.
    [[nodiscard]] bool covers(std::size_t size) const { return scanned_ >= size; }
    [[nodiscard]] const std::string& delimiter() const { return delimiter_; }
    // The first occurrence at or after `from`, npos when there is none; valid within the
    // bytes covered.
    [[nodiscard]] std::size_t next(std::size_t from) const;

private:
    std::string delimiter_;
    std::vector<std::size_t> positions_;  // ascending
    std::size_t scanned_ = 0;
};

}  // namespace zv::http
