#pragma once
// Serving one accepted connection: requests one after another (keep-alive), each read
// header first so that the route decides how much body it may send.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include "http/connection_registry.h"
#include "http/router.h"
#include "http/server.h"
#include "util/byte_budget.h"

namespace zv::http {

// What every connection shares; owned by the server and outliving every connection.
struct ServingContext {
    const ServerOptions& options;
    const Router& router;
    boost::asio::thread_pool& workers;  // handlers that may block run here
    ConnectionRegistry& connections;
    ByteBudget& bodies;  // request bodies in flight, all connections together
};

// `slot` is the connection's place in serving.connections, left when the connection ends.
[[nodiscard]] boost::asio::awaitable<void> serve_connection(const ServingContext& serving,
                                                            boost::asio::ip::tcp::socket socket,
                                                            std::shared_ptr<ConnectionSlot> slot);

}  // namespace zv::http
