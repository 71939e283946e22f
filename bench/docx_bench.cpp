// DOCX export of a commercial invoice (parsing its stored snapshot, rendering, packing),
// against two peers measured in the same iterations: the `zip` tool packing the same five
// parts from files at the same Deflate level (ratio_to_zip), and the packaging's own floor,
// the same parts stored uncompressed by libzip (ratio_to_stored_zip).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/docx/document_xml.h"
#include "services/docx/export.h"
#include "services/docx/package.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

// Handed to posix_spawnp so that the zip tool runs with our environment.
extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Builds a snapshot with the given number of items; the result is the same on every call, so runs
// can be compared.
json invoice_snapshot(int item_count) {
    json items = json::array();
    double total = 0;
    for (int i = 1; i <= item_count; ++i) {
        // Quantity runs from 100 to 149 and price from 1.25 to 9.25 with different periods, so
        // neighbouring rows differ. Item 1 has 101 * 1.75 = 176.75, and total adds up the same
        // products that the rows carry as amounts.
        double const qty = 100 + i % 50;
        double const price = 1.25 + (i % 17) * 0.5;
        total += qty * price;
        items.push_back({{"id", i},
                         {"description", "Stainless steel vacuum flask " + std::to_string(i)},
                         {"spec_model", "SS-" + std::to_string(500 + i)},
                         {"hs_code", "9617001100"},
                         {"unit", "pcs"},
                         {"qty", qty},
                         {"unit_price", price},
                         {"amount", qty * price},
                         {"gross_weight", 12.5},
                         {"net_weight", 11.0},
                         {"packing", "10"},
                         {"sort_order", i}});
    }
    // nlohmann::json reads a braced list as an object when every entry is a pair starting with a
    // string. The "&" in the customer's name has to be escaped in the XML, and the Chinese and
    // German names bring in multi-byte text.
    return {
        {"company",
         {{"name", "宁波海曙贸易有限公司"},
          {"name_en", "NINGBO HAISHU TRADING CO., LTD."},
          {"address_en", "No. 88 Zhongshan West Road, Ningbo"},
          {"tel", "+86-574-8765 4321"}}},
        {"customer", {{"name", "Müller & Söhne GmbH"}, {"address", "Speicherstadt 12, Hamburg"}}},
        {"deal",
         {{"currency", "USD"},
          {"incoterm", "CIF"},
          {"destination", "Hamburg"},
          {"payment_terms", "T/T"},
          {"language", "en"}}},
        {"doc_no", "CI2026-0001"},
        {"doc_type", "ci"},
        {"issue_date", "2026-02-14"},
        {"item_count", item_count},
        {"items", items},
        {"seals", json::array()},
        {"total_amount", total}};
}

// Returns views only: the document part points into the caller's text, which must outlive the
// array. Both peers take the parts from here, so they pack the same bytes in the same order.
std::array<std::pair<std::string_view, std::string_view>, 5> package_parts(
    std::string_view document_xml) {
    namespace docx = zv::services::docx;
    return {{
        {docx::kContentTypesPart, docx::kContentTypesXml},
        {docx::kPackageRelsPart, docx::kPackageRelsXml},
        {docx::kDocumentRelsPart, docx::kDocumentRelsXml},
        {docx::kStylesPart, docx::kStylesXml},
        {docx::kDocumentPart, document_xml},
    }};
}

