#include "services/generation.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "db/query.h"
#include "services/deal_detail.h"
#include "services/sequence.h"
#include "services/snapshot.h"
#include "util/text.h"

namespace zv::services {

namespace {

constexpr char kDealCheckSql[] = "SELECT id FROM deals WHERE id = ?1";
// Both values come from one reading of the clock, so the date and the numbers' year agree.
constexpr char kIssueClockSql[] =
    "SELECT strftime('%Y-%m-%d','now'), CAST(strftime('%Y','now') AS INTEGER)";
constexpr char kInsertSql[] =
    "INSERT INTO documents (deal_id, type, doc_no, issue_date, snapshot_json) "
    "VALUES (?1,?2,?3,?4,?5)";

constexpr char kDealFailed[] = "查询业务单失败";
constexpr char kDealMissing[] = "业务单不存在";
constexpr char kUnknownType[] = "未知的单证类型: {}";
constexpr char kTooManyTypes[] = "一次最多生成 {} 份单证";
constexpr char kDateFailed[] = "读取日期失败";
constexpr char kStoreFailed[] = "生成单据失败";

Result<void, AppError> check_deal_exists(db::Connection& conn, std::int64_t deal_id) {
    auto found = db::exists(conn, kDealCheckSql, deal_id);
    if (!found) return fail(step_failed(kDealFailed, found.error()));
    if (!*found) return fail(not_found(kDealMissing));
    return {};
}

struct IssueClock {
    std::string date;
    std::string year;
};

Result<IssueClock, AppError> read_issue_clock(db::Connection& conn) {
    auto stmt = conn.prepare_cached(kIssueClockSql);
    if (!stmt) return fail(step_failed(kDateFailed, stmt.error()));
    auto has_row = stmt->step();
    if (!has_row) return fail(step_failed(kDateFailed, has_row.error()));
    if (!*has_row || stmt->column_type(0) != SQLITE_TEXT || stmt->column_type(1) != SQLITE_INTEGER)
        return fail(step_failed(kDateFailed, "the clock gave no date"));
    return IssueClock{stmt->column_text(0), fmt::format("{:04}", stmt->column_i64(1))};
}

Result<nlohmann::json, AppError> freeze_snapshot(db::Connection& conn, std::int64_t deal_id,
                                                 const PlannedDocument& planned, std::string doc_no,
                                                 const IssueClock& clock) {
    auto detail = read_deal_detail(conn, deal_id);
    if (!detail) {
        auto const& error = detail.error();
        return fail(step_failed(error.step == DealReadStep::Items ? kQueryItemsFailed : kDealFailed,
                                error.message));
    }
    if (!*detail) return fail(not_found(kDealMissing));
    auto& deal = **detail;

    auto company = load_optional_row(conn, PartyTable::Companies, linked_id(deal, "company_id"));
    if (!company) return fail(internal_error(std::move(company).error()));
    auto customer = load_optional_row(conn, PartyTable::Customers, linked_id(deal, "customer_id"));
    if (!customer) return fail(internal_error(std::move(customer).error()));
    auto seals = load_bound_seals(conn, planned.doc_type);
    if (!seals) return fail(internal_error(std::move(seals).error()));

    return build_snapshot(SnapshotParts{
        .company = std::move(*company),
        .customer = std::move(*customer),
        .deal_detail = std::move(deal),
        .seals = std::move(*seals),
        .doc_no = std::move(doc_no),
        .doc_type = planned.doc_type,
        .issue_date = clock.date,
    });
}

// Numbers, freezes and stores one document on the open transaction.
Result<nlohmann::json, AppError> store_document(db::Connection& conn, std::int64_t deal_id,
                                                const PlannedDocument& planned,
                                                const IssueClock& clock) {
    auto doc_no = allocate_doc_no(conn, planned.sequence_type, clock.year);
    if (!doc_no) return fail(bad_request(std::move(doc_no).error()));

    auto snapshot = freeze_snapshot(conn, deal_id, planned, *doc_no, clock);
    if (!snapshot) return fail(std::move(snapshot).error());
    // A snapshot that cannot be written must not be stored as something else.
    auto snapshot_text = write_snapshot(*snapshot);
    if (!snapshot_text) return fail(step_failed(kStoreFailed, snapshot_text.error()));

    if (auto stored = db::execute(conn, kInsertSql, deal_id, planned.doc_type, *doc_no, clock.date,
                                  *snapshot_text);
        !stored)
        return fail(step_failed(kStoreFailed, stored.error()));

    auto generated = nlohmann::json::object();
    generated["doc_no"] = std::move(*doc_no);
    generated["id"] = conn.last_insert_rowid();
    generated["issue_date"] = clock.date;
    generated["type"] = planned.doc_type;
    return generated;
}

}  // namespace

Result<std::vector<PlannedDocument>, AppError> plan_documents(
    const std::vector<std::string>& requested) {
    std::vector<PlannedDocument> planned;
    if (requested.empty()) {
        for (auto type : kCommonDocTypes)
            planned.push_back({std::string(type), *sequence_type_of(type)});
        return planned;
    }
    if (requested.size() > kMaxRequestedTypes)
        return fail(bad_request(fmt::format(kTooManyTypes, kMaxRequestedTypes)));
    planned.reserve(requested.size());
    for (auto const& type : requested) {
        auto sequence = sequence_type_of(type);
        if (!sequence) return fail(bad_request(fmt::format(kUnknownType, type)));
        planned.push_back({ascii_lower(type), *sequence});
    }
    return planned;
}

Result<nlohmann::json, AppError> generate_deal_documents(
    db::Pool& pool, std::int64_t deal_id, const std::vector<std::string>& requested) {
    auto pooled = pool.acquire();
    if (!pooled) return fail(step_failed(kDealFailed, pooled.error()));
    auto& conn = **pooled;

    if (auto exists = check_deal_exists(conn, deal_id); !exists)
        return fail(std::move(exists.error()));
    auto planned = plan_documents(requested);
    if (!planned) return fail(std::move(planned).error());

    auto transaction = db::Transaction::begin(conn);
    if (!transaction) return fail(step_failed(kBeginFailed, transaction.error()));
    auto clock = read_issue_clock(conn);
    if (!clock) return fail(std::move(clock).error());

    auto generated = nlohmann::json::array();
    for (auto const& document : *planned) {
        auto stored = store_document(conn, deal_id, document, *clock);
        if (!stored) return fail(std::move(stored).error());
        generated.push_back(std::move(*stored));
    }
    if (auto committed = transaction->commit(); !committed)
        return fail(step_failed(kCommitFailed, committed.error()));
    return generated;
}

}  // namespace zv::services
