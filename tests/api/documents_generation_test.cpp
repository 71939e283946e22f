/*
 * Exercises the generation of documents for a deal: which types are made, how they are numbered,
 * what the stored snapshot contains and what remains after a refusal or failure. Requests go
 * through the API, while the results are also read from the database, because the answer alone
 * cannot show leftover rows or used-up numbers. A document and its number belong together: a
 * request that fails must leave both the documents table and the counters as they were. The SQLite
 * clock is frozen so that dates and the year inside the numbers are predictable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api/documents_support.h"
#include "support/sqlite_clock.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

class GenerationApi : public ::testing::Test {
protected:
    // Declared before the server so that it is constructed first and destroyed last: the server
    // runs under the frozen date for its whole life. The date supplies the "2026" in the numbers
    // and the issue date 2026-06-15.
    FrozenSqliteClock clock{utc(2026, 6, 15)};
    TestServer server;

    // Returns the number that the next document of this type would get. Seeing 000001 after a
    // refused request shows that the request used none.
    std::string preview(const std::string& type) {
        return server.get("/api/sequences/next/" + type).json()["data"]["next"].get<std::string>();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no row it
    // therefore returns a null Json instead of indexing an empty result.
    Json stored_snapshot(std::int64_t document_id) {
        auto const rows = query_rows(server, "SELECT snapshot_json FROM documents WHERE id = " +
                                                 std::to_string(document_id));
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? Json() : Json::parse(rows[0]["snapshot_json"].get<std::string>());
    }
};

TEST_F(GenerationApi, AnEmptyRequestMakesTheFiveCommonDocuments) {
    auto const deal = insert_deal(server, "common");
    // No member, a null and an empty array must all mean the same default set.
    std::vector<Json> const bodies{Json::object(), Json{{"types", nullptr}},
                                   Json{{"types", Json::array()}}};
    // The same deal is used three times, so every type's number rises by one per round:
    // QT-2026-000001, then 000002, then 000003.
    int counter = 0;
    for (auto const& body : bodies) {
        ++counter;
        auto const made = generate(server, deal, body);
        ASSERT_EQ(made.status, 200u) << made.body;
        auto const docs = made.json()["data"];
        ASSERT_EQ(docs.size(), 5u) << body;
        std::vector<std::pair<std::string, std::string>> const expected{
            {"quotation", "QT"}, {"pi", "PI"}, {"ci", "CI"}, {"sc", "SC"}, {"pl", "PL"}};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(docs[i]["type"], expected[i].first);
            EXPECT_EQ(docs[i]["doc_no"],
                      expected[i].second + "-2026-00000" + std::to_string(counter));
            EXPECT_EQ(docs[i]["issue_date"], "2026-06-15");
            EXPECT_TRUE(docs[i]["id"].is_number_integer());
        }
    }
    // Three rounds of five: generating again adds documents and does not replace the earlier ones.
    EXPECT_EQ(count_rows(server, "documents"), 15);
}

TEST_F(GenerationApi, DuplicateTypesGiveTwoDocumentsWithTwoNumbers) {
    auto const deal = insert_deal(server, "customs");
    // Types are matched without regard to case, so "CS" and "cs" are the same type and draw 000001
    // and 000002 from one counter. "Decl" has its own counter and starts at 000001.
    auto const made = generate(server, deal, Json{{"types", {"CS", "cs", "Decl"}}});
    ASSERT_EQ(made.status, 200u) << made.body;
    auto const docs = made.json()["data"];
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(doc_nos(made),
              (std::vector<std::string>{"CS-2026-000001", "CS-2026-000002", "DECL-2026-000001"}));
    for (auto const& doc : docs) {
        auto const rows =
            query_rows(server, "SELECT type, doc_no FROM documents WHERE id = " + doc["id"].dump());
        EXPECT_EQ(rows[0]["type"], doc["type"]);
        // Type and number are stored twice, in the row and inside the snapshot. Both must agree
        // with the answer, the type in its lower-case form.
        EXPECT_EQ(stored_snapshot(doc["id"].get<std::int64_t>())["doc_type"], doc["type"]);
        EXPECT_EQ(stored_snapshot(doc["id"].get<std::int64_t>())["doc_no"], doc["doc_no"]);
    }
    EXPECT_EQ(docs[0]["type"], "cs");
    EXPECT_EQ(docs[1]["type"], "cs");
    EXPECT_EQ(docs[2]["type"], "decl");
}

TEST_F(GenerationApi, RefusalsStoreNothingAndUseNoNumber) {
    auto const deal = insert_deal(server, "refused");
    // The unknown type stands between two valid ones, so a server that stored documents while
    // checking would already have saved the quotation and used QT-2026-000001.
    auto const unknown = generate(server, deal, Json{{"types", {"quotation", "invoice", "pi"}}});
    EXPECT_EQ(unknown.status, 400u);
    EXPECT_EQ(unknown.json(),
              (Json{{"code", 400}, {"data", nullptr}, {"message", "未知的单证类型: invoice"}}));

    auto const missing = generate(server, deal + 100);
    EXPECT_EQ(missing.status, 404u);
    EXPECT_EQ(missing.json()["message"], "业务单不存在");

    // An element that is not a string is refused with 422, unlike an unknown type name, which
    // gives 400.
    EXPECT_EQ(generate(server, deal, Json{{"types", {"quotation", 5}}}).status, 422u);
    EXPECT_EQ(server.post("/api/deals/x/generate", Json::object()).status, 400u);

    EXPECT_EQ(count_rows(server, "documents"), 0);
    EXPECT_EQ(preview("QT"), "QT-2026-000001");
}

TEST_F(GenerationApi, AtMostAHundredTypesPerRequestDuplicatesCounted) {
    auto const deal = insert_deal(server, "many");
    // Uses "cs" on purpose. The refused requests below use "quotation" and "pi", so their counters
    // still show 000001 only if those requests took no number.
    Json const hundred{{"types", std::vector<std::string>(100, "cs")}};
    auto const made = generate(server, deal, hundred);
    ASSERT_EQ(made.status, 200u) << made.body;
    EXPECT_EQ(made.json()["data"].size(), 100u);

    // One more, even of a type that exists, is refused before anything is written.
    Json const too_many{{"types", std::vector<std::string>(101, "quotation")}};
    auto const refused = generate(server, deal, too_many);
    EXPECT_EQ(refused.status, 400u);
    EXPECT_EQ(refused.json(),
              (Json{{"code", 400}, {"data", nullptr}, {"message", "一次最多生成 100 份单证"}}));
    auto const hostile =
        generate(server, deal, Json{{"types", std::vector<std::string>(50'000, "pi")}});
    EXPECT_EQ(hostile.status, 400u);
    // Exactly the hundred documents of the accepted request.
    EXPECT_EQ(count_rows(server, "documents"), 100);
    EXPECT_EQ(preview("QT"), "QT-2026-000001");
    EXPECT_EQ(preview("PI"), "PI-2026-000001");
}

TEST_F(GenerationApi, AFailedInsertRollsBackEveryDocumentAndNumber) {
    auto const deal = insert_deal(server, "third fails");
    // Fires once two documents exist, so the third of the five default inserts fails. ABORT undoes
    // only the failing statement and leaves the transaction open, so the first two rows and their
    // numbers disappear only if the server rolls the transaction back.
    exec_sql(server,
             "CREATE TRIGGER refuse_third BEFORE INSERT ON documents "
             "WHEN (SELECT COUNT(*) FROM documents) >= 2 "
             "BEGIN SELECT RAISE(ABORT, 'third insert refused'); END");
    auto const failed = generate(server, deal);
    EXPECT_EQ(failed.status, 500u);
    EXPECT_EQ(failed.json()["message"], "生成单据失败: third insert refused");
    EXPECT_EQ(count_rows(server, "documents"), 0);
    // Looks for any counter that has moved from its initial state, a next value of 1 and an empty
    // year_month. The answer must be no rows, for the types after the failure as well as those
    // before it.
    auto const counters =
        query_rows(server, "SELECT type FROM sequences WHERE next_value <> 1 OR year_month <> ''");
    EXPECT_TRUE(counters.empty()) << counters;

    exec_sql(server, "DROP TRIGGER refuse_third");
    auto const retried = generate(server, deal);
    ASSERT_EQ(retried.status, 200u) << retried.body;
    // The retry starts at 000001 for every type, so the failed attempt left no gap.
    EXPECT_EQ(doc_nos(retried),
              (std::vector<std::string>{"QT-2026-000001", "PI-2026-000001", "CI-2026-000001",
                                        "SC-2026-000001", "PL-2026-000001"}));
}

TEST_F(GenerationApi, TheSnapshotFreezesTheDealWithSortedKeys) {
    // The fixture supplies the deal with id 1 that the next line refers to.
    exec_sql(server, read_fixture("documents/small_deal.sql"));
    auto const made = generate(server, 1, Json{{"types", {"QUOTATION"}}});
    ASSERT_EQ(made.status, 200u) << made.body;
    auto const id = made.json()["data"][0]["id"].get<std::int64_t>();
    auto const rows =
        query_rows(server, "SELECT snapshot_json FROM documents WHERE id = " + std::to_string(id));
    ASSERT_EQ(rows.size(), 1u);
    // Compared as text, not as parsed Json, so key order, number format and spacing all count. Any
    // change to the snapshot's form means changing the fixture too.
    EXPECT_EQ(rows[0]["snapshot_json"].get<std::string>(),
              read_fixture("documents/small_deal_snapshot.json"));

    // Later changes to the deal leave the stored snapshot as it was.
    exec_sql(server, "UPDATE deals SET title = 'changed'; DELETE FROM deal_items");
    EXPECT_EQ(query_rows(server, "SELECT snapshot_json FROM documents")[0]["snapshot_json"],
              rows[0]["snapshot_json"]);
}

TEST_F(GenerationApi, TotalsAreRoundedToCents) {
    struct Case {
        std::vector<double> amounts;
        double total;
    };
    // The snapshot total is rounded to two decimals with halves away from zero: 0.125 gives 0.13
    // and -0.125 gives -0.13. 1.005 gives 1.0 because its double is slightly smaller than the
    // written value.
    std::vector<Case> const cases{
        {{0.105, 0.2}, 0.31}, {{1.005}, 1.0}, {{0.125}, 0.13}, {{-0.125}, -0.13}, {{}, 0.0}};
    for (auto const& c : cases) {
        auto const deal = insert_deal(server, "totals", c.amounts);
        auto const made = generate(server, deal, Json{{"types", {"pl"}}});
        ASSERT_EQ(made.status, 200u) << made.body;
        auto const snapshot = stored_snapshot(made.json()["data"][0]["id"].get<std::int64_t>());
        EXPECT_EQ(snapshot["total_amount"].get<double>(), c.total);
        // -0.0 equals 0.0, so the comparison above would let a negative zero pass. The sign bit is
        // checked separately for the cases that expect zero.
        EXPECT_FALSE(std::signbit(snapshot["total_amount"].get<double>()) && c.total == 0.0);
        EXPECT_EQ(snapshot["item_count"], c.amounts.size());
        // Data the deal does not have appears as an empty object or array, not as null or a
        // missing member.
        EXPECT_EQ(snapshot["company"], Json::object());
        EXPECT_EQ(snapshot["customer"], Json::object());
        EXPECT_EQ(snapshot["seals"], Json::array());
    }
}

}  // namespace
}  // namespace zv::test
