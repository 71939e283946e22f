#pragma once
// One answer as bytes on the wire, so that two servers can be checked to send the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bare_beast_server.h"
#include "util/result.h"

namespace zv::bench {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Sends one keep-alive GET to the loopback port and returns the answer's bytes exactly.
[[nodiscard]] Result<std::string> fetch_raw_answer(std::uint16_t port, const std::string& target,
                                                   const HeaderList& headers);

// The status, headers in their order, and body of one answer's bytes.
[[nodiscard]] Result<FixedAnswer> parse_answer(std::string_view raw);

}  // namespace zv::bench
