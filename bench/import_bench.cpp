// Importing a 50,000-row product workbook, measured against xlsx2csv converting the same file
// in the same run. Two files: one written by LibreOffice from a CSV list (what users bring),
// and a minimal one with nothing but the cells (the least work for a converter).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "db/database.h"
#include "services/product_import.h"
#include "support/file_bytes.h"
#include "support/spreadsheet_test_files.h"
#include "support/temp_dir.h"

namespace {

// Both workbooks carry this many products, and import_once counts as successful only when exactly
// this many were inserted.
constexpr int kRows = 50'000;
// An odd count, so the middle of the sorted runs is the median: of 3 runs, index 3 / 2 = 1.
constexpr int kConverterRuns = 3;
constexpr char kConverter[] = "xlsx2csv";
constexpr char kOffice[] = "soffice";

zv::test::TempDir& scratch() {
    static zv::test::TempDir folder;
    return folder;
}

// Product i: a name, a model, an HS code, a unit, a price, a currency, weights, a volume, a
// packing.
struct Product {
    std::string name, model, hs_code, price, gross, net, volume;
};
// Depends on i alone, so both workbooks are built from the same values. Product 41 is 产品 41, model
// M1-6, code 73181541, price 41.25, gross 6.5, net 6, volume 0.06. The name differs for each i,
// while the other fields repeat.
Product product(int i) {
    auto text = [](std::initializer_list<std::string> parts) {
        std::string out;
        for (auto const& part : parts) out.append(part);
        return out;
    };
    return {text({"产品 ", std::to_string(i)}),
            text({"M", std::to_string(i % 40), "-", std::to_string(i % 7)}),
            std::to_string(73181500 + i % 100),
            text({std::to_string(i % 1000), ".25"}),
            text({std::to_string(1 + i % 9), ".5"}),
            std::to_string(1 + i % 9),
            text({"0.0", std::to_string(1 + i % 9)})};
}

// The list as CSV, turned into xlsx by LibreOffice.
std::string office_workbook() {
    auto const csv = scratch().path() / "products.csv";
    {
        // The block closes the stream, so the whole CSV is written out before LibreOffice opens
        // it.
        std::ofstream out(csv, std::ios::binary);
        out << "名称,规格型号,HS编码,单位,单价,币种,毛重,净重,体积,包装\n";
        for (int i = 0; i < kRows; ++i) {
            auto const p = product(i);
            out << p.name << ',' << p.model << ',' << p.hs_code << ",pcs," << p.price << ",USD,"
                << p.gross << ',' << p.net << ',' << p.volume << ",carton\n";
        }
    }
    if (!zv::bench::run_program({kOffice, "--headless", "--infilter=CSV:44,34,76,1", "--convert-to",
                                 "xlsx", "--outdir", scratch().path().string(), csv.string()}))
        return {};
    return zv::test::read_file(scratch().path() / "products.xlsx");
}

// Shared strings for the texts, numbers in the cells, no styles.
std::string minimal_workbook() {
    // Cells refer to these strings by position. The six fixed ones take 0 to 5, and product i
    // appends its name at 6 + 2i and its model at 7 + 2i, so product 2 uses 10 and 11. A string
    // added here shifts those numbers.
    std::string strings =
        "<si><t>名称</t></si><si><t>规格型号</t></si><si><t>HS编码</t></si>"
        "<si><t>pcs</t></si><si><t>USD</t></si><si><t>carton</t></si>";
    std::string sheet =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)";
    // With shared set, the value is an index into the shared strings; otherwise it is the number
    // itself.
    auto cell = [](const std::string& ref, const std::string& value, bool shared) {
        return "<c r=\"" + ref + (shared ? "\" t=\"s\"><v>" : "\"><v>") + value + "</v></c>";
    };
    for (int i = 0; i < kRows; ++i) {
        auto const p = product(i);
        // Sheet rows count from 1 and row 1 holds the headings, so product 0 lands in row 2 and
        // the last in row 50001.
        std::string const r = std::to_string(i + 2);
        strings += "<si><t>" + p.name + "</t></si><si><t>" + p.model + "</t></si>";
        sheet += "<row r=\"" + r + "\">" + cell("A" + r, std::to_string(6 + 2 * i), true) +
                 cell("B" + r, std::to_string(7 + 2 * i), true) + cell("C" + r, p.hs_code, false) +
                 cell("D" + r, "3", true) + cell("E" + r, p.price, false) +
                 cell("F" + r, "4", true) + cell("G" + r, p.gross, false) +
                 cell("H" + r, p.net, false) + cell("I" + r, p.volume, false) +
                 cell("J" + r, "5", true) + "</row>";
    }
    return zv::test::build_xlsx({{{"Products", sheet}}, strings, ""});
}

