#pragma once
// A real server on a loopback port over a temporary data folder, and a small HTTP client.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "api/state.h"
#include "support/temp_dir.h"

namespace zv::test {

using Json = nlohmann::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
    unsigned status = 0;
    Headers headers;
    std::string body;
    [[nodiscard]] Json json() const;  // parses body; fails the test when it is not JSON
    [[nodiscard]] std::string header(std::string_view name) const;  // "" when absent
};

// The blocking client under TestServer, for servers a test builds itself: one connection per
// call, "Host: 127.0.0.1:<port>" unless the headers name one.
[[nodiscard]] HttpResult http_request(std::uint16_t port, const std::string& method,
                                      const std::string& target, const std::string& body = "",
                                      const Headers& headers = {});
// Writes the bytes as they are and reads up to `answers` answers (fewer when the server
// closes first), for malformed or partial requests.
[[nodiscard]] std::vector<HttpResult> http_send_raw(std::uint16_t port, const std::string& bytes,
                                                    std::size_t answers = 1);

// Thread counts of a server; 0 takes the production defaults. The transport's limits, where
// a test sets them.
struct ServerThreads {
    std::size_t io = 0;
    std::size_t workers = 0;
    std::size_t max_connections = 0;
    std::uint64_t body_budget = 0;  // 0: the production default
    std::chrono::milliseconds body_budget_wait{10'000};
};

class TestServer {
public:
    TestServer();  // fresh data folder, migrated database, default settings, port of its own
    // The same with the given threads (benchmarks measure with the production defaults).
    explicit TestServer(ServerThreads threads);
    ~TestServer();

    [[nodiscard]] HttpResult request(const std::string& method, const std::string& target,
                                     const std::string& body = "", const Headers& headers = {});
    [[nodiscard]] HttpResult get(const std::string& target, const Headers& headers = {});
    [[nodiscard]] HttpResult del(const std::string& target, const Headers& headers = {});
    // JSON bodies go with "Content-Type: application/json".
    [[nodiscard]] HttpResult post(const std::string& target, const Json& body,
                                  const Headers& headers = {});
    [[nodiscard]] HttpResult put(const std::string& target, const Json& body,
                                 const Headers& headers = {});
    [[nodiscard]] HttpResult del_json(const std::string& target, const Json& body,
                                      const Headers& headers = {});

    // http_send_raw to this server.
    [[nodiscard]] std::vector<HttpResult> send_raw(const std::string& bytes,
                                                   std::size_t answers = 1);

    // Stores an access password (hashed) directly, as the settings page would (which also
    // ends every login).
    void set_password(const std::string& password);
    // Stores a setting's value exactly as given.
    void set_setting(const std::string& key, const std::string& value);
    // The stored value of a setting, "" when missing.
    [[nodiscard]] std::string setting(const std::string& key);
    // Logs in with the password and returns {"Authorization", "Bearer <token>"}.
    [[nodiscard]] Headers login(const std::string& password);

    [[nodiscard]] const api::AppState& state() const;
    [[nodiscard]] const std::filesystem::path& data_dir() const;
    [[nodiscard]] std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zv::test
