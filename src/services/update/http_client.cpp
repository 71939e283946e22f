#include "services/update/http_client.h"

// The library is called through pointers; the checking macros would call it by name.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <memory>

#include "platform/shared_library.h"
#include "util/text.h"

namespace zv::services::update {

namespace {

constexpr char kAllowedProtocols[] = "http,https";
constexpr char kInitFailed[] = "curl_easy_init failed";
constexpr char kLocationHeader[] = "location:";

// libcurl brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH, ...): it is loaded
// at the first request, not at the start of every run.
constexpr char kCurlLibrary[] = "libcurl.so.4";

// The functions of libcurl this file calls.
#define ZV_CURL_FUNCTIONS(X) \
    X(curl_global_init)      \
    X(curl_easy_init)        \
    X(curl_easy_cleanup)     \
    X(curl_easy_setopt)      \
    X(curl_easy_getinfo)     \
    X(curl_easy_perform)     \
    X(curl_easy_strerror)

struct Curl {
#define ZV_CURL_POINTER(name) decltype(&::name) name = nullptr;
    ZV_CURL_FUNCTIONS(ZV_CURL_POINTER)
#undef ZV_CURL_POINTER
};

// Loaded, looked up and set up once for the process (the global set-up is not thread-safe);
// the loader's text when the library or one of its functions is missing.
[[nodiscard]] Result<const Curl*> curl_library() {
    static Result<const Curl*> const loaded = []() -> Result<const Curl*> {
        auto library = platform::SharedLibrary::open(kCurlLibrary);
        if (!library) return fail(std::move(library).error());
        static Curl curl;
#define ZV_CURL_LOOKUP(name) \
    if (!library->find(#name, curl.name)) return fail(std::string(kCurlLibrary) + ": no " + #name);
        ZV_CURL_FUNCTIONS(ZV_CURL_LOOKUP)
#undef ZV_CURL_LOOKUP
        curl.curl_global_init(CURL_GLOBAL_DEFAULT);
        return &curl;
    }();
    return loaded;
}

struct EasyDeleter {
    const Curl* curl = nullptr;
    void operator()(CURL* handle) const { curl->curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// What the callbacks share during one transfer.
struct Transfer {
    const Curl* curl = nullptr;
    CURL* handle = nullptr;
    const StreamHandlers* handlers = nullptr;
    bool follows_redirects = false;
    bool block_has_location = false;
    std::optional<ResponseHead> head;
    bool stopped = false;
};

[[nodiscard]] bool is_blank_line(std::string_view line) {
    return line == "\r\n" || line == "\n";
}

// Called at the end of each header block: interim answers and followed redirects are skipped.
[[nodiscard]] bool on_header_block_end(Transfer& transfer) {
    long status = 0;
    transfer.curl->curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    bool const interim = status >= 100 && status < 200;
    bool const followed =
        transfer.follows_redirects && transfer.block_has_location && status >= 300 && status < 400;
    transfer.block_has_location = false;
    if (interim || followed) return true;

    ResponseHead head;
    head.status = status;
    curl_off_t length = -1;
    if (transfer.curl->curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                         &length) == CURLE_OK &&
        length >= 0)
        head.content_length = static_cast<std::uint64_t>(length);
    transfer.head = head;
    if (transfer.handlers->on_head && !transfer.handlers->on_head(head)) {
        transfer.stopped = true;
        return false;
    }
    return true;
}

std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t const bytes = size * count;
    std::string_view const line(data, bytes);
    if (is_blank_line(line)) return on_header_block_end(transfer) ? bytes : 0;
    if (starts_with(ascii_lower(line.substr(0, sizeof kLocationHeader - 1)), kLocationHeader))
        transfer.block_has_location = true;
    return bytes;
}

std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t const bytes = size * count;
    if (transfer.handlers->on_chunk &&
        !transfer.handlers->on_chunk(std::string_view(data, bytes))) {
        transfer.stopped = true;
        return 0;
    }
    return bytes;
}

[[nodiscard]] CURLcode configure(CURL* handle, const std::string& url, const ClientOptions& options,
                                 Transfer& transfer, char* error_buffer) {
    auto const setopt = transfer.curl->curl_easy_setopt;
    CURLcode rc = setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = setopt(handle, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, options.max_redirects > 0 ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, options.max_redirects);
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.deadline.count()));
    set(CURLOPT_HEADERFUNCTION, header_callback);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, write_callback);
    set(CURLOPT_WRITEDATA, &transfer);
    return rc;
}

[[nodiscard]] std::string error_text(const Curl& curl, CURLcode code, const char* buffer) {
    return buffer[0] != '\0' ? std::string(buffer) : std::string(curl.curl_easy_strerror(code));
}

}  // namespace

bool is_http_address(std::string_view url) {
    return starts_with(url, "https://") || starts_with(url, "http://");
}

Result<ResponseHead, TransferFailure> stream_get(const std::string& url,
                                                 const ClientOptions& options,
                                                 const StreamHandlers& handlers) {
    auto const library = curl_library();
    if (!library) return fail(TransferFailure{TransferStage::Client, library.error()});
    Curl const& curl = **library;
    EasyHandle handle(curl.curl_easy_init(), EasyDeleter{&curl});
    if (!handle) return fail(TransferFailure{TransferStage::Client, kInitFailed});

    char error_buffer[CURL_ERROR_SIZE] = {};
    Transfer transfer;
    transfer.curl = &curl;
    transfer.handle = handle.get();
    transfer.handlers = &handlers;
    transfer.follows_redirects = options.max_redirects > 0;
    if (auto rc = configure(handle.get(), url, options, transfer, error_buffer); rc != CURLE_OK)
        return fail(TransferFailure{TransferStage::Client, error_text(curl, rc, error_buffer)});

    CURLcode const rc = curl.curl_easy_perform(handle.get());
    if (transfer.stopped) return fail(TransferFailure{TransferStage::Stopped, {}});
    if (rc != CURLE_OK) {
        auto const stage = transfer.head ? TransferStage::Body : TransferStage::Request;
        return fail(TransferFailure{stage, error_text(curl, rc, error_buffer)});
    }
    if (!transfer.head) return fail(TransferFailure{TransferStage::Request, "no answer"});
    return *transfer.head;
}

}  // namespace zv::services::update
