#pragma once
// The HTTP client of the update service: one GET, streamed, http and https only (redirects
// included), under one deadline that covers the whole transfer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace zv::services::update {

inline constexpr std::chrono::milliseconds kRequestDeadline{20'000};
inline constexpr long kMaxRedirects = 10;
// The step of a client that cannot be built (a 500 with the client library's text).
inline constexpr char kClientFailed[] = "创建HTTP客户端失败";

struct ClientOptions {
    // From the start of the request until the body has been read completely.
    std::chrono::milliseconds deadline = kRequestDeadline;
    long max_redirects = kMaxRedirects;
};

// The final answer's status line and headers, once they have arrived.
struct ResponseHead {
    long status = 0;
    std::optional<std::uint64_t> content_length;
};

// Each callback returns false to stop the transfer; the caller then knows why.
struct StreamHandlers {
    std::function<bool(const ResponseHead&)> on_head;
    std::function<bool(std::string_view chunk)> on_chunk;
};

enum class TransferStage {
    Client,   // the client could not be built
    Request,  // no answer: connection, name, TLS, redirect or deadline before the head
    Body,     // the head arrived, the body did not arrive whole (deadline included)
    Stopped,  // a handler returned false
};

struct TransferFailure {
    TransferStage stage = TransferStage::Request;
    std::string text;  // the client's error text
};

// Sends GET url and feeds the answer to the handlers; the head of the final answer on success.
[[nodiscard]] Result<ResponseHead, TransferFailure> stream_get(const std::string& url,
                                                               const ClientOptions& options,
                                                               const StreamHandlers& handlers);

// True for an address that begins with "https://" or "http://" (exactly so).
[[nodiscard]] bool is_http_address(std::string_view url);

}  // namespace zv::services::update
