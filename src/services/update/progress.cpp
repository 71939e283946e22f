#include "services/update/progress.h"

#include <limits>

namespace zv::services::update {

namespace {
constexpr double kHundred = 100.0;
}  // namespace

std::uint32_t percent_of(std::uint64_t downloaded, std::uint64_t total) {
    if (total == 0) return 0;
    double const percent = static_cast<double>(downloaded) / static_cast<double>(total) * kHundred;
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    if (percent >= static_cast<double>(kMax)) return kMax;
    return static_cast<std::uint32_t>(percent);
}

nlohmann::json to_json(const DownloadProgress& progress) {
    return {
        {"downloaded", progress.downloaded}, {"message", progress.message},
        {"package", progress.package},       {"percent", progress.percent},
        {"status", progress.status},         {"total", progress.total},
    };
}

void ProgressMap::set(DownloadProgress progress) {
    std::lock_guard lock(mutex_);
    auto key = progress.package;
    entries_.insert_or_assign(std::move(key), std::move(progress));
}

std::optional<DownloadProgress> ProgressMap::get(const std::string& package) const {
    std::lock_guard lock(mutex_);
    auto const it = entries_.find(package);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

DownloadProgress ProgressMap::get_or_idle(const std::string& package) const {
    if (auto entry = get(package)) return *entry;
    return DownloadProgress{.package = package, .status = kIdle, .message = {}};
}

bool ProgressMap::begin_download(const std::string& package) {
    std::lock_guard lock(mutex_);
    return active_.insert(package).second;
}

void ProgressMap::end_download(const std::string& package) {
    std::lock_guard lock(mutex_);
    active_.erase(package);
}

}  // namespace zv::services::update
