// The wizard's equity and client broker steps over a real state holder with the trading
// handlers, on small fixtures, driven by clicks and typing.
#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_columns.h"
#include "features/user_wizard/presentation/desktop/user_form_client_broker_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_equity_step_columns.h"
#include "features/user_wizard/presentation/desktop/user_form_equity_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_clicks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace brakenvale {
namespace {

using test::waitUntil;

// An exchange-wide row: the symbol fields keep their defaults, and the row's own id is derived
// from the exchange's, so id 1 gives "t1" with exchangeId 1.
TradeSetting exchangeSetting(int id, const char* name, const char* market, const char* type) {
    TradeSetting setting;
    setting.id = QStringLiteral("t%1").arg(id);
    setting.exchangeId = id;
    setting.exchange = QLatin1String(name);
    setting.marketKind = QLatin1String(market);
    setting.brokerageType = QLatin1String(type);
    return setting;
}

// Starts from the exchange row and overwrites its id, so symbol 501 of exchange 1 becomes "s501"
// while exchangeId stays 1. The market and the brokerage type are fixed to equity and turnover; a
// caller that needs futures changes marketKind afterwards, as the MCX symbols do.
TradeSetting symbolSetting(int exchangeId, const char* exchange, int symbolId, const char* symbol) {
    TradeSetting setting = exchangeSetting(exchangeId, exchange, "EQUITY", "TURNOVER");
    setting.id = QStringLiteral("s%1").arg(symbolId);
    setting.symbolId = symbolId;
    setting.symbol = QLatin1String(symbol);
    return setting;
}

// Gives the exchange a single nested entry named after it: "1" and "NSE" produce {"1g", "NSE_X",
// true}.
ExchangeAllowItem allowItem(const char* id, const char* name) {
    return ExchangeAllowItem{
        QLatin1String(id),
        QLatin1String(name),
        {{QLatin1String(id) + QStringLiteral("g"), QLatin1String(name) + QStringLiteral("_X"), true}},
        QString()};
}

// A new client on `title` whose allowed exchanges and trade settings are given.
UserFormState clientAt(const QString& title, const QList<ExchangeAllowItem>& allowed,
                       const QList<TradeSetting>& settings) {
    UserFormState state;
    state.userType = QStringLiteral("Client");
    state.stepTitles = UserFormState::getStepTitles(state.userType);
    state.totalSteps = int(state.stepTitles.size());
    // The step is found by its title, so `title` must match one of the "Client" titles exactly;
    // indexOf answers -1 for any other text and the state would stand on no step.
    state.currentStep = int(state.stepTitles.indexOf(title));
    state.draftId = QStringLiteral("d1");
    state.exchangeAllowItems = allowed;
    // The same exchanges are written as offered, as confirmed and, by name, as selected. The three
    // agree, so the state looks as if the choice had been made and confirmed on an earlier step.
    state.confirmedAllowedExchanges = allowed;
    for (const ExchangeAllowItem& item : allowed)
        state.selectedExchanges.insert(item.exchangeName);
    state.brokerageTradeSettings = settings;
    return state;
}

// The fixtures' symbols, as the server would answer a symbol read.
QList<TradeSetting> fixtureSymbols(int exchangeId) {
    // Exchanges 1 and 2 alone have symbols; another id, such as 7 for COMEX, gets an empty list
    // rather than a failure. RELIANCE carries its own intraday amount of 50 and TCS none, which
    // lets the equity test tell a symbol's own floor from an inherited one.
    if (exchangeId == 1) {
        TradeSetting reliance = symbolSetting(1, "NSE", 501, "RELIANCE");
        reliance.intradayBrokerageTurnover = QStringLiteral("50");
        return {reliance, symbolSetting(1, "NSE", 502, "TCS")};
    }
    if (exchangeId == 2) {
        TradeSetting gold = symbolSetting(2, "MCX", 601, "GOLD");
        gold.marketKind = QStringLiteral("FUTURES");
        TradeSetting silver = symbolSetting(2, "MCX", 602, "SILVER");
        silver.marketKind = QStringLiteral("FUTURES");
        return {gold, silver};
    }
    return {};
}

// A test calls holderFor first and showStep second, because showStep builds its view on the holder
// in `bloc`. After that the test drives the widgets with clicks and keys and waits for the outcome
// in either the state or the view, since a change may arrive only after events have run.
class UserFormEquityBrokerStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1300, 900);
        (new ThemeController(false))->attachTo(&window);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // The view goes before the holder it was built on. Left to the members' own destruction,
        // `bloc` would be freed first and the window would delete its child view afterwards, with
        // the holder already gone.
        delete step;
        bloc.reset();
    }
    // A holder with the trading handlers over `start`; the symbol reads answer from the fixtures.
    UserFormBloc& holderFor(UserFormState start) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(std::move(start));
        UserFormServices services;
        services.restoredState = slot;
        // Two of the three brokers share the label "Beta" under the ids 8 and 9, so a lookup by
        // label has a duplicate to resolve. The lambda captures nothing, so the coroutine depends
        // on no closure that has to outlive it.
        services.getBrokers = [](QString) -> QCoro::Task<Result<QList<UserFormBrokerOption>>> {
            co_return QList<UserFormBrokerOption>{{QStringLiteral("7"), QStringLiteral("Alpha Broking")},
                                                  {QStringLiteral("8"), QStringLiteral("Beta")},
                                                  {QStringLiteral("9"), QStringLiteral("Beta")}};
        };
        UserFormTradingServices trading;
        // Answers without suspending and ignores the second argument, so a symbol read cannot be
        // cancelled or fail in these tests.
        trading.getAllTradeSettingsSymbols = [](int exchangeId,
                                                std::function<bool()>) -> QCoro::Task<Result<QList<TradeSetting>>> {
            co_return fixtureSymbols(exchangeId);
        };
        // Assigning here destroys the holder of an earlier call. A view still standing on that one
        // has to be deleted before holderFor is called again.
        bloc = std::make_unique<UserFormBloc>(std::move(services),
                                              std::make_shared<UserFormTradingSteps>(std::move(trading)));
        return *bloc;
    }
    template <class View>
    View* showStep(const char* title) {
        // One step is shown at a time. The new view is a child of the window and is created by
        // title, so the cast at the end yields null when the title leads to another view class
        // than `View`; callers check for that before using it.
        delete step;
        step = createUserFormStepView(QLatin1String(title), *bloc, &window);
        step->resize(1250, 820);
        step->show();
        QTest::qWait(50); // the first-frame events have run
        return qobject_cast<View*>(step);
    }
    template <class View>
    static CustomInputField* field(View* view, const QString& row, const QString& column) {
        // The editor of a cell may not be placed yet when a test asks for it, so the lookup is
        // repeated. A missing editor and one of another class both count as not found, and the
        // result is null once the wait runs out.
        CustomInputField* found = nullptr;
        waitUntil([&] {
            found = qobject_cast<CustomInputField*>(view->cellEditor(row, column));
            return found != nullptr;
        });
        return found;
    }
    // A fee field of the broker step's row (the lot's with `lot`), once placed.
    static CustomInputField* feeField(ClientBrokerSettingStepView* view, const QString& row, bool lot) {
        CustomInputField* found = nullptr;
        // Null here means that the field did not appear within the wait. To check that a row has
        // no such field, the tests ask the view directly instead, which answers at once.
        waitUntil([&] {
            found = view->feeField(row, lot);
            return found != nullptr;
        });
        return found;
    }
    template <class View>
    static void tick(View* view, const QString& row) {
        // Sends one click without looking at the box's present value. The assertion inside leaves
        // only this helper when it fails, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        AppCheckbox* box = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            box = qobject_cast<AppCheckbox*>(view->cellEditor(row, QStringLiteral("checkbox")));
            return box != nullptr;
        }));
        QTest::mouseClick(box, Qt::LeftButton);
    }
    // True when every listed row's placed tick box shows ticked.
    template <class View>
    static bool allPlacedTicked(View* view) {
        const QStringList rows = view->listedRows();
        // The empty list is ruled out first because all_of is true over nothing. A row whose box
        // is not placed yet makes the answer false, so callers wait on this rather than ask once.
        return !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [view](const QString& row) {
            auto* box = qobject_cast<AppCheckbox*>(view->cellEditor(row, QStringLiteral("checkbox")));
            return box && box->value();
        });
    }
    // Uses real key presses because QLineEdit does not emit textEdited for setText, so a handler
    // of typed edits would miss it. The backspace clears the selected text before typing starts;
    // with an empty `text` the field is simply left blank.
    static void retype(CustomInputField* field, const QString& text) {
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }
    const UserFormState& state() const { return bloc->state(); }
    // No error and an empty error text look alike here. Checks that need to tell them apart read
    // state().error itself.
    QString error() const { return state().error.value_or(QString()); }

    QWidget window;
    std::unique_ptr<UserFormBloc> bloc;
    // QPointer turns null once the widget is deleted, so deleting `step` in a test and again in
    // showStep or TearDown does no harm.
    QPointer<QWidget> step;
};

