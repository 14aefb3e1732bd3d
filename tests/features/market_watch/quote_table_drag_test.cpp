// Dragging rows and spacer rows of the quote table: the gap under the pointer, where a drop
// lands, what it sends to the market watch holder, refusals, the drop throttle and a cancel.
#include "features/market_watch/presentation/desktop/quote_table/quote_table_drag.h"
#include "tests/features/market_watch/quote_table_fixture.h"

#include <QTableView>
#include <QTest>

namespace brakenvale::quote_table_test {
namespace {

QStringList idsOf(const QList<MarketItem>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.id;
    return out;
}

const QStringList kFive{"A", "B", "C", "D", "E"};

QuoteDragGeometry pointerAt(double y) {
    QuoteDragGeometry g;
    g.pointerY = y;
    g.headerHeight = 30;
    g.rowHeight = 32;
    g.areaHeight = 600;
    return g;
}

TEST(QuoteTableDrag, GapUnderThePointerSkipsNoMoves) {
    struct Case {
        const char* name;
        QString dragged;
        double y;
        std::optional<int> pointerGap;
        std::optional<int> visualGap;
    };
    const Case cases[] = {
        {"third over the upper half of the fourth: no move", "C", 30 + 64 + 10, 3, std::nullopt},
        {"third over the lower half of the fourth", "C", 30 + 64 + 20, 4, 4},
        {"first above all rows: no gap", "A", 20, std::nullopt, std::nullopt},
        {"last above the first", "E", 20, 0, 0},
        {"past the last row", "A", 30 + 32 * 6, 5, 5},
    };
    const QList<int> noSpacers{0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuoteTableDrag drag;
        drag.start(c.dragged, 0, 100, 600, 32, 30);
        drag.move(pointerAt(c.y), kFive, noSpacers);
        EXPECT_EQ(drag.pointerGap(), c.pointerGap);
        EXPECT_EQ(drag.visualGap(), c.visualGap);
        EXPECT_EQ(drag.insertGapIndex(5), c.visualGap);
    }
}

TEST(QuoteTableDrag, DropsOnCellsSendTheTargetSideSlotAndIndex) {
    struct Case {
        const char* name;
        QString dragged;
        int draggedSlot;
        QString owner;
        bool onSpacer;
        int slot;
        std::optional<ReorderMarketItemsEvent> reorder;
        std::optional<MoveSpacerEvent> move;
    };
    const Case cases[] = {
        {"first on the third: lands before it", "A", 0, "C", false, 0,
         ReorderMarketItemsEvent{"A", "C", true, std::nullopt, kFive, 2}, std::nullopt},
        {"on a row above: before it", "D", 0, "B", false, 0,
         ReorderMarketItemsEvent{"D", "B", false, std::nullopt, kFive, 1}, std::nullopt},
        {"on the last row from above: appended", "B", 0, "E", false, 0,
         ReorderMarketItemsEvent{"B", "E", true, std::nullopt, kFive, 5}, std::nullopt},
        {"on another row's spacer row", "A", 0, "D", true, 2,
         ReorderMarketItemsEvent{"A", "D", true, 2, kFive, std::nullopt}, std::nullopt},
        {"on a spacer row above the first row", "C", 0, "__top__", true, 1,
         ReorderMarketItemsEvent{"C", "__top__", false, 1, kFive, std::nullopt}, std::nullopt},
        {"a spacer row on another row", "B", 1, "D", false, 0, std::nullopt, MoveSpacerEvent{"B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuoteTableDrag drag;
        drag.start(c.dragged, c.draggedSlot, 100, 600, 32, 30);
        const auto out = drag.dropOnCell(c.owner, c.onSpacer, c.slot, kFive, 1000);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->reorder, c.reorder);
        EXPECT_EQ(out->moveSpacer, c.move);
    }
}

TEST(QuoteTableDrag, RefusalsAndTheThrottle) {
    QuoteTableDrag drag;
    drag.start("B", 0, 100, 600, 32, 30);
    EXPECT_FALSE(drag.dropOnCell("B", false, 0, kFive, 1000)) << "a row on itself";
    EXPECT_TRUE(drag.dropOnCell("B", true, 1, kFive, 1000)) << "a row on its own spacer row";
    EXPECT_FALSE(drag.dropOnCell("D", false, 0, kFive, 1119)) << "within 120 ms of a drop";
    EXPECT_TRUE(drag.dropOnCell("D", false, 0, kFive, 1120));
    drag.start("B", 1, 100, 600, 32, 30);
    EXPECT_FALSE(drag.dropOnCell("B", false, 0, kFive, 5000)) << "a spacer row on its own row";
    EXPECT_FALSE(drag.dropOnCell("B", true, 1, kFive, 5000));
    EXPECT_FALSE(drag.dropOnCell("Z", false, 0, kFive, 5000).value_or(QuoteDragOutcome{}).reorder);
}

TEST(QuoteTableDrag, ThePreviewStaysBetweenTheHeaderAndTheBottom) {
    EXPECT_EQ(QuoteTableDrag::clampPreviewTop(-50, 400, 32, 30), 30);
    EXPECT_EQ(QuoteTableDrag::clampPreviewTop(900, 400, 32, 30), 368);
    EXPECT_EQ(QuoteTableDrag::clampPreviewTop(100, 400, 32, 30), 100);
    EXPECT_EQ(QuoteTableDrag::clampPreviewTop(100, 20, 32, 30), 30);
}

class QuoteTableDragTest : public QuoteTableFixture {
protected:
    // Drags from the row `from` through `via` (viewport points) and releases at the last one.
    void dragRow(const QString& fromKey, const QList<QPoint>& via) {
        const QPoint start = rowCentre(fromKey);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport(), start + QPoint(0, 6));
        for (const QPoint& p : via)
            QTest::mouseMove(viewport(), p);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, via.back());
        QCoreApplication::processEvents();
    }
};

TEST_F(QuoteTableDragTest, ARowDroppedInTheGapMovesThere) {
    show({quoteRow("A"), quoteRow("B"), quoteRow("C"), quoteRow("D"), quoteRow("E")});
    const int x = rowCentre(QStringLiteral("parent_A_1")).x();
    const double h = table->rowHeight();
    // The third row over the lower half of the fourth, then over the gap that opened there.
    dragRow(QStringLiteral("parent_C_1"), {QPoint(x, int(2 * h + h * 0.8)), QPoint(x, int(3 * h + h * 0.3))});
    EXPECT_EQ(idsOf(loaded().filteredItems), (QStringList{"A_1", "B_1", "D_1", "C_1", "E_1"}));
    EXPECT_EQ(selection(), (std::pair<QString, int>{"C_1", 0}));
    EXPECT_EQ(model().displayRowOfKey(QStringLiteral("drag_insert_gap")), -1) << "the gap closes with the drag";
    EXPECT_EQ(table->table().view().rowHeight(model().displayRowOfKey(QStringLiteral("parent_C_1"))),
              int(std::lround(h)));
}

// The drag keeps the rows' ids it read for the next drag only while the same rows show: a
// second drag after the first one moved a row lands by the new order.
TEST_F(QuoteTableDragTest, ASecondDragLandsByTheOrderTheFirstMade) {
    show({quoteRow("A"), quoteRow("B"), quoteRow("C"), quoteRow("D"), quoteRow("E")});
    const int x = rowCentre(QStringLiteral("parent_A_1")).x();
    const double h = table->rowHeight();
    const auto at = [&](double rows) { return QPoint(x, int(rows * h)); };
    // C over the lower half of D, then over the gap that opened there: C goes after D.
    dragRow(QStringLiteral("parent_C_1"), {at(2.8), at(3.3)});
    ASSERT_EQ(idsOf(loaded().filteredItems), (QStringList{"A_1", "B_1", "D_1", "C_1", "E_1"}));
    clock += 500;
    // E over the upper half of the third row, then over the gap there: E goes before D, which
    // the first drag put third.
    dragRow(QStringLiteral("parent_E_1"), {at(2.2), at(2.3)});
    EXPECT_EQ(idsOf(loaded().filteredItems), (QStringList{"A_1", "B_1", "E_1", "D_1", "C_1"}));
}

// While a row is dragged the gap stands where the pointer is, after the spacer rows above it (the
// top ones too), and moves with the pointer; only the dragged row folds, and a drag let go where
// it started leaves the rows as they were, whatever font came meanwhile.
TEST_F(QuoteTableDragTest, TheGapFollowsThePointerAndOnlyTheDraggedRowFolds) {
    show({quoteRow("A"), quoteRow("B"), quoteRow("C"), quoteRow("D"), quoteRow("E")}, {{"__top__", 1}, {"B_1", 1}});
    QStringList before;
    for (int r = 0; r < model().rowCount(); ++r)
        before << model().rowKey(r);
    const auto keysNow = [&] {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << model().rowKey(r);
        return out;
    };
    const auto withGapBefore = [&](const char* key) {
        QStringList out = before;
        out.insert(out.indexOf(QString::fromLatin1(key)), QStringLiteral("drag_insert_gap"));
        return out;
    };
    const auto heights = [&] {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << model().rowKey(r) + QLatin1Char(' ') + QString::number(table->table().view().rowHeight(r));
        return out;
    };
    const auto expectedHeights = [&](bool folded) {
        QStringList out;
        const int h = int(std::lround(table->rowHeight()));
        for (const QString& key : keysNow())
            out << key + QLatin1Char(' ') + QString::number(folded && key == "parent_C_1" ? 1 : h);
        return out;
    };
    const QPoint start = rowCentre(QStringLiteral("parent_C_1"));
    const int h = int(table->rowHeight());
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport(), start + QPoint(0, 6));
    struct Move {
        const char* over;
        double within; // of the row's height, from its top
        const char* gapBefore;
    };
    const Move moves[] = {{"parent_D_1", 0.8, "parent_E_1"}, {"parent_A_1", 0.2, "parent_A_1"}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.over);
        const QPoint centre = rowCentre(QString::fromLatin1(m.over));
        QTest::mouseMove(viewport(), QPoint(centre.x(), centre.y() - h / 2 + int(h * m.within)));
        EXPECT_EQ(keysNow(), withGapBefore(m.gapBefore));
        EXPECT_EQ(heights(), expectedHeights(true));
    }
    // A new font mid-drag gives every row its new height, and the dragged row stays folded; the
    // font it had comes back before the release, so that the pointer is over the row it left.
    const int heightBefore = int(std::lround(table->rowHeight()));
    for (const int size : {22, font.state().selectedFontSize}) {
        font.add(SelectFontSizeEvent{size});
        EXPECT_EQ(heights(), expectedHeights(true)) << size;
    }
    EXPECT_EQ(int(std::lround(table->rowHeight())), heightBefore);
    QTest::mouseMove(viewport(), start);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, start);
    QCoreApplication::processEvents();
    EXPECT_EQ(keysNow(), before);
    EXPECT_EQ(heights(), expectedHeights(false));
}

