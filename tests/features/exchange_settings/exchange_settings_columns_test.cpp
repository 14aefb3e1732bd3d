/*
 * Builds the desktop column sets with hooks that write to local lists, looks a column up by its
 * id, asks for the cell of a row, and then reads the cell's text or calls its tap callback. What
 * the lists hold afterwards shows which row and which value reached the hook. Hooks are filled in
 * before the columns are built, so a changed hook is tested by building the columns again. Sort
 * order goes through a shared helper that gets the column id and a function giving the expected
 * key of a row.
 */
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace brakenvale::exchange_settings {
namespace {

// A switch tab's list: each switch has its own column after the exchange; the tick flips its row
// and stays off an export; the exchange is a link only where the symbols can be opened, and sorts
// by the exchange's name either way.
TEST(ExchangeSettingsColumns, EachSwitchHasItsColumnAndTheTickAndTheLinkActOnTheirRow) {
    // Pairs a switch with the id of its column. The column of allowTrade is marketPriceType, so
    // the id cannot be worked out from the enumerator's name.
    const std::vector<std::pair<ExchangeSwitch, QString>> kinds{{ExchangeSwitch::highLow, "betweenHighLow"},
                                                                {ExchangeSwitch::orderType, "orderType"},
                                                                {ExchangeSwitch::oddLot, "oddLot"},
                                                                {ExchangeSwitch::allowTrade, "marketPriceType"}};
    std::vector<ExchangeSettingApiRecord> rows;
    for (int i = 0; i < 6; ++i) {
        ExchangeSettingApiRecord r;
        r.id = i + 1;
        // Ids 1 to 6 get the names EX0, EX5, EX4, EX3, EX2, EX1. No name repeats, and name order
        // differs from id order, which lets the sort check below tell the two apart.
        r.name = QStringLiteral("EX%1").arg((i * 5) % 6);
        rows.push_back(r);
    }
    const ViewTableColumn tick = espColumn("checkbox", "", 40, false, true);
    for (const auto& [kind, id] : kinds) {
        const TableColumnDescriptions<ExchangeSettingApiRecord> columns = exchangeSwitchColumns(kind, tick);
        QStringList ids;
        for (const ViewTableColumn& c : columns.columns())
            ids.append(c.id);
        // The lists are compared whole, so a column added, lost or moved in one of the tabs fails
        // here.
        EXPECT_EQ(ids, (QStringList{"checkbox", "exchange", id, "updatedOn", "updatedBy"}));
        EXPECT_EQ(columns.screenOnlyIds(), QStringList{"checkbox"});
    }
    std::vector<qint64> toggled;
    QStringList opened;
    ExchangeSwitchColumnHooks hooks;
    // Ticks are held by id, not by position: 2 is rows[1], which shows the ticked box, while
    // rows[0] with id 1 shows the empty one.
    hooks.ticked = {2};
    // The lambdas hold references to toggled and opened, so both lists are declared before the
    // hooks and outlive them.
    hooks.toggle = [&toggled](qint64 id) { toggled.push_back(id); };
    hooks.openDetail = [&opened](const QString& name) { opened.append(name); };
    const TableColumnDescriptions<ExchangeSettingApiRecord> trade =
        exchangeSwitchColumns(ExchangeSwitch::allowTrade, tick, hooks);
    const ViewTableColumn box = trade.find("checkbox")->column;
    EXPECT_EQ(trade.cell(rows[1], box).displayText(), "\u2611");
    EXPECT_EQ(trade.cell(rows[0], box).displayText(), "\u2610");
    // The tick reacts even to an empty point and size. rows[3] has id 4, the value that toggle
    // must receive.
    trade.cell(rows[3], box).onTapAt({}, {});
    trade.cell(rows[4], trade.find("exchange")->column).onTap();
    EXPECT_EQ(toggled, std::vector<qint64>{4});
    EXPECT_EQ(opened, QStringList{rows[4].name});
    // Without hooks the exchange cell has an empty onTap, so testing the callback tells a link
    // from plain text.
    EXPECT_FALSE(
        exchangeSwitchColumns(ExchangeSwitch::allowTrade, tick).cell(rows[4], trade.find("exchange")->column).onTap);
    test::expectTableOrderByColumn<ExchangeSettingApiRecord, QString>(
        trade, rows, "exchange",
        [](const ExchangeSettingApiRecord& r) { return espRowOf(r, ExchangeSwitch::allowTrade).exchange; });
}

// The market timing switch turns its exchange and stands still while that exchange turns; the
// status shows "-" for none; the holiday actions edit on the left half and delete on the right,
// neither while the holiday is being deleted.
TEST(ExchangeSettingsColumns, TheTimingSwitchAndTheHolidayActionsActOnTheirRowUnlessBusy) {
    std::vector<ExchangeMarketTiming> timings(3);
    for (int i = 0; i < 3; ++i) {
        timings[std::size_t(i)].exchangeId = i + 1;
        timings[std::size_t(i)].name = QStringLiteral("EX%1").arg(3 - i);
        // Ids 1, 2, 3 have the names EX3, EX2, EX1, so sorting by name reverses the rows. The
        // second exchange alone is active.
        timings[std::size_t(i)].isActive = i == 1;
    }
    timings[0].status = QStringLiteral("OPEN");
    std::vector<std::pair<qint64, bool>> turned;
    MarketTimingColumnHooks timingHooks;
    // Holds the id of the exchange being turned, here timings[2]. Its cell then has an empty
    // onTapAt, while the other two still react.
    timingHooks.switching = 3;
    timingHooks.setActive = [&turned](const ExchangeMarketTiming& t, bool on) {
        turned.emplace_back(t.exchangeId, on);
    };
    const TableColumnDescriptions<ExchangeMarketTiming> timing = marketTimingColumns(timingHooks);
    const ViewTableColumn active = timing.find("active")->column;
    timing.cell(timings[0], active).onTapAt({}, {});
    timing.cell(timings[1], active).onTapAt({}, {});
    EXPECT_FALSE(timing.cell(timings[2], active).onTapAt);
    // The hook receives the wanted state, the opposite of the row's: exchange 1 is off and asks
    // for true, exchange 2 is on and asks for false.
    EXPECT_EQ(turned, (std::vector<std::pair<qint64, bool>>{{1, true}, {2, false}}));
    // The hook above just records the request, so the row is unchanged and still reads On after
    // the tap.
    EXPECT_EQ(timing.cell(timings[1], active).displayText(), "On");
    EXPECT_EQ(timing.cell(timings[1], timing.find("status")->column).displayText(), "-");
    EXPECT_EQ(timing.cell(timings[0], timing.find("status")->column).displayText(), "OPEN");
    test::expectTableOrderByColumn<ExchangeMarketTiming, QString>(timing, timings, "exchange",
                                                                  [](const ExchangeMarketTiming& t) { return t.name; });

    std::vector<ExchangeHoliday> holidays(2);
    holidays[0].id = 7;
    holidays[1].id = 8;
    std::vector<QString> acted;
    HolidayColumnHooks holidayHooks;
    holidayHooks.deleting = 8;
    holidayHooks.edit = [&acted](const ExchangeHoliday& h) { acted.push_back(QStringLiteral("edit %1").arg(h.id)); };
    holidayHooks.remove = [&acted](const ExchangeHoliday& h) {
        acted.push_back(QStringLiteral("delete %1").arg(h.id));
    };
    const TableColumnDescriptions<ExchangeHoliday> holiday =
        holidayColumns(espColumn("checkbox", "", 44, false, true), holidayHooks);
    const ViewTableColumn actions = holiday.find("actions")->column;
    EXPECT_EQ(holiday.cell(holidays[0], actions).displayText(), "Edit | Delete");
    // A width of 160 puts the border between the two actions at 80: x = 10 edits and x = 150
    // deletes. The same x = 10 on holiday 8, the one being deleted, adds nothing to the list.
    holiday.cell(holidays[0], actions).onTapAt(QPointF(10, 5), QSizeF(160, 30));
    holiday.cell(holidays[0], actions).onTapAt(QPointF(150, 5), QSizeF(160, 30));
    holiday.cell(holidays[1], actions).onTapAt(QPointF(10, 5), QSizeF(160, 30));
    EXPECT_EQ(acted, (std::vector<QString>{"edit 7", "delete 7"}));
    EXPECT_EQ(holiday.screenOnlyIds(), QStringList{"checkbox"});

    // The exchanges' actions stand still while their exchange is busy; the sequence is centred
    // and sorts as its text.
    std::vector<ExchangeSettingApiRecord> exchanges(3);
    for (int i = 0; i < 3; ++i) {
        exchanges[std::size_t(i)].id = i + 1;
        // Gives the sequences 10, 2, 3. As text they sort 10, 2, 3 and as numbers 2, 3, 10, so the
        // sort check below can tell which is used.
        exchanges[std::size_t(i)].sequence = i == 0 ? 10 : i + 1;
    }
    std::vector<qint64> edited;
    // remove can stay empty because the taps at x = 1 of 100 land on the edit half. busy is asked
    // about the row: id 2 is held back and id 3 gets through.
    const TableColumnDescriptions<ExchangeSettingApiRecord> added =
        addExchangeColumns({.edit = [&edited](const ExchangeSettingApiRecord& r) { edited.push_back(r.id); },
                            .remove = {},
                            .busy = [](const ExchangeSettingApiRecord& r) { return r.id == 2; }});
    added.cell(exchanges[1], added.find("actions")->column).onTapAt(QPointF(1, 1), QSizeF(100, 30));
    added.cell(exchanges[2], added.find("actions")->column).onTapAt(QPointF(1, 1), QSizeF(100, 30));
    EXPECT_EQ(edited, std::vector<qint64>{3});
    EXPECT_EQ(added.find("sequence")->column.alignment, Qt::Alignment(Qt::AlignCenter));
    test::expectTableOrderByColumn<ExchangeSettingApiRecord, QString>(
        added, exchanges, "sequence", [](const ExchangeSettingApiRecord& r) { return QString::number(r.sequence); });

    // The default symbols show their exchange only in the list of every exchange; a switch stands
    // still while a save runs.
    EXPECT_NE(defaultSymbolColumns(true).find("exchange"), nullptr);
    // find gives a null pointer for an id the set lacks, so its result may be dereferenced only
    // for a column known to be there.
    EXPECT_EQ(defaultSymbolColumns(false).find("exchange"), nullptr);
    DefaultSymbol symbol;
    symbol.symbolId = 5;
    std::vector<std::pair<qint64, bool>> switched;
    DefaultSymbolColumnHooks symbolHooks;
    symbolHooks.setShownInWatchlist = [&switched](qint64 id, bool on) { switched.emplace_back(id, on); };
    // The column is copied out within this statement, because the set it is found in is a
    // temporary that ends with it; a kept pointer could dangle.
    const ViewTableColumn watchlist = defaultSymbolColumns(false).find("showInWatchlist")->column;
    defaultSymbolColumns(false, symbolHooks).cell(symbol, watchlist).onTapAt({}, {});
    EXPECT_EQ(switched, (std::vector<std::pair<qint64, bool>>{{5, true}}));
    // saving is a plain flag, not an id like switching or deleting, so it is not tied to one
    // symbol.
    symbolHooks.saving = true;
    EXPECT_FALSE(defaultSymbolColumns(false, symbolHooks).cell(symbol, watchlist).onTapAt);
}

} // namespace
} // namespace brakenvale::exchange_settings
