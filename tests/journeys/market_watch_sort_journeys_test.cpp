// A sort of the market watch by a live column orders its rows by the prices they show, the feed's
// latest, not by those the rows were loaded with.
#include "tests/journeys/role_journey.h"

#include "core/widgets/desktop/table/view_table_header.h"
#include "sandbox/market_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace brakenvale::test {
namespace {

using MarketWatchSortJourney = RoleJourney;

// The figures of `column` in `view` from the top row down; rows that show no figure ("--") are
// left out.
QList<double> columnFigures(QAbstractItemView* view, const QString& column) {
    QList<double> out;
    for (int row = 0; row < int(JourneyTest::tableRows(view).size()); ++row)
        if (const std::optional<double> figure = cellFigure(view, row, column))
            out << *figure;
    return out;
}

// Once the feed holds Gold far below the price it was loaded at and below every other symbol's,
// a click on the LTP header puts the rows in rising LTP as read from the top.
TEST_P(MarketWatchSortJourney, ASortByLtpOrdersTheRowsByThePricesTheFeedMovedThemTo) {
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(waitForMarketRow(QStringLiteral("Gold")));
    stream->hold(kGold, 10);
    QAbstractItemView* view = marketWatchTable();
    const auto goldLtp = [&] {
        return cellFigure(view, findRow(view, {QStringLiteral("Gold")}), QStringLiteral("LTP"));
    };
    ASSERT_TRUE(waitUntil([&] { return goldLtp() && *goldLtp() < 100; }))
        << tableRows(view).value(findRow(view, {QStringLiteral("Gold")})).join(u'|').toStdString();
    settle();
    ASSERT_GE(columnFigures(view, QStringLiteral("LTP")).size(), 3) << "rows with prices to order";

    QWidget* table = visibleNamed(QStringLiteral("market_watch_table"), &window());
    ASSERT_TRUE(table);
    auto* header = table->findChild<ViewTableHeader*>();
    ASSERT_TRUE(header);
    const int ltp = columnOf(view, QStringLiteral("LTP"));
    ASSERT_GE(ltp, 0);
    scrollIntoView(view, view->model()->index(0, ltp)); // the wheel brings the column in
    settle();
    std::optional<int> left, right;
    for (int x = 0; x < header->width(); ++x) {
        bool onHandle = false;
        if (header->columnAt(x, &onHandle) == ltp && !onHandle) {
            left = left.value_or(x);
            right = x;
        }
    }
    ASSERT_TRUE(left && right) << "the LTP header shows within " << header->width() << " px";
    ASSERT_TRUE(clickAt(header, QPoint((*left + *right) / 2, header->height() / 2)));
    settle();

    const QList<double> figures = columnFigures(view, QStringLiteral("LTP"));
    QStringList shown;
    for (const double figure : figures)
        shown << QString::number(figure, 'f', 2);
    EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end()))
        << "LTP from the top: " << shown.join(u' ').toStdString();
    EXPECT_EQ(figures.value(0), *goldLtp()) << "Gold, now the lowest price, comes first";
}

INSTANTIATE_TEST_SUITE_P(Client, MarketWatchSortJourney, ::testing::Values(kEveryRole[0]), journeyRoleName);

} // namespace
} // namespace brakenvale::test
