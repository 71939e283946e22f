// A backup of a full data folder (10,000 deals with 100,000 items and a 50 MB uploads tree)
// through POST /api/backup, against `sqlite3 src ".backup dst"` plus `cp -r` of the same tree
// in the same run; and how long GET /api/health takes while backups run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "db/database.h"
#include "support/test_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// With ten items a deal the item table holds 100,000 rows. The SQL below builds its ranges from
// both constants, so changing one moves the item numbering along with it.
constexpr int kDeals = 10'000;
constexpr int kItemsPerDeal = 10;
constexpr int kUploadFiles = 500;
constexpr std::size_t kUploadFileBytes = 100 * 1024;  // 500 x 100 KiB = 50 MB
// An odd count, so that median() lands on a true middle value: five times sorted give index 5 / 2
// = 2, the third.
constexpr int kRounds = 5;
constexpr std::chrono::milliseconds kProbeInterval{2};

[[nodiscard]] double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes its own copy because it sorts. With an even count it returns the upper of the two middle
// values (four values give index 2), and with no values 0, which the ratios at the end check for
// before dividing.
[[nodiscard]] double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Fills both tables inside one transaction, so the rows cost one commit instead of 110,000. The
// item rows compute their deal_id instead of looking it up: i / 10 + 1 sends items 0 to 9 to deal
// 1 and item 99,999 to deal 10,000. This needs a deals table that starts empty and numbers its
// rows from 1. Amounts agree with quantity times price: item 99 has quantity 100 and price 1.25 +
// 2 = 3.25, so 325.
[[nodiscard]] bool fill_database(zv::db::Pool& pool) {
    auto conn = pool.acquire();
    if (!conn) return false;
    std::string const sql =
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kDeals) +
        ") INSERT INTO deals (title, incoterm, destination, currency, payment_terms) "
        "SELECT printf('Deal %05d for a customer far away', i), 'FOB', 'Hamburg, Germany', "
        "'USD', 'T/T 30% deposit, balance before shipment' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kDeals * kItemsPerDeal - 1) +
        ") INSERT INTO deal_items (deal_id, description, spec_model, hs_code, unit, qty, "
        "unit_price, amount, gross_weight, net_weight, volume) "
        "SELECT i / " +
        std::to_string(kItemsPerDeal) +
        " + 1, "
        "printf('Stainless steel part number %06d, polished', i), printf('SS-%06d', i), "
        "'7326909000', 'PCS', i % 500 + 1, 1.25 + i % 97, (i % 500 + 1) * (1.25 + i % 97), "
        "12.5, 11.0, 0.08 FROM n;"
        "COMMIT;";
    return (**conn).exec(sql).ok();
}

// The fixed seed gives the same bytes on every run, and random bytes leave nothing for a file
// system to compress away. The folders take turns: 167 files each for the first two and 166 for
// the last.
void fill_uploads(const fs::path& uploads) {
    std::mt19937 random(42);
    std::string bytes(kUploadFileBytes, '\0');
    char const* folders[] = {"seals/raw", "seals/final", "logos"};
    for (int i = 0; i < kUploadFiles; ++i) {
        for (auto& b : bytes) b = static_cast<char>(random());
        auto const folder = uploads / folders[i % 3];
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so each file is complete
        // before the next one starts.
        std::ofstream(folder / (std::to_string(i) + ".png"), std::ios::binary) << bytes;
    }
}

// Probes GET /api/health on fresh connections for as long as it lives, keeping each answer's
// time in the set chosen at the moment.
class HealthProbe {
public:
    // The values double as indexes into latencies_. kNone means that answers are timed but not
    // kept, so its slot stays empty.
    enum Set { kNone, kIdle, kDuringBackup };

    // The loop runs on the probe's own thread until the jthread asks it to stop. An answer is
    // filed under the set in force when it arrives, not when the request was sent.
    explicit HealthProbe(std::uint16_t port)
        : thread_([this, port](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  auto const start = Clock::now();
                  auto const answer = zv::test::http_request(port, "GET", "/api/health");
                  double const ms = seconds_since(start) * 1000;
                  // Failures count whatever set is chosen, even kNone, and the time of a failed
                  // answer is still kept.
                  if (answer.status != 200) failures_.fetch_add(1);
                  {
                      std::lock_guard lock(mutex_);
                      if (set_ != kNone) latencies_[set_].push_back(ms);
                  }
                  // Paced, so that the closed connections do not pile up on the machine.
                  std::this_thread::sleep_for(kProbeInterval);
              }
          }) {}
    void record(Set set) {
        std::lock_guard lock(mutex_);
        set_ = set;
    }
    // Returns a copy made under the lock, because the probe thread may go on appending while the
    // caller sorts or scans.
    [[nodiscard]] std::vector<double> latencies(Set set) {
        std::lock_guard lock(mutex_);
        return latencies_[set];
    }
    [[nodiscard]] int failures() const { return failures_.load(); }

