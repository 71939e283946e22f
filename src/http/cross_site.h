#pragma once
// Requests that a browser sends on behalf of another site: a state-changing request whose
// Origin names another host, or any request under a host name that is not this machine's
// (a DNS name rebound to a local address).

#include <string>
#include <string_view>

#include "http/request.h"

namespace zv::http {

// The machine's own host name, lower-cased, read once.
[[nodiscard]] const std::string& machine_host_name();

// `own_host_name` is the lower-cased host name; tests pass their own.
[[nodiscard]] bool is_cross_site_request(const Request& request, std::string_view own_host_name);

}  // namespace zv::http