// NSE has its own amounts of 30 intraday and 10 carry forward, and the parent's are 40 and 20. The
// larger of each pair is the parent's, so the floors are 40 and 20. MCX is allowed too but trades
// futures, so the equity step has a row to leave out. The parent's limits are keyed by the
// exchange id as text.
UserFormState equityClient() {
    TradeSetting nse = exchangeSetting(1, "NSE", "EQUITY", "TURNOVER");
    nse.intradayBrokerageTurnover = QStringLiteral("30");
    nse.cfBrokerageTurnover = QStringLiteral("10");
    UserFormState state = clientAt(QStringLiteral("Equity Setting"), {allowItem("1", "NSE"), allowItem("2", "MCX")},
                                   {nse, exchangeSetting(2, "MCX", "FUTURES", "LOT")});
    UserDetailsBrokerageSettingConstraint parent;
    parent.exchangeId = 1;
    parent.intradayPerCr = 40;
    parent.carryForwardPerCr = 20;
    state.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parent);
    return state;
}

// One long scenario in which later parts build on earlier ones: the 45 typed into the NSE cell
// reappears in the applied values, as the placeholder of its symbols and after the mark is
// removed. Changing an amount near the top therefore means following it down to the end.
TEST_F(UserFormEquityBrokerStepsTest, EquityRowsShowFloorsAndParentLimitsAndApplyChecksEveryTickedRow) {
    holderFor(equityClient());
    auto* view = showStep<EquitySettingStepView>("Equity Setting");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->listedRows() == QStringList{"NSE"}; }));
    EXPECT_EQ(view->recordCountText(), QStringLiteral("RECORD : 1"));
    EXPECT_TRUE(view->hintText().startsWith(QStringLiteral("Select exchanges and Apply.")));
    EXPECT_FALSE(view->bulkShown());
    EXPECT_EQ(view->parentHint(QStringLiteral("NSE")), QStringLiteral("Parent Intraday: 40 | Parent CF: 20"));

    // Each brokerage floor is the larger of the exchange's and the parent's; the cell says it.
    CustomInputField* intraday = field(view, QStringLiteral("NSE"), QStringLiteral("intraday_per_cr"));
    ASSERT_TRUE(intraday);
    EXPECT_EQ(intraday->objectName(), QStringLiteral("eq_ex_NSE_intraday_per_cr"));
    EXPECT_EQ(intraday->lineEdit()->placeholderText(), QStringLiteral("40"));
    EXPECT_EQ(field(view, QStringLiteral("NSE"), QStringLiteral("carry_forward_per_cr"))->lineEdit()->placeholderText(),
              QStringLiteral("20"));
    // 35 is above the exchange's own 30 and below the parent's 40, so the error shows that the
    // larger of the two counts. The typed text reaches the state all the same; the error marks the
    // cell without holding the value back.
    QTest::keyClicks(intraday->lineEdit(), QStringLiteral("35"));
    ASSERT_TRUE(waitUntil([&] { return state().equityExchangeData.value("NSE").intradayPerCr == u"35"; }));
    EXPECT_TRUE(intraday->options().hasError) << "below the parent's 40";
    retype(intraday, QStringLiteral("45"));
    ASSERT_TRUE(waitUntil([&] { return !intraday->options().hasError; }));
    CustomInputField* day = field(view, QStringLiteral("NSE"), QStringLiteral("interest_start_day"));
    QTest::keyClicks(day->lineEdit(), QStringLiteral("0"));
    ASSERT_TRUE(waitUntil([&] { return day->options().hasError; })) << "a start day below 1";
    // Blanked again because the row is applied further down, where the expected values have an
    // empty last entry.
    retype(day, QString());

    // "Apply" with nothing ticked says so and keeps the page.
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return error() == QStringLiteral("Please select at least one row to apply."); }));
    bloc->add(ClearUserFormErrorEvent{});

    // A blank brokerage of an exchange row applies the floor its box shows; the bulk fields
    // empty whatever the outcome.
    ASSERT_NO_FATAL_FAILURE(tick(view, QStringLiteral("NSE")));
    ASSERT_TRUE(waitUntil([&] { return view->bulkShown(); }));
    EXPECT_TRUE(view->hintText().isEmpty());
    QTest::keyClicks(view->bulkField(QStringLiteral("interest_pct_per_annum"))->lineEdit(), QStringLiteral("2"));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->appliedShown(QStringLiteral("NSE")); })) << error().toStdString();
    // 45 was typed into the cell, 20 is the carry-forward floor put in for the blank cell, and 2
    // came from the bulk field. The last value was blank in both places and stays blank.
    EXPECT_EQ(state().equityExchangeData.value("NSE"),
              (EquitySettingValues{QStringLiteral("45"), QStringLiteral("20"), QStringLiteral("2"), QString()}));
    EXPECT_TRUE(view->bulkField(QStringLiteral("interest_pct_per_annum"))->lineEdit()->text().isEmpty());
    // An amount below the floor is refused and changes nothing.
    ASSERT_NO_FATAL_FAILURE(tick(view, QStringLiteral("NSE")));
    ASSERT_TRUE(waitUntil([&] { return view->bulkShown(); }));
    // The row already holds a valid 20, but the bulk amount takes its place when applied, so it is
    // the 15 that is measured against the floor of 20.
    QTest::keyClicks(view->bulkField(QStringLiteral("carry_forward_per_cr"))->lineEdit(), QStringLiteral("15"));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("NSE: Carry forward Cannot be less than 20"));
    EXPECT_EQ(state().equityExchangeData.value("NSE").carryForwardPerCr, QStringLiteral("20"))
        << "a refused apply changes nothing";
    bloc->add(ClearUserFormErrorEvent{});
    // The refused apply left NSE ticked, so no new tick is needed. It also emptied the bulk
    // fields, so both amounts are typed again; had the 15 remained, these keys would have made it
    // "1525".
    QTest::keyClicks(view->bulkField(QStringLiteral("carry_forward_per_cr"))->lineEdit(), QStringLiteral("25"));
    QTest::keyClicks(view->bulkField(QStringLiteral("interest_pct_per_annum"))->lineEdit(), QStringLiteral("2"));
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state().equityExchangeData.value("NSE").carryForwardPerCr == u"25"; }))
        << error().toStdString();
    EXPECT_EQ(state().equityExchangeData.value("NSE"),
              (EquitySettingValues{QStringLiteral("45"), QStringLiteral("25"), QStringLiteral("2"), QString()}));
    // A successful apply unticks its rows, and the bulk fields are hidden again because nothing is
    // ticked.
    EXPECT_TRUE(state().selectedEquityExchanges.isEmpty());
    EXPECT_FALSE(view->bulkShown());

    // The symbol list, opened by a click on the exchange's name: an empty cell shows what it
    // inherits, and a symbol never goes below its exchange row or its own floor.
    ASSERT_NO_FATAL_FAILURE(test::clickDrawn(*view->table(), QStringLiteral("NSE"), QStringLiteral("exchange")));
    ASSERT_TRUE(waitUntil([&] { return view->listedRows() == QStringList{"501", "502"}; }));
    EXPECT_TRUE(view->detailBack()->isVisible());
    EXPECT_EQ(view->detailBack()->text(), QStringLiteral("\u2190  Equity Settings (NSE)"));
    EXPECT_TRUE(view->hintText().startsWith(QStringLiteral("Select symbols and Apply.")));
    CustomInputField* tcsIntraday = field(view, QStringLiteral("502"), QStringLiteral("intraday_per_cr"));
    ASSERT_TRUE(tcsIntraday);
    EXPECT_EQ(tcsIntraday->objectName(), QStringLiteral("eq_sym_NSE_502_intraday_per_cr"));
    // TCS has no amount of its own, so its blank cell shows the 45 now held by the NSE row, not
    // the 40 that was that row's floor.
    EXPECT_EQ(tcsIntraday->lineEdit()->placeholderText(), QStringLiteral("45"));
    CustomInputField* relianceIntraday = field(view, QStringLiteral("501"), QStringLiteral("intraday_per_cr"));
    // 48 clears the exchange row's 45 but not RELIANCE's own 50, so the error can come only from
    // the symbol's own floor.
    QTest::keyClicks(relianceIntraday->lineEdit(), QStringLiteral("48"));
    ASSERT_TRUE(waitUntil([&] { return relianceIntraday->options().hasError; })) << "the symbol's own 50";
    // A symbol row may stay blank; ticking both and applying marks both.
    retype(relianceIntraday, QString());
    ASSERT_TRUE(waitUntil([&] { return state().equitySymbolData.value("NSE").isEmpty(); }))
        << "a symbol entry emptied again goes";
    view->tapHeaderTick();
    // The state is checked before the boxes because they follow it: the header tick changes the
    // selection first, and the placed boxes are redrawn from it afterwards.
    ASSERT_TRUE(waitUntil([&] { return state().selectedEquitySymbols.size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return allPlacedTicked(view); })) << "the placed tick boxes follow the state";
    view->apply();
    ASSERT_TRUE(waitUntil([&] { return view->appliedShown(QStringLiteral("501")); })) << error().toStdString();
    EXPECT_TRUE(view->appliedShown(QStringLiteral("502")));
    view->tapApplied(QStringLiteral("502"));
    ASSERT_TRUE(waitUntil([&] { return !view->appliedShown(QStringLiteral("502")); }));
    QTest::mouseClick(view->detailBack(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->listedRows() == QStringList{"NSE"}; }));
    EXPECT_TRUE(state().selectedEquitySymbols.isEmpty());

    // Removing the mark keeps the values; a search hiding every row says "Nothing to show yet".
    view->tapApplied(QStringLiteral("NSE"));
    ASSERT_TRUE(waitUntil([&] { return !view->appliedShown(QStringLiteral("NSE")); }));
    EXPECT_EQ(state().equityExchangeData.value("NSE").intradayPerCr, QStringLiteral("45"));
    // No exchange name contains "zz". The checks below follow the typing without a wait, so the
    // filter has to act during the key presses themselves.
    QTest::keyClicks(view->searchField()->lineEdit(), QStringLiteral("zz"));
    EXPECT_EQ(view->emptyMessage(), QStringLiteral("Nothing to show yet"));
    EXPECT_EQ(view->recordCountText(), QStringLiteral("RECORD : 0"));
}

