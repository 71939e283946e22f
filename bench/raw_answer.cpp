/*
 * Fetches one HTTP answer over a loopback socket as raw bytes, and takes such bytes apart into
 * status, headers and body. Both ways go through feed, which drives a Beast response parser. When
 * fetching, the parser only finds where the answer ends, since a kept-alive connection need not
 * close after it; when taking apart, its parsed message is used.
 */
#include "raw_answer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http.hpp>

namespace zv::bench {

namespace {

namespace net = boost::asio;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

constexpr std::size_t kReadChunk = 4096;

using AnswerParser = bhttp::response_parser<bhttp::string_body>;

// Feeds the parser from `bytes` until it has one whole answer or needs more; the bytes used.
Result<std::size_t> feed(AnswerParser& parser, std::string_view bytes) {
    std::size_t used = 0;
    while (!parser.is_done() && used < bytes.size()) {
        boost::system::error_code ec;
        std::size_t const n = parser.put(net::buffer(bytes.data() + used, bytes.size() - used), ec);
        // Not a failure: the bytes left over are offered again once more have arrived.
        if (ec == bhttp::error::need_more) break;
        if (ec) return fail(ec.message());
        used += n;
    }
    return used;
}

std::string request_bytes(std::uint16_t port, const std::string& target,
                          const HeaderList& headers) {
    std::string out =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (auto const& [name, value] : headers) out += name + ": " + value + "\r\n";
    return out + "\r\n";
}

}  // namespace

Result<std::string> fetch_raw_answer(std::uint16_t port, const std::string& target,
                                     const HeaderList& headers) {
    net::io_context ioc;
    tcp::socket socket(ioc);
    boost::system::error_code ec;
    if (socket.connect(tcp::endpoint(net::ip::address_v4::loopback(), port), ec); ec)
        return fail(ec.message());
    if (net::write(socket, net::buffer(request_bytes(port, target, headers)), ec); ec)
        return fail(ec.message());

    // Read until the parser has seen one whole answer; what it consumed is the answer.
    std::string raw;
    AnswerParser parser;
    parser.eager(true);
    std::size_t parsed = 0;
    while (!parser.is_done()) {
        char chunk[kReadChunk];
        std::size_t const n = socket.read_some(net::buffer(chunk), ec);
        // The end of the stream is an error here too, so an answer cut short is never returned.
        if (ec) return fail(ec.message());
        raw.append(chunk, n);
        // Offers just the part not yet consumed: if 4,096 bytes came and 4,000 were used, the next
        // round starts with the remaining 96. The view is made anew each time because append may
        // move the buffer.
        auto used = feed(parser, std::string_view(raw).substr(parsed));
        if (!used) return fail(std::move(used).error());
        parsed += *used;
    }
    raw.resize(parsed);
    return raw;
}

Result<FixedAnswer> parse_answer(std::string_view raw) {
    AnswerParser parser;
    parser.eager(true);
    auto used = feed(parser, raw);
    if (!used) return fail(std::move(used).error());
    // Bytes after the answer are refused as well as missing ones.
    if (!parser.is_done() || *used != raw.size()) return fail("not one whole answer");
    auto const& res = parser.get();
    FixedAnswer answer;
    answer.status = res.result_int();
    for (auto const& field : res) {
        // The server under test writes its own length; it is computed again from the body.
        if (field.name() == bhttp::field::content_length) continue;
        answer.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    answer.body = res.body();
    return answer;
}

}  // namespace zv::bench
