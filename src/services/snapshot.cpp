#include "services/snapshot.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "db/query.h"
#include "util/app_error.h"
#include "util/json.h"

namespace zv::services {

namespace {

constexpr char kCompanySql[] = "SELECT * FROM companies WHERE id = ?1";
constexpr char kCustomerSql[] = "SELECT * FROM customers WHERE id = ?1";
constexpr char kBoundSealsSql[] =
    "SELECT s.*, b.slot, b.offset_x_mm, b.offset_y_mm, b.opacity, b.sort_order "
    "FROM document_seals b JOIN seals s ON s.id = b.seal_id "
    "WHERE b.doc_type = ?1 AND b.enabled = 1 AND s.enabled = 1 AND s.image_path <> '' "
    "ORDER BY b.sort_order, s.id";

constexpr char kSealsFailed[] = "查询印章绑定失败";
constexpr char kUploadsUrl[] = "/uploads/{}";

// Members of a DealDetail that the snapshot keeps beside the deal, not inside it.
constexpr std::array<std::string_view, 3> kDetailMembers{"items", "item_count", "total_amount"};

// Removes a member from an object and gives its value (null when absent).
nlohmann::json take_member(nlohmann::json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return nullptr;
    nlohmann::json value = std::move(*it);
    object.erase(it);
    return value;
}

}  // namespace

Result<nlohmann::json> load_optional_row(db::Connection& conn, PartyTable table, std::int64_t id) {
    if (id < 1) return nlohmann::json::object();
    auto row = db::query_row(conn, table == PartyTable::Companies ? kCompanySql : kCustomerSql, id);
    if (!row) return fail(step_text(kQueryFailed, row.error()));
    return row->value_or(nlohmann::json::object());
}

std::int64_t linked_id(const nlohmann::json& deal, std::string_view key) {
    auto const it = deal.find(key);
    if (it == deal.end() || !it->is_number_integer()) return 0;
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return 0;
    return it->get<std::int64_t>();
}

Result<nlohmann::json> load_bound_seals(db::Connection& conn, std::string_view doc_type) {
    auto rows = db::query_rows(conn, kBoundSealsSql, doc_type);
    if (!rows) return fail(step_text(kSealsFailed, rows.error()));
    for (auto& seal : *rows) seal["url"] = seal_url(seal.value("image_path", nlohmann::json()));
    return std::move(*rows);
}

std::string seal_url(const nlohmann::json& image_path) {
    if (!image_path.is_string()) return {};
    auto const& path = image_path.get_ref<const std::string&>();
    if (path.empty()) return {};
    return fmt::format(kUploadsUrl, path);
}

nlohmann::json build_snapshot(SnapshotParts parts) {
    auto snapshot = nlohmann::json::object();
    for (auto member : kDetailMembers)
        snapshot[std::string(member)] = take_member(parts.deal_detail, member);
    snapshot["company"] = std::move(parts.company);
    snapshot["customer"] = std::move(parts.customer);
    snapshot["deal"] = std::move(parts.deal_detail);
    snapshot["doc_no"] = std::move(parts.doc_no);
    snapshot["doc_type"] = std::move(parts.doc_type);
    snapshot["issue_date"] = std::move(parts.issue_date);
    snapshot["seals"] = std::move(parts.seals);
    return snapshot;
}

Result<std::string> write_snapshot(const nlohmann::json& snapshot) {
    try {
        return dump_json(snapshot);
    } catch (const std::exception& e) {
        return fail(std::string(e.what()));
    }
}

}  // namespace zv::services
