/*
 * Finds a string by its index from the end offsets recorded as strings are added.
 */
#pragma once
// A workbook's table of shared strings, packed into one buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::services::spreadsheet {

class SharedStrings {
public:
    void add(std::string_view text) {
        pool_.append(text);
        ends_.push_back(pool_.size());
    }
    [[nodiscard]] std::size_t size() const { return ends_.size(); }
    // The view points into pool_ and lasts until the next add at most. After adding "ab" and "c",
    // ends_ is {2, 3}, so index 1 yields the one byte from 2 to 3.
    [[nodiscard]] std::optional<std::string_view> get(std::uint64_t index) const {
        if (index >= ends_.size()) return std::nullopt;
        std::size_t const begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(pool_).substr(begin, ends_[index] - begin);
    }

private:
    std::string pool_;
    std::vector<std::size_t> ends_;
};

}  // namespace zv::services::spreadsheet
