/*
 * Builds the snapshot of a deal in two ways and requires the same bytes from both: tree_snapshot
 * assembles JSON objects as the reference, and text_snapshot joins row texts through
 * snapshot_text. The SnapshotText fixture keeps one connection to a temporary database, and its
 * tests fill the tables with awkward rows first. The remaining tests cover seal URLs and the
 * planning of requested document types, and need no database.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/repository.h"
#include "services/deal_detail.h"
#include "services/generation.h"
#include "services/snapshot.h"
#include "support/temp_dir.h"
#include "util/json.h"

namespace zv::test {
using namespace zv::services;
namespace {

using Json = nlohmann::json;

// The snapshot as a tree, the way it was first built: rows read into JSON objects, the items,
// count and total beside the deal, written by the JSON writer. The text writer must give the
// same bytes.
std::string tree_snapshot(db::Connection& conn, std::int64_t deal_id, const DocumentHead& head) {
    auto detail = read_deal_detail(conn, deal_id);
    EXPECT_TRUE(detail && *detail);
    // EXPECT_TRUE only records a failure and goes on, so this return is what prevents reading an
    // empty result below.
    if (!detail || !*detail) return {};
    Json deal = std::move(**detail);
    // Gives the linked row, or an empty object when the link is not an integer, is below 1, or
    // names no row.
    auto const party = [&](const char* table, const char* key) {
        auto const id = deal.value(key, Json());
        if (!id.is_number_integer() || id.get<std::int64_t>() < 1) return Json::object();
        auto row = db::find_by_id(conn, table, id.get<std::int64_t>());
        EXPECT_TRUE(row);
        return row && *row ? **row : Json::object();
    };
    Json snapshot = Json::object();
    snapshot["company"] = party("companies", "company_id");
    snapshot["customer"] = party("customers", "customer_id");
    // These three belong beside the deal, not inside it, so each is copied to the snapshot and
    // then removed from the deal.
    for (char const* member : {"items", "item_count", "total_amount"}) {
        snapshot[member] = deal[member];
        deal.erase(member);
    }
    snapshot["deal"] = deal;
    snapshot["doc_no"] = head.doc_no;
    snapshot["doc_type"] = head.doc_type;
    snapshot["issue_date"] = head.issue_date;
    auto seals = load_bound_seals(conn, head.doc_type);
    EXPECT_TRUE(seals);
    snapshot["seals"] = seals ? *seals : Json::array();
    // nlohmann::json keeps object keys sorted, so the order of the assignments above does not
    // affect the bytes. The text writer has to produce that sorted order itself.
    return dump_json(snapshot);
}

std::string text_snapshot(db::Connection& conn, std::int64_t deal_id, const DocumentHead& head) {
    auto texts = read_deal_texts(conn, deal_id);
    EXPECT_TRUE(texts && *texts);
    if (!texts || !*texts) return {};
    auto seals = load_bound_seals(conn, head.doc_type);
    EXPECT_TRUE(seals);
    // The fallback "[]" matches the empty array that the tree uses when the seals cannot be read.
    return snapshot_text(**texts, head, seals ? dump_json(*seals) : "[]");
}

// Members are destroyed in reverse order: the connection first, then the pool reference, then the
// directory with the database.
class SnapshotText : public ::testing::Test {
protected:
    void SetUp() override {
        auto pool = db::open_database(dir_.path());
        ASSERT_TRUE(pool) << pool.error();
        pool_ = *pool;
        auto conn = pool_->acquire();
        ASSERT_TRUE(conn);
        // Moving the connection into the member keeps it held for the whole test; the local one
        // ends with SetUp.
        conn_.emplace(std::move(*conn));
    }
    // A failed ASSERT returns from this helper only, so the calling test still runs on after the
    // failure is recorded.
    void exec(const std::string& sql) {
        auto done = (*conn_)->exec(sql);
        ASSERT_TRUE(done) << done.error() << "\n" << sql;
    }
    TempDir dir_;
    std::shared_ptr<db::Pool> pool_;
    std::optional<db::PooledConnection> conn_;
};

// Values that stress the writer: escapes, invalid UTF-8 in a BLOB, text in number columns, a
// float in an integer column, NULLs, huge and negative numbers, and a text company link.
TEST_F(SnapshotText, GivesTheBytesOfTheTreeForAwkwardRows) {
    exec(
        "INSERT INTO companies (id, name, name_en, address) VALUES (3, 'A \"q\" \\ \t\n\x01', "
        "'Ünïcödé 中文', 'x')");
    // The byte FF never occurs in UTF-8, so the name cannot be written as it stands; the address
    // is valid UTF-8 held as a BLOB.
    exec(
        "INSERT INTO customers (id, name, address) VALUES (4, CAST(X'61FF62' AS BLOB), "
        "CAST(X'E4B8AD' AS BLOB))");
    // Deal 1 links both parties by integer, deal 2 writes its links as text and as 4.0, and deal 3
    // has links below 1 and no items.
    exec(
        "INSERT INTO deals (id, title, company_id, customer_id, currency, template_id) VALUES "
        "(1, 'T \u2028', 3, 4, '', 2.5), (2, 'linked by text', '3', 4.0, 'EUR', 0), "
        "(3, 'no items', 0, -1, '', 0)");
    // Items 'b' and 'n' share sort_order 1, so both builders must break the tie alike.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, and 9223372036854775807 is the
    // largest 64-bit integer.
    exec(
        "INSERT INTO deal_items (deal_id, description, qty, unit_price, amount, sort_order) "
        "VALUES (1, 'a', 1e300, 1e-300, 0.1, 2), (1, 'b', 'ten', -0.0, 0.2, 1), "
        "(1, 'n', 3, 9007199254740993, 'x', 1), (1, '', 1, 1, 9223372036854775807, 0), "
        "(2, 'c', 2, 0.005, 0.005, 0)");
    exec(
        "INSERT INTO seals (id, company_id, name, kind, source_path, image_path) VALUES "
        "(1, 3, '公章', 'company', 'r/1.png', 'seals/final/1.png')");
    // The seal is bound to 'pi' and not to 'quotation', so the two heads below ask for different
    // seal lists.
    exec(
        "INSERT INTO document_seals (doc_type, seal_id, slot, sort_order) VALUES "
        "('pi', 1, 'bottom_left', 1)");

    for (std::int64_t deal : {1, 2, 3}) {
        for (DocumentHead const head : {DocumentHead{"PI-2026-000001", "pi", "2026-06-15"},
                                        DocumentHead{"Q\"\xff", "quotation", "2026-06-15"}}) {
            std::string const tree = tree_snapshot(**conn_, deal, head);
            // Both builders return an empty string on failure; without this check two failures
            // would compare as equal.
            EXPECT_FALSE(tree.empty());
            EXPECT_EQ(text_snapshot(**conn_, deal, head), tree) << "deal " << deal;
        }
    }
}

TEST_F(SnapshotText, OnlyIntegerLinksNameARow) {
    exec("INSERT INTO companies (id, name) VALUES (1, 'C')");
    exec("INSERT INTO customers (id, name) VALUES (1, 'U')");
    // Neither '1x' nor 1.5 can become an integer without loss, and customer 7 does not exist.
    exec(
        "INSERT INTO deals (id, company_id, customer_id) VALUES (1, 1, 1), (2, '1x', 1.5), "
        "(3, 0, 7)");
    auto const parties = [&](std::int64_t deal) {
        auto texts = read_deal_texts(**conn_, deal);
        EXPECT_TRUE(texts && *texts);
        // Two characters are enough: an object with members starts with a brace and a quote, an
        // empty one is "{}".
        return texts && *texts ? (**texts).company.substr(0, 2) + (**texts).customer.substr(0, 2)
                               : std::string();
    };
    EXPECT_EQ(parties(1), "{\"{\"");
    EXPECT_EQ(parties(2), "{}{}");
    EXPECT_EQ(parties(3), "{}{}");
    auto missing = read_deal_texts(**conn_, 99);
    // An unknown deal is a successful read with no value, not an error.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->has_value());
}

TEST(SealUrl, PointsIntoUploadsOnlyForAPath) {
    EXPECT_EQ(seal_url("seals/final/5.png"), "/uploads/seals/final/5.png");
    EXPECT_EQ(seal_url(""), "");
    // Null and a number are accepted as input and give an empty URL, as an empty path does.
    EXPECT_EQ(seal_url(Json()), "");
    EXPECT_EQ(seal_url(5), "");
}

// Joins each planned pair as "quotation:QT", so one comparison covers order, document type and
// sequence type.
std::vector<std::string> planned_types(const std::vector<std::string>& requested) {
    auto planned = plan_documents(requested);
    EXPECT_TRUE(planned.ok());
    std::vector<std::string> types;
    if (planned)
        for (auto const& p : *planned)
            types.push_back(p.doc_type + ":" + std::string(p.sequence_type));
    return types;
}

TEST(PlanDocuments, DefaultsDuplicatesAndCase) {
    EXPECT_EQ(planned_types({}),
              (std::vector<std::string>{"quotation:QT", "pi:PI", "ci:CI", "sc:SC", "pl:PL"}));
    // Duplicates are kept, one plan per request, and document types come back in lower case.
    EXPECT_EQ(planned_types({"CS", "cs", "Decl"}),
              (std::vector<std::string>{"cs:CS", "cs:CS", "decl:DECL"}));
}

TEST(PlanDocuments, RefusesTheFirstUnknownTypeAsSent) {
    auto planned = plan_documents({"quotation", "Invoice", "bogus"});
    ASSERT_FALSE(planned.ok());
    EXPECT_EQ(planned.error().status, 400u);
    // Two of the types are unknown; the error names the earlier one and keeps its capital letter.
    EXPECT_EQ(planned.error().message, "未知的单证类型: Invoice");
}

}  // namespace
}  // namespace zv::test
