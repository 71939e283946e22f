// The event loop of the main thread. With the tray up, GTK dispatches on GLib's default main
// context, so the loop runs there: GLib came with the tray's libraries. Without a tray it is a
// plain queue, and GLib and its libraries are never loaded.

#include "platform/event_loop.h"

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/shared_library.h"

namespace zv::platform {

namespace {

constexpr char kGlibLibrary[] = "libglib-2.0.so.0";

// The functions of GLib the loop calls.
#define ZV_GLIB_FUNCTIONS(X)  \
    X(g_main_context_default) \
    X(g_main_context_wakeup)  \
    X(g_main_loop_new)        \
    X(g_main_loop_run)        \
    X(g_main_loop_quit)       \
    X(g_main_loop_unref)      \
    X(g_source_new)           \
    X(g_source_attach)        \
    X(g_source_destroy)       \
    X(g_source_unref)

struct Glib {
#define ZV_GLIB_POINTER(name) decltype(&::name) name = nullptr;
    ZV_GLIB_FUNCTIONS(ZV_GLIB_POINTER)
#undef ZV_GLIB_POINTER
};

// GLib's functions when the process has GLib loaded (the tray's libraries brought it); none
// otherwise. Looked up again at each call: the tray may come after an earlier loop.
[[nodiscard]] std::optional<Glib> loaded_glib() {
    auto const library = SharedLibrary::if_loaded(kGlibLibrary);
    if (!library) return std::nullopt;
    Glib glib;
#define ZV_GLIB_LOOKUP(name) \
    if (!library->find(#name, glib.name)) return std::nullopt;
    ZV_GLIB_FUNCTIONS(ZV_GLIB_LOOKUP)
#undef ZV_GLIB_LOOKUP
    return glib;
}

}  // namespace

struct LoopQueue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<UserEvent> events;
    bool closed = false;
    // While the loop runs on GLib: what wakes it; null otherwise.
    decltype(&::g_main_context_wakeup) wakeup = nullptr;
    GMainContext* context = nullptr;  // the default context; not owned

    [[nodiscard]] bool has_events() {
        std::lock_guard lock(mutex);
        return !events.empty();
    }
    [[nodiscard]] std::deque<UserEvent> take_all() {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
    // Waits until an event is there, then takes them all.
    [[nodiscard]] std::deque<UserEvent> wait_and_take_all() {
        std::unique_lock lock(mutex);
        posted.wait(lock, [this] { return !events.empty(); });
        return std::exchange(events, {});
    }
    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        events.clear();
        wakeup = nullptr;
    }
};

bool EventLoopProxy::post(UserEvent event) const {
    decltype(&::g_main_context_wakeup) wakeup = nullptr;
    GMainContext* context = nullptr;
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->closed) return false;
        queue_->events.push_back(std::move(event));
        wakeup = queue_->wakeup;
        context = queue_->context;
    }
    queue_->posted.notify_one();
    if (wakeup) wakeup(context);
    return true;
}

namespace {

using Handler = std::function<void(const LoopEvent&, LoopTarget&)>;

class QueueLoopTarget : public LoopTarget {
public:
    // The loop sleeps until an event is posted; there is nothing to switch.
    void wait_for_events() override {}
    void exit() override { exit_requested_ = true; }
    [[nodiscard]] bool exit_requested() const { return exit_requested_; }

private:
    bool exit_requested_ = false;
};

class GlibLoopTarget final : public QueueLoopTarget {
public:
    GlibLoopTarget(const Glib& glib, GMainLoop* loop) : glib_(glib), loop_(loop) {}
    void exit() override {
        QueueLoopTarget::exit();
        glib_.g_main_loop_quit(loop_);
    }

private:
    const Glib& glib_;
    GMainLoop* loop_;
};

// Hands a batch of events to the handler; once an end was asked for, nothing but the closing
// event is delivered.
void deliver(std::deque<UserEvent> events, const Handler& handler, QueueLoopTarget& target) {
    for (auto& event : events) {
        if (target.exit_requested()) break;
        handler(LoopEvent{std::move(event)}, target);
    }
}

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
    deliver(self->queue->take_all(), *self->handler, *self->target);
    return G_SOURCE_CONTINUE;
}

GSourceFuncs queue_source_funcs = {queue_prepare, queue_check, queue_dispatch,
                                   nullptr,       nullptr,     nullptr};

void run_on_glib(const Glib& glib, LoopQueue& queue, const Handler& handler) {
    GMainContext* const context = glib.g_main_context_default();
    GMainLoop* loop = glib.g_main_loop_new(context, FALSE);
    GlibLoopTarget target(glib, loop);

    GSource* source = glib.g_source_new(&queue_source_funcs, sizeof(QueueSource));
    auto* queue_source = reinterpret_cast<QueueSource*>(source);
    queue_source->queue = &queue;
    queue_source->handler = &handler;
    queue_source->target = &target;
    glib.g_source_attach(source, context);
    {
        std::lock_guard lock(queue.mutex);
        queue.context = context;
        queue.wakeup = glib.g_main_context_wakeup;
    }

    glib.g_main_loop_run(loop);

    queue.close();
    glib.g_source_destroy(source);
    glib.g_source_unref(source);
    glib.g_main_loop_unref(loop);
    handler(LoopEvent{LoopExiting{}}, target);
}

void run_on_queue(LoopQueue& queue, const Handler& handler) {
    QueueLoopTarget target;
    while (!target.exit_requested()) deliver(queue.wait_and_take_all(), handler, target);
    queue.close();
    handler(LoopEvent{LoopExiting{}}, target);
}

}  // namespace

EventLoop::EventLoop() : queue_(std::make_shared<LoopQueue>()) {}

EventLoop::~EventLoop() {
    queue_->close();
}

EventLoopProxy EventLoop::proxy() const {
    return EventLoopProxy(queue_);
}

void EventLoop::run(const Handler& handler) {
    if (auto const glib = loaded_glib()) {
        run_on_glib(*glib, *queue_, handler);
    } else {
        run_on_queue(*queue_, handler);
    }
}

}  // namespace zv::platform
