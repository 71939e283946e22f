#pragma once
// A number of bytes that work in flight may hold at once, shared by everything that reserves
// from it. A reservation gives its bytes back when it is dropped.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace zv {

class ByteBudget {
public:
    class Reservation {
    public:
        Reservation(ByteBudget& budget, std::uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
        Reservation(Reservation&& other) noexcept
            : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
        Reservation& operator=(Reservation&& other) noexcept {
            if (this != &other) {
                if (budget_ != nullptr) budget_->release(bytes_);
                budget_ = std::exchange(other.budget_, nullptr);
                bytes_ = other.bytes_;
            }
            return *this;
        }
        Reservation(const Reservation&) = delete;
        ~Reservation() {
            if (budget_ != nullptr) budget_->release(bytes_);
        }

    private:
        ByteBudget* budget_;
        std::uint64_t bytes_;
    };

    explicit ByteBudget(std::uint64_t capacity) : capacity_(capacity) {}

    // `bytes` at once, or nothing; a request above the capacity asks for the whole budget.
    [[nodiscard]] std::optional<Reservation> try_reserve(std::uint64_t bytes);
    // Waits up to `wait` for `bytes` to be free.
    [[nodiscard]] std::optional<Reservation> reserve_within(std::uint64_t bytes,
                                                            std::chrono::milliseconds wait);
    [[nodiscard]] std::uint64_t in_use() const;
    [[nodiscard]] std::uint64_t capacity() const { return capacity_; }

private:
    void release(std::uint64_t bytes);

    std::uint64_t const capacity_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t used_ = 0;
};

}  // namespace zv