// The only allowed exchange trades futures, so there is nothing to list from the start. That case
// has its own message, which tells the user how to go on, unlike the short text for a search that
// matches nothing.
TEST_F(UserFormEquityBrokerStepsTest, EquityWithoutAnAllowedEquityExchangeSaysSo) {
    holderFor(clientAt(QStringLiteral("Equity Setting"), {allowItem("2", "MCX")},
                       {exchangeSetting(2, "MCX", "FUTURES", "LOT")}));
    auto* view = showStep<EquitySettingStepView>("Equity Setting");
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return !view->emptyMessage().isEmpty(); }));
    EXPECT_EQ(view->emptyMessage(),
              QStringLiteral("No equity exchange is allowed for this user. Press Next to continue."));
    EXPECT_EQ(view->recordCountText(), QStringLiteral("RECORD : 0"));
}

// A client with turnover-wise brokerage on MCX, both kinds on COMEX and none on CE/PE.
UserFormState brokerClient() {
    // All three exchanges have "BOTH" as their brokerage type, so the type cannot tell them apart.
    // What differs is the applied brokerage per view mode: MCX is in the turnover set, COMEX in
    // both sets and CE/PE in neither, so a view that went by the type alone would list too much.
    UserFormState state = clientAt(
        QStringLiteral("Broker Settings"), {allowItem("2", "MCX"), allowItem("7", "COMEX"), allowItem("3", "CE/PE")},
        {exchangeSetting(2, "MCX", "FUTURES", "BOTH"), exchangeSetting(7, "COMEX", "FUTURES", "BOTH"),
         exchangeSetting(3, "CE/PE", "FUTURES", "BOTH")});
    state.parentUserId = QStringLiteral("110");
    state.parentRole = QStringLiteral("MASTER");
    state.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Turnover Wise"),
                                                     TextSet{QStringLiteral("MCX"), QStringLiteral("COMEX")});
    state.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Lot Wise"), TextSet{QStringLiteral("COMEX")});
    return state;
}

