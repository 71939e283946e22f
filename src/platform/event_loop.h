#pragma once
// The window-system event loop of the main thread and the proxy other threads post through.

#include <functional>
#include <memory>
#include <variant>

#include "platform/user_event.h"

namespace zv::platform {

struct LoopQueue;  // the implementation's shared queue

// Thread-safe; copies share one queue. Posting after the loop ended fails.
class EventLoopProxy {
public:
    explicit EventLoopProxy(std::shared_ptr<LoopQueue> queue) : queue_(std::move(queue)) {}
    [[nodiscard]] bool post(UserEvent event) const;

private:
    std::shared_ptr<LoopQueue> queue_;
};

// Delivered once after an end was asked for, before run() returns.
struct LoopExiting {};
using LoopEvent = std::variant<UserEvent, LoopExiting>;

// What the handler may ask of the loop.
class LoopTarget {
public:
    virtual ~LoopTarget() = default;
    virtual void wait_for_events() = 0;  // no polling, no timer
    virtual void exit() = 0;
};

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    [[nodiscard]] EventLoopProxy proxy() const;
    // Runs until the handler calls exit(); delivers LoopExiting last.
    void run(const std::function<void(const LoopEvent&, LoopTarget&)>& handler);

private:
    std::shared_ptr<LoopQueue> queue_;
};

}  // namespace zv::platform
