#pragma once
// A few threads of their own for handlers whose work is heavy (password hashing, image work):
// their requests queue for these threads, at most `threads` run at once, and none of them
// takes a worker that the other routes need. The threads start with the lane's first request,
// not with the server: most runs never crop a seal, and none waits for them at start.

#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <memory>
#include <mutex>

namespace zv::http {

class WorkLane {
public:
    explicit WorkLane(std::size_t threads) : threads_(threads) {}
    ~WorkLane() { join(); }
    WorkLane(const WorkLane&) = delete;
    WorkLane& operator=(const WorkLane&) = delete;

    [[nodiscard]] boost::asio::thread_pool& pool() {
        std::lock_guard lock(mutex_);
        if (!pool_) pool_ = std::make_unique<boost::asio::thread_pool>(threads_);
        return *pool_;
    }

    // Lets the jobs in flight finish and ends the threads; nothing to do for a lane never used.
    void join() {
        boost::asio::thread_pool* started = nullptr;
        {
            std::lock_guard lock(mutex_);
            started = pool_.get();
        }
        if (started) started->join();
    }

private:
    std::size_t threads_;
    std::mutex mutex_;
    std::unique_ptr<boost::asio::thread_pool> pool_;
};

}  // namespace zv::http