// Runs from a closed section through exchange fees and symbol fees and back to a closed section.
// The ticks, the bulk text and the fees entered on the way are used again further down, so the
// order of the parts matters.
TEST_F(UserFormEquityBrokerStepsTest, TheBrokerSectionIsSwitchedOnAndOffersFeesOnlyOfTheAppliedKinds) {
    holderFor(brokerClient());
    auto* view = showStep<ClientBrokerSettingStepView>("Broker Settings");
    ASSERT_TRUE(view);
    // Waits for the broker read as well, since the choice made below needs the three options in
    // the state.
    ASSERT_TRUE(waitUntil([&] { return view->shownMessage().isEmpty() && state().brokerOptions.size() == 3; }));
    // Nothing chosen yet: only the optional title and its switch.
    EXPECT_EQ(view->titleText(), QStringLiteral("Broker Settings (Optional)"));
    EXPECT_TRUE(view->enabledSwitch()->isVisible());
    EXPECT_FALSE(view->sectionShown());
    QTest::mouseClick(view->enabledSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->sectionShown(); }));
    EXPECT_EQ(view->listedRows(), (QStringList{"MCX", "COMEX"})) << "only exchanges with brokerage";
    EXPECT_EQ(view->recordCountText(), QStringLiteral("RECORD : 2"));
    EXPECT_FALSE(view->bulkShown());

    // Of two brokers with one label the first is chosen.
    EXPECT_EQ(view->brokerChoice()->options().items, (QStringList{"Alpha Broking", "Beta", "Beta"}));
    EXPECT_EQ(ClientBrokerSettingStepView::brokerIdForLabel(state(), QStringLiteral("Beta")), QStringLiteral("8"));
    // The signal is emitted by hand in place of a pick from the list. It carries the label while
    // the state stores the id, so "Alpha Broking" has to arrive as "7".
    Q_EMIT view->brokerChoice()->changed(QStringLiteral("Alpha Broking"));
    ASSERT_TRUE(waitUntil([&] { return state().brokerUserId == QStringLiteral("7"); }));

    // MCX takes a turnover fee only, COMEX both, one above the other.
    ASSERT_TRUE(feeField(view, QStringLiteral("MCX"), false));
    // The line above has already waited for the row's turnover field, so a null here means that
    // MCX has no lot field, not that the row is still being placed.
    EXPECT_FALSE(view->feeField(QStringLiteral("MCX"), true));
    CustomInputField* comexLot = feeField(view, QStringLiteral("COMEX"), true);
    ASSERT_TRUE(comexLot);
    EXPECT_EQ(comexLot->objectName(), QStringLiteral("ex_broker_lot_COMEX"));
    ASSERT_TRUE(feeField(view, QStringLiteral("COMEX"), false));
    QTest::keyClicks(comexLot->lineEdit(), QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return state().brokerFeeExchangeData.value("COMEX").brokerLotWise == u"3"; }));
    // The two fees of a row are stored apart: typing the lot amount leaves the turnover amount
    // blank.
    EXPECT_TRUE(state().brokerFeeExchangeData.value("COMEX").brokeragePct.isEmpty());

    // A lot-wise fill over an exchange without lot brokerage changes nothing and says why.
    ASSERT_NO_FATAL_FAILURE(tick(view, QStringLiteral("MCX")));
    ASSERT_TRUE(waitUntil([&] { return view->bulkShown(); }));
    // The mode button decides which of the two fees the bulk field fills; the placeholder changes
    // with it.
    QTest::mouseClick(view->modeButton(QStringLiteral("Lot Wise")), Qt::LeftButton);
    EXPECT_EQ(view->bulkFee()->lineEdit()->placeholderText(), QStringLiteral("Broker lot for selected"));
    QTest::mouseClick(view->bulkApply(), Qt::LeftButton);
    EXPECT_FALSE(state().error) << "an empty bulk field does nothing";
    // This 2 is typed once and serves several fills. The lot-wise one finds no target, as MCX is
    // the only ticked row and has turnover brokerage alone; the same text is then applied
    // turnover-wise, with the tick still in place after the refusal.
    QTest::keyClicks(view->bulkFee()->lineEdit(), QStringLiteral("2"));
    QTest::mouseClick(view->bulkApply(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("No lot-wise exchanges in the current selection."));
    EXPECT_TRUE(state().appliedBrokerFeeExchanges.isEmpty());
    QTest::mouseClick(view->modeButton(QStringLiteral("Turnover Wise")), Qt::LeftButton);
    QTest::mouseClick(view->bulkApply(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->appliedShown(QStringLiteral("MCX")); }));
    EXPECT_FALSE(state().error) << "a fill clears the error shown";
    EXPECT_EQ(state().brokerFeeExchangeData.value("MCX").brokeragePct, QStringLiteral("2"));
    EXPECT_EQ(view->bulkFee()->lineEdit()->text(), QStringLiteral("2")) << "the bulk field keeps its text";

    // The symbol list, opened by a click on the exchange's name: every symbol of an exchange with
    // exchange-wide brokerage; a symbol fill takes the exchange's mark away.
    ASSERT_NO_FATAL_FAILURE(test::clickDrawn(*view->table(), QStringLiteral("MCX"), QStringLiteral("exchange")));
    // Rows of this list are keyed by symbol id, so 601 and 602 are the fixtures' GOLD and SILVER,
    // and the names are checked separately.
    ASSERT_TRUE(waitUntil([&] { return view->listedRows() == QStringList{"601", "602"}; }));
    EXPECT_TRUE(view->symbolListShown());
    EXPECT_EQ(view->shownName(QStringLiteral("601")), QStringLiteral("GOLD"));
    EXPECT_EQ(view->backLink()->text(), QStringLiteral("\u2190  MCX"));
    EXPECT_FALSE(view->feeField(QStringLiteral("601"), true));
    ASSERT_TRUE(feeField(view, QStringLiteral("601"), false));
    EXPECT_EQ(feeField(view, QStringLiteral("601"), false)->objectName(), QStringLiteral("sym_broker_to_MCX_601"));
    EXPECT_FALSE(view->bulkShown()) << "no symbol is ticked yet";
    view->tapHeaderTick();
    ASSERT_TRUE(waitUntil([&] { return state().selectedBrokerFeeSymbols.size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return allPlacedTicked(view); })) << "the placed tick boxes follow the state";
    // Symbols follow their exchange's applied kinds. MCX has no lot brokerage, so neither of its
    // ticked symbols can take a lot fee and the refusal speaks of symbols instead of exchanges.
    QTest::mouseClick(view->modeButton(QStringLiteral("Lot Wise")), Qt::LeftButton);
    QTest::mouseClick(view->bulkApply(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("No lot-wise symbols in the current selection."));
    QTest::mouseClick(view->modeButton(QStringLiteral("Turnover Wise")), Qt::LeftButton);
    // Nothing is typed before this fill, and an empty bulk field does nothing, so the mark that
    // follows also shows that the 2 is still in the field.
    QTest::mouseClick(view->bulkApply(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->appliedShown(QStringLiteral("601")); }));
    EXPECT_FALSE(state().appliedBrokerFeeExchanges.contains(QStringLiteral("MCX")));
    view->tapApplied(QStringLiteral("601"));
    ASSERT_TRUE(waitUntil([&] { return !view->appliedShown(QStringLiteral("601")); }));
    // Taking the mark off a symbol here removes its stored fee too, whereas in the equity step an
    // exchange row keeps its values when its mark is removed.
    EXPECT_FALSE(state().brokerFeeSymbolData.value("MCX").contains(QStringLiteral("601")));

    // Switching off closes the list and keeps every value.
    QTest::mouseClick(view->enabledSwitch(), Qt::LeftButton);
    // Two things must happen: the opened exchange is let go in the state, and the section is
    // hidden in the view. The COMEX lot fee of 3 typed near the start has to survive both.
    ASSERT_TRUE(waitUntil([&] { return !state().selectedBrokerFeeExchange && !view->sectionShown(); }));
    EXPECT_EQ(state().brokerFeeExchangeData.value("COMEX").brokerLotWise, QStringLiteral("3"));
}

