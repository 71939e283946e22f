#include "services/seal_image/seal_locks.h"

#include <iterator>

namespace zv::services::seal_image {
namespace {

// Entries of seals no longer being cropped are swept once the registry grows past this.
constexpr std::size_t kSweepAbove = 64;

}  // namespace

SealLocks::Guard SealLocks::acquire(std::int64_t seal_id) {
    std::shared_ptr<std::mutex> mutex;
    {
        std::lock_guard registry_lock(registry_mutex_);
        if (registry_.size() > kSweepAbove) {
            for (auto it = registry_.begin(); it != registry_.end();)
                it = it->second.expired() ? registry_.erase(it) : std::next(it);
        }
        auto& slot = registry_[seal_id];
        mutex = slot.lock();
        if (!mutex) {
            mutex = std::make_shared<std::mutex>();
            slot = mutex;
        }
    }
    return Guard(std::move(mutex));
}

SealLocks& SealLocks::shared() {
    static SealLocks locks;
    return locks;
}

}  // namespace zv::services::seal_image
