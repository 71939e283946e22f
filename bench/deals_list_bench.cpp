// GET /api/deals through the real server against SQLite's own cost for the same answer:
// the list's aggregate query run directly on the same file, every column of every row read.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "api/deal_list.h"
#include "api/state.h"
#include "db/pool.h"
#include "support/test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace net = boost::asio;
namespace bhttp = boost::beast::http;

constexpr int kItemsPerDeal = 5;
// Reads as large as a browser's: a small read buffer would measure the client instead.
constexpr std::size_t kReadChunk = 64 * 1024;
// Opened as the server's pool opens its connections: no per-call locking.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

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

// The list's query run directly on its own connection, kept open so that its page cache
// is as warm as the server's; every column of every row is read.
class DirectQuery {
public:
    explicit DirectQuery(const std::string& file) {
        check(sqlite3_open_v2(file.c_str(), &db_, kOpenFlags, nullptr) == SQLITE_OK,
              "open for the baseline");
        std::string const sql = zv::api::deal_list_sql({});
        check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr) == SQLITE_OK, "prepare");
    }
    ~DirectQuery() {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    DirectQuery(const DirectQuery&) = delete;
    DirectQuery& operator=(const DirectQuery&) = delete;

    double run_seconds() {
        auto const start = Clock::now();
        std::size_t bytes = 0;
        int const columns = sqlite3_column_count(stmt_);
        while (sqlite3_step(stmt_) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(stmt_, i)) {
                    case SQLITE_INTEGER:
                        bytes += sqlite3_column_int64(stmt_, i) != 0;
                        break;
                    case SQLITE_FLOAT:
                        bytes += sqlite3_column_double(stmt_, i) != 0.0;
                        break;
                    default:
                        benchmark::DoNotOptimize(sqlite3_column_text(stmt_, i));
                        bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
                }
            }
        }
        sqlite3_reset(stmt_);
        benchmark::DoNotOptimize(bytes);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One kept-alive connection to the server, as the web interface holds one.
class Client {
public:
    explicit Client(std::uint16_t port) : socket_(io_), host_("127.0.0.1:" + std::to_string(port)) {
        socket_.connect(net::ip::tcp::endpoint(net::ip::address_v4::loopback(), port));
        buffer_.reserve(kReadChunk);
    }

    // The status and the body's size of one GET.
    std::pair<unsigned, std::size_t> get(const std::string& target) {
        bhttp::request<bhttp::empty_body> request{bhttp::verb::get, target, 11};
        request.set(bhttp::field::host, host_);
        bhttp::write(socket_, request);
        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(boost::none);
        bhttp::read(socket_, buffer_, parser);
        return {parser.get().result_int(), parser.get().body().size()};
    }

private:
    net::io_context io_;
    net::ip::tcp::socket socket_;
    std::string host_;
    boost::beast::flat_buffer buffer_;
};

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
    DirectQuery direct(server.state().db->file().string());
    (void)direct.run_seconds();
    Client client(server.port());
    (void)client.get("/api/deals");  // warm the connection and its statement cache

    double server_total = 0;
    double sqlite_total = 0;
    for (auto _ : state) {
        auto const start = Clock::now();
        auto const [status, bytes] = client.get("/api/deals");
        server_total += std::chrono::duration<double>(Clock::now() - start).count();
        if (status != 200) {
            state.SkipWithError("GET /api/deals failed");
            return;
        }
        benchmark::DoNotOptimize(bytes);

        state.PauseTiming();
        sqlite_total += direct.run_seconds();
        state.ResumeTiming();
    }
    auto const n = static_cast<double>(state.iterations());
    state.counters["server_ms"] = server_total / n * 1e3;
    state.counters["sqlite_ms"] = sqlite_total / n * 1e3;
    state.counters["ratio"] = server_total / sqlite_total;
}

BENCHMARK(BM_DealList)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
