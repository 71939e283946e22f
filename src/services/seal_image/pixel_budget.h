#pragma once
// The memory that image work in flight may hold across all requests. A crop reserves what it
// will need from the image's header before it allocates anything, and waits a bounded time
// for others to finish when the budget is taken.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "util/result.h"

namespace zv::services::seal_image {

class PixelBudget {
public:
    // A share of the budget, given back when dropped.
    class Reservation {
    public:
        Reservation(PixelBudget& budget, std::uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
        Reservation(Reservation&& other) noexcept
            : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
        Reservation& operator=(Reservation&&) = delete;
        Reservation(const Reservation&) = delete;
        ~Reservation() {
            if (budget_ != nullptr) budget_->release(bytes_);
        }

    private:
        PixelBudget* budget_;
        std::uint64_t bytes_;
    };

    PixelBudget(std::uint64_t capacity, std::chrono::milliseconds wait)
        : capacity_(capacity), wait_(wait) {}

    // Waits until `bytes` are free (a request above the capacity waits for the whole
    // budget); the error text once the wait is over.
    [[nodiscard]] Result<Reservation> reserve(std::uint64_t bytes);

    [[nodiscard]] std::uint64_t in_use() const;

    // The budget of the crop route: 1 GiB, a wait of at most 20 s.
    [[nodiscard]] static PixelBudget& shared();

private:
    void release(std::uint64_t bytes);

    std::uint64_t const capacity_;
    std::chrono::milliseconds const wait_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t used_ = 0;
};

}  // namespace zv::services::seal_image
