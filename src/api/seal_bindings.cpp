// Bindings of seals to document types: the list and the replacement of the whole set.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/seal_group.h"
#include "db/query.h"
#include "http/body_record.h"
#include "util/text.h"

namespace zv::api::seal_group {
namespace {

using http::Context;
using http::Reply;

constexpr char kSelectBindings[] = "SELECT * FROM document_seals ORDER BY doc_type, sort_order";
constexpr char kClearBindings[] = "DELETE FROM document_seals";
// The table is cleared first in the same transaction, so a conflict can only come from an earlier
// item of the same request, and the later item wins. Two items for "pi" and seal 4 leave one row
// with the values of the second.
constexpr char kInsertBinding[] =
    "INSERT INTO document_seals (doc_type, seal_id, slot, offset_x_mm, offset_y_mm, opacity, "
    "sort_order, enabled) VALUES (?1,?2,?3,?4,?5,?6,?7,?8) ON CONFLICT(doc_type, seal_id) DO "
    "UPDATE SET slot=excluded.slot, offset_x_mm=excluded.offset_x_mm, "
    "offset_y_mm=excluded.offset_y_mm, opacity=excluded.opacity, "
    "sort_order=excluded.sort_order, enabled=excluded.enabled";
// Kept in lower case, because replace_document_seals lower-cases the requested type before it
// looks here.
constexpr std::array<std::string_view, 9> kDocTypes = {"quotation", "pi",   "ci",  "sc",  "pl",
                                                       "cs",        "cinv", "cpl", "decl"};
constexpr char kDefaultSlot[] = "bottom_right";
constexpr double kDefaultOpacity = 1.0;
constexpr std::int64_t kDefaultBindingEnabled = 1;

constexpr char kClearFailed[] = "清空绑定失败";
constexpr char kUnknownDocType[] = "未知的单证类型: {}";
constexpr char kSaveBindingFailed[] = "保存绑定失败";

// One requested binding, with the values that stand when the optional fields are absent. The
// document type is still in the client's spelling.
struct BindingItem {
    std::string doc_type;
    std::int64_t seal_id = 0;
    std::string slot = kDefaultSlot;
    double offset_x_mm = 0;
    double offset_y_mm = 0;
    double opacity = kDefaultOpacity;
    std::int64_t sort_order = 0;
    std::int64_t enabled = kDefaultBindingEnabled;
};

// Reads the fields in a fixed order and returns the first error, so a request with several bad
// fields reports only the earliest. The item is filled in once every field has been read.
[[nodiscard]] http::Extracted<BindingItem> read_binding(const http::BodyRecord& record) {
    if (auto r = record.expect_object(); !r) return fail(r.error());
    BindingItem item;
    auto doc_type = record.required_string("doc_type");
    if (!doc_type) return fail(std::move(doc_type).error());
    auto seal_id = record.required_i64("seal_id");
    if (!seal_id) return fail(std::move(seal_id).error());
    auto slot = record.optional_string("slot");
    if (!slot) return fail(std::move(slot).error());
    auto offset_x = record.optional_f64("offset_x_mm");
    if (!offset_x) return fail(std::move(offset_x).error());
    auto offset_y = record.optional_f64("offset_y_mm");
    if (!offset_y) return fail(std::move(offset_y).error());
    auto opacity = record.optional_f64("opacity");
    if (!opacity) return fail(std::move(opacity).error());
    auto sort_order = record.optional_i64("sort_order");
    if (!sort_order) return fail(std::move(sort_order).error());
    auto enabled = record.optional_i64("enabled");
    if (!enabled) return fail(std::move(enabled).error());

    item.doc_type = std::move(*doc_type);
    item.seal_id = *seal_id;
    // The outer layer held the error and has been checked; the inner one is empty when the field
    // is absent, and then the default slot stays.
    if (*slot) item.slot = std::move(**slot);
    item.offset_x_mm = finite_or_zero(offset_x->value_or(0.0));
    item.offset_y_mm = finite_or_zero(offset_y->value_or(0.0));
    // The default goes in before finite_or_zero, so an absent opacity becomes 1.0 and not 0.
    item.opacity = finite_or_zero(opacity->value_or(kDefaultOpacity));
    item.sort_order = sort_order->value_or(0);
    item.enabled = enabled->value_or(kDefaultBindingEnabled);
    return item;
}

// Reads the whole list before the caller touches the database, so one malformed item rejects the
// request with the stored bindings unchanged.
[[nodiscard]] http::Extracted<std::vector<BindingItem>> read_bindings_body(const Context& ctx) {
    auto json = ctx.json_body();
    if (!json) return fail(std::move(json).error());
    http::BodyRecord const record(*json, "BindingsBody", ctx.request().body);
    if (auto r = record.expect_object(); !r) return fail(r.error());
    // Yields the number of elements; each one is then fetched by its index.
    auto count = record.required_array("bindings");
    if (!count) return fail(std::move(count).error());
    std::vector<BindingItem> items;
    items.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        auto item = read_binding(record.element("bindings", i, "BindingItem"));
        if (!item) return fail(std::move(item).error());
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

// GET /api/document-seals

Reply list_document_seals(const AppState& state, Context&) {
    auto conn = state.db->acquire();
    if (!conn) return step_failed(kQueryBindingsFailed, conn.error());
    auto rows = db::query_rows(**conn, kSelectBindings);
    if (!rows) return step_failed(kQueryBindingsFailed, rows.error());
    return http::ok_envelope(*rows);
}

// PUT /api/document-seals
Reply replace_document_seals(const AppState& state, Context& ctx) {
    auto items = read_bindings_body(ctx);
    if (!items) return std::move(items).error();

    auto conn = state.db->acquire();
    if (!conn) return step_failed(kBeginFailed, conn.error());
    // The delete and all the inserts share one transaction, so other connections see either the
    // old set or the complete new one. A return before the commit, for an unknown type or a failed
    // insert, commits nothing.
    auto tx = db::Transaction::begin(**conn);
    if (!tx) return step_failed(kBeginFailed, tx.error());
    // An empty list is valid: it removes all bindings and the answer reports 0 saved.
    if (auto cleared = db::execute(**conn, kClearBindings); !cleared)
        return step_failed(kClearFailed, cleared.error());
    for (auto const& item : *items) {
        // "PI" is stored as "pi", so spellings that differ only in case meet in the same conflict
        // key. The error below quotes the client's own spelling.
        std::string const doc_type = ascii_lower(item.doc_type);
        if (std::ranges::find(kDocTypes, doc_type) == kDocTypes.end())
            return bad_request(fmt::format(kUnknownDocType, item.doc_type));
        // The arguments follow the numbers ?1 to ?8 of the statement, starting with the
        // lower-cased type and not the one in the item.
        if (auto saved = db::execute(**conn, kInsertBinding, doc_type, item.seal_id, item.slot,
                                     item.offset_x_mm, item.offset_y_mm, item.opacity,
                                     item.sort_order, item.enabled);
            !saved)
            return step_failed(kSaveBindingFailed, saved.error());
    }
    if (auto r = tx->commit(); !r) return step_failed(kCommitFailed, r.error());
    // Counts the items received, so a pair sent twice counts as 2 although it left one row.
    return http::ok_envelope(Json{{"saved", items->size()}});
}

}  // namespace zv::api::seal_group
