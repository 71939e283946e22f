/*
 * Runs the real HTTP server inside the test process and talks to it over loopback. The constructor
 * opens a database in a temporary folder, builds the server from the shared state, binds it and
 * starts it. The verb helpers go through request() to http_request(), which runs one coroutine on
 * a private io_context and blocks until it ends; send_raw() works the same way but writes the
 * caller's bytes. The password and setting helpers bypass HTTP and use the state directly, while
 * login() goes through the API.
 */
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <stdexcept>

#include "api/route_table.h"
#include "db/database.h"
#include "http/server.h"
#include "util/password.h"

namespace zv::test {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

// Set once per client call, so connecting, sending and reading all the answers share these 30
// seconds.
constexpr auto kClientTimeout = std::chrono::seconds(30);
// Large answers (a long deal list) are read in big pieces rather than the buffer's default.
constexpr std::size_t kClientReadSize = 64 * 1024;
constexpr std::size_t kTestIoThreads = 2;
constexpr std::size_t kTestWorkerThreads = 4;
// Needs a unique key column. excluded.value is the value the insert tried to write, so a second
// write of a key replaces the first.
constexpr char kUpsertSetting[] =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// Moves the body out of res, so res no longer holds it afterwards. Repeated fields stay separate
// pairs.
HttpResult to_result(bhttp::response<bhttp::string_body>& res) {
    HttpResult out;
    out.status = res.result_int();
    for (auto const& field : res)
        out.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    out.body = std::move(res.body());
    return out;
}

bool has_header(const Headers& headers, std::string_view name) {
    for (auto const& [k, v] : headers)
        if (beast::iequals(k, name)) return true;
    return false;
}

// Runs one client coroutine to its end on a private context; the exception it ended with.
template <class F>
std::exception_ptr run_client(F body) {
    net::io_context ioc;
    std::exception_ptr failure;
    // The handler gets a null pointer after a normal end. It may refer to failure on the stack
    // because run() returns only when the coroutine has finished.
    net::co_spawn(ioc, std::move(body), [&](std::exception_ptr e) { failure = e; });
    ioc.run();
    return failure;
}

// e must not be null, as rethrowing it is how the message is reached.
std::string describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

Json HttpResult::json() const {
    // With exceptions off, bad input yields a discarded value instead of a throw; the test is
    // marked failed but goes on with that value.
    Json parsed = Json::parse(body, nullptr, false);
    if (parsed.is_discarded()) ADD_FAILURE() << "answer is not JSON: " << body;
    return parsed;
}

// Names compare without regard to case and the first match wins; later values of a repeated field
// are found only in headers.
std::string HttpResult::header(std::string_view name) const {
    for (auto const& [k, v] : headers)
        if (beast::iequals(k, name)) return v;
    return {};
}

// Members are destroyed in reverse order, so dir, declared first, removes the folder only after
// state has been destroyed.
struct TestServer::Impl {
    TempDir dir;
    api::AppState state;
    std::unique_ptr<http::Server> server;
    std::uint16_t port = 0;
};

TestServer::TestServer() : TestServer(ServerThreads{kTestIoThreads, kTestWorkerThreads}) {}

TestServer::TestServer(ServerThreads threads) : impl_(std::make_unique<Impl>()) {
    auto& s = impl_->state;
    s.config = std::make_shared<api::ServerConfig>(impl_->dir.path(), 0);
    auto pool = db::open_database(impl_->dir.path());
    if (!pool) throw std::runtime_error("test database: " + pool.error());
    s.db = *pool;
    if (auto r = db::insert_default_settings(*s.db); !r)
        throw std::runtime_error("test settings: " + r.error());
    s.tokens = std::make_shared<api::TokenStore>();
    s.downloads = std::make_shared<api::DownloadMap>();

    auto options = api::build_server_options(s);
    options.io_threads = threads.io;
    options.worker_threads = threads.workers;
    options.max_connections = threads.max_connections;
    // A budget of 0 leaves the value that build_server_options chose.
    if (threads.body_budget != 0) options.body_budget = threads.body_budget;
    options.body_budget_wait = threads.body_budget_wait;
    impl_->server = std::make_unique<http::Server>(std::move(options));
    // Port 0 lets the system pick a free port, known only once bind returns. It goes to the client
    // side and into the config before start() lets requests in.
    auto bound = impl_->server->bind("127.0.0.1", 0);
    if (!bound) throw std::runtime_error("test server bind: " + bound.error());
    impl_->port = *bound;
    s.config->port = *bound;
    impl_->server->start();
}

TestServer::~TestServer() {
    // The server goes first, while the state it was built from still exists.
    impl_->server->stop();
    impl_->server.reset();
}

HttpResult http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body, const Headers& headers) {
    HttpResult result;
    auto failure = run_client([&]() -> net::awaitable<void> {
        beast::tcp_stream stream(co_await net::this_coro::executor);
        stream.expires_after(kClientTimeout);
        co_await stream.async_connect(tcp::endpoint(net::ip::address_v4::loopback(), port),
                                      net::use_awaitable);
        bhttp::request<bhttp::string_body> req;
        req.method_string(method);
        req.target(target);
        req.version(11);
        // A Host given by the caller takes the place of the default, so a test can send any host
        // it likes.
        if (!has_header(headers, "Host"))
            req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
        // insert, unlike set, keeps repeated names as separate fields.
        for (auto const& [name, value] : headers) req.insert(name, value);
        req.body() = body;
        // An empty POST or PUT thus states a Content-Length of 0, while a GET without a body
        // carries no length.
        if (!body.empty() || method == "POST" || method == "PUT" || method == "DELETE")
            req.prepare_payload();
        co_await bhttp::async_write(stream, req, net::use_awaitable);

        beast::flat_buffer buffer;
        buffer.reserve(kClientReadSize);
        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(boost::none);
        // An answer to HEAD may announce a length with no body behind it; without the skip, the
        // read would wait for those bytes.
        parser.skip(method == "HEAD");
        co_await bhttp::async_read(stream, buffer, parser, net::use_awaitable);
        result = to_result(parser.get());
    });
    // The failure does not end the test: the caller gets a result with status 0 and no headers or
    // body.
    if (failure) ADD_FAILURE() << method << " " << target << ": " << describe(failure);
    return result;
}

