// Replacing a deal's items as a whole: numbered by position, amounts worked out here,
// all in one transaction so that readers see the old list or the new one.

#include "api/deal_items.h"

#include <array>
#include <string_view>

#include "api/deal_reply.h"
#include "api/state.h"
#include "services/amounts.h"
#include "services/json_coerce.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

// Names of the steps that a 500 answer reports.
constexpr char kClearItemsFailed[] = "清空明细失败";
constexpr char kSaveItemFailed[] = "保存明细失败";
constexpr char kTouchDealFailed[] = "更新业务单失败";

using services::find_member;
using services::json_to_f64;
using services::json_to_i64;
using services::json_to_text;

constexpr char kItemsNotList[] = "items 必须是数组";
constexpr char kItemNotObject[] = "明细项必须是对象";

constexpr char kDealExistsSql[] = "SELECT id FROM deals WHERE id = ?1";
constexpr char kClearItemsSql[] = "DELETE FROM deal_items WHERE deal_id = ?1";
constexpr char kInsertItemSql[] =
    "INSERT INTO deal_items (deal_id, product_id, description, spec_model, hs_code, photo_path, "
    "unit, qty, unit_price, amount, gross_weight, net_weight, volume, packing, origin_country, "
    "dest_country, source_region, duty_exemption, declare_elements, sort_order) VALUES (?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr char kTouchDealSql[] =
    "UPDATE deals SET updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id = ?1";

// Text members between unit_price and sort_order, in column order.
constexpr std::array<std::string_view, 4> kLeadingTexts{"description", "spec_model", "hs_code",
                                                        "photo_path"};
constexpr std::array<std::string_view, 6> kTrailingTexts{"packing",        "origin_country",
                                                         "dest_country",   "source_region",
                                                         "duty_exemption", "declare_elements"};

// Every number that reaches the row is finite, whatever the client sent.
double number_of(const Json& item, std::string_view key) {
    return finite_or_zero(json_to_f64(find_member(item, key)));
}

void bind_item(db::Statement& stmt, std::int64_t deal_id, std::int64_t position, const Json& item) {
    double const qty = number_of(item, "qty");
    double const unit_price = number_of(item, "unit_price");
    double const amount = finite_or_zero(services::item_amount(qty, unit_price));

    stmt.bind(deal_id).bind(json_to_i64(find_member(item, "product_id")));
    for (auto const key : kLeadingTexts) stmt.bind(json_to_text(find_member(item, key)));
    stmt.bind(json_to_text(find_member(item, "unit")));
    stmt.bind(qty).bind(unit_price).bind(amount);
    stmt.bind(number_of(item, "gross_weight"))
        .bind(number_of(item, "net_weight"))
        .bind(number_of(item, "volume"));
    for (auto const key : kTrailingTexts) stmt.bind(json_to_text(find_member(item, key)));
    stmt.bind(position);
}

}  // namespace

http::Reply replace_deal_items(const AppState& state, http::Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto body = ctx.json_body();
    if (!body) return std::move(body).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryFailed, conn.error());
    db::Connection& c = **conn;
    {
        auto exists = c.prepare_cached(kDealExistsSql);
        if (!exists) return step_failed(kQueryFailed, exists.error());
        exists->bind(*id);
        auto found = exists->step();
        if (!found) return step_failed(kQueryFailed, found.error());
        if (!*found) return not_found(kDealMissing);
    }
    Json const* items = find_member(*body, "items");
    if (items == nullptr || !items->is_array()) return bad_request(kItemsNotList);

    {
        auto txn = db::Transaction::begin(c);
        if (!txn) return step_failed(kBeginFailed, txn.error());

        auto clear = c.prepare_cached(kClearItemsSql);
        if (!clear) return step_failed(kClearItemsFailed, clear.error());
        clear->bind(*id);
        if (auto done = clear->run(); !done) return step_failed(kClearItemsFailed, done.error());

        auto insert = c.prepare_cached(kInsertItemSql);
        if (!insert) return step_failed(kSaveItemFailed, insert.error());
        std::int64_t position = 0;
        for (auto const& item : *items) {
            if (!item.is_object()) return bad_request(kItemNotObject);
            bind_item(*insert, *id, position++, item);
            if (auto done = insert->run(); !done) return step_failed(kSaveItemFailed, done.error());
            insert->reset();
        }

        // The deal may have been deleted since the check above: then nothing is kept.
        auto touch = c.prepare_cached(kTouchDealSql);
        if (!touch) return step_failed(kTouchDealFailed, touch.error());
        touch->bind(*id);
        if (auto done = touch->run(); !done) return step_failed(kTouchDealFailed, done.error());
        if (c.changes() == 0) return not_found(kDealMissing);

        if (auto done = txn->commit(); !done) return step_failed(kCommitFailed, done.error());
    }
    return deal_detail_reply(c, *id);
}

}  // namespace zv::api
