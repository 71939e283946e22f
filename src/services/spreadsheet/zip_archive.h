#pragma once
// A ZIP archive read from memory through libzip, for the XML and binary workbook packages.
// Every read is bounded: an entry that inflates past its limit is refused part-way.

#include <zip.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services::spreadsheet {

class ZipArchive {
public:
    using ChunkSink = std::function<Status(std::string_view chunk)>;

    // `bytes` must stay alive and unchanged as long as the archive.
    [[nodiscard]] static Result<ZipArchive> open(std::string_view bytes);

    // Names compare without regard to ASCII case, as package part names do.
    [[nodiscard]] bool contains(std::string_view name) const;
    [[nodiscard]] Result<std::string> read(std::string_view name, std::size_t limit) const;
    // Hands the inflated entry to `sink` chunk by chunk; the first failure ends the read.
    [[nodiscard]] Status stream(std::string_view name, std::size_t limit,
                                const ChunkSink& sink) const;

private:
    struct Closer {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };
    explicit ZipArchive(zip_t* archive) : archive_(archive) {}
    std::unique_ptr<zip_t, Closer> archive_;
};

}  // namespace zv::services::spreadsheet