// A lost connection or a timeout ends the reading quietly, so the caller judges by the count:
// asking for 2 answers and getting 1 means the second never came whole.
std::vector<HttpResult> http_send_raw(std::uint16_t port, const std::string& bytes,
                                      std::size_t answers) {
    std::vector<HttpResult> results;
    (void)run_client([&]() -> net::awaitable<void> {
        beast::tcp_stream stream(co_await net::this_coro::executor);
        stream.expires_after(kClientTimeout);
        co_await stream.async_connect(tcp::endpoint(net::ip::address_v4::loopback(), port),
                                      net::use_awaitable);
        co_await net::async_write(stream, net::buffer(bytes), net::use_awaitable);
        // Shared by all the reads, since bytes of the next answer may arrive with the current one.
        // The parser is new each time because it handles a single message.
        beast::flat_buffer buffer;
        buffer.reserve(kClientReadSize);
        while (results.size() < answers) {
            bhttp::response_parser<bhttp::string_body> parser;
            parser.body_limit(boost::none);
            co_await bhttp::async_read(stream, buffer, parser, net::use_awaitable);
            results.push_back(to_result(parser.get()));
        }
    });
    return results;
}

HttpResult TestServer::request(const std::string& method, const std::string& target,
                               const std::string& body, const Headers& headers) {
    return http_request(impl_->port, method, target, body, headers);
}

std::vector<HttpResult> TestServer::send_raw(const std::string& bytes, std::size_t answers) {
    return http_send_raw(impl_->port, bytes, answers);
}

HttpResult TestServer::get(const std::string& target, const Headers& headers) {
    return request("GET", target, "", headers);
}

HttpResult TestServer::del(const std::string& target, const Headers& headers) {
    return request("DELETE", target, "", headers);
}

namespace {
// A Content-Type given by the caller is kept, so a test can send JSON under another type.
Headers with_json_type(Headers headers) {
    if (!has_header(headers, "Content-Type"))
        headers.emplace_back("Content-Type", "application/json");
    return headers;
}
}  // namespace

HttpResult TestServer::post(const std::string& target, const Json& body, const Headers& headers) {
    return request("POST", target, body.dump(), with_json_type(headers));
}

HttpResult TestServer::put(const std::string& target, const Json& body, const Headers& headers) {
    return request("PUT", target, body.dump(), with_json_type(headers));
}

HttpResult TestServer::del_json(const std::string& target, const Json& body,
                                const Headers& headers) {
    return request("DELETE", target, body.dump(), with_json_type(headers));
}

void TestServer::set_password(const std::string& password) {
    std::string stored;
    if (!password.empty()) {
        auto hash = hash_password(password);
        // ASSERT_TRUE leaves the function on failure, so neither the setting nor the tokens
        // change.
        ASSERT_TRUE(hash.ok()) << hash.error();
        stored = *hash;
    }
    set_setting("access_password", stored);
    impl_->state.tokens->clear();
}

void TestServer::set_setting(const std::string& key, const std::string& value) {
    auto conn = impl_->state.db->acquire();
    ASSERT_TRUE(conn.ok()) << conn.error();
    auto stmt = (**conn).prepare(kUpsertSetting);
    ASSERT_TRUE(stmt.ok()) << stmt.error();
    stmt->bind_all(key, value);
    auto done = stmt->run();
    ASSERT_TRUE(done.ok()) << done.error();
}

// A failed read also gives "", without failing the test.
std::string TestServer::setting(const std::string& key) {
    auto value = db::read_setting(*impl_->state.db, key);
    return value ? value->value_or(std::string()) : std::string();
}

// A refused login records a failure and still returns a header, with nothing after "Bearer ".
Headers TestServer::login(const std::string& password) {
    auto const res = post("/api/auth/login", {{"password", password}});
    EXPECT_EQ(res.status, 200u) << res.body;
    std::string token;
    if (res.status == 200) token = res.json()["data"]["token"].get<std::string>();
    return {{"Authorization", "Bearer " + token}};
}

const api::AppState& TestServer::state() const {
    return impl_->state;
}
const std::filesystem::path& TestServer::data_dir() const {
    return impl_->dir.path();
}
std::uint16_t TestServer::port() const {
    return impl_->port;
}

}  // namespace zv::test
