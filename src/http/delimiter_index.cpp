#include "http/delimiter_index.h"

#include <string.h>

#include <algorithm>

namespace zv::http {

std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
#if defined(__GLIBC__)
    // The C library's search skips ahead by the needle, where string_view::find stops at
    // every occurrence of the needle's first byte: twice as fast over binary data.
    void const* found =
        memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return found ? static_cast<std::size_t>(static_cast<char const*>(found) - text.data())
                 : std::string_view::npos;
#else
    return text.find(needle, from);
#endif
}

DelimiterIndex::DelimiterIndex(std::string delimiter) : delimiter_(std::move(delimiter)) {}

void DelimiterIndex::scan(std::string_view body) {
    if (body.size() <= scanned_ || delimiter_.empty()) {
        scanned_ = std::max(scanned_, body.size());
        return;
    }
    // An occurrence may begin in the bytes already looked through and end in the new ones.
    std::size_t from = scanned_ >= delimiter_.size() ? scanned_ - delimiter_.size() + 1 : 0;
    if (!positions_.empty()) from = std::max(from, positions_.back() + 1);
    while (true) {
        auto const at = find_bytes(body, delimiter_, from);
        if (at == std::string_view::npos) break;
        positions_.push_back(at);
        from = at + 1;
    }
    scanned_ = body.size();
}

std::size_t DelimiterIndex::next(std::size_t from) const {
    auto const found = std::lower_bound(positions_.begin(), positions_.end(), from);
    return found == positions_.end() ? std::string_view::npos : *found;
}

}  // namespace zv::http
