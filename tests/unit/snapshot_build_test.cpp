#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/generation.h"
#include "services/snapshot.h"

namespace zv::test {
using namespace zv::services;
namespace {

using Json = nlohmann::json;

TEST(BuildSnapshot, KeepsItemsCountAndTotalBesideTheDeal) {
    auto detail = Json::parse(
        R"({"id":3,"title":"T","company_id":0,"items":[{"id":1,"amount":1.5}],"item_count":1,)"
        R"("total_amount":1.5})");
    auto snapshot = build_snapshot(SnapshotParts{
        .company = Json::object(),
        .customer = Json::object(),
        .deal_detail = detail,
        .seals = Json::array(),
        .doc_no = "QT-2026-000001",
        .doc_type = "quotation",
        .issue_date = "2026-06-15",
    });
    auto text = write_snapshot(snapshot);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              R"({"company":{},"customer":{},"deal":{"company_id":0,"id":3,"title":"T"},)"
              R"("doc_no":"QT-2026-000001","doc_type":"quotation","issue_date":"2026-06-15",)"
              R"("item_count":1,"items":[{"amount":1.5,"id":1}],"seals":[],"total_amount":1.5})");
}

TEST(BuildSnapshot, WritesInvalidUtf8Replaced) {
    Json value = Json::object();
    value["bad"] = std::string("a\xff") + "b";
    auto text = write_snapshot(value);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              "{\"bad\":\"a\xEF\xBF\xBD"
              "b\"}");
}

TEST(LinkedId, OnlyIntegersCount) {
    auto deal = Json::parse(R"({"a":7,"b":"7","c":7.0,"d":null,"e":-2})");
    EXPECT_EQ(linked_id(deal, "a"), 7);
    EXPECT_EQ(linked_id(deal, "b"), 0);
    EXPECT_EQ(linked_id(deal, "c"), 0);
    EXPECT_EQ(linked_id(deal, "d"), 0);
    EXPECT_EQ(linked_id(deal, "e"), -2);
    EXPECT_EQ(linked_id(deal, "missing"), 0);
}

TEST(SealUrl, PointsIntoUploadsOnlyForAPath) {
    EXPECT_EQ(seal_url("seals/final/5.png"), "/uploads/seals/final/5.png");
    EXPECT_EQ(seal_url(""), "");
    EXPECT_EQ(seal_url(Json()), "");
    EXPECT_EQ(seal_url(5), "");
}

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
    EXPECT_EQ(planned_types({"CS", "cs", "Decl"}),
              (std::vector<std::string>{"cs:CS", "cs:CS", "decl:DECL"}));
}

TEST(PlanDocuments, RefusesTheFirstUnknownTypeAsSent) {
    auto planned = plan_documents({"quotation", "Invoice", "bogus"});
    ASSERT_FALSE(planned.ok());
    EXPECT_EQ(planned.error().status, 400u);
    EXPECT_EQ(planned.error().message, "未知的单证类型: Invoice");
}

}  // namespace
}  // namespace zv::test
