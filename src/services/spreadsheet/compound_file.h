#pragma once
// A compound file (the container of xls workbooks): sectors chained through an allocation
// table, a directory of storages and streams, small streams kept in a mini stream.
// Every chain is checked against the file's size and for loops.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace zv::services::spreadsheet {

inline constexpr std::string_view kCompoundFileSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

class CompoundFile {
public:
    // `bytes` must stay alive and unchanged as long as the object.
    [[nodiscard]] static Result<CompoundFile> open(std::string_view bytes);

    // Streams directly under the root storage; names compare without regard to ASCII case.
    [[nodiscard]] bool has_stream(std::string_view name) const;
    [[nodiscard]] Result<std::string> read_stream(std::string_view name) const;

private:
    struct Entry {
        std::string name;  // UTF-8
        std::uint8_t type = 0;
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    struct Header;  // the fields of the file header that locate everything else

    explicit CompoundFile(std::string_view bytes) : bytes_(bytes) {}
    [[nodiscard]] Status load();
    [[nodiscard]] Result<Header> read_header();
    [[nodiscard]] Status read_allocation_table(const Header& header);
    [[nodiscard]] Status read_directory(const Header& header);
    [[nodiscard]] Status read_mini_stream(const Header& header);
    [[nodiscard]] static Entry read_entry(std::string_view raw, std::uint16_t major);
    [[nodiscard]] Result<std::string_view> sector(std::uint32_t id) const;
    [[nodiscard]] Result<std::vector<std::uint32_t>> chain(
        std::uint32_t start, const std::vector<std::uint32_t>& table) const;
    [[nodiscard]] Result<std::string> read_chain(std::uint32_t start, std::uint64_t size) const;
    [[nodiscard]] Result<std::string> read_mini_chain(std::uint32_t start,
                                                      std::uint64_t size) const;
    void collect_root_children();
    [[nodiscard]] const Entry* find_root_stream(std::string_view name) const;

    std::string_view bytes_;
    std::uint32_t sector_size_ = 512;
    std::uint32_t mini_cutoff_ = 4096;
    std::uint32_t sector_count_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::vector<Entry> entries_;
    std::string mini_stream_;
    std::vector<std::uint32_t> root_children_;
};

}  // namespace zv::services::spreadsheet
