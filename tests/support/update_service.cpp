/*
 * Plays a download server on loopback whose answers can be stalled, slowed, cut short or
 * redirected. One thread accepts connections and hands each to a thread of its own, which reads
 * one request, copies the matching ServedFile and writes it with blocking calls. A mutex guards
 * the files, the counts and the stopping flag, and a condition variable lets the destructor wake
 * paused and stalled answers. A path must be given to serve() before the client asks for it, or
 * the answer is a 404.
 */
#include "support/update_service.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "services/update/sha256.h"

namespace zv::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

struct UpdateService::Impl {
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::mutex mutex;
    std::condition_variable stopping_changed;
    bool stopping = false;
    std::map<std::string, ServedFile> files;
    std::map<std::string, std::size_t> counts;
    // Keeps each socket open after its thread ends, until Impl is destroyed.
    std::vector<std::shared_ptr<tcp::socket>> sockets;
    std::vector<std::thread> connections;
    std::thread acceptor_thread;

    void accept_loop() {
        while (true) {
            auto socket = std::make_shared<tcp::socket>(ioc);
            beast::error_code error;
            acceptor.accept(*socket, error);
            std::lock_guard lock(mutex);
            // Checked under the lock, so once the destructor has set the flag no further
            // connection thread is added.
            if (stopping) return;
            if (error) continue;
            sockets.push_back(socket);
            connections.emplace_back([this, socket] { answer(*socket); });
        }
    }

    // Waits until the service stops or the pause is over; true when stopping.
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex);
        return stopping_changed.wait_for(lock, duration, [this] { return stopping; });
    }
    void hang() {
        std::unique_lock lock(mutex);
        stopping_changed.wait(lock, [this] { return stopping; });
    }

    void answer(tcp::socket& socket) {
        beast::flat_buffer buffer;
        bhttp::request<bhttp::string_body> request;
        beast::error_code error;
        bhttp::read(socket, buffer, request, error);
        if (error) return;
        std::optional<ServedFile> file;
        {
            // The copy lets serve() replace the file while this answer is still going out.
            // Counting comes first, so missing and stalled paths count too. The key is the whole
            // target, with any query string.
            std::lock_guard lock(mutex);
            auto const path = std::string(request.target());
            ++counts[path];
            if (auto it = files.find(path); it != files.end()) file = it->second;
        }
        if (!file) file = ServedFile{.body = "missing", .status = 404};
        if (file->stall_before_head) return hang();

        std::string head = "HTTP/1.1 " + std::to_string(file->status) + " X\r\n";
        // States the full size even when cut_after shortens the body: 1000 bytes cut after 400
        // still announce 1000, so the client sees the transfer break off.
        if (file->announce_length)
            head += "Content-Length: " + std::to_string(file->body.size()) + "\r\n";
        if (!file->location.empty()) head += "Location: " + file->location + "\r\n";
        head += "Connection: close\r\n\r\n";
        net::write(socket, net::buffer(head), error);

        auto const sent = std::min(file->body.size(), file->cut_after.value_or(file->body.size()));
        // With 10 bytes to send, a chunk_size of 4 writes 4, 4 and 2, and 0 writes all 10 at once.
        // With nothing to send the loop is skipped, so a step of 0 cannot spin.
        auto const chunk = file->chunk_size == 0 ? sent : file->chunk_size;
        for (std::size_t at = 0; at < sent && !error; at += chunk) {
            net::write(socket, net::buffer(file->body.data() + at, std::min(chunk, sent - at)),
                       error);
            if (file->chunk_pause.count() > 0 && pause(file->chunk_pause)) return;
        }
        if (file->stall_after_cut) return hang();
        // Tells the client that the answer has ended, as the socket itself stays open in sockets.
        socket.shutdown(tcp::socket::shutdown_send, error);
    }
};

UpdateService::UpdateService() : impl_(std::make_unique<Impl>()) {
    tcp::endpoint const endpoint(net::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // Already listening here, so a client can connect as soon as the constructor returns.
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->acceptor_thread = std::thread([this] { impl_->accept_loop(); });
}

UpdateService::~UpdateService() {
    {
        // Setting the flag under the lock keeps a waiter from testing it and then sleeping through
        // the notification.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopping_changed.notify_all();
    // Wakes the blocking accept with a connection of our own.
    {
        beast::error_code ignored;
        tcp::socket poke(impl_->ioc);
        poke.connect(impl_->acceptor.local_endpoint(), ignored);
        impl_->acceptor_thread.join();
    }
    // The acceptor thread has been joined, so the list can no longer grow.
    for (auto& thread : impl_->connections) thread.join();
}

void UpdateService::serve(const std::string& path, ServedFile file) {
    std::lock_guard lock(impl_->mutex);
    impl_->files[path] = std::move(file);
}

std::string UpdateService::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string UpdateService::url(const std::string& path) const {
    return base_url() + path;
}

std::size_t UpdateService::requests(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    // A path never asked for gets an entry of 0 here.
    return impl_->counts[path];
}

std::string manifest_with_package(const std::string& version, const std::string& package,
                                  const std::string& url, const std::string& sha256) {
    // Lists of string and value pairs become objects: version "1.2" and package "p" give
    // {"packages":{"p":{"sha256":"...","url":"..."}},"version":"1.2"}.
    nlohmann::json manifest = {
        {"version", version},
        {"packages", {{package, {{"url", url}, {"sha256", sha256}}}}},
    };
    return manifest.dump();
}

std::string sha256_hex(const std::string& bytes) {
    services::update::Sha256 digest;
    digest.update(bytes);
    return digest.finish_hex();
}

}  // namespace zv::test
