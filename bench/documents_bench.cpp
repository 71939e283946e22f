// Generation of all nine document types for a deal of 200 items, against the sqlite3 tool
// doing the same reads and writes from a script (the deal, its items, company and customer
// once, each type's seals, numbers and inserts of the same snapshot texts, in one
// transaction); and the document list over 10,000 stored documents against the bare SQLite
// work of the same rows. The counter "ratio" is our time divided by the peer's, measured in
// the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "db/database.h"
#include "http/response.h"
#include "services/document_list.h"
#include "services/generation.h"
#include "support/file_bytes.h"
#include "support/test_server.h"

// POSIX leaves this declaration to the program; run_sqlite3 passes it to posix_spawnp so the child
// gets our environment.
extern char** environ;

namespace {

using namespace zv;
using Clock = std::chrono::steady_clock;

constexpr int kItemsPerDeal = 200;
constexpr int kListItemsPerDeal = 3;
// The total after filling, with the rows that generation itself stored counted in, not the number
// of copies added.
constexpr int kStoredDocuments = 10'000;
// Drives both the seal rows of BenchDatabase and the generate calls, so a type added here gets its
// seals too.
const std::vector<std::string> kAllNineTypes{"quotation", "pi",   "ci",  "sc",  "pl",
                                             "cs",        "cinv", "cpl", "decl"};

// insert_bare binds by position, so the order of these five columns must stay in step with its
// bind calls.
constexpr char kInsertDocumentSql[] =
    "INSERT INTO documents (deal_id, type, doc_no, issue_date, snapshot_json) "
    "VALUES (?1,?2,?3,?4,?5)";
// The left join keeps a document whose deal no longer exists; its deal_title is then NULL, which
// select_bare skips.
constexpr char kListSql[] =
    "SELECT d.*, bk.title AS deal_title FROM documents d LEFT JOIN deals bk ON bk.id = d.deal_id "
    "ORDER BY d.id DESC";

// Never returns, so callers can use a result right after "if (!x) die(...)" without another
// branch.
[[noreturn]] void die(const std::string& what) {
    std::cerr << "benchmark setup failed: " << what << "\n";
    std::abort();
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before it is freed, because SQLite allocated it and die() does not
        // come back to release it.
        std::string const text = error ? error : "unknown";
        sqlite3_free(error);
        die(text);
    }
}

// A raw statement for the bare side of each comparison.
class RawStatement {
public:
    RawStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db));
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Owns its strings, since insert_bare lets SQLite read straight from them while a row is inserted.
struct StoredText {
    std::int64_t deal_id;
    std::string type, doc_no, issue_date, snapshot_json;
};

