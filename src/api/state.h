#pragma once
// The state every request handler receives; copies share every member.

#include <memory>
#include <optional>
#include <string>

#include "api/login_throttle.h"
#include "api/password_cache.h"
#include "api/server_config.h"
#include "api/token_store.h"
#include "db/pool.h"
#include "platform/event_loop.h"
#include "services/update/progress.h"

namespace zv::api {

// Progress of the update package downloads, by package text.
using DownloadMap = services::update::ProgressMap;

struct AppState {
    std::optional<platform::EventLoopProxy> proxy;
    std::shared_ptr<ServerConfig> config;
    std::shared_ptr<db::Pool> db;
    std::shared_ptr<TokenStore> tokens;
    std::shared_ptr<DownloadMap> downloads;
    std::shared_ptr<LoginThrottle> login_throttle = std::make_shared<LoginThrottle>();
    std::shared_ptr<PasswordCache> password = std::make_shared<PasswordCache>();
};

}  // namespace zv::api
