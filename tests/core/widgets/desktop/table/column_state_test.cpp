/*
 * Checks the functions that keep a table's columns: their order, widths, header height and
 * definitions. ColumnState is the shared part, holding the active columns, a width for each id,
 * and the ids resized by hand. Widths are stored unstretched and multiplied by the scale factor
 * when shown, so a drag on screen is divided by that factor before it is stored. The tests set the
 * active columns and their first widths before resizing, since a resize starts from the stored
 * width.
 */
#include "core/widgets/desktop/table/column_state.h"
#include "core/widgets/desktop/table/view_table_column.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::table_columns;

namespace {

// Without a label the id in capitals is used, so "qty" gets "QTY", a header of one line.
ViewTableColumn col(QString id, double width, QString label = {}) {
    ViewTableColumn c;
    c.id = id;
    c.label = label.isEmpty() ? id.toUpper() : label;
    c.width = width;
    return c;
}

QStringList ids(const QList<ViewTableColumn>& columns) {
    QStringList out;
    for (const auto& c : columns)
        out << c.id;
    return out;
}

} // namespace

TEST(ColumnStateTest, ReorderRemovesThenInsertsAtTheTargetsFormerIndex) {
    struct Case {
        QString dragged, target;
        QStringList expected;
    };
    // Dragging "a" to "c" notes index 2, removes "a" to leave b, c, d, and inserts at 2: b, c, a,
    // d. So a column moved right lands after its target, and one moved left lands before it.
    const Case cases[] = {
        {"a", "c", {"b", "c", "a", "d"}},
        {"d", "b", {"a", "d", "b", "c"}},
        {"b", "b", {"a", "b", "c", "d"}},
        {"a", "zz", {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.dragged + "->" + c.target).toStdString());
        QList<ViewTableColumn> columns{col("a", 10), col("b", 10), col("c", 10), col("d", 10)};
        const bool changed = reorderColumns(columns, c.dragged, c.target);
        EXPECT_EQ(ids(columns), c.expected);
        // Dropping a column on itself or on an unknown target must report no change.
        EXPECT_EQ(changed, c.expected != QStringList({"a", "b", "c", "d"}));
    }
}

TEST(ColumnStateTest, ResizeClampsAtTheDeclaredWidthUnderStretchAndHasNoUpperLimit) {
    ColumnState state;
    state.activeColumns = {col("qty", 100), col("px", 100)};
    initializeColumnWidths(state, state.activeColumns, false);
    const double scale = 1.5;
    EXPECT_TRUE(resizeColumn(state, "qty", -200, scale));
    // The column is declared 100 and shows at 150. Dragging it by -200 stops at 100 on screen,
    // which is stored as 100 / 1.5 = 66.67.
    EXPECT_NEAR(state.columnWidths["qty"], 66.6667, 1e-3);
    EXPECT_NEAR(displayedWidth(state, state.activeColumns[0], scale), 100, 1e-9);
    EXPECT_TRUE(state.manuallyResizedIds.contains("qty"));
    EXPECT_TRUE(resizeColumn(state, "qty", 5000, scale));
    // The drag adds 5000 / 1.5 = 3333.33 to the stored 66.67, giving 3400, which shows as 5100.
    EXPECT_NEAR(displayedWidth(state, state.activeColumns[0], scale), 5100, 1e-9);
    EXPECT_FALSE(resizeColumn(state, "qty", 0, scale));
    EXPECT_FALSE(resizeColumn(state, "missing", 10, scale));
}

TEST(ColumnStateTest, ScaleFactorStretchesFromDeclaredWidthsOnly) {
    const QList<ViewTableColumn> columns{col("a", 200), col("b", 400)};
    // The declared widths add up to 600, so a room of 900 gives 900 / 600 = 1.5. With no columns
    // the sum is 0, and the factor must still be 1.
    EXPECT_DOUBLE_EQ(scaleFactor(columns, 900, true), 1.5);
    EXPECT_DOUBLE_EQ(scaleFactor(columns, 900, false), 1.0);
    EXPECT_DOUBLE_EQ(scaleFactor(columns, 500, true), 1.0); // overflow: scrolls sideways
    EXPECT_DOUBLE_EQ(scaleFactor({}, 500, true), 1.0);
}

