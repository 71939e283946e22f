/*
 * Tests how the seal upload route treats a client that sends its headers first and waits for `100
 * Continue` before the body. The requests go over a raw socket, since the interim answer has to be
 * read apart from the final one. One upload fits and is invited, sent and stored; the other
 * announces too much and is refused on its headers alone.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "api/upload_test_support.h"
#include "support/image_test_pixels.h"

namespace zv::test {
namespace {

// Bounds each receive, so a silent server makes a test fail instead of hang.
constexpr int kReceiveTimeoutSeconds = 10;

// A raw connection to the test server, for the interim answer that HTTP clients hide.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval timeout{kReceiveTimeoutSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A constructor can't return the result, so callers check `connected()` before they send.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    // The kernel may take only part of the bytes, so the rest is sent in further rounds.
    // MSG_NOSIGNAL turns a connection closed by the server into an error, which ends the loop,
    // instead of a signal that would kill the test.
    void send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            auto const n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Reads until the end of a header block ("\r\n\r\n"), the connection closes or time runs out.
    [[nodiscard]] std::string read_head() {
        // Reads byte by byte so that nothing after the blank line is consumed and the next call
        // starts at the next answer. On a timeout it returns what has arrived, perhaps nothing.
        std::string head;
        char c = 0;
        while (!head.ends_with("\r\n\r\n") && ::recv(fd_, &c, 1, 0) == 1) head.push_back(c);
        return head;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Only announces `length` bytes; the caller sends the body, which must use the same boundary.
std::string upload_head(std::size_t length) {
    return "POST /api/seals HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
           "boundary=" +
           std::string(kFormBoundary) + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nExpect: 100-continue\r\n\r\n";
}

TEST(UploadContinueApi, AnUploadThatFitsIsInvitedAndStored) {
    TestServer server;
    std::string const body = multipart_body(
        {{"kind", "official"}, {"file", png_bytes(filled(2, 2, {9, 9, 9, 255})), "a.png"}});
    RawConnection conn(server.port());
    ASSERT_TRUE(conn.connected());
    conn.send(upload_head(body.size()));
    EXPECT_TRUE(conn.read_head().starts_with("HTTP/1.1 100 Continue\r\n"));
    conn.send(body);
    // The second head is the final answer, which comes only after the body.
    EXPECT_TRUE(conn.read_head().starts_with("HTTP/1.1 200 "));
    EXPECT_EQ(server.get("/api/seals").json()["data"].size(), 1u);
}

TEST(UploadContinueApi, ABodyPastTheAllowanceIsNotInvited) {
    TestServer server;
    RawConnection conn(server.port());
    ASSERT_TRUE(conn.connected());
    // Announces 67,108,864 bytes but sends none, so the refusal can rest only on the headers.
    conn.send(upload_head(64 * 1024 * 1024));
    auto const head = conn.read_head();
    EXPECT_FALSE(head.starts_with("HTTP/1.1 100")) << head;
    EXPECT_TRUE(head.starts_with("HTTP/1.1 4")) << head;
    EXPECT_EQ(server.get("/api/seals").json()["data"].size(), 0u);
}

}  // namespace
}  // namespace zv::test
