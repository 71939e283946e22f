// Global search: a few deals, customers and products whose texts match, each with a title,
// a subtitle and the page of the web interface that shows it.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "api/list_query.h"
#include "api/route_table.h"
#include "api/state.h"
#include "util/app_error.h"
#include "util/text.h"

namespace zv::api {

namespace {

using http::Context;
using http::Reply;

// Searches deals, customers and products in turn with one LIKE pattern and gathers the matches
// into a single JSON array. Each kind is described by a HitKind that holds its SQL, labels and
// page, and one row reader serves all three because every query returns the id first, the title
// second and only text after that. The limit applies to each kind, not to the whole answer. An
// error in any kind fails the request, so a partial list is never returned.
constexpr std::int64_t kDefaultLimit = 6;
constexpr std::int64_t kMinLimit = 1;
constexpr std::int64_t kMaxLimit = 12;
constexpr std::string_view kSeparator = " \xC2\xB7 ";  // " · "

// The column order is a contract with hit_of_row: id, title, destination, status, customer name.
// COALESCE turns NULL into '', since a NULL would be refused as not text, and the LEFT JOIN keeps
// deals that have no customer.
constexpr char kDealsSql[] =
    "SELECT d.id, d.title, COALESCE(d.destination,''), COALESCE(d.status,''), "
    "COALESCE(c.name,'') FROM deals d LEFT JOIN customers c ON c.id = d.customer_id WHERE "
    "d.title LIKE ?1 OR d.destination LIKE ?1 OR d.incoterm_place LIKE ?1 ORDER BY d.id DESC "
    "LIMIT ?2";
constexpr char kCustomersSql[] =
    "SELECT id, name, COALESCE(contact,''), COALESCE(country,'') FROM customers WHERE name LIKE "
    "?1 OR contact LIKE ?1 OR country LIKE ?1 OR email LIKE ?1 ORDER BY id DESC LIMIT ?2";
constexpr char kProductsSql[] =
    "SELECT id, name, COALESCE(spec_model,''), COALESCE(hs_code,'') FROM products WHERE name "
    "LIKE ?1 OR spec_model LIKE ?1 OR hs_code LIKE ?1 ORDER BY id DESC LIMIT ?2";

// For a deal, route is only the start of the path and the id and kDealRouteTail follow: id 7 gives
// "/deals/7/edit". For the other kinds it is the complete path.
struct HitKind {
    std::string_view sql;
    std::string_view type;
    std::string_view failure;
    std::string_view route;  // the page of the web interface; a deal opens its own editor
};
constexpr HitKind kDeals{kDealsSql, "deal", "搜索业务单失败", "/deals/"};
constexpr HitKind kCustomers{kCustomersSql, "customer", "搜索客户失败", "/customers"};
constexpr HitKind kProducts{kProductsSql, "product", "搜索产品失败", "/products"};
constexpr std::string_view kDealRouteTail = "/edit";

struct StatusLabel {
    std::string_view status;
    std::string_view label;
};
constexpr std::array<StatusLabel, 3> kStatusLabels{{
    {"draft", "草稿"},
    {"confirmed", "已确认"},
    {"archived", "已归档"},
}};

// Other statuses, the empty one included, show as they are stored.
std::string status_label(const std::string& status) {
    for (auto const& entry : kStatusLabels)
        if (entry.status == status) return std::string(entry.label);
    return status;
}

// The parts joined by the separator.
std::string join_parts(const std::vector<std::string>& parts) {
    // The separator goes only between parts, so no parts give an empty string and a single part
    // stands alone.
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += kSeparator;
        out += parts[i];
    }
    return out;
}

// Dropping empty texts keeps two separators from standing side by side in the subtitle.
void add_if_not_empty(std::vector<std::string>& parts, std::string text) {
    if (!text.empty()) parts.push_back(std::move(text));
}

// Text of a result column; a row that does not read as expected fails the search.
Result<std::string> text_at(const db::Statement& stmt, int i) {
    // The type is read before the text because SQLite may convert a column when its text is
    // fetched. NULL is refused too, so a row whose title is NULL fails the request.
    if (stmt.column_type(i) != SQLITE_TEXT)
        return fail("column " + std::to_string(i) + " is not text");
    return stmt.column_text(i);
}

Result<Json> hit_of_row(const db::Statement& stmt, const HitKind& kind) {
    if (stmt.column_type(0) != SQLITE_INTEGER) return fail("column 0 is not an integer");
    std::int64_t const id = stmt.column_i64(0);
    std::vector<std::string> texts;
    // Column 0 is the id, so column i lands in texts[i - 1]: the title is texts[0] and a deal's
    // status, column 3, is texts[2].
    for (int i = 1; i < stmt.column_count(); ++i) {
        auto text = text_at(stmt, i);
        if (!text) return fail(std::move(text).error());
        texts.push_back(std::move(text).value());
    }

    std::vector<std::string> parts;
    std::string route;
    if (kind.type == kDeals.type) {
        // An empty status still takes its place, so a deal with no status and the destination
        // "Hamburg" gets the subtitle " · Hamburg".
        parts.push_back(status_label(texts[2]));  // always, even when empty
        add_if_not_empty(parts, texts[1]);        // destination
        add_if_not_empty(parts, texts[3]);        // customer name
        route = std::string(kind.route) + std::to_string(id) + std::string(kDealRouteTail);
    } else {
        add_if_not_empty(parts, texts[1]);
        add_if_not_empty(parts, texts[2]);
        route = kind.route;
    }
    return Json{{"id", id},
                {"route", std::move(route)},
                {"subtitle", join_parts(parts)},
                {"title", texts[0]},
                {"type", kind.type}};
}

Result<void> append_hits(db::Connection& conn, const HitKind& kind, const std::string& pattern,
                         std::int64_t limit, Json& hits) {
    auto stmt = conn.prepare_cached(std::string(kind.sql));
    if (!stmt) return fail(std::move(stmt).error());
    // The pattern fills ?1, which each query uses for all its LIKE tests, and the limit fills ?2.
    stmt->bind(pattern).bind(limit);
    while (true) {
        auto row = stmt->step();
        if (!row) return fail(std::move(row).error());
        // A step without a row is the normal end. Hits are appended straight to the caller's
        // array, which may hold some of this kind when a later row fails; the caller then drops
        // the array.
        if (!*row) return {};
        auto hit = hit_of_row(*stmt, kind);
        if (!hit) return fail(std::move(hit).error());
        hits.push_back(std::move(hit).value());
    }
}

Reply global_search(const AppState& state, Context& ctx) {
    auto q = ctx.query_text("q");
    if (!q) return std::move(q).error();
    auto limit = ctx.query_i64("limit");
    if (!limit) return std::move(limit).error();

    auto const pattern = like_pattern(*q);
    // Text that yields no pattern is answered with an empty list, before a connection is taken.
    if (!pattern) return http::ok_envelope(Json::array());
    // A missing limit gives 6, 0 is raised to 1 and 50 is cut to 12. As it counts per kind, an
    // answer holds at most 36 hits.
    std::int64_t const per_kind = std::clamp(limit->value_or(kDefaultLimit), kMinLimit, kMaxLimit);

    auto conn = state.db->acquire();
    // No kind has been searched yet, so the message of the first one stands for the failure.
    if (!conn) return step_failed(kDeals.failure, conn.error());
    Json hits = Json::array();
    // The order here is the order of the answer: deals, then customers, then products, each with
    // the newest id first.
    for (const HitKind* kind : {&kDeals, &kCustomers, &kProducts}) {
        if (auto done = append_hits(**conn, *kind, *pattern, per_kind, hits); !done)
            return step_failed(kind->failure, done.error());
    }
    return http::ok_envelope(hits);
}

}  // namespace

http::RouteTable search_routes(const AppState& state) {
    return {
        {.method = "GET",
         .path = "/api/search",
         .handler = with_state(state, global_search),
         .short_read = true},
    };
}

}  // namespace zv::api
