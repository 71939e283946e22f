#pragma once
// The memory that image work in flight may hold across all requests. A crop reserves what it
// will need from the image's header before it allocates anything, and waits a bounded time
// for others to finish when the budget is taken.

#include <chrono>
#include <cstdint>

#include "util/byte_budget.h"
#include "util/result.h"

namespace zv::services::seal_image {

class PixelBudget {
public:
    using Reservation = ByteBudget::Reservation;

    PixelBudget(std::uint64_t capacity, std::chrono::milliseconds wait)
        : bytes_(capacity), wait_(wait) {}

    // Waits until `bytes` are free (a request above the capacity waits for the whole
    // budget); the error text once the wait is over.
    [[nodiscard]] Result<Reservation> reserve(std::uint64_t bytes);

    [[nodiscard]] std::uint64_t in_use() const { return bytes_.in_use(); }

    // The budget of the crop route: 1 GiB, a wait of at most 20 s.
    [[nodiscard]] static PixelBudget& shared();

private:
    ByteBudget bytes_;
    std::chrono::milliseconds const wait_;
};

}  // namespace zv::services::seal_image
