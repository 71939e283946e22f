#pragma once
// The state every request handler receives; copies share every member.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/server_config.h"
#include "api/token_store.h"
#include "db/pool.h"
#include "platform/event_loop.h"

namespace zv::api {

// Progress of one update package download, keyed by the package name.
struct DownloadProgress {
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
    std::string status;
    std::string error;
};

class DownloadMap {
public:
    void put(const std::string& name, DownloadProgress progress) {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(name, std::move(progress));
    }
    [[nodiscard]] std::optional<DownloadProgress> get(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(name);
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, DownloadProgress> entries_;
};

struct AppState {
    std::optional<platform::EventLoopProxy> proxy;
    std::shared_ptr<ServerConfig> config;
    std::shared_ptr<db::Pool> db;
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<DownloadMap> downloads;
};

}  // namespace zv::api
