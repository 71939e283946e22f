#pragma once
// A ZIP entry inflated ahead on a thread of its own, through its own handle on the archive's
// bytes, so that inflating a sheet overlaps with reading the parts before it and with parsing
// the sheet itself. At most a few chunks wait at any time.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "services/spreadsheet/zip_archive.h"

namespace zv::services::spreadsheet {

class PrefetchedEntry {
public:
    // `bytes` must stay alive and unchanged as long as the object.
    [[nodiscard]] static Result<std::unique_ptr<PrefetchedEntry>> start(std::string_view bytes,
                                                                        std::string name,
                                                                        std::size_t limit);
    PrefetchedEntry(const PrefetchedEntry&) = delete;
    PrefetchedEntry& operator=(const PrefetchedEntry&) = delete;
    ~PrefetchedEntry();

    // Hands every chunk to `sink` in order; the entry's own failure or the sink's ends it.
    [[nodiscard]] Status stream(const ZipArchive::ChunkSink& sink);

private:
    explicit PrefetchedEntry(ZipArchive archive) : archive_(std::move(archive)) {}
    void inflate(std::string name, std::size_t limit);

    ZipArchive archive_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> chunks_;
    bool finished_ = false;
    bool cancelled_ = false;
    std::optional<std::string> error_;
    std::thread worker_;
};

}  // namespace zv::services::spreadsheet
