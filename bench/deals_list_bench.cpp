// GET /api/deals through the real server against SQLite's own cost for the same answer:
// the list's aggregate query run directly on the same file, every column of every row read.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "api/deal_list.h"
#include "app/app_state.h"
#include "db/pool.h"
#include "support/test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItemsPerDeal = 5;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "deals_list_bench: %s\n", what.c_str());
        std::abort();
    }
}

// Deals that look like real ones: a few filled header fields and five priced items.
void fill(zv::test::TestServer& server, int deals) {
    auto conn = server.state().db->acquire();
    check(conn.ok(), "no connection");
    zv::db::Connection& c = **conn;
    auto txn = zv::db::Transaction::begin(c);
    check(txn.ok(), "no transaction");
    auto deal = c.prepare(
        "INSERT INTO deals (title, customer_id, incoterm, destination, currency, status, "
        "contract_no, marks) VALUES (?, ?, 'FOB', 'Hamburg', 'USD', 'draft', ?, 'N/M')");
    auto item = c.prepare(
        "INSERT INTO deal_items (deal_id, description, spec_model, unit, qty, unit_price, "
        "amount, sort_order) VALUES (?, '不锈钢螺栓', 'M8x40', 'PCS', ?, ?, ?, ?)");
    check(deal.ok() && item.ok(), "statements do not prepare");
    for (int d = 0; d < deals; ++d) {
        deal->bind("Deal " + std::to_string(d)).bind(d % 50).bind("SC-" + std::to_string(d));
        check(deal->run().ok(), "deal insert");
        deal->reset();
        std::int64_t const id = c.last_insert_rowid();
        for (int i = 0; i < kItemsPerDeal; ++i) {
            double const qty = 10 + i;
            double const price = 0.35 * (i + 1);
            item->bind(id).bind(qty).bind(price).bind(qty * price).bind(i);
            check(item->run().ok(), "item insert");
            item->reset();
        }
    }
    check(txn->commit().ok(), "commit");
}

// One run of the aggregate query on its own connection, reading what the list shows.
double sqlite_seconds(const std::string& file) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK,
          "open for the baseline");
    std::string const sql = zv::api::deal_list_sql({});
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "prepare");
    auto const start = Clock::now();
    std::size_t bytes = 0;
    int const columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                    bytes += sqlite3_column_int64(stmt, i) != 0;
                    break;
                case SQLITE_FLOAT:
                    bytes += sqlite3_column_double(stmt, i) != 0.0;
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
            }
        }
    }
    auto const elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return elapsed;
}

zv::test::TestServer& server_with(int deals) {
    static std::map<int, std::unique_ptr<zv::test::TestServer>> servers;
    auto& server = servers[deals];
    if (!server) {
        server = std::make_unique<zv::test::TestServer>();
        fill(*server, deals);
    }
    return *server;
}

void BM_DealList(benchmark::State& state) {
    int const deals = static_cast<int>(state.range(0));
    auto& server = server_with(deals);
    std::string const file = server.state().db->file().string();
    (void)server.get("/api/deals");  // warm the connection and its statement cache

    double server_total = 0;
    double sqlite_total = 0;
    for (auto _ : state) {
        auto const start = Clock::now();
        auto const r = server.get("/api/deals");
        server_total += std::chrono::duration<double>(Clock::now() - start).count();
        if (r.status != 200) {
            state.SkipWithError("GET /api/deals failed");
            return;
        }
        benchmark::DoNotOptimize(r.body.data());

        state.PauseTiming();
        sqlite_total += sqlite_seconds(file);
        state.ResumeTiming();
    }
    auto const n = static_cast<double>(state.iterations());
    state.counters["server_ms"] = server_total / n * 1e3;
    state.counters["sqlite_ms"] = sqlite_total / n * 1e3;
    state.counters["ratio"] = server_total / sqlite_total;
}

BENCHMARK(BM_DealList)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
