#pragma once
// The progress of package downloads, shared between the download and the progress route.

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace zv::services::update {

inline constexpr char kDownloading[] = "downloading";
inline constexpr char kDone[] = "done";
inline constexpr char kError[] = "error";
inline constexpr char kIdle[] = "idle";

struct DownloadProgress {
    std::string package;
    std::string status;
    std::string message;
    std::uint64_t downloaded = 0;
    std::uint64_t total = 0;
    std::uint32_t percent = 0;
    friend bool operator==(const DownloadProgress&, const DownloadProgress&) = default;
};

// 0 without a total, else downloaded / total * 100 truncated and saturated (not clamped at 100).
[[nodiscard]] std::uint32_t percent_of(std::uint64_t downloaded, std::uint64_t total);

[[nodiscard]] nlohmann::json to_json(const DownloadProgress& progress);

// Entries by package text, replaced whole and never removed; the mutex is held only to insert
// or read one entry. It also knows which packages are being downloaded right now.
class ProgressMap {
public:
    void set(DownloadProgress progress);
    [[nodiscard]] std::optional<DownloadProgress> get(const std::string& package) const;
    // The entry, or the idle progress of that text.
    [[nodiscard]] DownloadProgress get_or_idle(const std::string& package) const;

    // Marks the package as being downloaded; false when it already is.
    [[nodiscard]] bool begin_download(const std::string& package);
    void end_download(const std::string& package);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, DownloadProgress> entries_;
    std::set<std::string> active_;
};

// Holds a package's download slot for as long as it lives.
class DownloadSlot {
public:
    DownloadSlot(ProgressMap& map, std::string package) : map_(map), package_(std::move(package)) {}
    ~DownloadSlot() { map_.end_download(package_); }
    DownloadSlot(const DownloadSlot&) = delete;
    DownloadSlot& operator=(const DownloadSlot&) = delete;

private:
    ProgressMap& map_;
    std::string package_;
};

}  // namespace zv::services::update
