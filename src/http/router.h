#pragma once
// Matches a request's method and raw path against the route table: whole paths, `:name`
// segments (one segment each) and a final `*name` (the rest of the path). The path decides
// first, a fixed segment winning over a parameter in the same place; a path that does not
// take the request's method answers 405 with the methods it takes.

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
    // Found: the route's access; MethodNotAllowed: Public only when every route of the path is.
    Access access = Access::Login;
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
