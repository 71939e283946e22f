/*
 * Tests the counters behind document numbers such as QT-2026-000001: listing them, previewing the
 * next number, setting start values and using numbers up by generating documents. The tests run on
 * a frozen SQLite clock, because the year is part of a number and a new year resets the counter.
 * Config and preview show what the next generate call would assign, so most tests read them before
 * or after generating and compare. Rows are edited through SQL where a state such as an old year
 * or a missing counter is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/documents_support.h"
#include "support/sqlite_clock.h"
#include "support/test_server.h"

namespace zv::test {
namespace {

constexpr char kOutOfRange[] = "起始序号必须在 0 ~ 999999 之间";

// Members are built in the order they are declared and destroyed in reverse, so the clock also
// outlives the server.
class SequencesApi : public ::testing::Test {
protected:
    // The clock comes first: the server's connections must see it.
    FrozenSqliteClock clock{utc(2026, 6, 15)};
    TestServer server;

    // Returns the entries in a fixed order, on which the tests depend when they use index 0 for QT
    // and index 1 for PI.
    Json config() {
        auto result = server.get("/api/sequences/config");
        EXPECT_EQ(result.status, 200u) << result.body;
        return result.json()["data"];
    }
    std::string preview(const std::string& type) {
        auto result = server.get("/api/sequences/next/" + type);
        EXPECT_EQ(result.status, 200u) << result.body;
        return result.json()["data"]["next"].get<std::string>();
    }
    // The path is either start-all or a type followed by /start. The value is taken as Json so
    // that a test can also send one of the wrong type.
    HttpResult set_start(const std::string& path, const Json& start_value) {
        return server.put("/api/sequences/" + path, Json{{"start_value", start_value}});
    }
};

TEST_F(SequencesApi, FreshSequencesListInOrderAndPreviewTheirFirstNumber) {
    auto const list = config();
    std::vector<std::string> const expected{"QT", "PI",   "CI",  "SC",  "PL",
                                            "CS", "CINV", "CPL", "DECL"};
    ASSERT_EQ(list.size(), expected.size());
    // A fresh counter starts at 1, and its number is the prefix, the year and the value padded to
    // six digits.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i], (Json{{"doc_type", expected[i]},
                                 {"next_value", 1},
                                 {"prefix", expected[i]},
                                 {"preview", expected[i] + "-2026-000001"},
                                 {"start_value", 1}}));
    }
    // The whole body is compared as text, which also fixes the order of the members.
    auto const answer = server.get("/api/sequences/next/QT");
    EXPECT_EQ(answer.body,
              R"({"code":0,"data":{"next":"QT-2026-000001","type":"QT"},"message":"ok"})");
}

TEST_F(SequencesApi, CountersAreIndependentAndPreviewsTakeNothing) {
    auto const deal = insert_deal(server, "independent");
    // Asking twice gives the same number, so a preview must not advance the counter.
    EXPECT_EQ(preview("QT"), "QT-2026-000001");
    EXPECT_EQ(preview("QT"), "QT-2026-000001");
    // Documents are requested by keys such as quotation, while counters go by short types such as
    // QT. Naming a key twice makes two documents, each with its own number.
    auto const made = generate(server, deal, Json{{"types", {"quotation", "quotation", "pi"}}});
    ASSERT_EQ(made.status, 200u) << made.body;
    EXPECT_EQ(doc_nos(made),
              (std::vector<std::string>{"QT-2026-000001", "QT-2026-000002", "PI-2026-000001"}));
    EXPECT_EQ(preview("QT"), "QT-2026-000003");
    EXPECT_EQ(preview("PI"), "PI-2026-000002");
    EXPECT_EQ(preview("CI"), "CI-2026-000001");
    // The list agrees with the preview: after 1 and 2 were used, the next value is 3.
    EXPECT_EQ(config()[0]["next_value"], 3);
}

TEST_F(SequencesApi, AStaleYearRestartsAtTheStartValue) {
    // Despite its name, year_month holds just a year. The stored 57 belongs to 2020, so in 2026 it
    // is ignored and counting starts again at start_value 5; the two documents then get 5 and 6.
    exec_sql(server,
             "UPDATE sequences SET year_month = '2020', next_value = 57, start_value = 5 "
             "WHERE type = 'QT'");
    EXPECT_EQ(preview("QT"), "QT-2026-000005");
    EXPECT_EQ(config()[0]["next_value"], 5);
    auto const deal = insert_deal(server, "stale");
    auto const made = generate(server, deal, Json{{"types", {"quotation", "quotation"}}});
    ASSERT_EQ(made.status, 200u) << made.body;
    EXPECT_EQ(doc_nos(made), (std::vector<std::string>{"QT-2026-000005", "QT-2026-000006"}));
    // Generating has moved the row to the current year, without which the second document would
    // have started at 5 again.
    auto const rows = query_rows(server, "SELECT year_month FROM sequences WHERE type = 'QT'");
    EXPECT_EQ(rows[0]["year_month"], "2026");
}

TEST_F(SequencesApi, TheNewUtcYearStartsEveryCounterAgain) {
    // In the last second of the year the counter is moved to 3, so that a restart at 1 can be told
    // apart from simple counting on.
    clock.set(utc(2026, 12, 31, 23, 59, 59));
    auto const deal = insert_deal(server, "year end");
    ASSERT_EQ(doc_nos(generate(server, deal, Json{{"types", {"quotation", "quotation"}}})),
              (std::vector<std::string>{"QT-2026-000001", "QT-2026-000002"}));

    // One second later the year has changed in UTC. The preview already shows the restart before
    // anything is generated, and the issue date comes from the same clock.
    clock.set(utc(2027, 1, 1, 0, 0, 0));
    EXPECT_EQ(preview("QT"), "QT-2027-000001");
    auto const made = generate(server, deal, Json{{"types", {"quotation"}}});
    ASSERT_EQ(made.status, 200u) << made.body;
    EXPECT_EQ(made.json()["data"][0]["doc_no"], "QT-2027-000001");
    EXPECT_EQ(made.json()["data"][0]["issue_date"], "2027-01-01");
}

TEST_F(SequencesApi, StartValuesWithinRangeApplyToTheNextNumber) {
    struct Case {
        std::int64_t start_value;
        std::string decl_preview;
        std::vector<std::string> numbers;  // two quotations after the change
    };
    // The cases are an ordinary value and both ends of the range. Zero is a real number to be
    // assigned, and 999999 is followed by 1000000, so six digits are a minimum width and not a
    // limit on the counter.
    std::vector<Case> const cases{
        {100, "DECL-2026-000100", {"QT-2026-000100", "QT-2026-000101"}},
        {0, "DECL-2026-000000", {"QT-2026-000000", "QT-2026-000001"}},
        {999999, "DECL-2026-999999", {"QT-2026-999999", "QT-2026-1000000"}},
    };
    // The cases share one deal and one server, so each new start must replace the count left by
    // the one before. After the first case QT stands at 102, and setting 0 takes it back to 0.
    auto const deal = insert_deal(server, "starts");
    for (auto const& c : cases) {
        auto const answer = set_start("start-all", c.start_value);
        ASSERT_EQ(answer.status, 200u) << answer.body;
        auto const list = answer.json()["data"];
        for (auto const& info : list) {
            EXPECT_EQ(info["start_value"], c.start_value);
            EXPECT_EQ(info["next_value"], c.start_value);
        }
        EXPECT_EQ(preview("DECL"), c.decl_preview);
        EXPECT_EQ(doc_nos(generate(server, deal, Json{{"types", {"quotation", "quotation"}}})),
                  c.numbers)
            << c.start_value;
    }
}

TEST_F(SequencesApi, StartValuesOutOfRangeAreRefusedAndChangeNothing) {
    auto const before = config();
    for (auto const path : {"start-all", "QT/start"}) {
        // These are the nearest values outside the range on either side, tried on both routes.
        for (auto const value : {std::int64_t{-1}, std::int64_t{1000000}}) {
            auto const answer = set_start(path, value);
            EXPECT_EQ(answer.status, 400u);
            EXPECT_EQ(answer.json(),
                      (Json{{"code", 400}, {"data", nullptr}, {"message", kOutOfRange}}))
                << path << " " << value;
        }
    }
    // A string or a missing member is refused with 422 because the body has the wrong shape, while
    // a number outside the range gets 400 and its own message.
    EXPECT_EQ(set_start("start-all", "5").status, 422u);
    EXPECT_EQ(server.put("/api/sequences/start-all", Json::object()).status, 422u);
    EXPECT_EQ(config(), before);
}

TEST_F(SequencesApi, PathTypesAreSequenceTypesInAnyCase) {
    auto const lower = server.get("/api/sequences/next/qt");
    EXPECT_EQ(lower.json()["data"]["type"], "QT");

    auto const set_lower = set_start("pi/start", 7);
    // Setting one type answers with the whole list, so the same answer shows that PI changed and
    // QT did not.
    ASSERT_EQ(set_lower.status, 200u) << set_lower.body;
    EXPECT_EQ(set_lower.json()["data"][1]["start_value"], 7);
    EXPECT_EQ(set_lower.json()["data"][0]["start_value"], 1);
    EXPECT_EQ(preview("Pi"), "PI-2026-000007");

    // The key quotation names a document type but not a counter, so it is refused here. The
    // message repeats the path in upper case, which shows that the case is changed before the
    // lookup.
    auto const by_key = server.get("/api/sequences/next/quotation");
    EXPECT_EQ(by_key.status, 400u);
    EXPECT_EQ(by_key.json()["message"], "未知的单证类型: QUOTATION");
    // The type is checked before the range.
    auto const set_by_key = set_start("quotation/start", -1);
    // The value -1 is out of range too, so this message proves which check comes first.
    EXPECT_EQ(set_by_key.status, 400u);
    EXPECT_EQ(set_by_key.json()["message"], "未知的单证类型: QUOTATION");
}

TEST_F(SequencesApi, ADeletedSequenceRowPreviewsButCannotAllocate) {
    exec_sql(server, "DELETE FROM sequences WHERE type = 'DECL'");
    // Setting all starts succeeds although one row is missing, but it does not create that row.
    // DECL therefore previews from the default 1 and not from 50.
    ASSERT_EQ(set_start("start-all", 50).status, 200u);
    EXPECT_EQ(preview("DECL"), "DECL-2026-000001");

    // Setting the missing counter by itself also answers 200 and changes nothing: the list has
    // eight entries instead of nine.
    auto const set_missing = set_start("DECL/start", 9);
    ASSERT_EQ(set_missing.status, 200u) << set_missing.body;
    EXPECT_EQ(set_missing.json()["data"].size(), 8u);

    auto const deal = insert_deal(server, "no decl");
    // The quotation comes first and can take number 50 before the missing decl counter makes the
    // request fail.
    auto const made = generate(server, deal, Json{{"types", {"quotation", "decl"}}});
    EXPECT_EQ(made.status, 400u);
    EXPECT_TRUE(made.json()["message"].get<std::string>().starts_with("分配编号失败: "))
        << made.body;
    // QT previews 50 again and no document is stored, so the failure undid the first allocation
    // together with everything else in the request.
    EXPECT_EQ(preview("QT"), "QT-2026-000050");
    EXPECT_EQ(count_rows(server, "documents"), 0);
}

}  // namespace
}  // namespace zv::test
