#include "http/connection.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "http/delimiter_index.h"
#include "http/multipart.h"

namespace zv::http {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;

constexpr std::uint32_t kHeaderLimit = 32 * 1024;
constexpr auto kHeaderTimeout = std::chrono::seconds(30);  // also how long an idle connection stays
constexpr auto kBodyTimeout = std::chrono::seconds(120);
constexpr auto kWriteTimeout = std::chrono::seconds(60);
// After an early answer the client may still be sending its body; reading it for a short
// while before closing keeps the system from resetting the connection under the answer.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kLingerLimit = 32 * 1024 * 1024;
constexpr std::size_t kLingerChunk = 16 * 1024;

constexpr unsigned kPayloadTooLarge = 413;
constexpr unsigned kHeaderTooLarge = 431;
constexpr char kBodyTooLarge[] = "Failed to buffer the request body: length limit exceeded";
constexpr unsigned kServiceUnavailable = 503;
constexpr char kBodiesInFlight[] =
    "Failed to buffer the request body: too many bodies in flight, try again later";
// A body that does not fit the shared budget looks for room this often.
constexpr auto kBodyBudgetPoll = std::chrono::milliseconds(20);
constexpr char kUnexpectedFailure[] = "处理请求失败";

constexpr auto kNoThrow = net::as_tuple(net::use_awaitable);

// Bodies are read in pieces this large (the buffer otherwise grows from 512 bytes and a large
// upload takes thousands of reads); the buffer is given back once the body is in.
constexpr std::size_t kBodyReadBytes = 64 * 1024;
constexpr std::size_t kKeptBufferBytes = 8 * 1024;

using HeaderParser = bhttp::request_parser<bhttp::empty_body>;
using BodyParser = bhttp::request_parser<bhttp::string_body>;

// What happens to the connection after one exchange.
enum class Next { KeepAlive, Close, LingerClose };

struct Exchange {
    unsigned version = 11;
    bool keep_alive = false;
    bool is_head = false;
    bool expects_continue = false;
};

struct Target {
    std::string path;
    std::string query;
};

// Origin form ("/a?b"), absolute form ("http://host/a?b") or "*"; nullopt for anything else.
std::optional<Target> split_target(std::string_view target) {
    if (target == "*") return Target{"*", ""};
    if (!target.starts_with('/')) {
        auto const scheme_end = target.find("://");
        std::string_view const scheme = scheme_end == std::string_view::npos
                                            ? std::string_view()
                                            : target.substr(0, scheme_end);
        if (!beast::iequals(scheme, "http") && !beast::iequals(scheme, "https"))
            return std::nullopt;
        std::string_view const rest = target.substr(scheme_end + 3);
        auto const path_start = rest.find_first_of("/?");
        if (path_start == std::string_view::npos) return Target{"/", ""};
        target = rest.substr(path_start);
        if (target.starts_with('?')) return Target{"/", std::string(target.substr(1))};
    }
    auto const question = target.find('?');
    if (question == std::string_view::npos) return Target{std::string(target), ""};
    return Target{std::string(target.substr(0, question)),
                  std::string(target.substr(question + 1))};
}

// A request names one host: with two, the host checks and the handler could each read
// another one.
bool has_one_host_at_most(const HeaderParser::value_type& head) {
    return head.count(bhttp::field::host) <= 1;
}

std::optional<Request> to_request(const HeaderParser::value_type& head) {
    if (!has_one_host_at_most(head)) return std::nullopt;
    auto target = split_target(head.target());
    if (!target) return std::nullopt;
    Request request;
    request.method = std::string(head.method_string());
    request.path = std::move(target->path);
    request.query = std::move(target->query);
    for (auto const& field : head)
        request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return request;
}

// A header written from data must not end the header block early.
std::string header_safe(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

bool is_protocol_error(const beast::error_code& ec) {
    return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category();
}

Response unexpected_failure(std::string_view what) {
    return error_response(step_failed(kUnexpectedFailure, what));
}

// Handlers and the guard report failures as values; anything thrown past them ends here.
template <class F>
auto last_resort(F&& f) noexcept -> std::invoke_result_t<F&> {
    try {
        return f();
    } catch (const std::exception& e) {
        return unexpected_failure(e.what());
    } catch (...) {
        return unexpected_failure("unknown exception");
    }
}

// The peer's address as text, "" when the socket cannot tell.
std::string peer_of(const net::ip::tcp::socket& socket) {
    beast::error_code ec;
    auto const endpoint = socket.remote_endpoint(ec);
    return ec ? std::string() : endpoint.address().to_string();
}

// A multipart body is looked through for its delimiters while it arrives.
std::optional<DelimiterIndex> delimiter_index_for(const Request& request) {
    auto const boundary = multipart_boundary(request.header("Content-Type"));
    if (!boundary) return std::nullopt;
    return DelimiterIndex(multipart_delimiter(*boundary));
}

// Runs `f` on the worker pool and resumes the caller on its own connection as soon as `f`
// returns. (A co_spawn onto the pool would queue its completion behind the pool's waiting
// jobs: under a burst of long jobs on a lane, an answer that is ready waits for all of them.)
template <class F>
net::awaitable<std::invoke_result_t<F&>> on_worker(net::thread_pool& pool, F& f) {
    using R = std::invoke_result_t<F&>;
    auto initiate = [&pool, &f](auto handler) {
        auto resume_on = net::prefer(net::get_associated_executor(handler),
                                     net::execution::outstanding_work.tracked);
        net::post(pool,
                  [&f, handler = std::move(handler), resume_on = std::move(resume_on)]() mutable {
                      std::exception_ptr error;
                      R result{};
                      try {
                          result = f();
                      } catch (...) {
                          error = std::current_exception();
                      }
                      net::post(resume_on, [handler = std::move(handler), error,
                                            result = std::move(result)]() mutable {
                          std::move(handler)(error, std::move(result));
                      });
                  });
    };
    co_return co_await net::async_initiate<decltype(net::use_awaitable),
                                           void(std::exception_ptr, R)>(initiate,
                                                                        net::use_awaitable);
}

class Session {
public:
    Session(const ServingContext& serving, net::ip::tcp::socket socket,
            std::shared_ptr<ConnectionSlot> slot)
        : serving_(serving),
          peer_(peer_of(socket)),
          stream_(std::move(socket)),
          slot_(std::move(slot)) {
        slot_->attach(&stream_);
    }
    ~Session() {
        slot_->detach();
        serving_.connections.leave(*slot_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    net::awaitable<void> run() {
        while (true) {
            Next const next = co_await serve_one();
            if (next == Next::KeepAlive) continue;
            if (next == Next::LingerClose) co_await linger();
            break;
        }
        beast::error_code ec;
        stream_.socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
        stream_.close();
    }

private:
    net::awaitable<Next> serve_one() {
        HeaderParser parser;
        parser.header_limit(kHeaderLimit);
        parser.body_limit(boost::none);  // the route's own limit is applied below
        stream_.expires_after(kHeaderTimeout);
        // Waiting for a request, the connection may be closed to make room for another.
        slot_->set_idle(true);
        auto [ec, n] = co_await bhttp::async_read_header(stream_, buffer_, parser, kNoThrow);
        slot_->set_idle(false);
        if (ec) co_return co_await refuse_malformed(ec);

        auto const& head = parser.get();
        Exchange ex;
        ex.version = head.version();
        ex.keep_alive = head.keep_alive();
        ex.is_head = head.method() == bhttp::verb::head;
        ex.expects_continue = beast::iequals(head[bhttp::field::expect], "100-continue");
        auto request = to_request(head);
        if (!request) co_return co_await answer(ex, bare(400), false, Next::LingerClose);
        request->peer = peer_;

        RouteMatch match = serving_.router.match(request->method, request->path);
        if (fits_one_trip(parser, match, *request))
            co_return co_await guard_and_handle(ex, *request, std::move(match));

        if (auto refusal = co_await run_guard(*request, match))
            co_return co_await answer_unread(parser, ex, std::move(*refusal));

        if (match.kind == RouteMatch::Kind::MethodNotAllowed) {
            Response refused = bare(405);
            refused.header("Allow", match.allow);
            co_return co_await answer_unread(parser, ex, std::move(refused));
        }
        if (match.kind == RouteMatch::Kind::NotFound) {
            Context ctx(*request, {});
            Response r = co_await run_handler(serving_.options.fallback, ctx,
                                              serving_.options.fallback_inline);
            co_return co_await answer_unread(parser, ex, std::move(r));
        }

        const Route& route = *match.route;
        std::optional<ByteBudget::Reservation> held;  // the body's share, until it is answered
        if (!parser.is_done()) {
            held = co_await reserve_body(parser, route.body_limit);
            if (!held) {
                Response busy = plain_text(kServiceUnavailable, kBodiesInFlight);
                co_return co_await answer(ex, std::move(busy), false, Next::LingerClose);
            }
            request->body_delimiters = delimiter_index_for(*request);
            auto body =
                co_await read_body(parser, ex, route.body_limit,
                                   request->body_delimiters ? &*request->body_delimiters : nullptr);
            if (!body) co_return Next::LingerClose;
            request->body = std::move(*body);
        }
        co_await admit(route, *request);
        Context ctx(*request, std::move(match.params));
        Response r = co_await run_handler(route, ctx);
        co_return co_await answer(ex, std::move(r), ex.keep_alive, Next::Close);
    }

    net::awaitable<Next> refuse_malformed(const beast::error_code& ec) {
        // A closed or idle connection, or a client that stopped halfway: nothing to answer.
        if (!is_protocol_error(ec) || ec == bhttp::error::end_of_stream ||
            ec == bhttp::error::partial_message) {
            co_return Next::Close;
        }
        unsigned const status = ec == bhttp::error::header_limit ? kHeaderTooLarge : 400;
        co_return co_await answer(Exchange{}, bare(status), false, Next::LingerClose);
    }

    [[nodiscard]] bool guard_blocks(const Request& request, const RouteMatch& match) const {
        auto const& options = serving_.options;
        return options.guard &&
               (!options.guard_may_block || options.guard_may_block(request, match));
    }

    [[nodiscard]] std::optional<Response> call_guard(const Request& request,
                                                     const RouteMatch& match) const {
        return last_resort([&] { return serving_.options.guard(request, match); });
    }

    [[nodiscard]] static Response call_handler(const Handler& handler, Context& ctx) {
        if (!handler) return bare(404);
        return last_resort([&] { return std::move(handler(ctx)).response(); });
    }

    // Each trip to the worker pool costs two thread wake-ups, as much as the rest of a small
    // request; a request with no body left whose guard and handler both block makes one, a
    // short read none.
    [[nodiscard]] bool fits_one_trip(const HeaderParser& parser, const RouteMatch& match,
                                     const Request& request) const {
        if (!parser.is_done() || match.kind != RouteMatch::Kind::Found) return false;
        return match.route->short_read ||
               (!match.route->inline_handler && guard_blocks(request, match));
    }

    net::awaitable<Next> guard_and_handle(const Exchange& ex, const Request& request,
                                          RouteMatch match) {
        co_await admit(*match.route, request);
        auto call = [&]() -> Response {
            if (auto refusal = call_guard(request, match)) return std::move(*refusal);
            Context ctx(request, std::move(match.params));
            return call_handler(match.route->handler, ctx);
        };
        // Not a conditional expression: GCC 12 mishandles the lifetime of a co_await result
        // inside one.
        Response r;
        if (match.route->short_read) {
            r = call();
        } else {
            r = co_await on_worker(pool_for(*match.route), call);
        }
        co_return co_await answer(ex, std::move(r), ex.keep_alive, Next::Close);
    }

    net::awaitable<std::optional<Response>> run_guard(const Request& request,
                                                      const RouteMatch& match) {
        if (!serving_.options.guard) co_return std::nullopt;
        auto call = [&] { return call_guard(request, match); };
        if (!guard_blocks(request, match)) co_return call();
        co_return co_await on_worker(serving_.workers, call);
    }

    net::awaitable<Response> run_handler(const Handler& handler, Context& ctx, bool inline_run) {
        auto call = [&] { return call_handler(handler, ctx); };
        if (inline_run) co_return call();
        co_return co_await on_worker(serving_.workers, call);
    }

    net::awaitable<Response> run_handler(const Route& route, Context& ctx) {
        auto call = [&] { return call_handler(route.handler, ctx); };
        if (route.inline_handler) co_return call();
        co_return co_await on_worker(pool_for(route), call);
    }

    [[nodiscard]] net::thread_pool& pool_for(const Route& route) const {
        return route.lane ? route.lane->pool() : serving_.workers;
    }

    // The route's own wait before its handler, spent on a timer, not on a thread.
    net::awaitable<void> admit(const Route& route, const Request& request) {
        if (!route.admission_delay) co_return;
        auto const delay = last_resort_delay(route, request);
        if (delay <= std::chrono::milliseconds::zero()) co_return;
        net::steady_timer timer(stream_.get_executor(), delay);
        (void)co_await timer.async_wait(kNoThrow);
    }

    [[nodiscard]] static std::chrono::milliseconds last_resort_delay(const Route& route,
                                                                     const Request& request) {
        try {
            return route.admission_delay(request);
        } catch (...) {
            return std::chrono::milliseconds::zero();
        }
    }

    // The share of the shared body budget that the body may take: its length, or the route's
    // limit for a chunked body. Waits for room a while; nullopt when there was none.
    net::awaitable<std::optional<ByteBudget::Reservation>> reserve_body(const HeaderParser& parser,
                                                                        std::size_t limit) {
        auto const length = parser.content_length();
        std::uint64_t const bytes = length ? std::min<std::uint64_t>(*length, limit) : limit;
        auto const deadline = std::chrono::steady_clock::now() + serving_.options.body_budget_wait;
        while (true) {
            if (auto held = serving_.bodies.try_reserve(bytes)) co_return held;
            if (std::chrono::steady_clock::now() >= deadline) co_return std::nullopt;
            net::steady_timer timer(stream_.get_executor(), kBodyBudgetPoll);
            (void)co_await timer.async_wait(kNoThrow);
        }
    }

    // The body of a route, within its limit; nullopt once the refusal has been answered.
    net::awaitable<std::optional<std::string>> read_body(HeaderParser& parser, const Exchange& ex,
                                                         std::size_t limit,
                                                         DelimiterIndex* delimiters) {
        if (auto const length = parser.content_length(); length && *length > limit) {
            (void)co_await answer(ex, plain_text(kPayloadTooLarge, kBodyTooLarge), false,
                                  Next::LingerClose);
            co_return std::nullopt;
        }
        if (ex.expects_continue) {
            bhttp::response<bhttp::empty_body> proceed{bhttp::status::continue_, ex.version};
            stream_.expires_after(kWriteTimeout);
            auto [ec, n] = co_await bhttp::async_write(stream_, proceed, kNoThrow);
            if (ec) co_return std::nullopt;
        }
        auto const expected = parser.content_length().value_or(limit);
        BodyParser body_parser(std::move(parser));
        body_parser.body_limit(limit);  // a chunked body is counted as it arrives
        stream_.expires_after(kBodyTimeout);
        auto [ec, n] = co_await read_in_large_pieces(body_parser, expected, delimiters);
        if (ec == bhttp::error::body_limit) {
            (void)co_await answer(ex, plain_text(kPayloadTooLarge, kBodyTooLarge), false,
                                  Next::LingerClose);
            co_return std::nullopt;
        }
        if (ec) {
            if (is_protocol_error(ec) && ec != bhttp::error::partial_message)
                (void)co_await answer(ex, bare(400), false, Next::LingerClose);
            co_return std::nullopt;
        }
        co_return std::move(body_parser.release().body());
    }

    // Answers a request whose body no handler reads. A body the client sends anyway is taken
    // in and dropped, so that the connection can carry the next request.
    net::awaitable<Next> answer_unread(HeaderParser& parser, const Exchange& ex, Response r) {
        if (parser.is_done())
            co_return co_await answer(ex, std::move(r), ex.keep_alive, Next::Close);
        // A client waiting for "100 Continue" sends no body after a final answer.
        bool drained = false;
        if (!ex.expects_continue) drained = co_await discard_body(parser);
        if (!drained) co_return co_await answer(ex, std::move(r), false, Next::LingerClose);
        co_return co_await answer(ex, std::move(r), ex.keep_alive, Next::Close);
    }

    net::awaitable<bool> discard_body(HeaderParser& parser) {
        if (auto const length = parser.content_length(); length && *length > kJsonBodyLimit)
            co_return false;
        auto const held = serving_.bodies.try_reserve(std::min<std::uint64_t>(
            parser.content_length().value_or(kJsonBodyLimit), kJsonBodyLimit));
        if (!held) co_return false;
        auto const expected = parser.content_length().value_or(kJsonBodyLimit);
        BodyParser body_parser(std::move(parser));
        body_parser.body_limit(kJsonBodyLimit);
        stream_.expires_after(kBodyTimeout);
        auto [ec, n] = co_await read_in_large_pieces(body_parser, expected);
        co_return !ec;
    }

    // Reads the rest of a message with room for up to kBodyReadBytes a read; `delimiters`,
    // when given, looks through each piece while the next one arrives.
    net::awaitable<std::tuple<beast::error_code, std::size_t>> read_in_large_pieces(
        BodyParser& body_parser, std::uint64_t expected, DelimiterIndex* delimiters = nullptr) {
        buffer_.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(expected, kBodyReadBytes)));
        std::tuple<beast::error_code, std::size_t> read;
        if (delimiters) {
            read = co_await read_scanning(body_parser, *delimiters);
        } else {
            read = co_await bhttp::async_read(stream_, buffer_, body_parser, kNoThrow);
        }
        if (buffer_.capacity() > kKeptBufferBytes) buffer_.shrink_to_fit();
        co_return read;
    }

    net::awaitable<std::tuple<beast::error_code, std::size_t>> read_scanning(
        BodyParser& body_parser, DelimiterIndex& delimiters) {
        std::size_t total = 0;
        while (!body_parser.is_done()) {
            auto [ec, n] = co_await bhttp::async_read_some(stream_, buffer_, body_parser, kNoThrow);
            total += n;
            if (ec) co_return std::tuple{ec, total};
            delimiters.scan(body_parser.get().body());
        }
        delimiters.scan(body_parser.get().body());
        co_return std::tuple{beast::error_code{}, total};
    }

    // Writes the answer; `after` is what follows when the connection is not kept.
    net::awaitable<Next> answer(const Exchange& ex, Response r, bool keep_alive, Next after) {
        bool const written = co_await write(std::move(r), ex, keep_alive);
        if (!written) co_return Next::Close;
        co_return keep_alive ? Next::KeepAlive : after;
    }

    net::awaitable<bool> write(Response r, const Exchange& ex, bool keep_alive) {
        bhttp::response<bhttp::string_body> res;
        res.version(ex.version);
        res.result(r.status >= 100 && r.status <= 999 ? r.status : 500);
        for (auto const& [name, value] : r.headers)
            res.insert(header_safe(name), header_safe(value));
        res.keep_alive(keep_alive);
        stream_.expires_after(kWriteTimeout);
        bool const is_static = !r.static_body.empty();
        if (ex.is_head) {
            // The headers of the GET answer, its Content-Length included, without the body.
            bhttp::response<bhttp::empty_body> head_only(std::move(res.base()));
            head_only.content_length(is_static ? r.static_body.size() : r.body.size());
            auto [ec, n] = co_await bhttp::async_write(stream_, head_only, kNoThrow);
            co_return !ec;
        }
        if (is_static) {
            bhttp::response<bhttp::span_body<const char>> view(std::move(res.base()));
            view.body() = {r.static_body.data(), r.static_body.size()};
            view.prepare_payload();
            auto [ec, n] = co_await bhttp::async_write(stream_, view, kNoThrow);
            co_return !ec;
        }
        res.body() = std::move(r.body);
        res.prepare_payload();
        auto [ec, n] = co_await bhttp::async_write(stream_, res, kNoThrow);
        co_return !ec;
    }

    net::awaitable<void> linger() {
        beast::error_code ec;
        stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
        std::vector<char> scratch(kLingerChunk);
        auto const deadline = std::chrono::steady_clock::now() + kLingerTime;
        std::size_t total = 0;
        while (total < kLingerLimit && std::chrono::steady_clock::now() < deadline) {
            stream_.expires_at(deadline);
            auto [read_ec, n] = co_await stream_.async_read_some(net::buffer(scratch), kNoThrow);
            if (read_ec) break;
            total += n;
        }
    }

    const ServingContext& serving_;
    std::string const peer_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::shared_ptr<ConnectionSlot> slot_;
};

}  // namespace

net::awaitable<void> serve_connection(const ServingContext& serving, net::ip::tcp::socket socket,
                                      std::shared_ptr<ConnectionSlot> slot) {
    Session session(serving, std::move(socket), std::move(slot));
    try {
        co_await session.run();
    } catch (...) {
        // A failure on one connection (such as memory running out) must not end the server.
    }
}

}  // namespace zv::http
