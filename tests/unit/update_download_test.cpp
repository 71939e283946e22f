// Downloading an update package from a test update service on loopback.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/update/download.h"
#include "services/update/package.h"
#include "support/platform_test_env.h"
#include "support/update_service.h"
#include "util/text.h"

namespace zv::test {
using namespace zv::services::update;
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kManifestPath[] = "/update/manifest.json";
constexpr char kPackagePath[] = "/files/green.zip";

// Each test gets its own service, data folder and progress map, so no state carries over between
// tests. SetUp publishes a manifest whose digest matches package_bytes; a test then serves the
// package body it needs and republishes the manifest only when the digest itself is what varies.
struct DownloadTest : ::testing::Test {
    UpdateService service;
    TempDir data;
    ProgressMap progress;
    // 1000 letters plus the three of "end" make 1003 bytes, the number behind the sizes and totals
    // expected below. Changing this text means changing those literals too.
    std::string const package_bytes = std::string(1000, 'p') + "end";

    void SetUp() override { serve_manifest(sha256_hex(package_bytes)); }

    // The digest goes into the manifest exactly as given, so tests can pass blanks, capitals or a
    // wrong value. A later call replaces what SetUp published.
    void serve_manifest(const std::string& sha256, const std::string& package = "green") {
        service.serve(kManifestPath, {.body = manifest_with_package(
                                          "0.1.42", package, service.url(kPackagePath), sha256)});
    }
    void serve_package(ServedFile file) { service.serve(kPackagePath, std::move(file)); }

