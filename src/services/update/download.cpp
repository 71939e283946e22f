#include "services/update/download.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/platform.h"
#include "services/update/c_file.h"
#include "services/update/package.h"
#include "services/update/sha256.h"
#include "services/update/status_text.h"
#include "util/text.h"

namespace zv::services::update {

namespace {

constexpr char kNoPackageEntry[] = "清单中未提供 {} 更新包";
constexpr char kBadPackageUrl[] = "更新包地址非法";
constexpr char kNoSha256[] = "清单中的 {} 更新包缺少 sha256";
constexpr char kBadSha256[] = "清单中的 {} 更新包 sha256 不是 64 位十六进制";
constexpr char kAlreadyRunning[] = "{} 更新包正在下载，请稍候";
constexpr char kConnecting[] = "正在连接更新服务…";
constexpr char kRequestFailed[] = "下载失败";
constexpr char kStatusFailed[] = "下载失败 (HTTP {})";
constexpr char kFolderFailed[] = "创建更新目录失败";
constexpr char kFileFailed[] = "创建更新包失败";
constexpr char kReadFailed[] = "读取更新包失败";
constexpr char kWriteFailed[] = "写入更新包失败";
constexpr char kCommitPackageFailed[] = "提交更新包失败";
constexpr char kFinished[] = "下载完成";
constexpr char kMismatch[] = "SHA256 校验失败：期望 {}，实际 {}";
constexpr std::uint32_t kFullPercent = 100;

// The manifest's entry for one package: its address and expected digest.
struct PackageEntry {
    std::string url;
    std::string expected_sha256;  // as the manifest gives it
};

[[nodiscard]] std::string text_member(const Json& object, const char* key) {
    auto const it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

[[nodiscard]] Result<PackageEntry, AppError> package_entry(const Json& manifest,
                                                           const std::string& package) {
    auto const packages = manifest.find("packages");
    if (packages == manifest.end() || !packages->is_object() || !packages->contains(package))
        return fail(not_found(fmt::format(kNoPackageEntry, package)));
    auto const& entry = packages->at(package);
    PackageEntry found;
    if (entry.is_object()) {
        found.url = text_member(entry, "url");
        found.expected_sha256 = text_member(entry, "sha256");
    }
    if (!is_http_address(found.url)) return fail(bad_request(kBadPackageUrl));
    auto const expected = trim_unicode(found.expected_sha256);
    if (expected.empty()) return fail(bad_request(fmt::format(kNoSha256, package)));
    if (!is_sha256_hex(expected)) return fail(bad_request(fmt::format(kBadSha256, package)));
    return found;
}

// One transfer into the temporary file, with the progress written per chunk.
class PackageWriter {
public:
    PackageWriter(std::string package, ProgressMap& progress)
        : package_(std::move(package)), progress_(progress) {}

    void set_progress(std::string status, std::string message, std::uint64_t downloaded,
                      std::uint64_t total, std::uint32_t percent) {
        progress_.set(
            {package_, std::move(status), std::move(message), downloaded, total, percent});
    }

    // Opens the temporary file on the head so that a refused answer leaves nothing behind.
    [[nodiscard]] bool on_head(const ResponseHead& head, const std::filesystem::path& temporary) {
        if (head.status < 200 || head.status > 299) {
            refused_status_ = head.status;
            return false;
        }
        total_ = head.content_length.value_or(0);
        std::error_code error;
        std::filesystem::create_directories(temporary.parent_path(), error);
        if (error) {
            failure_ = step_failed(kFolderFailed, error.message());
            return false;
        }
        file_.reset(std::fopen(temporary.c_str(), "wb"));
        if (!file_) {
            failure_ = step_failed(kFileFailed, errno_message());
            return false;
        }
        return true;
    }

    [[nodiscard]] bool on_chunk(std::string_view chunk) {
        if (std::fwrite(chunk.data(), 1, chunk.size(), file_.get()) != chunk.size()) {
            failure_ = step_failed(kWriteFailed, errno_message());
            return false;
        }
        digest_.update(chunk);
        downloaded_ += chunk.size();
        set_progress(kDownloading, "", downloaded_, total_, percent_of(downloaded_, total_));
        return true;
    }

    // Flushes and closes the file; the write error when that fails.
    [[nodiscard]] std::optional<AppError> close() {
        auto* raw = file_.release();
        if (raw && std::fclose(raw) != 0) return step_failed(kWriteFailed, errno_message());
        return std::nullopt;
    }

    void drop_file() { file_.reset(); }

    [[nodiscard]] bool opened_file() const { return static_cast<bool>(file_); }
    [[nodiscard]] long refused_status() const { return refused_status_; }
    [[nodiscard]] const std::optional<AppError>& failure() const { return failure_; }
    [[nodiscard]] std::uint64_t downloaded() const { return downloaded_; }
    [[nodiscard]] std::uint64_t total() const { return total_; }
    [[nodiscard]] std::string digest_hex() { return digest_.finish_hex(); }

private:
    std::string package_;
    ProgressMap& progress_;
    CFile file_;
    Sha256 digest_;
    std::uint64_t downloaded_ = 0;
    std::uint64_t total_ = 0;
    long refused_status_ = 0;
    std::optional<AppError> failure_;
};

void remove_quietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// The answer to a transfer that did not end with a whole body.
[[nodiscard]] AppError transfer_error(PackageWriter& writer, const TransferFailure& failure) {
    auto error_with_progress = [&writer](std::string message, std::uint64_t downloaded,
                                         std::uint64_t total) {
        writer.set_progress(kError, message, downloaded, total, 0);
        return bad_request(std::move(message));
    };
    switch (failure.stage) {
        case TransferStage::Client:
            return step_failed(kClientFailed, failure.text);
        case TransferStage::Request:
            return error_with_progress(step_text(kRequestFailed, failure.text), 0, 0);
        case TransferStage::Body:
            return error_with_progress(step_text(kReadFailed, failure.text), writer.downloaded(),
                                       writer.total());
        case TransferStage::Stopped:
            break;
    }
    if (writer.failure()) return *writer.failure();
    return error_with_progress(fmt::format(kStatusFailed, status_text(writer.refused_status())), 0,
                               0);
}

}  // namespace

Result<Json, AppError> download_package(const DownloadRequest& request, ProgressMap& progress) {
    auto const kind = package_kind(request.package);
    if (!kind) return fail(bad_request(kUnknownPackageMessage));

    auto manifest = fetch_manifest(request.base_url, request.client);
    if (!manifest) return fail(std::move(manifest).error());
    auto entry = package_entry(*manifest, request.package);
    if (!entry) return fail(std::move(entry).error());

    // Two downloads of one package would write into the same temporary file.
    if (!progress.begin_download(request.package))
        return fail(bad_request(fmt::format(kAlreadyRunning, request.package)));
    DownloadSlot const slot(progress, request.package);

    auto const temporary = temporary_package_file(request.data_dir, *kind);
    auto const final_file = package_file(request.data_dir, *kind);
    PackageWriter writer(request.package, progress);
    writer.set_progress(kDownloading, kConnecting, 0, 0, 0);

    StreamHandlers handlers;
    handlers.on_head = [&](const ResponseHead& head) { return writer.on_head(head, temporary); };
    handlers.on_chunk = [&](std::string_view chunk) { return writer.on_chunk(chunk); };
    auto answer = stream_get(entry->url, request.client, handlers);
    if (!answer) {
        bool const created = writer.opened_file();
        writer.drop_file();
        if (created) remove_quietly(temporary);
        return fail(transfer_error(writer, answer.error()));
    }
    if (auto closed = writer.close()) {
        remove_quietly(temporary);
        return fail(std::move(*closed));
    }

    auto const actual = writer.digest_hex();
    auto const expected = trim_unicode(entry->expected_sha256);
    if (ascii_lower(expected) != actual) {
        remove_quietly(temporary);
        auto message = fmt::format(kMismatch, entry->expected_sha256, actual);
        writer.set_progress(kError, message, writer.downloaded(), writer.total(), 0);
        return fail(bad_request(std::move(message)));
    }
    if (auto renamed = platform::rename_over(temporary, final_file); !renamed) {
        remove_quietly(temporary);
        return fail(step_failed(kCommitPackageFailed, renamed.error()));
    }
    auto const total = writer.total() == 0 ? writer.downloaded() : writer.total();
    writer.set_progress(kDone, kFinished, writer.downloaded(), total, kFullPercent);
    return Json{
        {"package", request.package}, {"path", sanitize_utf8(final_file.string())},
        {"sha256", actual},           {"size", writer.downloaded()},
        {"verified", true},
    };
}

}  // namespace zv::services::update
