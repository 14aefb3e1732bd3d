/*
 * Drives the external settings page in a window with mouse clicks and keys, over a repository that
 * answers from memory and notes what is saved. An action goes from the widgets through the bloc to
 * that repository, and the result is read back from the record count, the ticks, the toasts and
 * the chips. Results may arrive through the event loop, so the tests wait for what the page shows.
 * A typed search is held in the fixture's `fire` until the test calls it, so no real delay is
 * involved. The screen tests call open() before any other helper, and chooseExchange() before they
 * need trade rows.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/operations/presentation/desktop/external_setting_page.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::waitUntil;

ExternalSettingBulkOrder esRow(const char* symbol, int symbolId) {
    ExternalSettingBulkOrder row;
    row.symbolId = QString::number(symbolId);
    // Symbol 11 gets the id "11_1", the form in which ticks and saves are checked below.
    row.id = row.symbolId + QStringLiteral("_1");
    row.exchange = QStringLiteral("NSE");
    row.symbol = QLatin1String(symbol);
    row.tradeSlLimit = 2;
    return row;
}

// Answers every call at once with what the test set, and keeps what was saved.
class ScreenExternalSettings final : public ExternalSettingRepository {
public:
    QList<ExternalSettingBulkOrder> rows;
    QList<SpotIndexEntry> entries;
    QList<std::pair<QStringList, double>> tradeSaves;
    QList<QList<qint64>> spotSaves;
    bool failSpotSave = false;

    QCoro::Task<Result<ExternalSettingLoadResult>> loadExternalSettingData(QString exchangeId, int page) override {
        ExternalSettingLoadResult result;
        result.exchangeOptions = {{QStringLiteral("1"), QStringLiteral("NSE")}};
        result.page = page;
        // A blank exchange id, spaces included, brings the exchange options and the spot entries
        // but no trade rows; the page therefore opens at "RECORD : 0" and reaches 6 only through
        // chooseExchange.
        if (!exchangeId.trimmed().isEmpty())
            result.data.bulkOrders = rows;
        result.data.spotIndexEntries = entries;
        co_return result;
    }
    QCoro::Task<Result<ExternalSettingVpn>> putVpnRestriction(bool client, bool master) override {
        // The values go in with master first, the reverse of the parameters; both are bool, so a
        // mix-up would still compile.
        co_return ExternalSettingVpn{master, client};
    }
    QCoro::Task<Result<QList<SpotIndexEntry>>> putSpotIndexSelection(QList<qint64> symbolIds) override {
        // Noted before the failure is returned, so `spotSaves` counts refused saves too. A refused
        // save leaves `entries` as they were.
        spotSaves.append(symbolIds);
        if (failSpotSave)
            co_return Failure(ServerFailure(QStringLiteral("Exception: Spot index update failed.")));
        QList<SpotIndexEntry> saved;
        // The stored order is kept, not that of the ids, and an id with no entry is ignored. With
        // entries 4 and 1 and ids [4], only 4 is left, and later loads give just that.
        for (const SpotIndexEntry& entry : std::as_const(entries))
            if (symbolIds.contains(entry.symbolId))
                saved.append(entry);
        entries = saved;
        co_return saved;
    }
    QCoro::Task<Result<QStringList>> getSpotIndexExchanges() override { co_return QStringList{"NSE"}; }
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSpotIndexSymbols(QString) override {
        co_return QList<SymbolFilterOption>{};
    }
    QCoro::Task<Result<Unit>> putTradeLimitRows(QList<ExternalSettingBulkOrder> saved, double percentage) override {
        // Only the ids and the percentage are kept; `rows` stay unchanged, so a load after the
        // save gives the old limits again.
        QStringList ids;
        for (const ExternalSettingBulkOrder& row : saved)
            ids.append(row.id);
        tradeSaves.append({ids, percentage});
        co_return Unit{};
    }
};

// The debounce timer, fired by the test.
class HandDebounceTimer final : public DebounceTimer {
public:
    explicit HandDebounceTimer(std::function<void()>* fire) : m_fire(fire) {}
    // A new start replaces the pending search, so the last one typed is the one that runs. An
    // empty `fire` means that none was started since the last stop.
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        EXPECT_EQ(delay, std::chrono::milliseconds(400));
        *m_fire = std::move(fire);
    }
    void stop() override { *m_fire = nullptr; }

private:
    std::function<void()>* m_fire;
};

// The current toast may be the card itself or a widget that holds it. Without a toast the text is
// empty, so the function can be polled before one appears.
QString esToastOf(QWidget* window) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
    if (!card && AppToast::current(window))
        card = AppToast::current(window)->findChild<ModernToastCard*>();
    return card ? card->options().message : QString();
}

// Gives null when no open dialog has a save button, so it serves both to wait for the confirmation
// and to check that none was asked for.
QAbstractButton* esConfirmYes(QWidget* window) {
    for (CommonDialog* dialog : CommonDialog::openDialogs(window))
        if (auto* yes = dialog->findChild<QAbstractButton*>(QStringLiteral("dialog_save")))
            return yes;
    return nullptr;
}

class ExternalSettingScreens : public ::testing::Test {
protected:
    void SetUp() override {
        window = test::makeWindow();
        repository = std::make_shared<ScreenExternalSettings>();
        repository->rows = {esRow("ALPHA", 11), esRow("BETA", 12), esRow("ALPINE", 13),
                            esRow("GAMMA", 14), esRow("ALTO", 15), esRow("DELTA", 16)};
    }

    ExternalSettingPage* open() {
        bloc = std::make_shared<ExternalSettingBloc>(repository);
        page = new ExternalSettingPage(bloc, nullptr, std::make_unique<HandDebounceTimer>(&fire), window.get());
        page->resize(1200, 700);
        page->show();
        bloc->add(LoadExternalSettingDataEvent{QString(), 1});
        return page;
    }
    QLabel* count() const { return page->findChild<QLabel*>(QStringLiteral("externalSettingRecordCount")); }
    QLineEdit* field(const char* name) const { return page->findChild<QLineEdit*>(QLatin1String(name)); }
    // Goes straight to the bloc and not through the dropdown. The 6 is the number of rows given in
    // SetUp, so the two must change together.
    void chooseExchange() {
        bloc->add(LoadExternalSettingDataEvent{QStringLiteral("1"), 1});
        ASSERT_TRUE(waitUntil([&] { return count()->text() == u"RECORD : 6"; })) << count()->text().toStdString();
    }
    // `displayRow` counts the rows as shown, after the search. The click aims at column 2, away
    // from the box in column 0, and goes to the viewport because visualRect is in its coordinates.
    void clickRow(int displayRow) {
        QTableView& view = page->table()->view();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(page->table()->model().index(displayRow, 2)).center());
    }
    void tapHeaderBox() {
        ViewTableHeader& header = page->table()->header();
        // The box has to lie 20 pixels from the header's left edge; moving it in the layout would
        // make this press miss.
        const QPoint at(20, header.height() / 2);
        QTest::mouseClick(&header, Qt::LeftButton, {}, at);
    }
    void confirm() {
        ASSERT_TRUE(waitUntil([&] { return esConfirmYes(window.get()) != nullptr; }));
        QTest::mouseClick(esConfirmYes(window.get()), Qt::LeftButton);
    }

    std::function<void()> fire; // before the window: the page's timer clears it as the page goes
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ScreenExternalSettings> repository;
    std::shared_ptr<ExternalSettingBloc> bloc;
    ExternalSettingPage* page = nullptr;
};

TEST(ExternalSettingInput, ThePercentageKeepsTwoDecimalsAndShowsAFraction) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Reading stops at the first character that does not fit: "1.2.3" keeps "1.2", and "-3" keeps
    // nothing instead of 3. A third decimal is cut off, not rounded, and the last case shows that
    // digits outside ASCII are refused.
    for (const Case c : {Case{"12.345", "12.34"}, Case{"12.3", "12.3"}, Case{".", "."}, Case{"1.2.3", "1.2"},
                         Case{"abc", ""}, Case{"7a", "7"}, Case{"-3", ""}, Case{"\u0967\u0968", ""}})
        EXPECT_EQ(tradeSlLimitInput(QString::fromUtf8(c.typed)), QLatin1String(c.kept)) << c.typed;
    // A whole number gets one decimal, while other values keep the decimals they have.
    EXPECT_EQ(tradeSlLimitText(2), u"2.0");
    EXPECT_EQ(tradeSlLimitText(2.5), u"2.5");
    EXPECT_EQ(tradeSlLimitText(12.34), u"12.34");
    EXPECT_EQ(tradeSlLimitText(0), u"0.0");
}

TEST_F(ExternalSettingScreens, OpensWithoutAnExchangeAndSearchesAfterTwoCharactersAndTheDelay) {
    open();
    ASSERT_TRUE(waitUntil([&] { return count()->isVisible(); }));
    EXPECT_EQ(page->activeTab(), 0);
    EXPECT_EQ(count()->text(), u"RECORD : 0");
    EXPECT_EQ(page->table()->model().rowCount(), 0);
    // With no exchange chosen the list reads none, and its field does not claim "All".
    auto* exchange = page->findChild<AppDropdown*>(QStringLiteral("externalSettingExchange"));
    ASSERT_NE(exchange, nullptr);
    const auto fieldReads = [exchange] {
        return exchange->stackedLabelShown() && !exchange->somethingChosen() ? QStringLiteral("All")
                                                                             : exchange->displayText();
    };
    EXPECT_EQ(fieldReads(), u"Exchange");

    chooseExchange();
    EXPECT_EQ(fieldReads(), u"NSE");
    QLineEdit* search = field("externalSettingSearch");
    QTest::keyClicks(search, QStringLiteral("a"));
    EXPECT_FALSE(fire) << "one character searches nothing";
    // The capital is folded, as the search text becomes "al". It is found in ALPHA, ALPINE and
    // ALTO, hence 3 of the 6 records once the timer fires.
    QTest::keyClicks(search, QStringLiteral("L"));
    EXPECT_EQ(count()->text(), u"RECORD : 6") << "nothing filters before the pause";
    ASSERT_TRUE(fire);
    fire();
    EXPECT_EQ(page->searchText(), u"al");
    EXPECT_EQ(count()->text(), u"RECORD : 3");
    search->clear();
    EXPECT_EQ(count()->text(), u"RECORD : 6") << "an emptied box shows every row at once";

    // The arrow keys tick the row they reach, as a tap does.
    QTest::keyClick(page->table(), Qt::Key_Down);
    QTest::keyClick(page->table(), Qt::Key_Down);
    EXPECT_EQ(page->selectedIds(), (QStringList{"11_1", "12_1"}));
    // Down twice reached rows 0 and 1 and ticked both. Up returns to row 0, which is already
    // ticked, so the tick is taken off and only 12_1 remains.
    QTest::keyClick(page->table(), Qt::Key_Up);
    EXPECT_EQ(page->selectedIds(), (QStringList{"12_1"}));
}

TEST_F(ExternalSettingScreens, TheHeaderBoxUnderASearchTicksTheRowsShownAndTheSaveSendsOnlyThose) {
    open();
    chooseExchange();
    QTest::keyClicks(field("externalSettingSearch"), QStringLiteral("al"));
    ASSERT_TRUE(fire);
    fire();
    ASSERT_EQ(page->shownRows().size(), 3);
    clickRow(0); // a row ticked before the header box is pressed
    tapHeaderBox();
    // The first row was ticked already and must stay so: with only some rows ticked, the header
    // box ticks the rest and does not flip each one. BETA, GAMMA and DELTA are hidden by the
    // search and stay out.
    EXPECT_EQ(page->selectedIds(), (QStringList{"11_1", "13_1", "15_1"}));
    // Every row's box shows the tick at once, not only after the save.
    EXPECT_TRUE(waitUntil([&] {
        for (int row = 0; row < 3; ++row)
            if (page->table()->model().cellAt(row, 0).text != u"Selected")
                return false;
        return true;
    })) << "the rows' boxes stay empty";

    QLineEdit* percent = field("externalSettingPercentage");
    QTest::keyClicks(percent, QStringLiteral("12.345"));
    EXPECT_EQ(percent->text(), u"12.34");
    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("externalSettingTradeUpdate")), Qt::LeftButton);
    confirm();
    ASSERT_TRUE(waitUntil([&] { return esToastOf(window.get()) == u"Trade SL/Limit saved."; }))
        << esToastOf(window.get()).toStdString();
    ASSERT_EQ(repository->tradeSaves.size(), 1);
    EXPECT_EQ(repository->tradeSaves[0].first, (QStringList{"11_1", "13_1", "15_1"}));
    EXPECT_DOUBLE_EQ(repository->tradeSaves[0].second, 12.34);
    EXPECT_EQ(percent->text(), u"12.34") << "the box keeps its value after the save";

    tapHeaderBox();
    EXPECT_TRUE(page->selectedIds().isEmpty()) << "the ticked header unticks every row";

    // A click on a row's own box ticks it, and the box shows it.
    QTableView& view = page->table()->view();
    // The search is still on, so row 1 as shown is ALPINE with id 13_1, not BETA. Column 0 is the
    // box itself, unlike the column clickRow uses.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(page->table()->model().index(1, 0)).center());
    EXPECT_EQ(page->selectedIds(), QStringList{"13_1"});
    EXPECT_TRUE(waitUntil([&] { return page->table()->model().cellAt(1, 0).text == u"Selected"; }));
    EXPECT_TRUE(page->table()->model().cellAt(0, 0).text.isEmpty());
}

// A lone point, or a share above the whole price, is no stop-loss cap.
TEST_F(ExternalSettingScreens, UpdateWarnsOfNoRowsAndOfAPercentageThatIsNoCapAndSendsNothing) {
    open();
    chooseExchange();
    auto* update = page->findChild<QAbstractButton*>(QStringLiteral("externalSettingTradeUpdate"));
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return esToastOf(window.get()) == u"Select at least one row to update"; }));
    clickRow(1);
    // A lone point is let through as it is typed, so it must be caught at Update; 100.01 is just
    // over the top of the range. The row ticked above keeps the warning about rows from coming
    // first.
    for (const QString& typed : {QStringLiteral("."), QStringLiteral("250"), QStringLiteral("100.01")}) {
        field("externalSettingPercentage")->clear();
        QTest::keyClicks(field("externalSettingPercentage"), typed);
        QTest::mouseClick(update, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return esToastOf(window.get()) == u"Enter a valid SL cap value"; }))
            << typed.toStdString();
        EXPECT_FALSE(esConfirmYes(window.get())) << typed.toStdString();
    }
    EXPECT_TRUE(repository->tradeSaves.isEmpty());
}

TEST_F(ExternalSettingScreens, AnotherTabEmptiesTheSearchAndTheTicksButKeepsThePercentage) {
    open();
    chooseExchange();
    QTest::keyClicks(field("externalSettingSearch"), QStringLiteral("al"));
    fire();
    clickRow(0);
    QTest::keyClicks(field("externalSettingPercentage"), QStringLiteral("3"));
    auto* tabs = page->findChild<AppTabBar*>(QStringLiteral("externalSettingTabs"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center().toPoint());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center().toPoint());
    EXPECT_EQ(page->activeTab(), 0);
    EXPECT_TRUE(page->selectedIds().isEmpty());
    EXPECT_TRUE(field("externalSettingSearch")->text().isEmpty());
    // All 6 rows are shown again without choosing the exchange a second time; leaving the tab
    // drops the filter and the ticks, not the loaded rows.
    EXPECT_EQ(count()->text(), u"RECORD : 6");
    EXPECT_EQ(field("externalSettingPercentage")->text(), u"3");
}

TEST_F(ExternalSettingScreens, AChipGoesAtOnceAndComesBackWhenTheSaveFails) {
    SpotIndexEntry nifty;
    nifty.symbolId = 4;
    nifty.symbol = QStringLiteral("NIFTY");
    nifty.exchangeName = QStringLiteral("NSE");
    SpotIndexEntry gold = nifty;
    gold.symbolId = 1;
    gold.symbol = QStringLiteral("GOLD");
    gold.exchangeName = QStringLiteral("MCX");
    // Set before open(), because the chips come from the first load, which brings them even
    // without an exchange.
    repository->entries = {nifty, gold};
    open();
    auto* tabs = page->findChild<AppTabBar*>(QStringLiteral("externalSettingTabs"));
    ASSERT_TRUE(waitUntil([&] { return tabs->isVisible(); }));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center().toPoint());
    // Looks the button up afresh at each call, since a chip may be gone or rebuilt after a save
    // and a kept pointer could dangle. The label is the exchange and then the symbol.
    const auto removeButton = [&](const QString& label) -> QToolButton* {
        for (auto* button : page->findChildren<QToolButton*>(QStringLiteral("spotIndexChipRemove")))
            if (button->accessibleName() == u"Remove " + label && button->isVisible())
                return button;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return removeButton(QStringLiteral("MCX GOLD")) != nullptr; }));

    repository->failSpotSave = true;
    QTest::mouseClick(removeButton(QStringLiteral("MCX GOLD")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return esToastOf(window.get()) == u"Exception: Spot index update failed."; }));
    ASSERT_EQ(repository->spotSaves.size(), 1);
    // The save carries the ids that remain, not the one removed: taking GOLD (1) out of 4 and 1
    // sends [4].
    EXPECT_EQ(repository->spotSaves[0], (QList<qint64>{4}));
    EXPECT_TRUE(waitUntil([&] { return removeButton(QStringLiteral("MCX GOLD")) != nullptr; })) << "put back";

    repository->failSpotSave = false;
    QTest::mouseClick(removeButton(QStringLiteral("MCX GOLD")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return esToastOf(window.get()) == u"Symbol removed from Spot Index."; }));
    EXPECT_TRUE(waitUntil([&] { return removeButton(QStringLiteral("MCX GOLD")) == nullptr; }));
    EXPECT_NE(removeButton(QStringLiteral("NSE NIFTY")), nullptr);
}

} // namespace
} // namespace brakenvale::operations