// Covers two ways for the section to be open without a click: a new client whose state already
// names a broker, and an edit, where the switch is hidden and the title loses its "(Optional)".
TEST_F(UserFormEquityBrokerStepsTest, ABrokerChosenBeforeOpensTheSectionAndAnEditHasNoSwitch) {
    UserFormState start = brokerClient();
    start.brokerUserId = QStringLiteral("7");
    holderFor(start);
    auto* view = showStep<ClientBrokerSettingStepView>("Broker Settings");
    // The state holds just the id "7", so the label can be shown only after the brokers have been
    // read.
    ASSERT_TRUE(waitUntil([&] { return view->sectionShown() && state().brokerOptions.size() == 3; }));
    EXPECT_EQ(view->brokerChoice()->options().value, QStringLiteral("Alpha Broking"));

    UserFormState none = brokerClient();
    none.isEditMode = true;
    none.appliedBrokerageExchangesByViewMode = {};
    // holderFor replaces the holder this view stands on, so the view has to go first; the delete
    // inside showStep would come too late.
    delete step;
    holderFor(none);
    view = showStep<ClientBrokerSettingStepView>("Broker Settings");
    ASSERT_TRUE(waitUntil([&] { return view->shownMessage().isEmpty(); }));
    EXPECT_EQ(view->titleText(), QStringLiteral("Broker Settings"));
    EXPECT_FALSE(view->enabledSwitch()->isVisible());
    EXPECT_TRUE(view->sectionShown());
    EXPECT_EQ(view->noExchangeText(),
              QStringLiteral("Apply brokerage in Brokerage Settings step first \u2014 only configured exchanges appear "
                             "here."));
}

