#include "core/state/load_states.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace brakenvale {
namespace {

// A failed expectation names the values it compared in words a person can read, not their bytes.
TEST(FailurePrinters, JsonAndLoadStatusPrintAsWhatTheySay) {
    struct Case {
        std::string printed;
        std::string expected;
    };
    const Case cases[] = {
        {::testing::PrintToString(QJsonArray{1, QStringLiteral("a")}), R"([1,"a"])"},
        {::testing::PrintToString(QJsonObject{{QStringLiteral("qty"), 100}}), R"({"qty":100})"},
        {::testing::PrintToString(QJsonValue(2.5)), "2.5"},
        {::testing::PrintToString(QJsonValue(QStringLiteral("x"))), R"("x")"},
        {::testing::PrintToString(QJsonValue(QJsonArray{true})), "[true]"},
        {::testing::PrintToString(LoadStatus::failure), "LoadStatus::failure"},
        {::testing::PrintToString(LoadStatus::loaded), "LoadStatus::loaded"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}

} // namespace
} // namespace brakenvale
