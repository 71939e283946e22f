// The transport's bounds: connections beyond the cap close the longest idle first, request
// bodies in flight share one budget, and password checks neither starve the other routes nor
// go unslowed when they keep failing.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/test_server.h"

namespace {

using namespace zv::test;
using namespace std::chrono_literals;

// A raw connection to the server, closed with the object.
class RawClient {
public:
    explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(RawClient&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), connected_(other.connected_) {}
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    void send(const std::string& bytes) const {
        [[maybe_unused]] auto const n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Whether the server closed the connection within the time.
    [[nodiscard]] bool closed_by_server(std::chrono::milliseconds within) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
        char byte = 0;
        return ::recv(fd_, &byte, 1, 0) <= 0;
    }
    // Everything the server answers until it stops for a moment.
    [[nodiscard]] std::string answer(std::chrono::milliseconds within) const {
        std::string text;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, static_cast<int>(within.count())) > 0) {
            char buffer[4096];
            auto const n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            within = 200ms;
        }
        return text;
    }

private:
    int fd_;
    bool connected_ = false;
};

TEST(TransportBounds, PastTheCapTheLongestIdleConnectionsAreClosed) {
    constexpr std::size_t kCap = 40;
    TestServer server(ServerThreads{2, 4, kCap});
    std::vector<std::unique_ptr<RawClient>> idle;
    for (std::size_t i = 0; i < kCap + 10; ++i) {
        idle.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(idle.back()->connected());
        std::this_thread::sleep_for(1ms);  // an order of idleness
    }
    EXPECT_EQ(server.get("/api/health").status, 200u);
    EXPECT_TRUE(idle.front()->closed_by_server(5s));
    EXPECT_TRUE(idle[5]->closed_by_server(5s));
    // The newest idle connections were kept and still serve.
    idle.back()->send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_NE(idle.back()->answer(5s).find("HTTP/1.1 200"), std::string::npos);
}

TEST(TransportBounds, BodiesBeyondTheSharedBudgetWaitThenGet503) {
    constexpr std::uint64_t kBudget = 1024 * 1024;
    TestServer server(ServerThreads{2, 4, 0, kBudget, 300ms});
    std::string const host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    auto const post_head = [&](std::size_t length) {
        return "POST /api/products HTTP/1.1\r\n" + host +
               "Content-Type: application/json\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n";
    };
    // A client that announces 900 KB and sends ten bytes holds its share.
    RawClient slow(server.port());
    slow.send(post_head(900'000) + "{\"name\":\"s");
    std::this_thread::sleep_for(200ms);

    std::string const padded =
        "{\"name\":\"big\",\"packing\":\"" + std::string(400'000, 'p') + "\"}";
    RawClient refused(server.port());
    refused.send(post_head(padded.size()));
    auto const busy = refused.answer(5s);
    EXPECT_NE(busy.find("HTTP/1.1 503"), std::string::npos) << busy.substr(0, 200);
    EXPECT_NE(busy.find("too many bodies in flight"), std::string::npos);
    EXPECT_EQ(server.get("/api/products").json()["data"].size(), 0u);

    // Once the slow client is gone, the same body is read and stored.
    { RawClient gone = std::move(slow); }
    auto const stored =
        server.request("POST", "/api/products", padded, {{"Content-Type", "application/json"}});
    EXPECT_EQ(stored.status, 200u) << stored.body.substr(0, 200);
}

TEST(TransportBounds, WrongLoginsDoNotStarveOtherRoutesAndAreSlowedAfterFive) {
    TestServer server;
    server.set_password("right");
    auto const auth = server.login("right");

    std::vector<std::future<unsigned>> logins;
    for (int i = 0; i < 6; ++i)
        logins.push_back(std::async(std::launch::async, [&] {
            return server.post("/api/auth/login", Json{{"password", "wrong"}}).status;
        }));
    // A guarded route answers while the checks queue on their own threads.
    EXPECT_EQ(server.get("/api/companies", auth).status, 200u);
    for (auto& login : logins) EXPECT_EQ(login.get(), 400u);

    // Past five failures in a minute, the next attempt waits before its check; the right
    // password still logs in, and clears the address.
    auto const start = std::chrono::steady_clock::now();
    auto const late = server.post("/api/auth/login", Json{{"password", "right"}});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    EXPECT_EQ(late.status, 200u);
    auto const again = std::chrono::steady_clock::now();
    EXPECT_EQ(server.post("/api/auth/login", Json{{"password", "wrong"}}).status, 400u);
    EXPECT_LT(std::chrono::steady_clock::now() - again, 2s);
}

}  // namespace
