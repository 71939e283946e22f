#include "services/seal_image/pixel_budget.h"

#include <algorithm>

namespace zv::services::seal_image {
namespace {

constexpr std::uint64_t kSharedCapacity = 1024ull * 1024 * 1024;
constexpr auto kSharedWait = std::chrono::seconds(20);
constexpr char kBusy[] = "同时处理的图片过多，请稍后重试";

}  // namespace

Result<PixelBudget::Reservation> PixelBudget::reserve(std::uint64_t bytes) {
    std::uint64_t const share = std::min(bytes, capacity_);
    std::unique_lock lock(mutex_);
    bool const granted = freed_.wait_for(lock, wait_, [&] { return capacity_ - used_ >= share; });
    if (!granted) return fail(kBusy);
    used_ += share;
    return Reservation(*this, share);
}

std::uint64_t PixelBudget::in_use() const {
    std::lock_guard lock(mutex_);
    return used_;
}

void PixelBudget::release(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
    }
    freed_.notify_all();
}

PixelBudget& PixelBudget::shared() {
    static PixelBudget budget(kSharedCapacity,
                              std::chrono::duration_cast<std::chrono::milliseconds>(kSharedWait));
    return budget;
}

}  // namespace zv::services::seal_image