private:
    std::mutex mutex_;
    Set set_ = kNone;
    std::vector<double> latencies_[3];
    std::atomic<int> failures_{0};
    // Must stay the last member: it starts after everything its loop touches has been built, and
    // is destroyed first, when jthread requests the stop and joins while those members still
    // exist.
    std::jthread thread_;
};

[[nodiscard]] double max_of(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void BM_Backup10kDeals50MBUploads(benchmark::State& state) {
    zv::test::TestServer server(zv::test::ServerThreads{});
    auto const data = server.data_dir();
    if (!fill_database(*server.state().db)) {
        state.SkipWithError("filling the database failed");
        return;
    }
    fill_uploads(data / "uploads");
    auto const peer_dir = data / "peer";

    std::vector<double> ours;
    std::vector<double> peer;
    // Declared after the server, so that on every return, early ones included, the probe stops
    // before the server goes away.
    HealthProbe probe(server.port());
    // One second without backups gives the baseline for health_median_vs_idle. With at least 2 ms
    // between probes that is at most about 500 samples.
    probe.record(HealthProbe::kIdle);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    probe.record(HealthProbe::kNone);
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            probe.record(HealthProbe::kDuringBackup);
            auto const start = Clock::now();
            auto const answer = server.request("POST", "/api/backup");
            ours.push_back(seconds_since(start));
            // Switched off before the clean-up and the peer's run, so that their disk load is not
            // charged to the backup.
            probe.record(HealthProbe::kNone);
            if (answer.status != 200) {
                state.SkipWithError(("the backup failed: " + answer.body).c_str());
                return;
            }
            // The next round may fall in the same second: its folder must be free again.
            fs::remove_all(data / "backups");

            // The folder must exist for sqlite3 to write into, but must not hold an uploads folder
            // yet: cp -r would then copy into it, as uploads/uploads. Removing the whole folder
            // after each round keeps that true.
            fs::create_directories(peer_dir);
            auto const peer_start = Clock::now();
            // The two programs run one after the other, and cp is skipped if sqlite3 fails. The
            // peer's time includes starting both processes.
            bool const peer_ok =
                zv::bench::run_program({"sqlite3", (data / "corvath.db").string(),
                                        ".backup '" + (peer_dir / "corvath.db").string() + "'"}) &&
                zv::bench::run_program(
                    {"cp", "-r", (data / "uploads").string(), (peer_dir / "uploads").string()});
            peer.push_back(seconds_since(peer_start));
            fs::remove_all(peer_dir);
            if (!peer_ok) {
                state.SkipWithError("sqlite3 or cp failed (scripts/setup.sh installs sqlite3)");
                return;
            }
        }
    }
    auto const during = probe.latencies(HealthProbe::kDuringBackup);
    auto const idle = probe.latencies(HealthProbe::kIdle);
    double const ours_s = median(ours);
    double const peer_s = median(peer);
    state.counters["backup_s"] = ours_s;
    state.counters["sqlite3_cp_s"] = peer_s;
    // 0.6 s against 0.4 s gives 1.5.
    state.counters["times_sqlite3_cp"] = peer_s > 0 ? ours_s / peer_s : 0;
    // Aims: at most 1.5 times the peer, and every health answer within 50 ms.
    state.counters["health_max_ms"] = max_of(during);
    // A slowest answer of 25 ms gives 0.5; anything above 1 misses the aim.
    state.counters["health_max_per_50ms_aim"] = max_of(during) / 50.0;
    state.counters["health_median_ms"] = median(during);
    state.counters["health_median_vs_idle"] = median(idle) > 0 ? median(during) / median(idle) : 0;
    state.counters["health_probes"] = static_cast<double>(during.size());
    state.counters["health_failures"] = probe.failures();
}
// One iteration, because the rounds are repeated inside the loop body. The time the framework
// prints also covers the clean-up and the peer, so the counters are the figures to read.
BENCHMARK(BM_Backup10kDeals50MBUploads)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