    // Runs a whole download on the calling thread and returns when it has ended; a test that wants
    // to look at it midway needs a second thread. The client options matter only to tests that set
    // a short deadline.
    [[nodiscard]] Result<Json, AppError> download(const std::string& package = "green",
                                                  ClientOptions client = {}) {
        return download_package({package, data.path(), service.base_url(), client}, progress);
    }
    [[nodiscard]] fs::path final_file() const { return data.path() / "updates" / "green.zip"; }
    // Lies beside the final file under a name of its own, which lets tests check that a failed
    // transfer leaves neither a partial file here nor a changed package there.
    [[nodiscard]] fs::path temporary_file() const {
        return data.path() / "updates" / "green.zip.tmp";
    }
};

// Gives a placeholder on success, so that a check on the message fails with readable text instead
// of reaching for an error that is not there.
[[nodiscard]] std::string error_message(const Result<Json, AppError>& result) {
    return result ? "(no error)" : result.error().message;
}

TEST_F(DownloadTest, AnnouncedLengthEndsDoneAndVerified) {
    serve_package({.body = package_bytes});
    auto const result = download();
    ASSERT_TRUE(result) << error_message(result);
    // The whole object is compared, so an added or missing member fails as well as a wrong value.
    EXPECT_EQ(*result, (Json{{"package", "green"},
                             {"path", final_file().string()},
                             {"sha256", sha256_hex(package_bytes)},
                             {"size", 1003},
                             {"verified", true}}));
    EXPECT_EQ(read_file(final_file()), package_bytes);
    EXPECT_FALSE(fs::exists(temporary_file()));
    EXPECT_EQ(progress.get_or_idle("green"),
              (DownloadProgress{"green", "done", "下载完成", 1003, 1003, 100}));
}

TEST_F(DownloadTest, TheTransferRunsOnTheLibcurlLoadedAtRunTime) {
    // Nothing of libcurl is linked in; the first request loads it.
    serve_package({.body = package_bytes});
    ASSERT_TRUE(download());
    // RTLD_NOLOAD loads nothing and yields a handle only if the library is already in the process,
    // so a non-null result shows that the download brought it in.
    EXPECT_NE(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

// With no announced length the total cannot be known while bytes arrive. The closing entry takes
// the received count for it, and so equals that of an announced transfer: 1003 of 1003, 100
// percent.
TEST_F(DownloadTest, WithoutLengthDoneReportsTheBytesAsTotal) {
    serve_package({.body = package_bytes, .announce_length = false});
    ASSERT_TRUE(download());
    EXPECT_EQ(progress.get_or_idle("green"),
              (DownloadProgress{"green", "done", "下载完成", 1003, 1003, 100}));
}

TEST_F(DownloadTest, ProgressIsReadableWhileTheBodyArrives) {
    // 1003 bytes in pieces of 300 go out as 300, 300, 300 and 103. The pauses of 150 ms leave each
    // partial count standing long enough for a poll every 10 ms to meet it.
    serve_package({.body = package_bytes, .chunk_size = 300, .chunk_pause = 150ms});
    // Only the poller writes to this vector, and it is read only after the join, so it needs no
    // lock. The progress map, in contrast, is used by both threads at once.
    std::vector<DownloadProgress> seen;
    std::atomic<bool> finished = false;
    std::thread poller([&] {
        while (!finished) {
            if (auto entry = progress.get("green")) seen.push_back(*entry);
            std::this_thread::sleep_for(10ms);
        }
    });
    auto const result = download();
    // Must be set before the join, or the poller would loop forever. The result is asserted only
    // after the join, because leaving the test with a joinable thread would terminate the program.
    finished = true;
    poller.join();
    ASSERT_TRUE(result) << error_message(result);

    bool midway = false;
    for (auto const& entry : seen) {
        // Entries from before the first byte and after the last are passed over; only a count
        // strictly between 0 and 1003 proves that progress shows during the transfer.
        if (entry.status == "downloading" && entry.downloaded > 0 && entry.downloaded < 1003) {
            midway = true;
            EXPECT_EQ(entry.total, 1003u);
            // The percentage is truncated: 300 of 1003 is 29.9 and reads 29.
            EXPECT_EQ(entry.percent, percent_of(entry.downloaded, 1003));
            EXPECT_EQ(entry.message, "");
        }
    }
    // Without this flag the loop could pass without having checked a single midway entry.
    EXPECT_TRUE(midway);
}

TEST_F(DownloadTest, ShaInCapitalsWithBlanksMatches) {
    serve_manifest("  " + ascii_upper(sha256_hex(package_bytes)) + "\n");
    serve_package({.body = package_bytes});
    auto const result = download();
    ASSERT_TRUE(result) << error_message(result);
    // The result carries the digest as sha256_hex writes it, not the padded capitals from the
    // manifest.
    EXPECT_EQ(result->at("sha256"), sha256_hex(package_bytes));
}

TEST_F(DownloadTest, WrongShaRemovesTheFileAndKeepsTheEarlierPackage) {
    fs::create_directories(final_file().parent_path());
    write_file(final_file(), "earlier package");
    // 64 hexadecimal digits pass the check of the form, so the mismatch shows only once the body
    // has arrived. The two leading blanks reappear in the expected message, which quotes the
    // manifest's text untrimmed.
    auto const expected = "  " + std::string(64, 'A');
    serve_manifest(expected);
    serve_package({.body = package_bytes});

    auto const result = download();
    ASSERT_FALSE(result);
    auto const message =
        "SHA256 校验失败：期望 " + expected + "，实际 " + sha256_hex(package_bytes);
    EXPECT_EQ(result.error().status, 400u);
    EXPECT_EQ(result.error().message, message);
    // The error entry keeps the byte counts, 1003 of 1003, but its percentage drops to 0, so a
    // complete transfer with a wrong digest does not look finished.
    EXPECT_EQ(progress.get_or_idle("green"),
              (DownloadProgress{"green", "error", message, 1003, 1003, 0}));
    EXPECT_FALSE(fs::exists(temporary_file()));
    // The body goes to the temporary file and may replace the package only after its digest
    // matched, so the earlier package survives a bad download.
    EXPECT_EQ(read_file(final_file()), "earlier package");
}

TEST_F(DownloadTest, TruncatedBodyIsAReadFailure) {
    // The head still announces 1003 bytes while only 400 follow, so the client can tell that the
    // body is short without any digest.
    serve_package({.body = package_bytes, .cut_after = 400});
    auto const result = download();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.starts_with("读取更新包失败: ")) << result.error().message;
    auto const entry = progress.get_or_idle("green");
    EXPECT_EQ(entry.status, "error");
    EXPECT_EQ(entry.message, result.error().message);
    // Both counts outlive the failure: the total from the announced length, the downloaded bytes
    // from what really came.
    EXPECT_EQ(entry.total, 1003u);
    EXPECT_EQ(entry.downloaded, 400u);
    EXPECT_FALSE(fs::exists(temporary_file()));
    EXPECT_FALSE(fs::exists(final_file()));
}

TEST_F(DownloadTest, UnannouncedTruncationFailsTheDigest) {
    // With no length to compare against, the early end looks like a normal one. The digest is then
    // the only thing that reveals the missing 603 bytes.
    serve_package({.body = package_bytes, .announce_length = false, .cut_after = 400});
    auto const result = download();
    EXPECT_TRUE(error_message(result).starts_with("SHA256 校验失败：")) << error_message(result);
    EXPECT_FALSE(fs::exists(final_file()));
}

TEST_F(DownloadTest, StalledTransferEndsAtTheDeadline) {
    // The answer begins and then hangs after 100 bytes, so the deadline strikes while the body is
    // read and the message is that of a read failure.
    serve_package({.body = package_bytes, .cut_after = 100, .stall_after_cut = true});
    auto const result = download("green", {.deadline = 400ms});
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.starts_with("读取更新包失败: ")) << result.error().message;
    EXPECT_EQ(progress.get_or_idle("green").status, "error");
    EXPECT_FALSE(fs::exists(temporary_file()));

    // Here not even the head arrives, so the same deadline counts as a failed request and has the
    // other message.
    serve_package({.body = package_bytes, .stall_before_head = true});
    auto const silent = download("green", {.deadline = 400ms});
    EXPECT_TRUE(error_message(silent).starts_with("下载失败: ")) << error_message(silent);
    // The zeros show that a new attempt starts its entry afresh; nothing of the first attempt's
    // count or total is left.
    EXPECT_EQ(progress.get_or_idle("green"),
              (DownloadProgress{"green", "error", error_message(silent), 0, 0, 0}));
}

TEST_F(DownloadTest, RefusedAnswersAndRedirects) {
    serve_package({.body = "gone", .status = 404});
    auto const missing = download();
    EXPECT_EQ(error_message(missing), "下载失败 (HTTP 404 Not Found)");
    EXPECT_EQ(progress.get_or_idle("green"),
              (DownloadProgress{"green", "error", "下载失败 (HTTP 404 Not Found)", 0, 0, 0}));
    // The folder is created only once the service has answered with a package, so a refused
    // request leaves no trace on disk.
    EXPECT_FALSE(fs::exists(data.path() / "updates"));

    // The service itself is reached over HTTP, but a redirect may not lead to another scheme.
    serve_package({.body = "", .status = 302, .location = "ftp://127.0.0.1/green.zip"});
    auto const redirected = download();
    EXPECT_TRUE(error_message(redirected).starts_with("下载失败: ")) << error_message(redirected);
}

TEST_F(DownloadTest, ManifestEntriesAreCheckedBeforeAnyProgress) {
    struct Case {
        std::string package;
        std::string manifest;
        unsigned status;
        std::string message;
    };
    auto const url = service.url(kPackagePath);
    auto const sha = sha256_hex(package_bytes);
    std::vector<Case> const cases{
        {"Green", manifest_with_package("1.0.0", "green", url, sha), 400,
         "package 只能是 green 或 setup"},
        {"green", R"({"version":"1.0.0"})", 404, "清单中未提供 green 更新包"},
        {"green", R"({"version":"1.0.0","packages":[]})", 404, "清单中未提供 green 更新包"},
        {"setup", manifest_with_package("1.0.0", "green", url, sha), 404,
         "清单中未提供 setup 更新包"},
        {"green", manifest_with_package("1.0.0", "green", "ftp://x/green.zip", sha), 400,
         "更新包地址非法"},
        {"green", manifest_with_package("1.0.0", "green", "HTTP://x/green.zip", sha), 400,
         "更新包地址非法"},
        {"green", R"({"version":"1.0.0","packages":{"green":"http://x"}})", 400, "更新包地址非法"},
        {"green", R"({"version":"1.0.0","packages":{"green":{"url":"http://x"}}})", 400,
         "清单中的 green 更新包缺少 sha256"},
        {"green", manifest_with_package("1.0.0", "green", url, "  "), 400,
         "清单中的 green 更新包缺少 sha256"},
        {"green", manifest_with_package("1.0.0", "green", url, sha.substr(1)), 400,
         "清单中的 green 更新包 sha256 不是 64 位十六进制"},
        {"green", manifest_with_package("1.0.0", "green", url, std::string(64, 'g')), 400,
         "清单中的 green 更新包 sha256 不是 64 位十六进制"},
        {"green", "not json", 400, "更新清单格式错误: "},
    };
    for (auto const& c : cases) {
        service.serve(kManifestPath, {.body = c.manifest});
        auto const result = download(c.package);
        ASSERT_FALSE(result) << c.manifest;
        EXPECT_EQ(result.error().status, c.status) << c.manifest;
        // Only the beginning is compared, because the message for broken JSON goes on with the
        // parser's own detail.
        EXPECT_TRUE(result.error().message.starts_with(c.message))
            << c.manifest << ": " << result.error().message;
        // A refusal at this stage must leave the progress map untouched, so the package still
        // reads as idle.
        EXPECT_EQ(progress.get_or_idle(c.package).status, "idle") << c.manifest;
    }
    EXPECT_EQ(service.requests(kPackagePath), 0u);
}

TEST_F(DownloadTest, SecondDownloadOfThePackageWaitsItsTurn) {
    // Eleven pieces with 100 ms between them keep the first download busy for about a second, long
    // enough for the second call to find it running.
    serve_package({.body = package_bytes, .chunk_size = 100, .chunk_pause = 100ms});
    std::thread first([&] { EXPECT_TRUE(download()); });
    // Once the package request is counted, the first download surely holds the slot. Without this
    // wait either thread could win and the expected refusal would be a matter of chance.
    ASSERT_TRUE(wait_until([&] { return service.requests(kPackagePath) == 1; }));
    auto const second = download();
    first.join();
    EXPECT_EQ(error_message(second), "green 更新包正在下载，请稍候");
    // The second call was turned away before it asked for the package, so the service still counts
    // one request.
    EXPECT_EQ(service.requests(kPackagePath), 1u);
    EXPECT_EQ(progress.get_or_idle("green").status, "done");
    EXPECT_TRUE(download());  // the slot is free again
}

TEST_F(DownloadTest, FolderThatCannotBeCreatedIsA500) {
    // A regular file with the folder's name makes creating the folder fail.
    write_file(data.path() / "updates", "a file where the folder belongs");
    serve_package({.body = package_bytes});
    auto const result = download();
    ASSERT_FALSE(result);
    // A failure on the local disk is a 500, unlike the 400 given for a wrong digest.
    EXPECT_EQ(result.error().status, 500u);
    EXPECT_TRUE(result.error().message.starts_with("创建更新目录失败: ")) << error_message(result);
    EXPECT_EQ(progress.get_or_idle("green"),
              (DownloadProgress{"green", "downloading", "正在连接更新服务…", 0, 0, 0}));
}

// A total of 0 gives 0 instead of a division by zero, and 999 of 1000 stays at 99, so 100 is not
// shown early. The value is not capped at 100: 3000 of 1000 gives 300, and only what exceeds 32
// bits is held at UINT32_MAX.
TEST(DownloadProgressRule, PercentTruncatesAndSaturates) {
    EXPECT_EQ(percent_of(0, 0), 0u);
    EXPECT_EQ(percent_of(500, 0), 0u);
    EXPECT_EQ(percent_of(300, 1000), 30u);
    EXPECT_EQ(percent_of(999, 1000), 99u);
    EXPECT_EQ(percent_of(1000, 1000), 100u);
    EXPECT_EQ(percent_of(3000, 1000), 300u);
    EXPECT_EQ(percent_of(UINT64_MAX, 1), UINT32_MAX);
}

// Names match exactly, with neither case folding nor trimming. The temporary name is the full
// final name plus ".tmp", in the same folder.
TEST(PackageFiles, KindsAndNames) {
    EXPECT_EQ(package_kind("green"), PackageKind::Portable);
    EXPECT_EQ(package_kind("setup"), PackageKind::Installer);
    EXPECT_EQ(package_kind("GREEN"), std::nullopt);
    EXPECT_EQ(package_kind(" green"), std::nullopt);
    EXPECT_EQ(package_file("/d", PackageKind::Portable), fs::path("/d/updates/green.zip"));
    EXPECT_EQ(temporary_package_file("/d", PackageKind::Installer),
              fs::path("/d/updates/setup.exe.tmp"));
}

}  // namespace
}  // namespace zv::test
