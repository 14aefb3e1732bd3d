// The quote table drawn offscreen in both themes, with spacer rows, a selection, a banned row
// and the empty state, for review by eye.
#include "tests/features/market_watch/quote_table_fixture.h"
#include "tests/support/gallery_shots.h"

#include <QApplication>
#include <QStyle>
#include <QTableView>

namespace brakenvale::quote_table_test {
namespace {

class QuoteTableGalleryTest : public QuoteTableFixture {};

TEST_F(QuoteTableGalleryTest, BothThemes) {
    test::GalleryShots shots;
    ASSERT_TRUE(shots.isValid());
    table->resize(1400, 460);
    auto rows = quoteRows(14);
    rows[3].banned = true;
    rows[3].banBy = QStringLiteral("EXCHANGE");
    rows[5].title = QStringLiteral("GOLD 05FEB");
    show(rows, {{"SYM001_1", 1}, {"__top__", 1}});
    bloc->add(SelectMarketItemEvent{QStringLiteral("SYM006_1"), 0});
    table->setClientPositions({QuoteTablePosition{"NSE", "SYM002", {}, {}, std::nullopt, 5},
                               QuoteTablePosition{"NSE", "SYM004", {}, {}, std::nullopt, -3}},
                              true);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        table->setDark(dark);
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            shots.save(table.get(), dark ? "quote_table_dark" : "quote_table_light", {QRect(20, 60, 400, 200)}));
    }
    show({});
    EXPECT_TRUE(shots.save(table.get(), "quote_table_empty", {QRect(400, 100, 600, 250)}));
}

// The view skips the style's panel under each cell: the table it draws, with a selection, a
// banned row, a flash and the grid, is the one the application's style draws pixel for pixel.
TEST_F(QuoteTableGalleryTest, TheViewsStyleDrawsTheTableAsTheApplicationsStyleDoes) {
    table->resize(1400, 460);
    auto rows = quoteRows(14);
    rows[3].banned = true;
    rows[3].banBy = QStringLiteral("EXCHANGE");
    show(rows, {{"SYM001_1", 1}});
    bloc->add(SelectMarketItemEvent{QStringLiteral("SYM006_1"), 0});
    bloc->add(ToggleGridEvent{});
    QTableView& view = table->table().view();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        table->setDark(dark);
        QCoreApplication::processEvents();
        QStyle* own = view.style();
        ASSERT_NE(own, QApplication::style());
        const QImage skipping = view.viewport()->grab().toImage();
        view.setStyle(QApplication::style());
        const QImage drawing = view.viewport()->grab().toImage();
        view.setStyle(own);
        EXPECT_FALSE(skipping.isNull());
        EXPECT_EQ(skipping, drawing);
    }
}

} // namespace
} // namespace brakenvale::quote_table_test
