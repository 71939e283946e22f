// Replacing a deal's items as a whole: numbered by position, amounts worked out here,
// all in one transaction so that readers see the old list or the new one.

#include "api/deal_items.h"

#include <array>
#include <string_view>

#include "api/deal_reply.h"
#include "api/state.h"
#include "db/json_binding.h"
#include "db/query.h"
#include "services/amounts.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

// Names of the steps that a 500 answer reports.
constexpr char kClearItemsFailed[] = "清空明细失败";
constexpr char kSaveItemFailed[] = "保存明细失败";
constexpr char kTouchDealFailed[] = "更新业务单失败";

using db::member_or_null;
using db::to_f64;
using db::to_i64;
using db::to_text;

constexpr char kItemsNotList[] = "items 必须是数组";
constexpr char kItemNotObject[] = "明细项必须是对象";

constexpr char kDealExistsSql[] = "SELECT id FROM deals WHERE id = ?1";
constexpr char kClearItemsSql[] = "DELETE FROM deal_items WHERE deal_id = ?1";
// The placeholders carry no numbers, so values land in them by position. A column added here needs
// its placeholder and its bind at the same place in bind_item.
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
// These six stand between volume and sort_order in the INSERT. Swapping two names would store
// texts in the wrong columns without an SQL error.
constexpr std::array<std::string_view, 6> kTrailingTexts{"packing",        "origin_country",
                                                         "dest_country",   "source_region",
                                                         "duty_exemption", "declare_elements"};

// Every number that reaches the row is finite, whatever the client sent.
double number_of(const Json& item, std::string_view key) {
    return finite_or_zero(to_f64(member_or_null(item, key)));
}

// Fills the 20 placeholders of kInsertItemSql strictly in column order: two ids, four texts, the
// unit, three price figures, three measures, six texts and the position.
void bind_item(db::Statement& stmt, std::int64_t deal_id, std::int64_t position, const Json& item) {
    double const qty = number_of(item, "qty");
    double const unit_price = number_of(item, "unit_price");
    // Worked out from the cleaned qty and unit_price; an "amount" sent by the client is not read.
    // The result is cleaned again because finite inputs alone do not promise a finite result.
    double const amount = finite_or_zero(services::item_amount(qty, unit_price));

    stmt.bind(deal_id).bind(to_i64(member_or_null(item, "product_id")));
    for (auto const key : kLeadingTexts) stmt.bind(to_text(member_or_null(item, key)));
    stmt.bind(to_text(member_or_null(item, "unit")));
    stmt.bind(qty).bind(unit_price).bind(amount);
    stmt.bind(number_of(item, "gross_weight"))
        .bind(number_of(item, "net_weight"))
        .bind(number_of(item, "volume"));
    for (auto const key : kTrailingTexts) stmt.bind(to_text(member_or_null(item, key)));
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
    auto found = db::exists(c, kDealExistsSql, *id);
    if (!found) return step_failed(kQueryFailed, found.error());
    if (!*found) return not_found(kDealMissing);
    // The deal is looked up first, so a missing deal answers 404 even when items is malformed too.
    // An empty array passes: the old rows are deleted, the loop does nothing and the deal ends up
    // without items.
    Json const& items = member_or_null(*body, "items");
    if (!items.is_array()) return bad_request(kItemsNotList);

    {
        // The early returns in this block rely on txn going out of scope without commit() to drop
        // the delete and any rows already inserted.
        auto txn = db::Transaction::begin(c);
        if (!txn) return step_failed(kBeginFailed, txn.error());

        if (auto cleared = db::execute(c, kClearItemsSql, *id); !cleared)
            return step_failed(kClearItemsFailed, cleared.error());

        auto insert = c.prepare_cached(kInsertItemSql);
        if (!insert) return step_failed(kSaveItemFailed, insert.error());
        // Positions start at 0 and follow the array, so three items get sort_order 0, 1 and 2.
        std::int64_t position = 0;
        for (auto const& item : items) {
            // Items are checked as they are reached. With [{}, 5] the first is inserted at
            // position 0, then the second ends the request with 400 before the commit.
            if (!item.is_object()) return bad_request(kItemNotObject);
            bind_item(*insert, *id, position++, item);
            if (auto done = insert->run(); !done) return step_failed(kSaveItemFailed, done.error());
            // SQLite takes no new bindings on a statement that was run and not reset, so the next
            // item depends on this.
            insert->reset();
        }

        // The deal may have been deleted since the check above: then nothing is kept.
        auto touched = db::execute(c, kTouchDealSql, *id);
        if (!touched) return step_failed(kTouchDealFailed, touched.error());
        if (*touched == 0) return not_found(kDealMissing);

        if (auto done = txn->commit(); !done) return step_failed(kCommitFailed, done.error());
    }
    // Read back after the commit, so a failure here answers 500 although the new list is already
    // stored.
    return deal_detail_reply(c, *id);
}

}  // namespace zv::api
