#pragma once
// Load from wrk (keep-alive connections, fixed duration) and the figures it prints.

#include <cstdint>
#include <string>
#include <string_view>

#include "raw_answer.h"
#include "util/result.h"

namespace zv::bench {

struct WrkLoad {
    std::uint16_t port = 0;
    std::string target;  // "/api/health"
    HeaderList headers;
    unsigned connections = 32;
    unsigned threads = 4;
    unsigned seconds = 3;
};

struct WrkFigures {
    double requests_per_second = 0;
    std::uint64_t requests = 0;
    std::uint64_t non_success = 0;    // answers outside 2xx and 3xx
    std::uint64_t socket_errors = 0;  // connect, read, write and timeout errors together
};

// Runs wrk against 127.0.0.1 and waits for it; fails when wrk cannot run or prints no rate.
[[nodiscard]] Result<WrkFigures> run_wrk(const WrkLoad& load);

// The figures of wrk's printed summary.
[[nodiscard]] Result<WrkFigures> parse_wrk_output(std::string_view output);

}  // namespace zv::bench
