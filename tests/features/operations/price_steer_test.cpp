#include "features/operations/data/binary_price_steer_repository.h"
#include "tests/features/operations/operations_source_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::runTask;

TEST(PriceSteerReplies, SuccessIsLenientAndEveryDataShapeIsRead) {
    struct SuccessCase {
        const char* body;
        bool success;
    };
    for (const SuccessCase& c : {SuccessCase{R"({"success": true})", true}, SuccessCase{R"({"success": "yes"})", true},
                                 SuccessCase{R"({"success": 1})", true}, SuccessCase{R"({"success": "TRUE"})", true},
                                 SuccessCase{R"({"success": 0})", false}, SuccessCase{R"({"success": "no"})", false},
                                 SuccessCase{R"({})", false}})
        EXPECT_EQ(BinaryPriceSteerRepository::successIsLenient(QJsonDocument::fromJson(c.body).object()), c.success)
            << c.body;

    struct ShapeCase {
        const char* body;
        QStringList symbols;
    };
    const ShapeCase shapes[] = {
        {R"({"data": [{"symbol": "A"}, 3, {"symbol": ""}]})", {"A"}},
        {R"({"data": {"records": null, "items": [{"symbol": "B"}]}})", {"B"}},
        {R"({"data": {"target_price": "10", "symbol": "C"}})", {"C"}},
        {R"({"data": {"steers": "none"}})", {}},
        {R"({"data": "x"})", {}},
        // Started ones, latest first; then those without a start, highest id first.
        {R"({"data": [{"id": 1, "symbol": "OLD", "started_at": "2026-01-01T10:00:00Z"},
                      {"id": 2, "symbol": "NOSTART2"},
                      {"id": 5, "symbol": "NOSTART5"},
                      {"id": 3, "symbol": "NEW", "started_at": "2026-01-02T10:00:00Z"}]})",
         {"NEW", "OLD", "NOSTART5", "NOSTART2"}},
    };
    for (const ShapeCase& c : shapes) {
        QStringList symbols;
        for (const binary::BinaryPriceSteer& steer :
             BinaryPriceSteerRepository::priceSteersFromRoot(QJsonDocument::fromJson(c.body).object()))
            symbols.append(steer.symbol);
        EXPECT_EQ(symbols, c.symbols) << c.body;
    }
}

using PriceSteerDataTest = OperationsSourceTest<BinaryPriceSteerRepository>;

TEST_F(PriceSteerDataTest, FailuresKeepTheirTexts) {
    const QString path = QStringLiteral("/api/v1/admin/binary/price-steer");
    struct Case {
        int status;
        QJsonObject body;
        QString message;
    };
    const Case cases[] = {
        {200, {{"success", false}, {"message", "  "}}, QStringLiteral("Failed to load price settles.")},
        {200, {{"success", "no"}, {"message", " Closed "}}, QStringLiteral("Closed")},
        {503, {}, QStringLiteral("Failed to load price settles (503).")},
        // A blank message would be an empty error: the status is named instead.
        {403, {{"message", ""}}, QStringLiteral("Failed to load price settles (403).")},
    };
    for (const Case& c : cases) {
        server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::json(c.body, c.status), 1);
        const auto read = runTask(source->getPriceSteers());
        ASSERT_TRUE(read && read->isFailure()) << c.status;
        EXPECT_EQ(read->failure().message(), c.message) << c.status;
    }
}

} // namespace
} // namespace brakenvale::operations