TEST(ColumnStateTest, ManualWidthsSurviveContentFitAndVanishWithTheirColumn) {
    ColumnState state;
    QList<ViewTableColumn> columns{col("sym", 60), col("qty", 60)};
    state.activeColumns = columns;
    initializeColumnWidths(state, columns, false);
    // 60 + 40 = 100, and the resize marks "sym" as set by hand, which is what keeps the fit below
    // from touching it.
    resizeColumn(state, "sym", 40, 1);

    ContentFitInput fit;
    fit.rowCount = 2;
    fit.fitText = [](int row, const ViewTableColumn& c) {
        return c.id == "qty" ? QString(row == 0 ? 10 : 30, QChar('9')) : QStringLiteral("x");
    };
    // Fixed widths per character, 5 for cells and 6 for headers, make the results exact without a
    // font.
    fit.measureCell = [](const QString& t) { return double(t.size() * 5); };
    fit.measureHeader = [](const QString& t) { return double(t.size() * 6); };
    fit.extraTexts.insert("qty", QString(40, QChar('1')));
    applyContentFit(state, columns, fit);
    EXPECT_DOUBLE_EQ(state.columnWidths["sym"], 100);          // by hand, untouched
    // The widest cell text has 30 characters, or 150, and the header needs 18; the footer's 40
    // characters need 200, and 32 is added to that.
    EXPECT_DOUBLE_EQ(state.columnWidths["qty"], 40 * 5 + 32);  // footer text is widest

    // Content never narrows below the declared width.
    ColumnState narrow;
    narrow.activeColumns = {col("a", 300)};
    applyContentFit(narrow, narrow.activeColumns, fit);
    EXPECT_DOUBLE_EQ(narrow.columnWidths["a"], 300);

    // A new id list keeps manual widths of remaining ids only.
    QList<ViewTableColumn> next{col("qty", 70), col("new", 50)};
    // 232 + 10 = 242, now set by hand, so "qty" keeps it although its new definition says 70.
    // "new" has no earlier width and takes its declared 50.
    resizeColumn(state, "qty", 10, 1);
    initializeColumnWidths(state, next, true);
    EXPECT_FALSE(state.columnWidths.contains("sym"));
    EXPECT_FALSE(state.manuallyResizedIds.contains("sym"));
    EXPECT_DOUBLE_EQ(state.columnWidths["qty"], 242);
    EXPECT_DOUBLE_EQ(state.columnWidths["new"], 50);
}

TEST(ColumnStateTest, HeaderHeightAndFontFollowTheLineCounts) {
    auto two = col("a", 10, "INTRADAY\nBROKERAGE");
    auto three = col("b", 10, "A\nB\nC");
    auto one = col("c", 10);
    one.headerLines = 2;
    // The tallest header decides for the whole row: three lines need 58, two need 52 and one needs
    // 38. A height given outright, as with 44, replaces the computed one.
    EXPECT_DOUBLE_EQ(headerHeight({two, three}, std::nullopt), 58);
    EXPECT_DOUBLE_EQ(headerHeight({two}, std::nullopt), 52);
    EXPECT_DOUBLE_EQ(headerHeight({col("x", 1)}, std::nullopt, 1, 1.25), 38 * 1.25);
    EXPECT_DOUBLE_EQ(headerHeight({two}, 44.0), 44);
    EXPECT_DOUBLE_EQ(headerLabelFontSize(two, std::nullopt), 11);
    EXPECT_DOUBLE_EQ(headerLabelFontSize(three, std::nullopt), 10);
    EXPECT_DOUBLE_EQ(headerLabelFontSize(col("x", 1), std::nullopt), 10);
    // A given size is reduced for labels of several lines, 14 becoming 13 for two lines and 12 for
    // three.
    EXPECT_DOUBLE_EQ(headerLabelFontSize(two, 14.0), 13);
    EXPECT_DOUBLE_EQ(headerLabelFontSize(three, 14.0), 12);
    // The label has one line, but the declared count of 2 takes precedence.
    EXPECT_EQ(one.effectiveHeaderLines(), 2);
}

TEST(ColumnStateTest, SyncKeepsTheUsersOrderWithNewDefinitions) {
    ColumnState state;
    state.activeColumns = {col("b", 10), col("a", 10)};
    auto a = col("a", 99, "NEW A");
    syncActiveColumnDefinitions(state, {a, col("b", 10)});
    EXPECT_EQ(ids(state.activeColumns), QStringList({"b", "a"}));
    EXPECT_EQ(state.activeColumns[1].label, "NEW A");
    // Ids are compared in order and widths are ignored, so the same ids in another order count as
    // different.
    EXPECT_TRUE(sameColumnIds({col("a", 1), col("b", 2)}, {col("a", 5), col("b", 6)}));
    EXPECT_FALSE(sameColumnIds({col("a", 1), col("b", 2)}, {col("b", 5), col("a", 6)}));
}

TEST(ColumnStateTest, TextColumnsLeftAlignedAndNumbersWhereTheMakerPutsThem) {
    struct Case {
        const char* name;
        ViewTableColumn column;
        std::optional<Qt::Alignment> alignment;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // An empty alignment means the maker sets none for that number column; the second maker sets
    // right. Text is set left by both.
    const Case cases[] = {
        {"text", textLeftColumn(QStringLiteral("user"), QStringLiteral("USER"), 120, false), left},
        {"number", textLeftColumn(QStringLiteral("pnl"), QStringLiteral("P&L"), 90, true), std::nullopt},
        {"text, numbers right", textLeftNumbersRightColumn(QStringLiteral("user"), QStringLiteral("USER"), 120, false),
         left},
        {"number, numbers right", textLeftNumbersRightColumn(QStringLiteral("pnl"), QStringLiteral("P&L"), 90, true),
         right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.column.alignment, c.alignment);
        EXPECT_EQ(c.column.numeric, c.column.id == u"pnl");
        EXPECT_EQ(c.column.width, c.column.numeric ? 90 : 120);
        EXPECT_EQ(c.column.label, c.column.numeric ? QStringLiteral("P&L") : QStringLiteral("USER"));
    }
}
