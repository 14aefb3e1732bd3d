// The rules of the Operations pages' screens: how a selection becomes server ids, what a symbol
// row inherits from its exchange, how the group levels filter, the import dialog's checks, and
// the bulk editor's entries as typed.
#include "features/trade_settings/presentation/desktop/equity_trade_settings_view.h"
#include "features/trade_settings/presentation/desktop/group_dialogs.h"
#include "features/trade_settings/presentation/desktop/group_page.h"
#include "features/trade_settings/presentation/desktop/trade_settings_columns.h"
#include "features/trade_settings/presentation/desktop/trade_settings_headers.h"
#include "features/trade_settings/presentation/desktop/trade_settings_selection_table.h"

#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace brakenvale::trade_settings {
namespace {

// Fills just the ids a selection or a column lookup needs; the other fields keep their defaults.
// Leaving out symbolId gives nullopt, which the selection treats differently from an explicit 0:
// nullopt falls back to the row id, 0 yields no id.
TradeSetting tsRow(QString id, int exchangeId, std::optional<int> symbolId = std::nullopt) {
    TradeSetting row;
    row.id = std::move(id);
    row.exchangeId = exchangeId;
    row.symbolId = symbolId;
    return row;
}

TEST(TradeSettingsSelection, ResolvesToServerIdsInSelectionOrderEachOnce) {
    // Walking the ticks in order gives 7 for "d", 3 for "b", nothing for "c" because exchange 0 is
    // no id, nothing for "gone" because no row has it, and a repeated 7 for "a" that is dropped.
    // The result is 7, 3.
    const QList<TradeSetting> exchanges{tsRow("a", 7), tsRow("b", 3), tsRow("c", 0), tsRow("d", 7)};
    TradeSettingsSelection selection;
    for (const char* id : {"d", "b", "c", "gone", "a"})
        selection.toggle(QString::fromLatin1(id));
    // "d" and "a" share exchange 7; "c" has none; "gone" is no longer loaded.
    EXPECT_EQ(selection.exchangeIds(exchanges), (QList<int>{7, 3}));

    // Here the order of ticking differs from the order of the rows, so row order would give 501
    // before 12. "12" has no symbol id and is read as the number 12, "x" is no number and drops
    // out, and "13" carries symbol id 0, which is dropped instead of falling back to 13.
    const QList<TradeSetting> symbols{tsRow("11", 1, 501), tsRow("12", 1), tsRow("x", 1), tsRow("13", 1, 0)};
    TradeSettingsSelection symbolSelection;
    for (const char* id : {"12", "x", "13", "11"})
        symbolSelection.toggle(QString::fromLatin1(id));
    // The symbol id, else the row id read as a number; never 0.
    EXPECT_EQ(symbolSelection.symbolIds(symbols), (QList<int>{12, 501}));

    // The tick on "12" goes while "x", "13" and "11" stay, so one missing row is enough for
    // coversAll to be false.
    symbolSelection.toggle(QStringLiteral("12"));
    EXPECT_FALSE(symbolSelection.contains(QStringLiteral("12"))) << "a second tick unticks";
    EXPECT_FALSE(symbolSelection.coversAll(symbols));
    // Covering is judged by row ids, not by server ids: "x" and "13" count towards it although
    // neither resolves to a symbol id.
    symbolSelection.setAll({"11", "12", "x", "13"});
    EXPECT_TRUE(symbolSelection.coversAll(symbols));
    EXPECT_FALSE(TradeSettingsSelection().coversAll({})) << "no rows: the header stays unticked";
}

TEST(EquityTradeSettingsView, SymbolCellsShowTheirOwnValueElseTheExchanges) {
    TradeSetting exchange = tsRow("e", 1);
    exchange.brokerageTurnover = QStringLiteral("40");
    exchange.interestPctPerAnnum = QStringLiteral("2.5");
    TradeSetting own = tsRow("s1", 1, 9);
    // The symbol's own intraday value must win over the exchange's turnover of 40, and it is shown
    // without the "(exchange)" mark that inherited values carry.
    own.intradayBrokerageTurnover = QStringLiteral("55");
    // An optional that holds two spaces does have a value, so testing has_value() alone would show
    // an empty cell instead of "-".
    own.interestStartDay = QStringLiteral("  ");
    TradeSetting bare = tsRow("s2", 1, 10);
    // Each case points at one of the rows above, so those locals have to outlive the table.
    // withExchange decides whether a parent row is handed to the columns at all.
    struct Case {
        const TradeSetting* symbol;
        bool withExchange;
        const char* key;
        const char* shown;
    };
    // The turnover of 40 stands in for a missing intraday value but not for a missing long-term
    // one, which is why "longTerm" gives "-" even with the exchange present. Without a parent
    // there is nothing to inherit, so interestPct falls from "2.5 (exchange)" to "-".
    const Case cases[] = {
        {&own, true, "intraday", "55"},
        {&bare, true, "intraday", "40 (exchange)"}, // the exchange's turnover stands in for its intraday
        {&bare, true, "interestPct", "2.5 (exchange)"},
        {&own, true, "interestStartDay", "-"}, // blanks are no value, and the exchange has none
        {&bare, false, "interestPct", "-"},
        {&bare, true, "longTerm", "-"},
    };
    for (const Case& c : cases) {
        const std::optional<TradeSetting> parent =
            c.withExchange ? std::optional<TradeSetting>(exchange) : std::nullopt;
        const QString key = QString::fromLatin1(c.key);
        // The intraday and long-term columns belong to tab 0 and the interest columns to tab 1, so
        // a new case with another key needs its tab checked here.
        const int tab = key == u"intraday" || key == u"longTerm" ? 0 : 1;
        // The column passed in has nothing but its id set, so the cell has to be found through
        // that id.
        EXPECT_EQ(
            equityTradeSettingsColumns(tab, true, parent).cell(*c.symbol, ViewTableColumn{.id = key}).displayText(),
            QString::fromUtf8(c.shown))
            << c.symbol->id.toStdString() << " " << c.key;
    }
}

// Each tab's list: the exchange is a link to its symbols but under leverage (and never in a
// symbol list), an export of the rows writes the cells' texts, and a value sorts by the text the
// server sent ("-" shown for none sorts first as empty), so numbers sort as text.
TEST(TradeSettingsColumns, CellsExportAndOrderByColumn) {
    // The moduli leave gaps, ties and numbers of different length. Turnover is absent on rows 0,
    // 3, 6 and 9 and is 13 on row 1 but 104 on row 8; as text "104" comes before "13", so a
    // numeric sort would fail. The margin does the same with "10" on row 2, which sorts before "2"
    // on row 7.
    std::vector<TradeSetting> rows;
    for (int i = 0; i < 10; ++i) {
        TradeSetting row = tsRow(QString::number(i), 1 + i % 3);
        row.exchange = QStringLiteral("EX%1").arg((i * 7) % 4);
        if (i % 3)
            row.brokerageTurnover = QString::number((i * 13) % 120);
        if (i % 4)
            row.intMarginPercentage = QString::number((i * 5) % 11);
        row.leverageMultiplier = i % 2 ? QStringLiteral("01:%1").arg(i) : QString();
        row.updatedBy = QStringLiteral("admin%1").arg(i % 3);
        rows.push_back(row);
    }
    // The callback holds the list through a shared pointer, so copies of it kept inside several
    // column sets still append to the same list.
    const auto opened = std::make_shared<QStringList>();
    const TradeSettingsOpenExchange open = [opened](const TradeSetting& row) { opened->append(row.id); };
    for (int tab = 0; tab < 4; ++tab) {
        const TableColumnDescriptions<TradeSetting> exchanges = tradeSettingsColumns(tab, false, open);
        const ViewTableColumn exchange = exchanges.find("exchange")->column;
        // Tab 2 is the leverage tab, the one exchange list whose exchange cell is plain text. The
        // second argument of tradeSettingsColumns switches to the symbol list, where even a given
        // open callback makes no link.
        EXPECT_EQ(exchanges.cell(rows[0], exchange).isLink(), tab != 2) << tab;
        EXPECT_FALSE(tradeSettingsColumns(tab, true, open).cell(rows[0], exchange).isLink()) << tab;
        test::expectExportShowsTheCells(exchanges, rows);
        test::expectTableOrderByColumn<TradeSetting, QString>(exchanges, rows, "updatedBy",
                                                              [](const TradeSetting& r) { return r.updatedBy; });
    }
    const TableColumnDescriptions<TradeSetting> brokerage = tradeSettingsColumns(1, false, open);
    // Row 0 has no turnover, as 0 % 3 is 0. The cell shows "-", while the sort below uses an empty
    // text for the same row.
    EXPECT_EQ(brokerage.cell(rows[0], brokerage.find("brokerageTurnover")->column).displayText(), u"-");
    test::expectTableOrderByColumn<TradeSetting, QString>(
        brokerage, rows, "brokerageTurnover", [](const TradeSetting& r) { return r.brokerageTurnover.value_or(""); });
    test::expectTableOrderByColumn<TradeSetting, QString>(
        tradeSettingsColumns(0, false), rows, "intMarginPercentage",
        [](const TradeSetting& r) { return r.intMarginPercentage.value_or(""); });
    test::expectTableOrderByColumn<TradeSetting, QString>(tradeSettingsColumns(2, false), rows, "leverageMultiplier",
                                                          [](const TradeSetting& r) { return r.leverageMultiplier; });
    // Comparing the whole list with "4" also proves that building, exporting and sorting the cells
    // above never ran the open callback.
    brokerage.cell(rows[4], brokerage.find("exchange")->column).onTap();
    EXPECT_EQ(*opened, QStringList{"4"});
    const TableColumnDescriptions<TradeSetting> equity = equityTradeSettingsColumns(0, false, std::nullopt, open);
    test::expectExportShowsTheCells(equity, rows);
    test::expectTableOrderByColumn<TradeSetting, QString>(equity, rows, "exchange",
                                                          [](const TradeSetting& r) { return r.exchange; });
    // The constant key declares the ten rows equal on this column. None of them sets an intraday
    // value, and their differing turnovers must not affect the order.
    test::expectTableOrderByColumn<TradeSetting, int>(equity, rows, "intraday", [](const TradeSetting&) { return 0; });
}

TEST(GroupPage, EachLevelFiltersOnItsOwnText) {
    // An overview row stands for an exchange, with its group names joined by " | " in groupName;
    // on level 1 the same field holds a single name.
    Group nse{.id = "1", .exchangeId = "1", .exchange = "NSE", .groupName = "NSE_X | WEEKLY"};
    Group mcx{.id = "2", .exchangeId = "2", .exchange = "MCX", .groupName = "MCX_X"};
    const QList<Group> overview{nse, mcx};
    EXPECT_EQ(GroupPage::filterGroups(overview, "weekly", 0), QList<Group>{nse});
    EXPECT_EQ(GroupPage::filterGroups(overview, "mcx", 0), QList<Group>{mcx});
    // An empty search text keeps the whole list in its order.
    EXPECT_EQ(GroupPage::filterGroups(overview, "", 0), overview);
    Group weekly{.id = "11", .exchangeId = "1", .exchange = "NSE", .groupName = "WEEKLY"};
    // The last argument is the level. On level 1 "nse" is found in the exchange but not in the
    // name "WEEKLY", so the row is filtered out.
    EXPECT_TRUE(GroupPage::filterGroups({weekly}, "nse", 1).isEmpty()) << "a group row matches on its name only";

    GroupSymbol gold{.id = "1", .symbolName = "GOLD", .symbolTitle = "Gold Mini"};
    EXPECT_EQ(GroupPage::filterSymbols({gold}, "gold"), QList<GroupSymbol>{gold});
    EXPECT_TRUE(GroupPage::filterSymbols({gold}, "mini").isEmpty()) << "the title is not searched";
}

TEST(GroupPage, ColumnsSortTextsWithoutCaseAndCountsByValueAndTheActionsReachTheirRow) {
    // The counts "10", "09" and "9" tell the sorts apart: by value the last two tie at 9 and come
    // before 10, while as text "9" would come after "10". The names do the same for case, since a
    // plain comparison puts "alpha" after "Weekly".
    const std::vector<Group> groups{
        {.id = "1", .exchange = "nse", .groupName = "Weekly", .count = "10", .updatedBy = "b", .isDefault = true},
        {.id = "2", .exchange = "MCX", .groupName = "alpha", .count = "09", .updatedBy = "A"},
        {.id = "3", .exchange = "BSE", .groupName = "Beta", .count = "9", .updatedBy = "c", .isDefault = true}};
    // Turns a pointer to a text field into a sort key in lower case. The inner lambda copies the
    // pointer, so the returned function stays valid after this call ends.
    const auto lower = [](QString Group::*field) {
        return std::function<QString(const Group&)>([field](const Group& g) { return (g.*field).toLower(); });
    };
    const TableColumnDescriptions<Group> overview = GroupPage::groupColumns(0, {});
    test::expectTableOrderByColumn<Group, QString>(overview, groups, "exchange", lower(&Group::exchange));
    test::expectTableOrderByColumn<Group, QString>(overview, groups, "groups_summary", lower(&Group::groupName));
    test::expectTableOrderByColumn<Group, int>(overview, groups, "count",
                                               [](const Group& g) { return g.count.toInt(); });
    // The three callbacks write to this list by reference, so it has to live as long as the
    // columns that hold them.
    QStringList tapped;
    const TableColumnDescriptions<Group> exchange =
        GroupPage::groupColumns(1, {.openGroup = [&](const Group& g) { tapped << "open " + g.id; },
                                    .editGroup = [&](const Group& g) { tapped << "edit " + g.id; },
                                    .confirmDelete = [&](const Group& g) { tapped << "delete " + g.id; }});
    test::expectTableOrderByColumn<Group, QString>(exchange, groups, "updatedBy", lower(&Group::updatedBy));
    test::expectTableOrderByColumn<Group, bool>(exchange, groups, "defaultGroup",
                                                [](const Group& g) { return g.isDefault; });
    EXPECT_EQ(exchange.cell(groups[1], exchange.find("defaultGroup")->column).text, u"No");
    exchange.cell(groups[0], exchange.find("groupName")->column).onTap();
    // Edit and delete share one cell, and the place of the tap within the cell's size picks
    // between them: x = 10 of 110 is edit, x = 100 is delete. Moving or resizing the two in the
    // cell may require new points here.
    const CellContent action = exchange.cell(groups[2], exchange.find("action")->column);
    action.onTapAt(QPointF(10, 5), QSizeF(110, 30));
    action.onTapAt(QPointF(100, 5), QSizeF(110, 30));
    EXPECT_EQ(tapped, (QStringList{"open 1", "edit 3", "delete 3"}));

    // A blank title falls back to the symbol name and other titles are trimmed, so the keys are
    // "gold", "silver" and "copper" and row 3 sorts first. Sorting by symbolName would put row 1
    // first instead. The lot sizes 100, 30 and 5 would keep this order as text but reverse by
    // value.
    const std::vector<GroupSymbol> symbols{{.id = "1", .symbolName = "GOLD", .symbolTitle = " ", .lotSize = 100},
                                           {.id = "2", .symbolName = "x", .symbolTitle = "silver", .lotSize = 30},
                                           {.id = "3", .symbolName = "y", .symbolTitle = "Copper ", .lotSize = 5}};
    const TableColumnDescriptions<GroupSymbol> group = GroupPage::groupSymbolColumns("G1", {});
    test::expectTableOrderByColumn<GroupSymbol, QString>(group, symbols, "symbol", [](const GroupSymbol& r) {
        return (r.symbolTitle.trimmed().isEmpty() ? r.symbolName : r.symbolTitle.trimmed()).toLower();
    });
    test::expectTableOrderByColumn<GroupSymbol, qint64>(group, symbols, "lotSize",
                                                        [](const GroupSymbol& r) { return r.lotSize; });
    EXPECT_EQ(group.cell(symbols[2], group.find("symbol")->column).text, u"Copper");
    // The group name comes from the argument given to groupSymbolColumns; the rows above set none.
    EXPECT_EQ(group.cell(symbols[0], group.find("groupName")->column).text, u"G1");
    // Number columns are centred and text columns sit at the left. Each tuple keeps its own column
    // list, so the iterators searched below belong to one container that lives through the loop.
    for (const auto& [columns, id, centred] :
         {std::tuple{overview.columns(), "count", true}, std::tuple{overview.columns(), "exchange", false},
          std::tuple{group.columns(), "lotSize", true}, std::tuple{group.columns(), "symbol", false}}) {
        const auto at = std::find_if(columns.begin(), columns.end(), [id](const auto& c) { return c.id == id; });
        ASSERT_NE(at, columns.end()) << id;
        EXPECT_EQ(at->alignment, centred ? Qt::Alignment(Qt::AlignCenter) : (Qt::AlignLeft | Qt::AlignVCenter)) << id;
    }
}

TEST(GroupDialogs, ImportTitleFileNameAndLimitRules) {
    using S = std::optional<QString>;
    // Names are trimmed and joined with " / " after the dash. A blank or absent name is left out
    // together with its separator, and with neither name the dash goes too.
    EXPECT_EQ(GroupDialogs::importTitle(S("NSE"), S(" Weekly ")),
              QStringLiteral("Import Group Data \u2014 NSE / Weekly"));
    EXPECT_EQ(GroupDialogs::importTitle(S(" "), S("Weekly")), QStringLiteral("Import Group Data \u2014 Weekly"));
    EXPECT_EQ(GroupDialogs::importTitle(std::nullopt, std::nullopt), QStringLiteral("Import Group Data"));

    struct Name {
        const char* name;
        bool csv;
    };
    // The name is trimmed and compared without case, and it must end in ".csv". Having ".csv" in
    // the middle is not enough, nor is the bare word "csv" without its dot.
    for (const Name& n : {Name{" LIMITS.CSV ", true}, Name{"a.csv", true}, Name{"limits.csv.txt", false},
                          Name{"csv", false}, Name{"", false}})
        EXPECT_EQ(GroupDialogs::isCsvFileName(QString::fromLatin1(n.name)), n.csv) << n.name;

    struct Limit {
        const char* text;
        std::optional<qint64> value;
    };
    // A limit is a whole number with optional spaces around it; zero and negatives are valid
    // values. An empty text gives nullopt, so "nothing typed" stays distinct from a typed 0.
    for (const Limit& l : {Limit{"0", 0}, Limit{" -5 ", -5}, Limit{"40", 40}, Limit{"1.5", std::nullopt},
                           Limit{"", std::nullopt}, Limit{"ten", std::nullopt}})
        EXPECT_EQ(GroupDialogs::limitOf(QString::fromLatin1(l.text)), l.value) << l.text;
}

TEST(TradeSettingsHeaders, TypedEntriesGiveThePreviewAndTheInput) {
    TradeSettingsHeaders headers;
    headers.resize(1200, 200);
    // isVisible() is false for any child of a hidden window, so without show() the search check on
    // the Leverage tab would pass whatever the tab did.
    headers.show();
    auto* cf = headers.findChild<QLineEdit*>(QStringLiteral("cfExecutedAtEdit"));
    ASSERT_NE(cf, nullptr);
    // The keys arrive one by one, as when a user types, and the field puts in the colon itself.
    QTest::keyClicks(cf, QStringLiteral("0010"));
    EXPECT_EQ(cf->text(), QStringLiteral("00:10"));
    // The entry is read as a local time 5 hours 30 minutes ahead of UTC, so 00:10 becomes 18:40 on
    // the day before; the preview shows the time without the day.
    EXPECT_EQ(headers.findChild<QLabel*>(QStringLiteral("cfExecutedAtUtcPreview"))->text(),
              QStringLiteral("UTC: 18:40:00"))
        << "wraps back over midnight";
    cf->clear();
    QTest::keyClicks(cf, QStringLiteral("091"));
    EXPECT_TRUE(headers.utcPreview().isEmpty()) << "a half-typed time has no preview";

    headers.setTab(2);
    auto* leverage = headers.findChild<QLineEdit*>(QStringLiteral("leverageEdit"));
    // A single digit is padded to two in the input, so 5 is handed on as "05".
    QTest::keyClicks(leverage, QStringLiteral("5"));
    EXPECT_EQ(headers.input().leverageText, QStringLiteral("05"));
    EXPECT_EQ(headers.input().tabIndex, 2);
    EXPECT_FALSE(headers.findChild<QWidget*>(QStringLiteral("tradeSettingsSearch"))->isVisible())
        << "the Leverage tab has no search";

    headers.setTab(0);
    // The percentage type swaps the amount field for the percentage field. isVisibleTo(&headers)
    // asks about the field's state inside the header, whether or not the header itself is on
    // screen.
    headers.setMarginTypeLabel(TradeMarginTypeLabels::percentageWise());
    EXPECT_FALSE(headers.findChild<QWidget*>(QStringLiteral("marginAmt"))->isVisibleTo(&headers));
    EXPECT_TRUE(headers.findChild<QWidget*>(QStringLiteral("marginPct"))->isVisibleTo(&headers));
    headers.setExchangeMode(false);
    EXPECT_FALSE(headers.findChild<QWidget*>(QStringLiteral("cfExecutedAt"))->isVisibleTo(&headers))
        << "symbols have no CF time";
}

// The import's open-file dialog: answers with the file the test sets.
class ScriptedPicker final : public FilePickerDialog {
public:
    std::optional<PickedFile> file;
    // Finishes without opening a dialog or waiting for the user, and ignores the filters it is
    // given. The file is copied into the answer, so the picker can be asked again; an unset file
    // comes back as a successful result with nothing chosen.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        co_return Result<std::optional<PickedFile>>(std::optional<PickedFile>(file));
    }
};

