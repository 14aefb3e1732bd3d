// The quote table's columns: who sees which, the least width, font weights and faces, the
// arrangement and font holders (kept in memory for the run), and the table following both.
#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_order.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/market_watch/quote_table_fixture.h"
#include "tests/support/table_columns.h"

#include "core/widgets/desktop/table/view_table_header.h"

#include <QFontInfo>
#include <QTableView>
#include <QTest>

namespace brakenvale::quote_table_test {
namespace {

using H = TableColumnHelper;

// Keeps the order and includes hidden columns, so it describes the arrangement and not what is on
// screen.
QStringList idsOf(const QList<ColumnItem>& columns) {
    QStringList out;
    for (const auto& c : columns)
        out << c.id;
    return out;
}

// An id that is not in the list fails the test, so a misspelt id cannot pass as a hidden column.
bool shows(const QList<ColumnItem>& columns, const char* id) {
    for (const auto& c : columns)
        if (c.id == QLatin1String(id))
            return c.isVisible;
    ADD_FAILURE() << id;
    return false;
}

// The three ids from `first` on.
QStringList threeFrom(const QList<ColumnItem>& columns, const char* first) {
    // The result is shorter than three when the first id stands near the end of the list.
    const QStringList ids = idsOf(columns);
    return ids.mid(ids.indexOf(QLatin1String(first)), 3);
}

TEST(QuoteTableColumns, VisibleColumnsByRole) {
    QList<ColumnItem> hiddenRequired = H::defaultColumns();
    // The first two defaults are "exchange" and "symbol", the required columns whose hidden flag
    // must be overruled.
    hiddenRequired[0].isVisible = false;
    hiddenRequired[1].isVisible = false;
    QList<ColumnItem> withoutNetQty{{"ltp", "LTP", true}, {"symbol", "SYMBOL", true}, {"arrow", "ARROW", true}};
    // An arrangement that still carries another title for the position column. The title is
    // replaced, but the hidden flag is kept.
    QList<ColumnItem> oldName{{"netQty", "NET QTY", false}, {"symbol", "SYMBOL", true}};
    struct Case {
        const char* name;
        QList<ColumnItem> columns;
        bool client;
        QStringList expected;
    };
    // What a non-client sees by default: the same order with the position column taken out.
    QStringList defaultsWithout = idsOf(H::defaultColumns());
    defaultsWithout.removeAll("netQty");
    const Case cases[] = {
        {"empty: the defaults less the position for a non-client", {}, false, defaultsWithout},
        {"empty: every column for a client", {}, true, idsOf(H::defaultColumns())},
        {"hidden required columns show", hiddenRequired, false, defaultsWithout},
        {"a client gets the position after symbol; arrow never shows",
         withoutNetQty,
         true,
         {"ltp", "symbol", "netQty"}},
        {"a non-client never sees it", H::defaultColumns(), false, defaultsWithout},
        {"a hidden position stays hidden for a client", oldName, true, {"symbol"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(H::resolveVisibleColumns(c.columns, c.client)), c.expected);
    }
    // An existing position column is renamed where it stands. When it has to be added and there is
    // no "symbol" to follow, it goes to the front, as the next check shows.
    EXPECT_EQ(H::ensureNetQtyColumn(oldName)[0].name, QStringLiteral("OPEN POSITION"));
    EXPECT_EQ(H::ensureNetQtyColumn({{"ltp", "LTP", true}})[0].id, QStringLiteral("netQty"));
}

TEST(QuoteTableColumns, ConfigurationWidthsAndStyles) {
    EXPECT_EQ(findQuoteColumn("nope"), nullptr);
    EXPECT_EQ(findQuoteColumn("netQty")->minWidth, 100);
    const QList<ColumnItem> cols{{"ltp", "LTP", true}, {"lut", "LUT", true}, {"nope", "", true}};
    // Widths are given for font size 13 and scale with the size: ltp 80 and lut 140 make 220 at 13
    // and 440 at 26. The unknown id adds nothing until a width of its own is passed in, and then
    // 33 makes it 253.
    EXPECT_DOUBLE_EQ(H::calculateMinWidth(cols, {}, 13), 80 + 140);
    EXPECT_DOUBLE_EQ(H::calculateMinWidth(cols, {}, 26), 2 * (80 + 140));
    EXPECT_DOUBLE_EQ(H::calculateMinWidth(cols, {{"nope", 33}}, 13), 80 + 140 + 33);
    // Hiding is blocked only when the column is required and the flag is true; with false even
    // "symbol" may be toggled, and "ltp" is free either way.
    EXPECT_TRUE(H::shouldBlockHide("symbol", true));
    EXPECT_FALSE(H::shouldBlockHide("symbol", false));
    EXPECT_FALSE(H::shouldBlockHide("ltp", true));

    struct Weight {
        const char* style;
        int weight;
    };
    // The style name is read without regard to case, and its italic part has no effect on the
    // weight. "Semibold" must give 600 although it contains "bold", and a name that is not known,
    // such as "Heavy", falls back to 400.
    for (const Weight& w : {Weight{"BOLD ITALIC", 700}, Weight{"thin", 100}, Weight{"Semibold Italic", 600},
                            Weight{"Regular", 400}, Weight{"Heavy", 400}}) {
        SCOPED_TRACE(w.style);
        EXPECT_EQ(TableTextStyleHelper::getFontWeight(w.style), w.weight);
    }
    // The holder's family names are not all real font names. "Airal" and "Monrope" are mapped to
    // the families to ask for, in whatever case they are written, and "Gilroy" is replaced by
    // "Open Sans".
    EXPECT_EQ(TableTextStyleHelper::requestedFamily("aIrAl"), QStringLiteral("Arial"));
    EXPECT_EQ(TableTextStyleHelper::requestedFamily("Monrope"), QStringLiteral("Manrope"));
    EXPECT_EQ(TableTextStyleHelper::requestedFamily("Gilroy"), QStringLiteral("Open Sans"));
    const QFont roboto = TableTextStyleHelper::getTextStyle("Roboto", 100, 28);
    EXPECT_EQ(roboto.families().value(0), QStringLiteral("Roboto"));
    EXPECT_EQ(roboto.weight(), QFont::Thin);
    EXPECT_FALSE(roboto.italic());
    // The size is in pixels, not points, so it does not depend on the screen's resolution.
    EXPECT_EQ(roboto.pixelSize(), 28);
    // A face not installed here still draws: fontconfig takes the next family of the list.
    EXPECT_FALSE(QFontInfo(TableTextStyleHelper::getTextStyle("Poppins", 400, 14)).family().isEmpty());
    EXPECT_EQ(TableColumnContentFit::measureTextWidth(QString(), roboto), 0);
}

// Rows that differ in every column, each column in an order of its own; none is quoted, so each
// shows the loaded values its column sorts by.
QList<MarketItem> describedItems() {
    QList<MarketItem> items;
    const char* exchanges[] = {"NSE", "MCX", "BSE", "NFO"};
    const char* symbols[] = {"TCS", "acc", "INFY", "Wipro"};
    for (int i = 0; i < 4; ++i) {
        // Because 3 and 4 have no common factor, the four rows get the values 0 to 3 once each,
        // and no column has a tie that would leave its order open. Field 1, for instance, gives 1,
        // 0, 3, 2, so the buy prices are 107, 100, 121 and 114.
        const auto p = [i](int field) { return double((i * 3 + field) % 4); }; // a field's order
        MarketItem r;
        r.id = QString::number(i);
        r.exchange = QString::fromLatin1(exchanges[i]);
        r.symbol = QString::fromLatin1(symbols[i]);
        r.buyPrice = 100 + 7 * p(1);
        r.sellPrice = 200 + 1.25 * p(2);
        // Values from 1200 to 4200 reach the thousands, where text order and number order can part
        // once separators are shown.
        r.ltp = 1200 + 1000 * p(3);
        r.high = 50 + p(4);
        r.low = 40 + p(5);
        r.open = 45 + p(6);
        r.close = 44 + p(7);
        // The changes run from -3 to 3, so sorting has to respect the sign: by size alone -3 would
        // stand beside 3.
        r.netChange = -3 + 2 * p(8);
        r.netChangePercent = -1.5 + p(9);
        r.lowerCkt = 30 + p(10);
        r.upperCkt = 60 + p(11);
        r.strikePrice = 1000 + 50 * p(12);
        r.buyQty = qint64(1000 + 900 * p(13));
        r.sellQty = qint64(5 + p(14));
        r.tbq = qint64(20000 + 10000 * p(15));
        r.tsq = qint64(7 + p(16));
        // Days two apart stay different dates even if noon UTC is shown in a time zone where it
        // falls on the next day.
        r.expiry = QDateTime(QDate(2027, 1, 10 + 2 * int(p(17))), QTime(12, 0), Qt::UTC);
        r.lut = QDateTime(QDate(2026, 12, 10 + 2 * int(p(18))), QTime(12, 0), Qt::UTC);
        items.append(r);
    }
    return items;
}

// Every described column exports the text its cell shows and sorts, both in the table's model and
// in the quote table's own order, by the value it shows.
TEST(QuoteTableDescription, EveryColumnExportsItsCellAndSortsByWhatItShows) {
    MarketWatchData state;
    state.filteredItems = describedItems();
    // The positions include a negative and a fraction. Ascending they run -5, 0.5, 3, 12, which is
    // rows 0, 2, 3, 1.
    const QHash<QString, double> positions{{"0", -5}, {"1", 12}, {"2", 0.5}, {"3", 3}};
    QuoteTableOrder order;
    // The order asks for the position through this lookup, while the rows built below carry it in
    // netQty. Both must come from the same map, or the two orders compared at the end would differ
    // for that column.
    order.setNetQtyLookup([&](const MarketItem& r) { return std::optional<double>(positions.value(r.id)); });
    std::vector<QuoteRow> rows;
    for (const MarketItem& item : std::as_const(state.filteredItems)) {
        QuoteRow r = quoteInstrumentRow(item, state.liveQuotesBySymbol);
        r.netQty = positions.value(item.id);
        rows.push_back(r);
    }
    // The columns take their sort inputs from the order object, so the lookup has to be set before
    // this call.
    const auto columns =
        quoteTableColumns(H::defaultColumns(), std::make_shared<const QuoteTableLook>(), order.sortInputs(state));
    // The default arrangement covers each described column, so the loop over the descriptions
    // finds a table column for every id.
    ASSERT_EQ(columns.size(), qsizetype(quoteColumnDescriptions().size()));
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(columns.screenOnlyIds(), QStringList{"netQty"}) << "the open position is the screen's alone";

    // Reads a cell's text the way the table shows it. The returned function refers to columns and
    // must not outlive it.
    const auto shown = [&columns](const QString& id) {
        return [&columns, id](const QuoteRow& r) { return columns.cell(r, columns.find(id)->column).displayText(); };
    };
    for (const QuoteColumnDescription& d : quoteColumnDescriptions()) {
        const QString id(d.id);
        SCOPED_TRACE(id.toStdString());
        const auto text = shown(id);
        if (d.kind != QuoteCellKind::plain) {
            // Text is compared in lower case, so "acc" comes before "INFY" and "TCS"; plain
            // character order would put it last.
            test::expectTableOrderByColumn<QuoteRow, QString>(columns, rows, id,
                                                              [&](const QuoteRow& r) { return text(r).toLower(); });
        } else if (d.numeric) {
            test::expectTableOrderByColumn<QuoteRow, double>(columns, rows, id, [&](const QuoteRow& r) {
                return text(r).remove(QLatin1Char(',')).remove(QLatin1Char('%')).toDouble();
            });
        } else { // a date, "dd/MM/yy" first
            // Qt reads a two-digit year as 19yy by default, so 2027 becomes 1927. All dates shift
            // alike, which leaves their order unchanged.
            test::expectTableOrderByColumn<QuoteRow, QDate>(columns, rows, id, [&](const QuoteRow& r) {
                return QDate::fromString(text(r).left(8), QStringLiteral("dd/MM/yy"));
            });
        }
        // The same sort is run through the quote table's own order and through the column
        // descriptions, and the row ids must agree in both directions.
        for (const bool ascending : {true, false}) {
            order.setSort(id, ascending);
            QStringList byOrder, byDescription;
            for (const MarketItem& item : order.sortedItems(state))
                byOrder << item.id;
            for (const QuoteRow& r : columns.sortedBy(rows, id, ascending))
                byDescription << r.item.id;
            EXPECT_EQ(byOrder, byDescription) << (ascending ? "ascending" : "descending");
        }
    }
}

TEST(ArrangeSymbolBloc, EditsSavesAndKeepsTheSavedArrangementInMemory) {
    ArrangeSymbolBloc bloc;
    EXPECT_TRUE(bloc.state().columns.isEmpty());
    // The state is empty until a load. With nothing saved, the load gives the defaults.
    bloc.add(LoadColumnsEvent{});
    EXPECT_EQ(bloc.state().columns, H::defaultColumns());
    bloc.add(ToggleColumnEvent{QStringLiteral("symbol")});
    EXPECT_TRUE(shows(bloc.state().columns, "symbol")) << "a required column stays";
    bloc.add(ToggleColumnEvent{QStringLiteral("nope")});
    bloc.add(ToggleColumnEvent{QStringLiteral("high")});
    EXPECT_FALSE(shows(bloc.state().columns, "high"));
    EXPECT_FALSE(bloc.state().isSaved);
    // The target index counts positions in the list before the move. Taking "exchange" from 0 to 3
    // puts it ahead of the old index 3, so it ends at index 2; moving up to 0 needs no such
    // adjustment.
    bloc.add(ReorderColumnEvent{0, 3}); // the first below the third
    EXPECT_EQ(idsOf(bloc.state().columns).mid(0, 3), (QStringList{"symbol", "netQty", "exchange"}));
    bloc.add(ReorderColumnEvent{2, 0}); // back above the first
    EXPECT_EQ(idsOf(bloc.state().columns).mid(0, 3), (QStringList{"exchange", "symbol", "netQty"}));
    // A copy of the state, so that the refused move can be compared with what was there before.
    const auto before = bloc.state();
    bloc.add(ReorderColumnEvent{0, 99});
    EXPECT_EQ(bloc.state(), before) << "an index outside the list is refused";
    bloc.add(SaveColumnsEvent{});
    EXPECT_TRUE(bloc.state().isSaved);
    bloc.add(ToggleColumnEvent{QStringLiteral("low")}); // not saved: a load puts the saved one back
    bloc.add(LoadColumnsEvent{});
    EXPECT_TRUE(shows(bloc.state().columns, "low"));
    // "high" was hidden before the save and "low" after it, so the load brings back only "low".
    EXPECT_FALSE(shows(bloc.state().columns, "high"));
    const int resets = bloc.state().resetCount;
    bloc.add(ResetColumnSizesEvent{});
    // The count changes even when the columns do not, which makes a reset of the sizes visible as
    // a new state. A full reset raises it as well.
    EXPECT_EQ(bloc.state().resetCount, resets + 1);
    EXPECT_EQ(bloc.state().columns, bloc.savedColumns());
    bloc.add(ResetColumnsEvent{});
    EXPECT_EQ(bloc.state().columns, H::defaultColumns());
    EXPECT_EQ(bloc.state().resetCount, resets + 2);

    QList<ColumnItem> two{{"exchange", "EXCHANGE", true}, {"symbol", "SYMBOL", true}, {"ltp", "LTP", false}};
    ArrangeSymbolBloc fresh;
    EXPECT_EQ(fresh.savedColumns(), H::defaultColumns()) << "a new run starts from the defaults";
}

TEST(SymbolFontBloc, SelectionCancelAndSave) {
    SymbolFontBloc bloc;
    EXPECT_TRUE(bloc.state().fontFamilies.isEmpty());
    // The selection has its default before any load; only the lists to choose from are still
    // empty.
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Airal"));
    bloc.add(LoadFontSettingsEvent{});
    EXPECT_EQ(bloc.state().fontFamilies.size(), 10);
    EXPECT_EQ(bloc.state().fontSizes.back(), 32);
    bloc.add(SelectFontFamilyEvent{QStringLiteral("Roboto")});
    bloc.add(SelectFontStyleEvent{QStringLiteral("Thin Italic")});
    bloc.add(SelectFontSizeEvent{28});
    EXPECT_EQ(bloc.state().selectedFontSize, 28);
    // Loading puts back the last saved selection. Nothing was saved yet, so family and size return
    // to "Airal" and 16; after the save below, the same event keeps "Roboto".
    bloc.add(LoadFontSettingsEvent{}); // "Cancel"
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Airal"));
    EXPECT_EQ(bloc.state().selectedFontSize, 16);
    bloc.add(SelectFontFamilyEvent{QStringLiteral("Roboto")});
    bloc.add(SaveFontSettingsEvent{});
    EXPECT_TRUE(bloc.state().isSaved);
    bloc.add(LoadFontSettingsEvent{});
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Roboto"));
    bloc.add(ResetFontSettingsEvent{});
    EXPECT_EQ(bloc.state().selectedFontFamily, QStringLiteral("Airal"));
    EXPECT_EQ(bloc.state().selectedFontStyle, QStringLiteral("Bold"));
}

class QuoteTableColumnsTest : public QuoteTableFixture {
protected:
    // Gives the middle of a column as an x position in the header by adding up the widths before
    // it. With widths 80, 100 and 120 the third column's middle is 80 + 100 + 60 = 240. The sum
    // takes no account of scrolling.
    int columnX(const QString& id) {
        const auto& cols = model().columns();
        int x = 0;
        for (int i = 0; i < cols.size(); ++i) {
            if (cols[i].id == id)
                return x + table->table().view().columnWidth(i) / 2;
            x += table->table().view().columnWidth(i);
        }
        ADD_FAILURE() << id.toStdString();
        return 0;
    }
};

TEST_F(QuoteTableColumnsTest, DroppingAHeaderOnAnotherReordersAndSaves) {
    show({quoteRow("A")});
    table->setClientPositions({}, true); // every column, as in the default arrangement
    auto& header = table->table().header();
    header.setLongPressDelay(0);
    const int y = header.height() / 2;
    // Positions are worked out anew on each call, because an earlier drop has changed the column
    // order. The events must be processed after the press: the drag starts only when the long
    // press timer has fired, even with a delay of 0.
    const auto dragHeader = [&](const QString& from, const QString& to) {
        QTest::mousePress(&header, Qt::LeftButton, {}, QPoint(columnX(from), y));
        QCoreApplication::processEvents(); // the long press
        QTest::mouseMove(&header, QPoint(columnX(to), y));
        QTest::mouseRelease(&header, Qt::LeftButton, {}, QPoint(columnX(to), y));
        QCoreApplication::processEvents();
    };
    // Dropping to the right places the column after its target: high, low, open becomes low, open,
    // high. Dropping to the left, as in the second drag, places it before the target.
    dragHeader(QStringLiteral("high"), QStringLiteral("open"));
    EXPECT_TRUE(arrangement.state().isSaved);
    EXPECT_EQ(threeFrom(arrangement.savedColumns(), "low"), (QStringList{"low", "open", "high"}));
    EXPECT_EQ(test::columnWithId(model().columns(), QStringLiteral("high")),
              test::columnWithId(model().columns(), QStringLiteral("open")) + 1)
        << "the table follows at once";
    dragHeader(QStringLiteral("high"), QStringLiteral("low"));
    EXPECT_EQ(threeFrom(arrangement.savedColumns(), "high"), (QStringList{"high", "low", "open"}));
    const auto before = arrangement.state();
    // A press and release on the same header must leave the whole state as it was, including the
    // saved flag.
    dragHeader(QStringLiteral("low"), QStringLiteral("low"));
    EXPECT_EQ(arrangement.state(), before);
}

TEST_F(QuoteTableColumnsTest, TheTableFollowsTheArrangementAndTheFont) {
    show({quoteRow("A"), quoteRow("B")});
    QStringList shown = idsOf(H::defaultColumns());
    shown.removeAll(QStringLiteral("netQty"));
    EXPECT_EQ(test::columnIdsOf(model().columns()), shown) << "no position column outside a client session";
    // The holder has no columns until it is loaded, so the toggle needs this load first.
    arrangement.add(LoadColumnsEvent{});
    arrangement.add(ToggleColumnEvent{QStringLiteral("ltp")}); // shown at once, unsaved
    EXPECT_FALSE(idsOf(table->visibleColumns()).contains("ltp"));
    shown.removeAll(QStringLiteral("ltp"));
    EXPECT_EQ(test::columnIdsOf(model().columns()), shown);

    // A dragged width goes with a reset of the sizes.
    table->table().resizeColumn(QStringLiteral("high"), 60);
    // The width is read back from the table after the drag, and the reset only has to make it
    // smaller.
    const auto wide = table->table().columnState().columnWidths.value("high");
    arrangement.add(ResetColumnSizesEvent{});
    EXPECT_LT(table->table().columnState().columnWidths.value("high"), wide);

    struct Case {
        int size;
        double rowHeight;
    };
    // Small sizes do not shrink the row: 0 and 12 both give 32, while 20 gives 40 and 30 gives 48.
    // Going back to 12 last shows that the height also comes down again.
    for (const Case& c : {Case{0, 32}, Case{20, 40}, Case{30, 48}, Case{12, 32}}) {
        SCOPED_TRACE(c.size);
        font.add(SelectFontSizeEvent{c.size});
        EXPECT_EQ(table->rowHeight(), c.rowHeight);
        EXPECT_EQ(table->table().view().rowHeight(0), int(c.rowHeight));
    }
    font.add(SelectFontFamilyEvent{QStringLiteral("Roboto")});
    font.add(SelectFontStyleEvent{QStringLiteral("Thin Italic")});
    font.add(SelectFontSizeEvent{28});
    EXPECT_EQ(table->cellFont().families().value(0), QStringLiteral("Roboto"));
    EXPECT_EQ(table->cellFont().weight(), QFont::Thin);
    // Of the style "Thin Italic" only the weight reaches the cells; the font stays upright.
    EXPECT_FALSE(table->cellFont().italic());
    EXPECT_EQ(table->cellFont().pixelSize(), 28);
    font.add(SelectFontSizeEvent{13});
    // The column widths follow the font size in the same proportion as the least width: lut is 140
    // at 13 and 280 at 26.
    EXPECT_EQ(table->table().columnState().columnWidths.value("lut"), 140);
    font.add(SelectFontSizeEvent{26});
    EXPECT_EQ(table->table().columnState().columnWidths.value("lut"), 280);
}

} // namespace
} // namespace brakenvale::quote_table_test