// A migrated database in a temporary folder with one deal, its company, customer and seals.
class BenchDatabase {
public:
    // Fills the tables in the order of their references. The literal 1 used for the company,
    // customer and deal ids relies on each being the first row of its table, so another row
    // inserted ahead of them would attach the items and seals to the wrong parent.
    explicit BenchDatabase(int items) {
        auto pool = db::open_database(dir_.path());
        if (!pool) die(pool.error());
        pool_ = *pool;
        auto conn = pool_->acquire();
        if (!conn) die(conn.error());
        auto* raw = (*conn)->raw();
        // One transaction for the whole setup; otherwise every item would be a commit of its own.
        exec(raw, "BEGIN");
        exec(raw,
             "INSERT INTO companies (name, name_en, address, tel, bank_name, bank_account, swift) "
             "VALUES ('华东贸易有限公司', 'East China Trading Co., Ltd.', '上海市浦东新区 88 号', "
             "'+86 21 5555 0100', 'Bank of Example', '6222 0000 1111 2222', 'EXAMPLEX')");
        exec(raw,
             "INSERT INTO customers (name, address, contact, country) "
             "VALUES ('Lisbon Lighting Lda.', 'Rua Exemplo 12, Lisboa', 'Ana', 'Portugal')");
        exec(raw,
             "INSERT INTO deals (title, company_id, customer_id, incoterm, destination, currency) "
             "VALUES ('Lamps for Lisbon', 1, 1, 'FOB', 'Lisbon', 'USD')");
        // The unit price is fixed at 3.25, so the amount bound below has to be 3.25 times the
        // quantity: item 3 has quantity 30 and amount 97.5, which is 32.5 * 3.
        RawStatement item(raw,
                          "INSERT INTO deal_items (deal_id, description, spec_model, hs_code, "
                          "unit, qty, unit_price, amount, gross_weight, net_weight, volume, "
                          "packing, sort_order) VALUES (1, ?1, 'LX-200 / 220V', '9405109000', "
                          "'PCS', ?2, 3.25, ?3, 1.2, 1.0, 0.01, 'carton', ?4)");
        for (int i = 1; i <= items; ++i) {
            auto const description = "台灯 desk lamp model " + std::to_string(i);
            // SQLITE_TRANSIENT makes SQLite take its own copy, as description is gone at the end
            // of this pass while the binding stays.
            sqlite3_bind_text(item.get(), 1, description.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(item.get(), 2, 10.0 * i);
            sqlite3_bind_double(item.get(), 3, 32.5 * i);
            sqlite3_bind_int(item.get(), 4, i);
            if (sqlite3_step(item.get()) != SQLITE_DONE) die(sqlite3_errmsg(raw));
            // A statement must be reset before it can be bound again. The old bindings survive the
            // reset, but all four are replaced on the next pass.
            sqlite3_reset(item.get());
        }
        // These become seals 1 and 2, the ids used in the loop below. Their image paths are not
        // empty because the seal query in generation_script leaves out seals without one.
        exec(raw,
             "INSERT INTO seals (company_id, name, kind, source_path, image_path) VALUES "
             "(1, '公章', 'company', 'seals/raw/a.png', 'seals/final/1.png'), "
             "(1, 'Signature', 'signature', 'seals/raw/b.png', 'seals/final/2.png')");
        for (auto const& type : kAllNineTypes) {
            auto const sql =
                "INSERT INTO document_seals (doc_type, seal_id, sort_order) VALUES ('" + type +
                "', 1, 1), ('" + type + "', 2, 2)";
            exec(raw, sql.c_str());
        }
        exec(raw, "COMMIT");
    }

    [[nodiscard]] db::Pool& pool() { return *pool_; }
    [[nodiscard]] std::filesystem::path folder() const { return dir_.path(); }

    // The stored rows of the given ids, for the bare side to insert again.
    [[nodiscard]] std::vector<StoredText> stored(const nlohmann::json& generated) {
        auto conn = pool_->acquire();
        if (!conn) die(conn.error());
        RawStatement read((*conn)->raw(),
                          "SELECT deal_id, type, doc_no, issue_date, snapshot_json "
                          "FROM documents WHERE id = ?1");
        std::vector<StoredText> texts;
        for (auto const& doc : generated) {
            // Expects an array of objects with an integer "id"; the result keeps the order of that
            // array.
            sqlite3_bind_int64(read.get(), 1, doc["id"].get<std::int64_t>());
            if (sqlite3_step(read.get()) != SQLITE_ROW) die("generated row missing");
            // Copies the column at once, because SQLite's pointer is valid only until the
            // statement is stepped, reset or finalized.
            auto text = [&](int i) {
                return std::string(
                    reinterpret_cast<const char*>(sqlite3_column_text(read.get(), i)));
            };
            texts.push_back(
                {sqlite3_column_int64(read.get(), 0), text(1), text(2), text(3), text(4)});
            sqlite3_reset(read.get());
        }
        return texts;
    }

private:
    // Declared before pool_ so that it is destroyed after it: the pool lets go of the database
    // before the folder is removed.
    test::TempDir dir_;
    std::shared_ptr<db::Pool> pool_;
};

void insert_bare(sqlite3* db, sqlite3_stmt* insert, const std::vector<StoredText>& texts) {
    // IMMEDIATE takes the write lock at the start instead of at the first insert. A failing row
    // ends the process through die(), so there is no rollback path here.
    exec(db, "BEGIN IMMEDIATE");
    for (auto const& t : texts) {
        sqlite3_bind_int64(insert, 1, t.deal_id);
        // SQLITE_STATIC avoids a copy: SQLite reads the caller's memory during the step, so texts
        // must stay unchanged until the step is done. The explicit length spares SQLite a search
        // for the terminator.
        sqlite3_bind_text(insert, 2, t.type.data(), static_cast<int>(t.type.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, t.doc_no.data(), static_cast<int>(t.doc_no.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, t.issue_date.data(), static_cast<int>(t.issue_date.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, t.snapshot_json.data(),
                          static_cast<int>(t.snapshot_json.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) die(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
}

// Reads every column of every row, as a minimal list would.
std::size_t select_bare(sqlite3_stmt* select) {
    // The sum has no meaning of its own; returning it gives the caller a value to keep alive, so
    // the reads cannot be optimized away.
    std::size_t bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(select); ++i) {
            if (sqlite3_column_type(select, i) == SQLITE_INTEGER) {
                // Only the lowest bit is added, enough to make the result depend on the value: 7
                // adds 1, 8 adds 0.
                bytes += static_cast<std::size_t>(sqlite3_column_int64(select, i) & 1);
            } else if (auto const* text = sqlite3_column_text(select, i)) {
                // The copy stands for the work of a list that owns its values. The byte count is
                // asked for after the text, so it is the length of the UTF-8 form just fetched; a
                // NULL column gave a null pointer and never gets here.
                std::string value(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(select, i)));
                bytes += value.size();
            }
        }
    }
    // Rewinds the statement so that the next iteration runs the same query from its first row
    // without preparing it again.
    sqlite3_reset(select);
    return bytes;
}

// Call it after the loop, when the iteration count is final. Both totals are divided by the same
// count, so it cancels out of the ratio: 50 ms against 20 ms over 10 iterations gives 5, 2 and a
// ratio of 2.5.
void report(benchmark::State& state, Clock::duration ours, Clock::duration bare) {
    auto const iterations = static_cast<double>(state.iterations());
    auto const ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / iterations;
    };
    state.counters["ours_ms"] = ms(ours);
    state.counters["bare_ms"] = ms(bare);
    state.counters["ratio"] = ms(ours) / ms(bare);
}

// Doubles each single quote, which is how SQL writes one inside a literal: it's becomes 'it''s'.
std::string sql_literal(std::string_view text) {
    std::string out = "'";
    for (char const c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// What generation reads and writes, as one script for the sqlite3 tool.
std::string generation_script(const std::vector<StoredText>& texts) {
    // The deal, company and customer are read once for all types, with id 1 as BenchDatabase
    // creates them.
    std::string script =
        "BEGIN IMMEDIATE;\n"
        "SELECT strftime('%Y-%m-%d','now'), CAST(strftime('%Y','now') AS INTEGER);\n"
        "SELECT * FROM deals WHERE id = 1;\n"
        "SELECT * FROM deal_items WHERE deal_id = 1 ORDER BY sort_order, id;\n"
        "SELECT * FROM companies WHERE id = 1;\n"
        "SELECT * FROM customers WHERE id = 1;\n";
    for (auto const& t : texts) {
        script +=
            "SELECT s.*, b.slot, b.offset_x_mm, b.offset_y_mm, b.opacity, b.sort_order FROM "
            "document_seals b JOIN seals s ON s.id = b.seal_id WHERE b.doc_type = " +
            sql_literal(t.type) +
            " AND b.enabled = 1 AND s.enabled = 1 AND s.image_path <> '' ORDER BY b.sort_order, "
            "s.id;\n";
        // The sequence rows are matched in upper case, so "ci" advances "CI". The returned number
        // goes only to the output; the insert below reuses the doc_no already stored, so the table
        // has to accept a repeated number on every run.
        script += "UPDATE sequences SET next_value = next_value + 1 WHERE type = upper(" +
                  sql_literal(t.type) + ") RETURNING next_value;\n";
        script +=
            "INSERT INTO documents (deal_id, type, doc_no, issue_date, snapshot_json) VALUES (" +
            std::to_string(t.deal_id) + ", " + sql_literal(t.type) + ", " + sql_literal(t.doc_no) +
            ", " + sql_literal(t.issue_date) + ", " + sql_literal(t.snapshot_json) + ");\n";
    }
    // Reached only if all went well: with -bail the tool stops at the first error, and closing the
    // database rolls the open transaction back.
    script += "COMMIT;\n";
    return script;
}

// Runs the sqlite3 tool on the database with the script as its input; false when it fails.
bool run_sqlite3(const std::filesystem::path& database, const std::filesystem::path& script) {
    std::string const db_path = database.string();
    // -batch forces non-interactive mode, and -bail turns a failing statement into a non-zero exit
    // status, which the return value below depends on.
    std::vector<std::string> args = {"sqlite3", "-batch", "-bail", db_path};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn; the
    // null pointer ends the list.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The script becomes the child's standard input and its rows are discarded. Standard error
    // stays ours, so the tool's messages remain visible.
    posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the tool up in PATH and reports failure through its return value, not errno.
    int const spawned = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // Blocks until the tool has ended and reaps it, so a caller timing this function measures
    // process start, the script and exit together.
    waitpid(pid, &status, 0);
    // A tool killed by a signal counts as failed, since it has no exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_GenerateNineTypes(benchmark::State& state) {
    BenchDatabase database(kItemsPerDeal);
    auto first = services::generate_deal_documents(database.pool(), 1, kAllNineTypes);
    if (!first) die(first.error().message);
    // An untimed first generation supplies the texts that the script replays, so both sides write
    // snapshots of the same deal.
    auto const texts = database.stored(*first);
    auto const script = database.folder() / "generation.sql";
    test::write_file(script, generation_script(texts));
    auto const database_file = database.folder() / db::kDatabaseFileName;
    // A trial run before the loop: a missing tool skips this benchmark, whereas die() would end
    // the whole program.
    if (!run_sqlite3(database_file, script))
        return state.SkipWithError("the sqlite3 tool failed (scripts/setup.sh)");

    // Both sides write to the same database file, so its growth over the iterations affects them
    // alike.
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        auto const t0 = Clock::now();
        auto generated = services::generate_deal_documents(database.pool(), 1, kAllNineTypes);
        // Ends our interval and starts the peer's, so the check of our result is not charged to
        // us.
        auto const t1 = Clock::now();
        if (!generated) die(generated.error().message);
        benchmark::DoNotOptimize(generated);
        if (!run_sqlite3(database_file, script)) die("the sqlite3 tool failed");
        auto const t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    report(state, ours, bare);
    state.counters["snapshot_bytes"] = static_cast<double>(texts.front().snapshot_json.size());
}
// The time column covers both halves of the loop body; our own share is in ours_ms.
BENCHMARK(BM_GenerateNineTypes)->Unit(benchmark::kMillisecond);

void BM_ListTenThousandDocuments(benchmark::State& state) {
    BenchDatabase database(kListItemsPerDeal);
    auto first = services::generate_deal_documents(database.pool(), 1, kAllNineTypes);
    if (!first) die(first.error().message);
    auto const texts = database.stored(*first);

    // Held to the end of the function, because the bare statements run on this connection.
    auto conn = database.pool().acquire();
    if (!conn) die(conn.error());
    auto* raw = (*conn)->raw();
    {
        // The inner block frees the batch and the insert statement before measuring starts.
        RawStatement insert(raw, kInsertDocumentSql);
        std::vector<StoredText> batch;
        // Cycles through the generated texts until the total is reached: with 9 stored, 9,991
        // copies are added, and copy 9 takes text 0 again.
        while (static_cast<int>(texts.size() + batch.size()) < kStoredDocuments)
            batch.push_back(texts[batch.size() % texts.size()]);
        insert_bare(raw, insert.get(), batch);
    }
    // Prepared once outside the loop, so the bare side pays only for stepping and copying.
    RawStatement select(raw, kListSql);

    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        auto const t0 = Clock::now();
        auto listed = services::list_documents(database.pool(), std::nullopt);
        if (!listed) die(listed.error());
        // Inside our interval, so our figure includes turning the list into the response text,
        // while the bare side builds no JSON.
        auto answer = http::ok_envelope_text(*listed);
        auto const t1 = Clock::now();
        benchmark::DoNotOptimize(answer);
        benchmark::DoNotOptimize(select_bare(select.get()));
        auto const t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    report(state, ours, bare);
}
BENCHMARK(BM_ListTenThousandDocuments)->Unit(benchmark::kMillisecond);

}  // namespace