// The current toast may be the card itself or a widget that contains it, so both are tried. With
// no toast the result is an empty text, which matches none of the expected messages and fails the
// comparison.
QString tsToastOf(QWidget* window) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
    if (!card && AppToast::current(window))
        card = AppToast::current(window)->findChild<ModernToastCard*>();
    return card ? card->options().message : QString();
}

TEST(GroupDialogs, TheImportRefusesWhatItCannotSendAndSaysWhy) {
    // ready tells whether the dialog is opened with its ids, that is, from a place where the
    // import can run.
    struct Case {
        const char* label;
        std::optional<PickedFile> file;
        bool ready;
        const char* message;
    };
    // Each row passes the checks before the one it aims at. "no group" has a good name and
    // content, so the missing ids alone refuse it; "unreadable" has a good name and its ids but no
    // bytes.
    const Case cases[] = {
        {"no file", std::nullopt, true, "Choose a file first."},
        {"not a CSV", PickedFile{.name = "limits.xlsx", .bytes = QByteArray("x")}, true,
         "Only .csv files are accepted for this import."},
        // The file checks come first, then where the import runs.
        {"no group", PickedFile{.name = "limits.csv", .bytes = QByteArray("x")}, false,
         "Open a group\u2019s symbol screen to import CSV for that group."},
        {"unreadable", PickedFile{.name = "limits.csv"}, true, "Could not read the selected file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new window for each case keeps an earlier case's toast or dialog from being found by
        // the lookups below.
        auto window = test::makeWindow({1000, 700});
        ScriptedPicker picker;
        picker.file = c.file;
        const std::optional<QString> id = c.ready ? std::optional<QString>(QStringLiteral("2")) : std::nullopt;
        // No names are passed, so the title has no dash part. The dialog gets the picker by
        // pointer, so the picker must stay alive while a pick runs.
        GroupDialogs::openImport(nullptr, window.get(), &picker, id, id, std::nullopt, std::nullopt);
        auto* dialog = window->findChild<CommonDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Import Group Data"));
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_EQ(texts.filter(QStringLiteral("CSV import API runs from a group\u2019s symbol list")).size(),
                  c.ready ? 0 : 1)
            << "the hint of where the import runs, only when it cannot run here";
        auto* field = dialog->findChild<AppFilePicker*>(QStringLiteral("groupImportFile"));
        ASSERT_NE(field, nullptr);
        // The first case skips the pick to leave the field empty. The others must hold their file
        // afterwards, even the .xlsx and the one without bytes, as these are refused when Import
        // is clicked and not when the file is picked.
        if (c.file) {
            test::runTask(field->pickFile());
            ASSERT_TRUE(field->pickedFile().has_value());
        }
        auto* import = dialog->findChild<QAbstractButton*>(QStringLiteral("groupDialogImport"));
        ASSERT_NE(import, nullptr);
        QTest::mouseClick(import, Qt::LeftButton);
        // Lets queued events run before the toast is read.
        QApplication::processEvents();
        EXPECT_EQ(tsToastOf(window.get()), QString::fromUtf8(c.message));
        EXPECT_NE(window->findChild<CommonDialog*>(), nullptr) << "the dialog stays with its file";
    }
}

TEST(GroupDialogs, TheHindiInstructionLineHasAFontThatDrawsIt) {
    // The program's fonts must be registered before the families are listed, or the loop would not
    // see them.
    AppFonts::registerAll();
    const QString hindi = QStringLiteral("कृपया समूह बनाने से पहले नीचे दिए गए आवश्यक फ़ील्ड सुनिश्चित करें");
    bool drawn = false;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Devanagari)) {
        const QFontMetrics metrics{QFont(family)};
        // A single family has to cover the whole line; two fonts that each draw half do not count.
        // Vowel signs and other combining marks are separate characters here and are checked too,
        // while spaces are skipped. With no Devanagari family the loop never runs and drawn stays
        // false.
        drawn =
            drawn || std::all_of(hindi.begin(), hindi.end(), [&](QChar c) { return c == u' ' || metrics.inFont(c); });
    }
    EXPECT_TRUE(drawn) << "no font of the program draws Devanagari";
}

} // namespace
} // namespace brakenvale::trade_settings
