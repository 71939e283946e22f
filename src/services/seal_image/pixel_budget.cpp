#include "services/seal_image/pixel_budget.h"

namespace zv::services::seal_image {
namespace {

constexpr std::uint64_t kSharedCapacity = 1024ull * 1024 * 1024;
constexpr auto kSharedWait = std::chrono::seconds(20);
constexpr char kBusy[] = "同时处理的图片过多，请稍后重试";

}  // namespace

Result<PixelBudget::Reservation> PixelBudget::reserve(std::uint64_t bytes) {
    auto reservation = bytes_.reserve_within(bytes, wait_);
    if (!reservation) return fail(kBusy);
    return std::move(*reservation);
}

PixelBudget& PixelBudget::shared() {
    static PixelBudget budget(kSharedCapacity,
                              std::chrono::duration_cast<std::chrono::milliseconds>(kSharedWait));
    return budget;
}

}  // namespace zv::services::seal_image
