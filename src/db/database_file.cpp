#include "db/database_file.h"

#include <fstream>
#include <memory>

#include "util/text.h"

namespace zv::db {

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr char kNotADatabase[] = "备份文件不是 SQLite 数据库";
constexpr char kCannotOpen[] = "无法打开备份数据库: ";
constexpr char kCheckFailed[] = "备份数据库未通过完整性检查: ";
constexpr char kIntegrityOk[] = "ok";

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

// SQLite takes an empty or foreign file for a new database until it reads it; the header says
// at once whether it is one.
[[nodiscard]] bool has_sqlite_header(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string header(kSqliteMagic.size(), '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    return in && header == kSqliteMagic;
}

// Every line integrity_check reports, "ok" alone for a sound file.
[[nodiscard]] Result<std::string> integrity_report(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr) != SQLITE_OK)
        return fail(std::string(sqlite3_errmsg(db)));
    Statement stmt(raw, true);
    std::string report;
    while (true) {
        auto row = stmt.step();
        if (!row) return fail(std::move(row).error());
        if (!*row) break;
        if (!report.empty()) report += "; ";
        report += stmt.column_text(0);
    }
    return report;
}

}  // namespace

std::string sql_text_literal(std::string_view text) {
    return single_quoted(text);
}

Status vacuum_into(Connection& conn, const std::filesystem::path& target) {
    // SQLite takes forward slashes on every system; generic_string gives them where the
    // system writes backslashes and leaves a POSIX path (where "\" is a name character) alone.
    return conn.exec("VACUUM INTO " + sql_text_literal(target.generic_string()));
}

Status check_database_file(const std::filesystem::path& file) {
    if (!has_sqlite_header(file)) return fail(kNotADatabase);
    sqlite3* raw = nullptr;
    int const rc = sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK)
        return fail(kCannotOpen + std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    auto report = integrity_report(db.get());
    if (!report) return fail(kCheckFailed + report.error());
    if (*report != kIntegrityOk) return fail(kCheckFailed + *report);
    return {};
}

}  // namespace zv::db
