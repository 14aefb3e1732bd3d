// The margin movement reader and which movements the used margin list shows.
#include "core/widgets/desktop/screens/screen_filters.h"
#include "features/positions/domain/margin_history.h"
#include "features/positions/domain/positions_repository.h"
#include "features/positions/presentation/margin_history_screen.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace brakenvale;

namespace {

// One page of margin movements; nothing else is asked of it.
class MarginPages final : public PositionsRepository {
public:
    // Set by the test before the screen is viewed, and handed out whole for each request whatever
    // its arguments.
    QList<MarginHistory> rows;

    // The total equals the rows given, so the reply describes a list that is complete after one
    // page.
    QCoro::Task<Result<MarginHistoryPage>> fetchMarginHistory(QString, int, QString) override {
        MarginHistoryPage page;
        page.records = rows;
        page.totalRecordCount = int(rows.size());
        co_return page;
    }
    QCoro::Task<Result<NetPositionsResult>> getNetPositions(bool) override { co_return unused(); }
    QCoro::Task<Result<PositionSummary>> fetchPositionSummary(std::optional<qint64>, QString) override {
        co_return unused();
    }
    QCoro::Task<Result<PositionsPage>> fetchPositions(GetPositionsParams) override { co_return unused(); }
    QCoro::Task<Result<BulkClosePositionsResult>> closePositions(QList<qint64>, std::optional<QString>) override {
        co_return unused();
    }
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummaryUnder(qint64) override { co_return unused(); }
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummary(bool, std::optional<qint64>, std::optional<qint64>,
                                                             std::optional<qint64>, QString) override {
        co_return unused();
    }
    QCoro::Task<Result<QList<NetPosition>>> fetchClientPositions(qint64) override { co_return unused(); }
    QCoro::Task<Result<BulkRolloverPositionsResult>> rolloverPositions(QList<qint64>) override { co_return unused(); }

private:
    // One failure converts to the result type of each override that uses it, so a call the screen
    // should not make comes back as an error with this text and not as an empty success.
    static Failure unused() { return ServerFailure(QStringLiteral("not asked of the used margin list")); }
};

} // namespace

// The footer is the sum of what the rows show: 100.005 and 200.005 show as 100.01 and 200.01,
// so the total reads 300.02 (not the 300.01 of the unrounded amounts).
TEST(MarginHistoryRecords, TheTotalsAreTheSumsOfTheShownAmounts) {
    // The context keeps only a pointer to this repository. Being declared before the screen, it is
    // destroyed after it.
    MarginPages positions;
    // The type has to be "Used", since the list leaves out other movements and the footer would
    // then have nothing to add up.
    const auto used = [](const char* id, double qty, double margin) {
        MarginHistory row;
        row.id = QString::fromLatin1(id);
        row.displayType = "Used";
        row.exchange = "MCX";
        row.symbol = "GOLD";
        row.qty = qty;
        row.usedMargin = margin;
        return row;
    };
    // The quantities show the same rule as the margins: 0.125 is shown as 0.13, so two rows total
    // 0.26, while the unrounded sum would be 0.25.
    positions.rows = {used("1", 0.125, 100.005), used("2", 0.125, 200.005)};
    MarginHistoryContext context;
    context.positions = &positions;
    std::unique_ptr<ReportScreen<MarginHistory>> screen(makeMarginHistoryScreen(context));
    // The task's answer is optional, and a missing one counts as a failed view.
    ASSERT_TRUE(test::runTask(screen->view()).value_or(false));
    // The footer is read only once both rows are counted and loading is over, since totals taken
    // earlier could lack a row.
    ASSERT_TRUE(test::waitUntil([&] { return screen->recordCount() == 2 && !screen->loadStatus().loading; }));
    // Flushing comes before the totals are read, so that the checks see the figures of the rows
    // just loaded.
    screen->flushFigures();
    EXPECT_EQ(screen->totals().value("dateTime"), "TOTAL");
    EXPECT_EQ(screen->totals().value("usedMargin"), "300.02");
    EXPECT_EQ(screen->totals().value("qty"), "0.26");
}

