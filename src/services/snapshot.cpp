/*
 * Builds the stored JSON of a document by joining texts rather than by filling a JSON tree.
 * read_deal_texts reads the deal row, its items and its two parties, each straight into text, and
 * snapshot_text puts those parts around the number, type, date and seals of one document. One
 * DealTexts can therefore serve several calls of snapshot_text. load_bound_seals stands apart: it
 * gives a JSON value, which has to be turned into text before it can be passed on as seals.
 */
#include "services/snapshot.h"

#include <fmt/format.h>

#include <charconv>
#include <utility>

#include "db/query.h"
#include "db/repository.h"
#include "db/row_json_text.h"
#include "services/amounts.h"
#include "services/deal_detail.h"
#include "util/app_error.h"
#include "util/json.h"

namespace zv::services {

namespace {

constexpr char kCompanySql[] = "SELECT * FROM companies WHERE id = ?1";
constexpr char kCustomerSql[] = "SELECT * FROM customers WHERE id = ?1";
// Both the binding and the seal must be enabled. The seal id breaks ties in sort_order, so equal
// orders still list in a fixed sequence.
constexpr char kBoundSealsSql[] =
    "SELECT s.*, b.slot, b.offset_x_mm, b.offset_y_mm, b.opacity, b.sort_order "
    "FROM document_seals b JOIN seals s ON s.id = b.seal_id "
    "WHERE b.doc_type = ?1 AND b.enabled = 1 AND s.enabled = 1 AND s.image_path <> '' "
    "ORDER BY b.sort_order, s.id";

constexpr char kSealsFailed[] = "查询印章绑定失败";
constexpr char kUploadsUrl[] = "/uploads/{}";
constexpr char kEmptyObject[] = "{}";

DealTextsError error_at(DealTextsStep step, std::string message) {
    return DealTextsError{step, std::move(message)};
}

// The index of the last column of that name (the one a row object keeps), or -1.
int column_index(const db::Statement& stmt, std::string_view name) {
    int found = -1;
    for (int i = 0; i < stmt.column_count(); ++i)
        if (stmt.column_name(i) == name) found = i;
    return found;
}

// A deal's link to another row: its value when the column holds an integer, else 0.
std::int64_t linked_id(const db::Statement& deal, std::string_view column) {
    int const index = column_index(deal, column);
    if (index < 0) return 0;
    // A null or text value ends up as 0, which party_text answers with {} instead of an error.
    auto const id = db::column_to_json(deal, index);
    return id.is_number_integer() ? id.get<std::int64_t>() : 0;
}

// The row of that id as an object text, {} when the id is below 1 or names no row.
Result<std::string, DealTextsError> party_text(db::Connection& conn, const char* sql,
                                               std::int64_t id) {
    auto const failed = [](const std::string& error) {
        return fail(error_at(DealTextsStep::Party, step_text(kQueryFailed, error)));
    };
    if (id < 1) return std::string(kEmptyObject);
    auto stmt = conn.prepare_cached(sql);
    if (!stmt) return failed(stmt.error());
    stmt->bind(id);
    auto has_row = stmt->step();
    if (!has_row) return failed(has_row.error());
    if (!*has_row) return std::string(kEmptyObject);
    std::string text;
    db::RowJsonWriter(*stmt).append_row(*stmt, text);
    return text;
}

struct ItemsText {
    std::string json;
    std::size_t count = 0;
    double amount_sum = 0;  // amounts that read as numbers only
};

Result<ItemsText, DealTextsError> items_text(db::Connection& conn, std::int64_t deal_id) {
    auto const failed = [](const std::string& error) {
        return fail(error_at(DealTextsStep::Items, error));
    };
    auto stmt = conn.prepare_cached(kDealItemsSql);
    if (!stmt) return failed(stmt.error());
    stmt->bind(deal_id);
    // The writer and the amount column are worked out once, before the first step, and used for
    // all rows.
    db::RowJsonWriter const writer(*stmt);
    int const amount = column_index(*stmt, "amount");
    ItemsText items{.json = "["};
    while (true) {
        auto has_row = stmt->step();
        if (!has_row) return failed(has_row.error());
        if (!*has_row) break;
        // The comma goes before each row but the first, so two rows give [{...},{...}] and none
        // gives [].
        if (items.count > 0) items.json += ',';
        writer.append_row(*stmt, items.json);
        ++items.count;
        if (amount >= 0) {
            auto const value = db::column_to_json(*stmt, amount);
            // A row whose amount is null or text still counts as an item and stays in the array;
            // it only adds nothing to the sum.
            if (value.is_number()) items.amount_sum += value.get<double>();
        }
    }
    items.json += ']';
    return items;
}

void append_unsigned(std::string& out, std::size_t value) {
    // A 64-bit value has at most 20 digits, so the buffer always suffices and ec needs no check.
    char digits[24];
    auto const [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

}  // namespace

Result<std::optional<DealTexts>, DealTextsError> read_deal_texts(db::Connection& conn,
                                                                 std::int64_t deal_id) {
    // Tags a failure with the Deal step. items_text and party_text tag their own, so their errors
    // are passed on unchanged below.
    auto const deal_failed = [](const std::string& error) {
        return fail(error_at(DealTextsStep::Deal, error));
    };
    auto deal = conn.prepare_cached(kDealRowSql);
    if (!deal) return deal_failed(deal.error());
    deal->bind(deal_id);
    auto has_row = deal->step();
    if (!has_row) return deal_failed(has_row.error());
    // A missing deal is a success with an empty optional, which callers must tell apart from a
    // failed query.
    if (!*has_row) return std::optional<DealTexts>{};

    DealTexts texts;
    db::RowJsonWriter(*deal).append_row(*deal, texts.deal);
    // Both links are taken while the statement still stands on its row; after the reset there is
    // no row to read them from.
    std::int64_t const company_id = linked_id(*deal, "company_id");
    std::int64_t const customer_id = linked_id(*deal, "customer_id");
    deal->reset();

    // The reads run one after another and the first failure ends the work, so a broken items query
    // is reported even if a party could not be read either.
    auto items = items_text(conn, deal_id);
    if (!items) return fail(std::move(items).error());
    auto company = party_text(conn, kCompanySql, company_id);
    if (!company) return fail(std::move(company).error());
    auto customer = party_text(conn, kCustomerSql, customer_id);
    if (!customer) return fail(std::move(customer).error());

    auto const total = rounded_total(items->amount_sum);
    texts.company = std::move(*company);
    texts.customer = std::move(*customer);
    texts.items = std::move(items->json);
    texts.item_count = items->count;
    // When rounded_total gives no value, the member becomes a JSON null and the snapshot is still
    // written.
    texts.total_amount = total ? dump_json(Json(*total)) : "null";
    return std::optional<DealTexts>{std::move(texts)};
}

Result<nlohmann::json> load_bound_seals(db::Connection& conn, std::string_view doc_type) {
    auto rows = db::query_rows(conn, kBoundSealsSql, doc_type);
    if (!rows) return fail(step_text(kSealsFailed, rows.error()));
    // A row without image_path falls back to null, for which seal_url gives an empty text, so url
    // is present on every seal.
    for (auto& seal : *rows) seal["url"] = seal_url(seal.value("image_path", nlohmann::json()));
    return std::move(*rows);
}

std::string seal_url(const nlohmann::json& image_path) {
    // The type check has to come first, because get_ref throws when the value holds another type.
    if (!image_path.is_string()) return {};
    auto const& path = image_path.get_ref<const std::string&>();
    if (path.empty()) return {};
    return fmt::format(kUploadsUrl, path);
}

std::string snapshot_text(const DealTexts& deal, const DocumentHead& head,
                          std::string_view seals_json) {
    std::string out;
    // The extra 256 bytes are room for the keys and the head's short texts. This is only a hint: a
    // longer result makes the string grow.
    out.reserve(deal.company.size() + deal.customer.size() + deal.deal.size() + deal.items.size() +
                seals_json.size() + 256);
    // The key order is kept by hand, so a new member must go in at its sorted place: item_count
    // precedes items because '_' (0x5F) is below 's' (0x73). Only the three head texts are quoted
    // and escaped here. The other parts go in as they stand, and one that is not complete JSON
    // would spoil the whole document.
    out += "{\"company\":";
    out += deal.company;
    out += ",\"customer\":";
    out += deal.customer;
    out += ",\"deal\":";
    out += deal.deal;
    out += ",\"doc_no\":";
    db::append_json_string(out, head.doc_no);
    out += ",\"doc_type\":";
    db::append_json_string(out, head.doc_type);
    out += ",\"issue_date\":";
    db::append_json_string(out, head.issue_date);
    out += ",\"item_count\":";
    append_unsigned(out, deal.item_count);
    out += ",\"items\":";
    out += deal.items;
    out += ",\"seals\":";
    out += seals_json;
    out += ",\"total_amount\":";
    out += deal.total_amount;
    out += '}';
    return out;
}

}  // namespace zv::services
