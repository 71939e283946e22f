#pragma once
// Matches a request's method and raw path against the route table: whole paths, `:name`
// segments (one segment each) and a final `*name` (the rest of the path). Among the paths
// that take the request's method, a fixed segment wins over a parameter in the same place.

#include <memory>
#include <string>
#include <string_view>

#include "http/request.h"
#include "http/route.h"

namespace zv::http {

struct RouteMatch {
    enum class Kind { Found, MethodNotAllowed, NotFound };
    Kind kind = Kind::NotFound;
    const Route* route = nullptr;  // Found: the route to run (a GET route for HEAD)
    PathParams params;             // Found: percent-decoded, in route order
    std::string allow;             // MethodNotAllowed: the path's methods, "GET,HEAD,POST"
};

class Router {
public:
    explicit Router(RouteTable routes);
    ~Router();
    Router(Router&&) noexcept;
    Router& operator=(Router&&) noexcept;

    // `path` is the request's path as sent (still percent-encoded, without the query).
    [[nodiscard]] RouteMatch match(std::string_view method, std::string_view path) const;

private:
    struct Node;
    RouteTable routes_;
    std::unique_ptr<Node> root_;
};

}  // namespace zv::http
