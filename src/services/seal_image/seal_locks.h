#pragma once
// One mutex per seal id, so that two crops of the same seal never interleave their file and
// row writes; crops of different seals do not wait for each other.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace zv::services::seal_image {

class SealLocks {
public:
    // A held lock; it keeps its mutex alive and releases it when dropped.
    class Guard {
    public:
        explicit Guard(std::shared_ptr<std::mutex> mutex)
            : mutex_(std::move(mutex)), lock_(*mutex_) {}

    private:
        std::shared_ptr<std::mutex> mutex_;  // declared first: outlives the lock
        std::unique_lock<std::mutex> lock_;
    };

    // Waits for and takes the lock of one seal.
    [[nodiscard]] Guard acquire(std::int64_t seal_id);

    // The registry the crop route uses.
    [[nodiscard]] static SealLocks& shared();

private:
    std::mutex registry_mutex_;
    std::map<std::int64_t, std::weak_ptr<std::mutex>> registry_;
};

}  // namespace zv::services::seal_image
