#include <gtest/gtest.h>

#include "support/test_server.h"

namespace zv::test {
namespace {

TEST(CoreRoutes, HealthAnswersTheEnvelopeWithSortedKeys) {
    TestServer server;
    auto const res = server.get("/api/health");
    EXPECT_EQ(res.status, 200u);
    EXPECT_EQ(res.header("Content-Type"), "application/json");
    EXPECT_EQ(res.body,
              R"({"code":0,"data":{"status":"running","version":"0.1.41"},"message":"ok"})");
}

}  // namespace
}  // namespace zv::test
