#pragma once
// A few threads of their own for handlers whose work is heavy (password hashing, image work):
// their requests queue for these threads, at most `threads` run at once, and none of them
// takes a worker that the other routes need.

#include <boost/asio/thread_pool.hpp>
#include <cstddef>

namespace zv::http {

class WorkLane {
public:
    explicit WorkLane(std::size_t threads) : pool_(threads) {}
    ~WorkLane() { pool_.join(); }
    WorkLane(const WorkLane&) = delete;
    WorkLane& operator=(const WorkLane&) = delete;

    [[nodiscard]] boost::asio::thread_pool& pool() { return pool_; }

private:
    boost::asio::thread_pool pool_;
};

}  // namespace zv::http