TEST(MarginHistoryRecords, ReadersAndMissingData) {
    // Success without "data" is a failure, so a broken reply is not mistaken for a client with no
    // movements.
    const Result<MarginHistoryPage> missing = MarginHistoryPage::fromApiRoot(jsonObject(R"({"success": true})"));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.failure().message(), "Margin history response is missing data.");

    // The first row carries the awkward forms: a numeric id, an "exchange_name" of blanks only,
    // which gives way to "exchange", blanks around that value, and a quantity written as a text.
    // The later rows leave most fields out, and the last entry is no object.
    const Result<MarginHistoryPage> page = MarginHistoryPage::fromApiRoot(jsonObject(R"({"data": {
        "records": [
            {"id": 7, "exchange_name": "  ", "exchange": " NSE ", "symbol": "NIFTY", "symbol_title": "Nifty 50",
             "display_type": "USED", "qty": "2.5", "used_margin": 1200.5, "created_at": "2025-04-16T06:30:00Z"},
            {"id": "8", "type": "used", "qty": "x"},
            {"id": "9", "display_type": "released"},
            3
        ],
        "pageNumber": "2", "hasNextPage": "true"}})"));
    ASSERT_TRUE(page.isOk());
    const MarginHistoryPage& p = page.value();
    ASSERT_EQ(p.records.size(), 3) << "a non-object row is skipped";
    EXPECT_EQ(p.totalRecordCount, 3) << "without a total the rows read count";
    EXPECT_EQ(p.pageNumber, 2);
    EXPECT_FALSE(p.hasNextPage) << "only a boolean true continues";
    const MarginHistory& first = p.records[0];
    EXPECT_EQ(first.id, "7");
    EXPECT_EQ(first.exchange, "NSE");
    // The title is preferred to the bare symbol "NIFTY" when both are given.
    EXPECT_EQ(first.displaySymbol(), "Nifty 50");
    // The type is compared without regard to case: "USED" here and "used" in the next row both
    // count.
    EXPECT_TRUE(first.isUsed());
    EXPECT_DOUBLE_EQ(first.qty, 2.5);
    EXPECT_DOUBLE_EQ(first.usedMargin, 1200.5);
    EXPECT_EQ(first.createdAt, QDateTime(QDate(2025, 4, 16), QTime(6, 30), Qt::UTC));
    // The stored time is UTC but the text is in local time. The expected text is therefore made
    // from the same instant, and the check holds in whatever time zone the test runs.
    EXPECT_EQ(first.dateTimeText, first.createdAt.toLocalTime().toString("dd/MM/yyyy | hh:mm:ss AP"));
    EXPECT_TRUE(p.records[1].isUsed()) << "\"type\" stands in for a missing \"display_type\"";
    // A quantity that is no number reads as 0 and the row is kept.
    EXPECT_DOUBLE_EQ(p.records[1].qty, 0);
    EXPECT_TRUE(p.records[1].createdAt.isValid()) << "a missing time reads as now";
    EXPECT_FALSE(p.records[2].isUsed());
}

TEST(MarginHistoryRecords, ShownRowsFollowTheFilters) {
    MarginHistory row;
    row.displayType = "Used";
    row.exchange = "MCX";
    row.symbol = "GOLD";
    row.symbolTitle = "Gold";
    struct Case {
        const char* exchange;
        const char* symbol;
        bool shown;
    };
    // An empty filter and "All" both let the row through, and case does not matter. One filter
    // that does not match is enough to hide the row, even with the other left empty.
    const Case cases[] = {{"", "", true},        {"All", "All", true}, {"mcx", "gold", true},
                          {"MCX", "Gold", true}, {"NSE", "", false},   {"", "SILVER", false}};
    for (const Case& c : cases) {
        // Each case starts from new filters, so no value carries over from the case before.
        ScreenFilters filters;
        filters.set(book_filter::kExchange, c.exchange);
        filters.set(book_filter::kSymbol, c.symbol);
        EXPECT_EQ(marginHistoryShown(row, filters), c.shown) << c.exchange << " / " << c.symbol;
    }
    // The filters are empty here, so the type alone hides the row.
    row.displayType = "released";
    EXPECT_FALSE(marginHistoryShown(row, ScreenFilters{})) << "only movements that used margin";
}