TEST_F(QuoteTableDragTest, SpacerRowsMoveBetweenRowsButNotOntoTheirOwn) {
    show({quoteRow("A"), quoteRow("B"), quoteRow("C")}, {{"A_1", 1}});
    dragRow(QStringLiteral("sub_A_1_1"), {rowCentre(QStringLiteral("parent_A_1"))});
    EXPECT_EQ(loaded().expandedRowCounts, (QMap<QString, int>{{"A_1", 1}})) << "refused on its own row";
    clock += 500;
    dragRow(QStringLiteral("sub_A_1_1"), {rowCentre(QStringLiteral("parent_C_1"))});
    EXPECT_EQ(loaded().expandedRowCounts, (QMap<QString, int>{{"C_1", 1}}));
    EXPECT_GE(model().displayRowOfKey(QStringLiteral("sub_C_1_1")), 0);
    EXPECT_EQ(model().displayRowOfKey(QStringLiteral("sub_A_1_1")), -1);
}

TEST_F(QuoteTableDragTest, ACancelledDragChangesNothing) {
    show({quoteRow("A"), quoteRow("B"), quoteRow("C")});
    const auto before = idsOf(loaded().filteredItems);
    const QPoint below(rowCentre(QStringLiteral("parent_A_1")).x(), viewport()->height() - 4);
    dragRow(QStringLiteral("parent_B_1"), {below});
    EXPECT_EQ(idsOf(loaded().filteredItems), before);
    EXPECT_EQ(table->table().view().rowHeight(model().displayRowOfKey(QStringLiteral("parent_B_1"))),
              int(std::lround(table->rowHeight())));
}

} // namespace
} // namespace brakenvale::quote_table_test
