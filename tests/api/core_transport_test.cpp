/*
 * Drives a live TestServer with hand-written HTTP bytes to pin down how the connection itself
 * behaves: the body limit, chunked bodies, Expect, malformed heads, keep-alive and closing. The
 * two helpers build request text for the server's own port, send_raw delivers it, and the parsed
 * answers are counted before they are read. The count matters as much as the status, because a
 * missing second answer is how a test sees that the connection was closed. Every test starts its
 * own server, so a password or a broken connection in one cannot reach another.
 */
#include <gtest/gtest.h>

#include "support/test_server.h"

namespace zv::test {
namespace {

// Compared with the whole body, so a change of wording in the server's refusal fails both limit
// tests.
constexpr char kTooLarge[] = "Failed to buffer the request body: length limit exceeded";
// 2 MiB, or 2097152 bytes. The Content-Length test declares 2097153, the first value past it.
constexpr std::size_t kLimit = 2 * 1024 * 1024;

// `extra` must be empty or consist of complete header lines that each end in CRLF. The final CRLF
// added here then forms the blank line that ends the head, so whatever the caller appends is body.
std::string post_head(std::uint16_t port, const std::string& extra) {
    return "POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nContent-Type: application/json\r\n" + extra + "\r\n";
}

std::string get_health(std::uint16_t port) {
    return "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

TEST(Transport, OversizedContentLengthIsRefusedBeforeTheBody) {
    TestServer server;
    // Only the header is sent: an answer proves that the server did not wait for the body.
    auto const answers = server.send_raw(
        post_head(server.port(), "Content-Length: " + std::to_string(kLimit + 1) + "\r\n"));
    // ASSERT rather than EXPECT: with no answer, the indexing below would read past the end of the
    // vector.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 413u);
    EXPECT_EQ(answers[0].body, kTooLarge);
    EXPECT_EQ(answers[0].header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(answers[0].header("Connection"), "close");
}

TEST(Transport, ChunkedBodyPastTheLimitIsRefused) {
    TestServer server;
    // One chunk is 1 MiB, which is 100000 in hexadecimal, the size line written below. Three of
    // them make 3 MiB against a limit of 2 MiB. A chunked request declares no total, so the excess
    // shows only while the body is being read.
    std::string const chunk(1024 * 1024, ' ');
    std::string bytes = post_head(server.port(), "Transfer-Encoding: chunked\r\n");
    for (int i = 0; i < 3; ++i) bytes += "100000\r\n" + chunk + "\r\n";
    bytes += "0\r\n\r\n";
    auto const answers = server.send_raw(bytes);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 413u);
    EXPECT_EQ(answers[0].body, kTooLarge);
}

TEST(Transport, ChunkedBodyWithinTheLimitIsRead) {
    TestServer server;
    std::string const body = R"({"password":"x"})";
    // Chunk sizes are hexadecimal: the body has 16 bytes, so the size line must read "10". Writing
    // the decimal "16" would announce 22 bytes and leave the server waiting for more.
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    auto const answers =
        server.send_raw(post_head(server.port(), "Transfer-Encoding: chunked\r\n") + size + "\r\n" +
                        body + "\r\n0\r\n\r\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200u) << answers[0].body;
}

TEST(Transport, ContinueIsAnsweredOnlyForBodiesThatFit) {
    TestServer server;
    std::string const body = R"({"password":"x"})";
    // The body follows at once instead of waiting for the interim answer. A 100 and the final 200
    // are both expected, hence the 2 passed to send_raw.
    auto const fits =
        server.send_raw(post_head(server.port(), "Expect: 100-continue\r\nContent-Length: " +
                                                     std::to_string(body.size()) + "\r\n") +
                            body,
                        2);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0].status, 100u);
    EXPECT_EQ(fits[1].status, 200u);

    auto const too_large = server.send_raw(
        post_head(server.port(), "Expect: 100-continue\r\nContent-Length: 99999999\r\n"), 2);
    // 99999999 is far over 2097152, so the refusal has to come in place of the 100. A 100 followed
    // by a 413 would make two answers and fail here.
    ASSERT_EQ(too_large.size(), 1u);
    EXPECT_EQ(too_large[0].status, 413u);
}

TEST(Transport, MalformedRequestsAre400AndClosed) {
    TestServer server;
    // Carries its own CRLF, so a case that ends with `host + "\r\n"` has a complete head, and
    // `host + host` is two Host lines.
    std::string const host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    struct Case {
        std::string bytes;
        unsigned status;
    };
    for (auto const& c : std::initializer_list<Case>{
             {"NOT HTTP AT ALL\r\n\r\n", 400},
             {"GET /api/health HTTP/1.1\r\n" + host + "Content-Length: abc\r\n\r\n", 400},
             {"GET /api/health HTTP/1.1\r\n" + host + "Bad Header\r\n\r\n", 400},
             {"GET api/health HTTP/1.1\r\n" + host + "\r\n", 400},
             // Two hosts, the same twice or two different ones.
             {"GET /api/health HTTP/1.1\r\n" + host + host + "\r\n", 400},
             {"GET /api/health HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400},
             {"GET /api/health HTTP/1.1\r\n" + host + "X-Big: " + std::string(40000, 'a') +
                  "\r\n\r\n",
              431},
         }) {
        // A second request behind the bad one must not be answered: the connection closes.
        auto const answers = server.send_raw(c.bytes + get_health(server.port()), 2);
        // One answer, although a valid health request follows in the same bytes. The text is cut
        // to 60 characters because one case holds a header of 40000.
        ASSERT_EQ(answers.size(), 1u) << c.bytes.substr(0, 60);
        EXPECT_EQ(answers[0].status, c.status) << c.bytes.substr(0, 60);
    }
    EXPECT_EQ(server.get("/api/health").status, 200u);  // the server lives on
}

TEST(Transport, KeepAliveCarriesRequestsOneAfterAnother) {
    TestServer server;
    // Both requests are sent in one piece, so the second is already waiting while the first is
    // answered. The server has to keep those bytes and go on with them.
    auto const answers = server.send_raw(get_health(server.port()) + get_health(server.port()), 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].status, 200u);
    EXPECT_EQ(answers[1].status, 200u);
}

TEST(Transport, AnUnreadBodyIsDroppedAndTheConnectionKept) {
    TestServer server;
    server.set_password("pw");
    std::string const body = R"({"any":"thing"})";
    // With a password set and no credentials sent, the request is refused with 401 whatever its
    // body holds. The 15 body bytes still have to be consumed: left in the stream, they would be
    // parsed as the start of the health request and the second answer would not be 200.
    std::string const refused =
        "POST /api/settings HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    auto const answers = server.send_raw(refused + get_health(server.port()), 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].status, 401u);
    EXPECT_EQ(answers[1].status, 200u);
}

TEST(Transport, OtherTargetFormsAndHttp10) {
    TestServer server;
    // The target is a full URL with a query, and the Host line has no port. The request must still
    // reach the health route.
    auto const absolute = server.send_raw(
        "GET http://127.0.0.1/api/health?x=1 HTTP/1.1\r\nHost: "
        "127.0.0.1\r\n\r\n");
    ASSERT_EQ(absolute.size(), 1u);
    EXPECT_EQ(absolute[0].status, 200u);

    // HTTP/1.0 without keep-alive: one answer, then the server closes.
    auto const old =
        server.send_raw("GET /api/health HTTP/1.0\r\n\r\n" + get_health(server.port()), 2);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].status, 200u);
}

}  // namespace
}  // namespace zv::test
