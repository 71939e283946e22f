/*
 * Reservations are booked in one counter under a mutex; a request that does not fit waits on a
 * condition variable, which each release signals.
 */
#include "util/byte_budget.h"

#include <algorithm>

namespace zv {

std::optional<ByteBudget::Reservation> ByteBudget::try_reserve(std::uint64_t bytes) {
    return reserve_within(bytes, std::chrono::milliseconds(0));
}

std::optional<ByteBudget::Reservation> ByteBudget::reserve_within(std::uint64_t bytes,
                                                                  std::chrono::milliseconds wait) {
    // With a capacity of 100, a request for 250 books 100, so it can succeed once the budget is
    // empty. The reservation keeps this reduced share, and release subtracts the same number.
    std::uint64_t const share = std::min(bytes, capacity_);
    std::unique_lock lock(mutex_);
    // `used_` never exceeds the capacity, so the subtraction cannot wrap. A wait of zero still
    // tests the condition once.
    if (!freed_.wait_for(lock, wait, [&] { return capacity_ - used_ >= share; }))
        return std::nullopt;
    used_ += share;
    return std::optional<Reservation>(std::in_place, *this, share);
}

std::uint64_t ByteBudget::in_use() const {
    std::lock_guard lock(mutex_);
    return used_;
}

void ByteBudget::release(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
    }
    // Waiters want different amounts, so waking only one could pick one that still does not fit.
    freed_.notify_all();
}

}  // namespace zv