// The fee steps' descriptions: every column sorts the rows by their name, and a row without a fee
// (or an amount of that kind) shows "-" where the field would stand; the loading row says so.
TEST(UserFormFeeStepColumnsTest, ColumnsSortByNameAndMarkRowsWithoutAnAmount) {
    const auto plain = [](const QString& key) { return CellContent::textCell(key); };
    const auto byName = [](const QString& key) { return SortValue(key.toLower()); };
    // Answers true for each key except "BSE", so BSE is the row without an amount wherever this is
    // passed in.
    const auto feeless = [](const QString& key) { return key != u"BSE"; };
    const ViewTableColumn tick{QStringLiteral("checkbox"), QString(), 40};
    // Listed out of order on purpose: by lowered name the order is bse, mcx, nse, so a column that
    // does not sort would be noticed.
    const std::vector<UserFormStepRow> rows{{"nse"}, {"BSE"}, {"Mcx"}};
    const std::function<QString(const UserFormStepRow&)> lowered = [](const UserFormStepRow& r) {
        return r.key.toLower();
    };
    // `symbols` picks the name column: false gives "exchange" here, and true gives "symbol" for
    // the broker columns below.
    const TableColumnDescriptions<UserFormStepRow> equity =
        equityStepColumns({.tick = tick, .symbols = false, .name = plain, .sortKey = byName});
    const TableColumnDescriptions<UserFormStepRow> broker =
        clientBrokerStepColumns({.tick = tick, .symbols = true, .name = plain, .sortKey = byName, .showsFee = feeless});
    for (const QString& column : {QStringLiteral("exchange"), QStringLiteral("brokerageType")})
        test::expectTableOrderByColumn<UserFormStepRow, QString>(equity, rows, column, lowered);
    test::expectTableOrderByColumn<UserFormStepRow, QString>(broker, rows, QStringLiteral("symbol"), lowered);
    EXPECT_EQ(equity.cell(rows[0], equity.find("brokerageType")->column).displayText(), u"Turnover Wise");
    EXPECT_EQ(broker.cell(rows[1], broker.find("broker")->column).displayText(), u"-");
    // The "nse" row does take a fee, so its text is empty: the input field stands in that cell.
    EXPECT_EQ(broker.cell(rows[0], broker.find("broker")->column).displayText(), QString());
    EXPECT_EQ(broker.exportColumns().first().id, u"symbol") << "the tick box is the screen's only";

    BrokerageStepCells cells;
    cells.tick = tick;
    cells.open = true;
    cells.turnoverColumn = true;
    cells.lotColumn = true;
    // The key that marks the loading row. It is not among `rows`, so the ordinary rows below are
    // unaffected by it.
    cells.moreRowKey = QStringLiteral("more");
    cells.title = [](const QString& key) { return key; };
    cells.hint = cells.type = [](const QString&) { return QString(); };
    cells.status = [](const QString&) { return std::optional<QString>(); };
    cells.showsTurnover = feeless;
    // The reverse of the turnover rule, so each row lacks exactly one amount: "BSE" shows "-"
    // under the amount and "nse" shows it under the lot.
    cells.showsLot = [](const QString& key) { return key == u"BSE"; };
    cells.colour = [](VisualRole) { return QColor(); };
    const TableColumnDescriptions<UserFormStepRow> brokerage = brokerageStepColumns(cells);
    QStringList labels;
    for (const ViewTableColumn& c : brokerage.columns()) {
        labels << c.label;
        // Unlike the equity and broker columns above, none of the brokerage columns can be sorted,
        // the name included.
        EXPECT_FALSE(c.sortable) << c.id.toStdString();
    }
    EXPECT_EQ(labels, (QStringList{"", "Symbol", "Status", "Type", "Amount (Rs)", "Lot (Amt.)"}));
    const ViewTableColumn amount = brokerage.find("amount")->column;
    const ViewTableColumn lot = brokerage.find("lot")->column;
    EXPECT_EQ(brokerage.cell(rows[1], amount).displayText(), u"-");
    EXPECT_EQ(brokerage.cell(rows[1], lot).displayText(), QString());
    EXPECT_EQ(brokerage.cell(rows[0], lot).displayText(), u"-");
    EXPECT_EQ(brokerage.cell(rows[0], brokerage.find("name")->column).displayText(), u"nse");
    const UserFormStepRow more{QStringLiteral("more")};
    // The title callback would answer "more" for this key, so "Loading..." shows that the loading
    // row is recognised before the title is asked for.
    EXPECT_EQ(brokerage.cell(more, brokerage.find("name")->column).displayText(), u"Loading...");
    EXPECT_EQ(brokerage.cell(more, amount).displayText(), QString());
}

} // namespace
} // namespace brakenvale
