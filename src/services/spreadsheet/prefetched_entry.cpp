/*
 * Runs a producer and a consumer over one bounded queue: a worker thread inflates the entry into
 * chunks_ while stream hands the chunks to the caller's sink. One mutex guards the queue and its
 * flags, and one condition variable serves both sides, so every change wakes all waiters.
 * Destroying the object cancels the worker and joins it.
 */
#include "services/spreadsheet/prefetched_entry.h"

#include <system_error>

namespace zv::services::spreadsheet {

namespace {

constexpr std::size_t kMaxWaitingChunks = 32;  // of 64 KiB each

}  // namespace

Result<std::unique_ptr<PrefetchedEntry>> PrefetchedEntry::start(std::string_view bytes,
                                                                std::string name,
                                                                std::size_t limit) {
    auto archive = ZipArchive::open(bytes);
    if (!archive) return fail(std::move(archive.error()));
    std::unique_ptr<PrefetchedEntry> entry(new PrefetchedEntry(std::move(*archive)));
    try {
        // The worker keeps a pointer to the object, which is why it is on the heap before the
        // thread starts.
        entry->worker_ =
            std::thread(&PrefetchedEntry::inflate, entry.get(), std::move(name), limit);
    } catch (const std::system_error& e) {
        return fail(std::string("cannot start inflating: ") + e.what());
    }
    return entry;
}

PrefetchedEntry::~PrefetchedEntry() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        cancelled_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void PrefetchedEntry::inflate(std::string name, std::size_t limit) {
    auto status = archive_.stream(name, limit, [this](std::string_view chunk) -> Status {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return cancelled_ || chunks_.size() < kMaxWaitingChunks; });
        if (cancelled_) return fail("cancelled");
        chunks_.emplace_back(chunk);
        changed_.notify_all();
        return {};
    });
    std::lock_guard lock(mutex_);
    if (!status) error_ = std::move(status.error());
    finished_ = true;
    changed_.notify_all();
}

Status PrefetchedEntry::stream(const ZipArchive::ChunkSink& sink) {
    for (;;) {
        std::string chunk;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !chunks_.empty() || finished_; });
            // Waiting chunks are handed out before an error is reported, so the sink gets
            // everything inflated before the failure.
            if (chunks_.empty()) {
                if (error_) return fail(*error_);
                return {};
            }
            chunk = std::move(chunks_.front());
            chunks_.pop_front();
        }
        changed_.notify_all();
        // Called without the lock, so the worker can go on inflating while the sink parses.
        auto status = sink(chunk);
        if (!status) return status;
    }
}

}  // namespace zv::services::spreadsheet
