#include "services/generation.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "db/query.h"
#include "services/sequence.h"
#include "services/snapshot.h"
#include "util/json.h"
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

// What the documents of one request freeze: the deal's texts read once, the seals once per
// type. Both are read when the first document that needs them has its number, so a failing
// read is reported where it was before.
class FrozenDeal {
public:
    explicit FrozenDeal(std::int64_t deal_id) : deal_id_(deal_id) {}

    Result<std::string, AppError> snapshot(db::Connection& conn, const DocumentHead& head) {
        if (!deal_) {
            auto texts = read_deal_texts(conn, deal_id_);
            if (!texts) return fail(read_failed(texts.error()));
            if (!*texts) return fail(not_found(kDealMissing));
            deal_ = std::move(**texts);
        }
        auto seals = seals_.find(head.doc_type);
        if (seals == seals_.end()) {
            auto bound = load_bound_seals(conn, head.doc_type);
            if (!bound) return fail(internal_error(std::move(bound).error()));
            seals = seals_.emplace(std::string(head.doc_type), dump_json(*bound)).first;
        }
        return snapshot_text(*deal_, head, seals->second);
    }

private:
    static AppError read_failed(const DealTextsError& error) {
        switch (error.step) {
            case DealTextsStep::Deal:
                return step_failed(kDealFailed, error.message);
            case DealTextsStep::Items:
                return step_failed(kQueryItemsFailed, error.message);
            case DealTextsStep::Party:
                break;
        }
        return internal_error(error.message);
    }

    std::int64_t deal_id_;
    std::optional<DealTexts> deal_;
    std::map<std::string, std::string, std::less<>> seals_;
};

// Numbers, freezes and stores one document on the open transaction.
Result<nlohmann::json, AppError> store_document(db::Connection& conn, std::int64_t deal_id,
                                                const PlannedDocument& planned,
                                                const IssueClock& clock, FrozenDeal& frozen) {
    auto doc_no = allocate_doc_no(conn, planned.sequence_type, clock.year);
    if (!doc_no) return fail(bad_request(std::move(doc_no).error()));

    auto snapshot = frozen.snapshot(conn, {*doc_no, planned.doc_type, clock.date});
    if (!snapshot) return fail(std::move(snapshot).error());

    if (auto stored = db::execute(conn, kInsertSql, deal_id, planned.doc_type, *doc_no, clock.date,
                                  *snapshot);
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

    FrozenDeal frozen(deal_id);
    auto generated = nlohmann::json::array();
    for (auto const& document : *planned) {
        auto stored = store_document(conn, deal_id, document, *clock, frozen);
        if (!stored) return fail(std::move(stored).error());
        generated.push_back(std::move(*stored));
    }
    if (auto committed = transaction->commit(); !committed)
        return fail(step_failed(kCommitFailed, committed.error()));
    return generated;
}

}  // namespace zv::services
