#pragma once
// One row of the route table: a method, a path pattern, the handler, who may call it and its
// body limit.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http/context.h"
#include "http/work_lane.h"

namespace zv::http {

using Handler = std::function<Reply(Context&)>;
// How long a request waits, without holding any thread, before its handler runs.
using AdmissionDelay = std::function<std::chrono::milliseconds(const Request&)>;

inline constexpr std::size_t kJsonBodyLimit = 2 * 1024 * 1024;     // 2 MiB
inline constexpr std::size_t kUploadFileLimit = 10 * 1024 * 1024;  // 10 MiB
// An upload body holds the 10 MiB file and the form's other fields.
inline constexpr std::size_t kUploadBodyLimit = kUploadFileLimit + 64 * 1024;

// Who may call a route: anyone, or (while an access password is set) a logged-in client.
enum class Access { Public, Login };

struct Route {
    std::string method;  // "GET", "POST", "PUT", "DELETE"
    std::string path;    // "/api/deals/:id/items", "/uploads/*path"
    Handler handler;
    Access access = Access::Login;
    std::size_t body_limit = kJsonBodyLimit;
    // Handlers that never block (no database, no files) run on the I/O thread itself.
    bool inline_handler = false;
    // Short reads (a record, a list, a setting) run with their guard on the I/O thread that
    // owns the connection: the trip to the worker pool and back costs more than they do.
    bool short_read = false;
    // Heavy handlers run on a lane of their own instead of the shared workers.
    std::shared_ptr<WorkLane> lane{};
    AdmissionDelay admission_delay{};
};

using RouteTable = std::vector<Route>;

}  // namespace zv::http