// The same parts without compression: what any ZIP writer has to do at the least.
std::string stored_zip(std::string_view document_xml) {
    auto const parts = package_parts(document_xml);
    zip_error_t error;
    zip_error_init(&error);
    // An empty in-memory source that libzip grows as it writes, so no file is involved.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close drops the archive's reference to the buffer. This extra one keeps it readable
    // afterwards and is given back by zip_source_free at the end.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (auto const& [name, bytes] : parts) {
        // The final 0 leaves ownership with us: libzip neither copies nor frees the bytes, and
        // reads them only in zip_close, so they must live until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // The name is copied into a string because a string_view need not end in a NUL.
        zip_int64_t const index = zip_file_add(archive, std::string(name).c_str(), source, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The archive is written here; before this call the buffer holds nothing to measure or read.
    zip_close(archive);
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    std::string out(stat.size, '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// The parts as files in a folder, for the zip tool.
class PartFiles {
public:
    // Part names can contain folders, so each parent is created first; one that already exists is
    // no error. names_ keeps the order for the command line.
    explicit PartFiles(std::string_view document_xml) {
        for (auto const& [name, bytes] : package_parts(document_xml)) {
            auto const path = dir_.path() / std::string(name);
            std::filesystem::create_directories(path.parent_path());
            zv::test::write_file(path, bytes);
            names_.emplace_back(name);
        }
    }

    // `zip` at level 6 without extra fields or directory entries; false when it fails.
    [[nodiscard]] bool zip_them() const {
        // The names are relative because the child starts in the folder. -nw switches off wildcard
        // matching, which matters for [Content_Types].xml, the name the packaging standard
        // prescribes, as its brackets would otherwise form a pattern.
        std::vector<std::string> args = {"zip", "-q", "-X", "-D", "-nw", "-6", "out.zip"};
        args.insert(args.end(), names_.begin(), names_.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // zip updates an archive that already exists, so the old one is removed to make each run
        // build it from nothing. On the first run there is no file, which remove() accepts.
        std::filesystem::remove(dir_.path() / "out.zip");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Changes the folder in the child only; the benchmark's own working directory stays as it
        // is.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
        pid_t pid = 0;
        int const spawned = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return false;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    zv::test::TempDir dir_;
    std::vector<std::string> names_;
};

void BM_DocxExportInvoice(benchmark::State& state) {
    json const snapshot = invoice_snapshot(static_cast<int>(state.range(0)));
    // Wraps the dumped text as one JSON string instead of an object, so each export has to parse
    // it again.
    json const stored = json(snapshot.dump());
    // Rendered once, outside the timing: the peers only pack this text, while our side parses and
    // renders on every iteration as well.
    std::string const document_xml = zv::services::docx::render_document_xml(snapshot);
    PartFiles const files(document_xml);
    if (!files.zip_them()) return state.SkipWithError("the zip tool failed (scripts/setup.sh)");
    double export_seconds = 0;
    double stored_seconds = 0;
    double zip_seconds = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto const start = Clock::now();
        // snapshot_from_stored is evaluated as an argument, so the parsing falls inside the timed
        // interval.
        auto file = zv::services::docx::export_document(
            json("CI2026-0001"), zv::services::docx::snapshot_from_stored(stored));
        auto const exported = Clock::now();
        std::string plain = stored_zip(document_xml);
        auto const done = Clock::now();
        // The time for zip includes starting the process, reading the part files and deleting the
        // previous archive.
        bool const zipped = files.zip_them();
        auto const zip_done = Clock::now();
        if (!zipped) state.SkipWithError("the zip tool failed");
        zip_seconds += std::chrono::duration<double>(zip_done - done).count();
        benchmark::DoNotOptimize(file);
        benchmark::DoNotOptimize(plain);
        if (!file) state.SkipWithError("export failed");
        bytes = file ? file->bytes.size() : 0;
        double const export_time = std::chrono::duration<double>(exported - start).count();
        export_seconds += export_time;
        stored_seconds += std::chrono::duration<double>(done - exported).count();
        // Reports the export alone as the iteration's time; without it the two peers would count
        // too.
        state.SetIterationTime(export_time);
    }
    state.counters["docx_bytes"] = static_cast<double>(bytes);
    state.counters["xml_bytes"] = static_cast<double>(document_xml.size());
    // A ratio of total times, below 1 when the export is faster: 3 ms against 12 ms gives 0.25.
    // With no time measured it is 0 instead of a division by zero.
    state.counters["ratio_to_zip"] = zip_seconds > 0 ? export_seconds / zip_seconds : 0;
    state.counters["ratio_to_stored_zip"] =
        stored_seconds > 0 ? export_seconds / stored_seconds : 0;
}

// Runs with 20 and 2,000 items, which shows how the cost grows with the invoice. UseManualTime
// makes the framework take the time set in the loop.
BENCHMARK(BM_DocxExportInvoice)->Arg(20)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
