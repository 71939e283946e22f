/*
 * Keeps slots in a map by id under one mutex: admit inserts, leave erases, and eviction
 * unregisters a slot at once but closes its stream later, on that slot's executor. The idle flag
 * and time are atomics, so admit can compare slots without entering their executors.
 */
#include "http/connection_registry.h"

#include <boost/asio/post.hpp>

namespace zv::http {
namespace {

std::int64_t steady_now() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace

void ConnectionSlot::set_idle(bool idle) {
    // The time is stored before the flag, so a reader that sees the slot turn idle also finds the
    // time of that change.
    if (idle) idle_since_.store(steady_now());
    idle_.store(idle);
}

void ConnectionSlot::close_if_idle(const std::shared_ptr<ConnectionSlot>& self) {
    // The captured pointer keeps the slot alive after admit has erased it from the map.
    boost::asio::post(executor_, [self] {
        if (self->stream_ != nullptr && self->idle()) self->stream_->close();
    });
}

std::shared_ptr<ConnectionSlot> ConnectionRegistry::admit(boost::asio::any_io_executor executor) {
    std::lock_guard lock(mutex_);
    // A cap of 0 means no limit.
    if (cap_ != 0 && slots_.size() >= cap_) {
        std::shared_ptr<ConnectionSlot> longest;
        for (auto const& [id, slot] : slots_)
            if (slot->idle() && (!longest || slot->idle_since() < longest->idle_since()))
                longest = slot;
        if (!longest) return nullptr;
        // Ids are not reused, so a later leave for this slot erases nothing and cannot hit another
        // connection.
        slots_.erase(longest->id());
        longest->close_if_idle(longest);
    }
    auto slot = std::make_shared<ConnectionSlot>(next_id_++, std::move(executor));
    slot->set_idle(true);
    slots_.emplace(slot->id(), slot);
    return slot;
}

void ConnectionRegistry::leave(const ConnectionSlot& slot) {
    std::lock_guard lock(mutex_);
    slots_.erase(slot.id());
}

std::size_t ConnectionRegistry::size() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

}  // namespace zv::http