struct Workbook {
    std::string bytes;
    std::filesystem::path file;
};

// The first call builds both files, whichever is asked for, so the benchmarks fetch their workbook
// before the timed loop. Later calls return the same objects.
const Workbook& workbook(bool written_by_office) {
    auto make = [](std::string bytes, const char* name) {
        Workbook w{std::move(bytes), scratch().path() / name};
        std::ofstream(w.file, std::ios::binary) << w.bytes;
        return w;
    };
    static const Workbook office = make(office_workbook(), "office.xlsx");
    static const Workbook minimal = make(minimal_workbook(), "minimal.xlsx");
    return written_by_office ? office : minimal;
}

// Resident memory from /proc/self/status in kB; writing 5 to clear_refs resets the peak.
long status_kb(const char* key) {
    // The key includes its colon; stol skips the blanks after it and stops before the unit, so
    // VmRSS: followed by 1234 kB gives 1234. A missing line gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return 0;
}
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A fresh database for every import, as for a user's first product list.
std::shared_ptr<zv::db::Pool> fresh_database() {
    // The counter outlives a single benchmark run, so the second workbook's imports don't reopen
    // folders left by the first.
    static int round = 0;
    auto const path = scratch().path() / ("db" + std::to_string(round++));
    std::filesystem::create_directories(path);
    auto pool = zv::db::open_database(path);
    return pool ? *pool : nullptr;
}

bool import_once(const Workbook& w, zv::db::Pool& pool) {
    auto rows = zv::services::read_import_file("products.xlsx", w.bytes);
    if (!rows) return false;
    auto conn = pool.acquire();
    if (!conn) return false;
    auto result = zv::services::insert_products(**conn, *rows);
    return result && result->imported == kRows;
}

// The median wall time of whole converter processes, start-up included, or 0 as soon as one run
// fails.
double converter_seconds(const Workbook& w) {
    std::vector<double> runs;
    for (int i = 0; i < kConverterRuns; ++i) {
        auto const start = std::chrono::steady_clock::now();
        if (!zv::bench::run_program(
                {kConverter, w.file.string(), (scratch().path() / "out.csv").string()}))
            return 0;
        runs.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Arg 1: the file written by LibreOffice; 0: the minimal file.
void BM_ImportXlsx50kRows(benchmark::State& state) {
    Workbook const& w = workbook(state.range(0) == 1);
    if (w.bytes.empty()) {
        state.SkipWithError("LibreOffice could not write the workbook (scripts/setup.sh)");
        return;
    }
    // This untimed import measures memory. Free heap pages are returned first, since an import
    // that reused them would show too little growth.
    auto pool = fresh_database();
    malloc_trim(0);
    long const resident_before = status_kb("VmRSS:");
    // Building the workbooks may have left a higher peak than the import reaches, so the mark is
    // lowered to the present size.
    reset_peak();
    if (!pool || !import_once(w, *pool)) {
        state.SkipWithError("the import failed");
        return;
    }
    long const peak_growth_kb = status_kb("VmHWM:") - resident_before;

    std::vector<double> imports;
    for (auto _ : state) {
        // Making the database, and letting go of the previous pool, stays outside the measured
        // time.
        state.PauseTiming();
        pool = fresh_database();
        state.ResumeTiming();
        auto const start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(import_once(w, *pool));
        imports.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(imports.begin(), imports.end());
    double const converter = converter_seconds(w);
    double const import = imports[imports.size() / 2];
    // The framework multiplies by the iterations and divides by the elapsed time: 5 imports in 2.5
    // s give 100,000 rows/s.
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(peak_growth_kb) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(w.bytes.size()) / (1 << 20);
    state.counters["xlsx2csv_s"] = converter;
    state.counters["times_faster_than_xlsx2csv"] = converter > 0 ? converter / import : 0;
}
BENCHMARK(BM_ImportXlsx50kRows)
    ->ArgName("office")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Real time is what counts here, as the converter's work runs in a child process and hardly shows
// in this one's CPU time.
void BM_Xlsx2CsvSameFile(benchmark::State& state) {
    Workbook const& w = workbook(state.range(0) == 1);
    for (auto _ : state) {
        if (!zv::bench::run_program(
                {kConverter, w.file.string(), (scratch().path() / "out.csv").string()})) {
            state.SkipWithError("xlsx2csv is missing or failed (scripts/setup.sh installs it)");
            return;
        }
    }
}
BENCHMARK(BM_Xlsx2CsvSameFile)
    ->ArgName("office")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
