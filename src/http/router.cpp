/*
 * Compiles the route table into a tree keyed by path segment and matches requests against it. The
 * constructor adds one node per pattern segment and records each route, by method and table index,
 * at its last node. A match first finds a node by path alone, collecting raw captures on the way,
 * and then picks the route by method. Only afterwards are captures paired with names and
 * percent-decoded. Results point into the route table, so the router must outlive them.
 */
#include "http/router.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "util/text.h"

namespace zv::http {

namespace {

// The parts of a path after its leading "/": "/a/b" gives "a", "b"; "/" gives one empty part.
std::optional<std::vector<std::string_view>> split_path(std::string_view path) {
    // A trailing slash gives a final empty segment, so "/a/" becomes "a", "" and differs from
    // "/a".
    if (!path.starts_with('/')) return std::nullopt;
    std::vector<std::string_view> segments;
    std::size_t start = 1;
    while (true) {
        auto const slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            segments.push_back(path.substr(start));
            return segments;
        }
        segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

// Parameter names are not kept here: "/a/:id" and "/a/:name" share one node, and each route's own
// pattern supplies the names later.
struct Router::Node {
    std::map<std::string, std::unique_ptr<Node>, std::less<>> fixed;
    std::unique_ptr<Node> param;
    std::unique_ptr<Node> tail;
    // The routes that end here, in table order: (method, index into the table).
    std::vector<std::pair<std::string, std::size_t>> methods;
};

Router::Router(RouteTable routes) : routes_(std::move(routes)), root_(std::make_unique<Node>()) {
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        auto segments = split_path(routes_[i].path);
        // A pattern without a leading "/" is left out of the tree and can never match.
        if (!segments) continue;
        Node* node = root_.get();
        for (std::size_t s = 0; s < segments->size(); ++s) {
            std::string_view const seg = (*segments)[s];
            std::unique_ptr<Node>* next = nullptr;
            if (seg.starts_with(':')) {
                next = &node->param;
            } else if (seg.starts_with('*')) {
                next = &node->tail;  // the rest of the pattern is ignored: a tail ends it
                s = segments->size();
            } else {
                auto it = node->fixed.find(seg);
                if (it == node->fixed.end())
                    it = node->fixed.emplace(std::string(seg), nullptr).first;
                next = &it->second;
            }
            if (!*next) *next = std::make_unique<Node>();
            node = next->get();
        }
        // For the same method at the same node, the route earlier in the table wins.
        bool const duplicate =
            std::any_of(node->methods.begin(), node->methods.end(),
                        [&](auto const& m) { return m.first == routes_[i].method; });
        if (!duplicate) node->methods.emplace_back(routes_[i].method, i);
    }
}

// These are defined here because destroying or moving the unique_ptr needs Node to be a complete
// type.
Router::~Router() = default;
Router::Router(Router&&) noexcept = default;
Router& Router::operator=(Router&&) noexcept = default;

namespace {

// Depth-first over the segments, a fixed child before a parameter before a tail, so that
// a fixed segment wins but a dead end (a path no route ends at) still falls back to the
// parameter. The first node that `accept` takes is the match.
template <class NodeT, class Accept>
const NodeT* find_node(const NodeT& node, const std::vector<std::string_view>& segments,
                       std::size_t index, std::string_view path,
                       std::vector<std::string_view>& captures, const Accept& accept) {
    if (index == segments.size()) return accept(node) ? &node : nullptr;
    std::string_view const seg = segments[index];
    if (auto it = node.fixed.find(seg); it != node.fixed.end()) {
        if (auto found = find_node(*it->second, segments, index + 1, path, captures, accept))
            return found;
    }
    // An empty segment never fills a parameter: "/api/deals//items" does not match
    // "/api/deals/:id/items".
    if (node.param && !seg.empty()) {
        captures.push_back(seg);
        if (auto found = find_node(*node.param, segments, index + 1, path, captures, accept))
            return found;
        // Undo the capture of a dead end, or later values would be paired with the wrong names.
        captures.pop_back();
    }
    if (node.tail && accept(*node.tail)) {
        // Each segment is a view into `path`, so the pointer difference is its offset: in
        // "/uploads/a/b.png" the segment "a" starts at 9 and the tail captures "a/b.png". For
        // "/uploads/" the rest is empty and the tail does not match.
        auto const offset = static_cast<std::size_t>(seg.data() - path.data());
        std::string_view const rest = path.substr(offset);
        if (!rest.empty()) {
            captures.push_back(rest);
            return node.tail.get();
        }
    }
    return nullptr;
}

// The parameter names of a pattern, in order.
std::vector<std::string> param_names(std::string_view pattern) {
    std::vector<std::string> names;
    auto segments = split_path(pattern);
    if (!segments) return names;
    for (auto seg : *segments) {
        if (seg.starts_with(':') || seg.starts_with('*')) names.emplace_back(seg.substr(1));
        if (seg.starts_with('*')) break;
    }
    return names;
}

}  // namespace

RouteMatch Router::match(std::string_view method, std::string_view path) const {
    RouteMatch result;
    auto segments = split_path(path);
    if (!segments) return result;

    std::vector<std::string_view> captures;
    // Any node with a route is accepted, whatever its method. With GET /a/new and POST /a/:id, a
    // POST to /a/new stops at the fixed node and answers 405.
    const Node* node = find_node(*root_, *segments, 0, path, captures,
                                 [](const Node& n) { return !n.methods.empty(); });
    if (node == nullptr) return result;

    auto route_for = [&](std::string_view m) -> const Route* {
        for (auto const& [route_method, index] : node->methods)
            if (route_method == m) return &routes_[index];
        return nullptr;
    };
    const Route* route = route_for(method);
    // HEAD uses the GET route only when the path has no HEAD route of its own.
    if (route == nullptr && method == "HEAD") route = route_for("GET");

    // The path exists but not for this method: a DELETE on a path with GET and POST routes yields
    // "GET,HEAD,POST". HEAD is added after GET unless it has its own route, which would list it
    // twice.
    if (route == nullptr) {
        result.kind = RouteMatch::Kind::MethodNotAllowed;
        bool const has_head = route_for("HEAD") != nullptr;
        bool all_public = true;
        for (auto const& [route_method, index] : node->methods) {
            if (!result.allow.empty()) result.allow += ',';
            result.allow += route_method;
            if (route_method == "GET" && !has_head) result.allow += ",HEAD";
            all_public = all_public && routes_[index].access == Access::Public;
        }
        result.access = all_public ? Access::Public : Access::Login;
        return result;
    }

    result.kind = RouteMatch::Kind::Found;
    result.route = route;
    result.access = route->access;
    auto const names = param_names(route->path);
    // Decoding after the split keeps an encoded slash inside its value: "a%2Fb" is one parameter,
    // "a/b".
    for (std::size_t i = 0; i < captures.size() && i < names.size(); ++i)
        result.params.emplace_back(names[i], percent_decode(captures[i]));
    return result;
}

}  // namespace zv::http
