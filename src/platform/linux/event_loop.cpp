// The event loop on GLib's default main context, which GTK (and so the tray) dispatches on too.
// Posted events wait in a queue of our own; a custom source hands them to the handler.

#include "platform/event_loop.h"

#include <glib.h>

#include <deque>
#include <mutex>
#include <utility>

namespace zv::platform {

struct LoopQueue {
    std::mutex mutex;
    std::deque<UserEvent> events;
    bool closed = false;
    GMainContext* context = nullptr;  // the default context; not owned

    [[nodiscard]] bool has_events() {
        std::lock_guard lock(mutex);
        return !events.empty();
    }
    [[nodiscard]] std::deque<UserEvent> take_all() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
};

bool EventLoopProxy::post(UserEvent event) const {
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->closed) return false;
        queue_->events.push_back(std::move(event));
    }
    g_main_context_wakeup(queue_->context);
    return true;
}

namespace {

using Handler = std::function<void(const LoopEvent&, LoopTarget&)>;

class GlibLoopTarget final : public LoopTarget {
public:
    explicit GlibLoopTarget(GMainLoop* loop) : loop_(loop) {}
    // GLib sleeps in poll() until a source is ready; there is nothing to switch.
    void wait_for_events() override {}
    void exit() override {
        exit_requested_ = true;
        g_main_loop_quit(loop_);
    }
    [[nodiscard]] bool exit_requested() const { return exit_requested_; }

private:
    GMainLoop* loop_;
    bool exit_requested_ = false;
};

struct QueueSource {
    GSource base;  // must come first: GLib allocates the whole struct
    LoopQueue* queue;
    const Handler* handler;
    GlibLoopTarget* target;
};

gboolean queue_prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<QueueSource*>(source)->queue->has_events();
}

gboolean queue_check(GSource* source) {
    return reinterpret_cast<QueueSource*>(source)->queue->has_events();
}

gboolean queue_dispatch(GSource* source, GSourceFunc, gpointer) {
    auto* self = reinterpret_cast<QueueSource*>(source);
    for (auto& event : self->queue->take_all()) {
        // Once an end was asked for, nothing but the closing event is delivered.
        if (self->target->exit_requested()) break;
        (*self->handler)(LoopEvent{std::move(event)}, *self->target);
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs queue_source_funcs = {queue_prepare, queue_check, queue_dispatch,
                                   nullptr,       nullptr,     nullptr};

}  // namespace

EventLoop::EventLoop() : queue_(std::make_shared<LoopQueue>()) {
    queue_->context = g_main_context_default();
}

EventLoop::~EventLoop() {
    std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->events.clear();
}

EventLoopProxy EventLoop::proxy() const {
    return EventLoopProxy(queue_);
}

void EventLoop::run(const Handler& handler) {
    GMainLoop* loop = g_main_loop_new(queue_->context, FALSE);
    GlibLoopTarget target(loop);

    GSource* source = g_source_new(&queue_source_funcs, sizeof(QueueSource));
    auto* queue_source = reinterpret_cast<QueueSource*>(source);
    queue_source->queue = queue_.get();
    queue_source->handler = &handler;
    queue_source->target = &target;
    g_source_attach(source, queue_->context);

    g_main_loop_run(loop);

    {
        std::lock_guard lock(queue_->mutex);
        queue_->closed = true;
        queue_->events.clear();
    }
    g_source_destroy(source);
    g_source_unref(source);
    g_main_loop_unref(loop);

    handler(LoopEvent{LoopExiting{}}, target);
}

}  // namespace zv::platform
