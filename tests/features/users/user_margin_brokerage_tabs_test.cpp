// The Trade Margin, Brk and Equity tabs of the user details dialog, offscreen over their real state
// holders and fake readers: the apply checks and questions, typing into the persistent cells,
// Undo All, and typing that survives a live brokerage patch.
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/user_details/presentation/desktop/user_brokerage_tab.h"
#include "features/user_details/presentation/desktop/user_equity_tab.h"
#include "features/user_details/presentation/desktop/user_trade_margin_tab.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/table_clicks.h"
#include "tests/support/table_columns.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;

// The id "10" ties this user to other test data: the live brokerage patch carries profileId 10,
// and the equity fixture stores its user under the key "10". The name "client01" comes back in the
// success toasts. The type decides whether Apply asks first: "Master" is asked, "Client" is not.
User tabUser(const char* type) {
    User u;
    u.id = QStringLiteral("10");
    u.userName = QStringLiteral("client01");
    u.type = QString::fromUtf8(type);
    return u;
}

// The id becomes part of the editor's object name, so "exchange_1" is found as
// "ex_pct_exchange_1". Without pctFloor the row has no parent floor and its percent is checked
// against the range alone. The label is the row's own margin type, which the confirm question and
// the export read.
UserTradeMargin marginRow(const char* id, qint64 exchangeId, const char* exchange, double pct,
                          std::optional<double> pctFloor = {}, const char* label = "Percentage Wise") {
    UserTradeMargin row;
    row.id = QString::fromUtf8(id);
    row.exchangeId = exchangeId;
    row.exchange = QString::fromUtf8(exchange);
    row.marginTypeLabel = QString::fromUtf8(label);
    row.allowedMarginTypeLabel = QStringLiteral("Both");
    row.intradayMarginPercentage = pct;
    row.parentMarginPct = pctFloor;
    return row;
}

// The same rows go into all three lists, so a check finds them whichever list it reads. The order
// of `selected` is kept, because the apply check passes it on as the order of the saved ids.
UserTradeMarginState marginState(QList<UserTradeMargin> rows, QStringList selected, const char* mode) {
    UserTradeMarginState state;
    state.userType = QStringLiteral("Master");
    state.filteredMargins = rows;
    state.margins = rows;
    state.exchangeMargins = rows;
    state.marginViewMode = QString::fromUtf8(mode);
    state.selectedRowIds = std::move(selected);
    return state;
}

// Each case breaks one rule, or two where the order matters, and names the exact text expected. An
// expected value of std::nullopt means the check lets the apply through.
TEST(UserTradeMarginApplyCheckTest, ChecksRunInOrderWithTheirTexts) {
    const QString pctText = QStringLiteral("Margin percentage must be a whole number from 0 to 100 (no decimals).");
    const QString amtText = QStringLiteral("Margin amount must be a whole number (no decimals).");
    struct Case {
        const char* name;
        QList<UserTradeMargin> rows;
        QStringList selected;
        const char* mode;
        UserTradeMarginBulkTexts bulk;
        std::optional<QString> expected;
    };
    // The bulk texts stand in the order intraday percent, intraday amount, carry-forward percent,
    // carry-forward amount. In "percent before amount" both 101 and -1 are wrong and the percent
    // text must win. In the floor case NSE passes with 20 over 10, so the message has to name MCX,
    // whose 5 is below 10. A percent of 0 counts as no value, which is why it passes a floor of
    // 10.
    const QList<Case> cases{
        {"nothing selected", {marginRow("e1", 1, "NSE", 5)}, {}, "Percentage Wise", {}, "Please select items to apply"},
        {"decimal bulk percent",
         {marginRow("e1", 1, "NSE", 5)},
         {"e1"},
         "Percentage Wise",
         {"12.5", "", "", ""},
         pctText},
        {"bulk CF percent above 100", {marginRow("e1", 1, "NSE", 5)}, {"e1"}, "Both", {"", "", "101", ""}, pctText},
        {"percent before amount", {marginRow("e1", 1, "NSE", 5)}, {"e1"}, "Both", {"101", "-1", "", ""}, pctText},
        {"negative bulk amount", {marginRow("e1", 1, "NSE", 5)}, {"e1"}, "Amount Wise", {"", "-1", "", ""}, amtText},
        {"a hidden kind is not read",
         {marginRow("e1", 1, "NSE", 5)},
         {"e1"},
         "Amount Wise",
         {"12.5", "", "", ""},
         std::nullopt},
        {"row percent above 100", {marginRow("e1", 1, "NSE", 150)}, {"e1"}, "Percentage Wise", {}, pctText},
        {"row below its floor",
         {marginRow("e1", 1, "NSE", 20, 10), marginRow("e2", 2, "MCX", 5, 10)},
         {"e1", "e2"},
         "Percentage Wise",
         {},
         "Margin (%) cannot be less than parent floor (10.0) for MCX."},
        {"zero passes a floor", {marginRow("e1", 1, "NSE", 0, 10)}, {"e1"}, "Percentage Wise", {}, std::nullopt},
        {"unselected rows are not checked",
         {marginRow("e1", 1, "NSE", 5, 10), marginRow("e2", 2, "MCX", 20)},
         {"e2"},
         "Percentage Wise",
         {},
         std::nullopt},
    };
    // A fresh event for each case keeps values filled in by one check from reaching the next.
    for (const Case& c : cases) {
        UpdateUserTradeMargins event;
        EXPECT_EQ(userTradeMarginApplyCheck(marginState(c.rows, c.selected, c.mode), c.bulk, event), c.expected)
            << c.name;
    }
    UpdateUserTradeMargins event;
    // When the check passes it also fills the event to be sent. The ids are given as e2, e1 while
    // the rows stand as e1, e2, so the two orders can be told apart. The amount "7" is typed on
    // purpose although the mode hides amounts: it must be neither refused nor sent.
    ASSERT_FALSE(userTradeMarginApplyCheck(
        marginState({marginRow("e1", 1, "NSE", 5), marginRow("e2", 2, "MCX", 5)}, {"e2", "e1"}, "Percentage Wise"),
        {"", "7", "30", ""}, event));
    EXPECT_EQ(event.rowIds, (QStringList{"e2", "e1"})) << "in selection order";
    EXPECT_FALSE(event.intradayMarginPercentage) << "an empty bulk field sends no value";
    EXPECT_EQ(event.carryForwardMarginPercentage, 30);
    EXPECT_FALSE(event.intradayMarginAmount) << "the amount kinds are hidden in Percentage Wise";
}

// Either of two things brings the "keeps type" question: the view mode "Both", or a selected row
// whose label is "BOTH" in capitals. The last trade margin case selects e1 alone, so the
// unselected BOTH row e2 must not count.
TEST(UserTradeMarginApplyCheckTest, TheQuestionNamesBothWhenTheModeOrASelectedRowIsBoth) {
    const QString both = QStringLiteral("Downline keeps type; rates below floors are raised (incl. CF).");
    const QString match = QStringLiteral("Downline types will match.");
    const QList<UserTradeMargin> rows{marginRow("e1", 1, "NSE", 5), marginRow("e2", 2, "MCX", 5, {}, "BOTH")};
    EXPECT_EQ(userTradeMarginConfirmMessage(marginState(rows, {"e1"}, "Both"), rows), both);
    EXPECT_EQ(userTradeMarginConfirmMessage(marginState(rows, {"e2"}, "Percentage Wise"), rows), both);
    EXPECT_EQ(userTradeMarginConfirmMessage(marginState(rows, {"e1"}, "Percentage Wise"), rows), match);
    // The brokerage question depends on nothing but the chosen type text, so no rows or selection
    // are passed.
    EXPECT_EQ(userBrokerageConfirmMessage(QStringLiteral("Both")),
              QStringLiteral("Downline keeps their own type; rates below your new floors will be raised."));
    EXPECT_EQ(userBrokerageConfirmMessage(QStringLiteral("Lot Wise")),
              QStringLiteral("Downline types will be updated to match."));
}

// A zero becomes an empty text so that the cell can show its placeholder, the parent floor,
// instead. A whole value loses its decimals, 12.0 giving "12", while 12.5 keeps its fraction.
TEST(UserTradeMarginApplyCheckTest, CellTextsDropZeroAndWholeDecimals) {
    EXPECT_EQ(userTradeMarginCellText(0), QString());
    EXPECT_EQ(userTradeMarginCellText(12), QStringLiteral("12"));
    EXPECT_EQ(userTradeMarginCellText(12.5), QStringLiteral("12.5"));
}

// The numbers are picked to show each branch of the export rule: 12 prints whole, 1500.5 is padded
// to "1500.50", 2.346 is rounded to "2.35", and an amount never set prints "0".
TEST(UserTradeMarginApplyCheckTest, ExportCellsFollowTheNumberRuleAndTheRowsType) {
    UserTradeMargin both = marginRow("e1", 1, "NSE", 12, {}, "BOTH");
    both.symbol = QStringLiteral("INFY");
    both.intradayMarginAmount = 1500.5;
    both.carryForwardMarginPercentage = 2.346;
    UserTradeMargin amount = marginRow("e2", 2, "MCX", 7, {}, "AMOUNT");
    amount.intradayMarginAmount = 5000;
    // With no exchange name the table lists exchanges. The MCX row holds a percent of 7, yet its
    // type is AMOUNT, so that 7 must not reach the export.
    const ExportTable exchanges = userTradeMarginExportTable({both, amount}, std::nullopt);
    EXPECT_EQ(exchanges.title, QStringLiteral("Trade Margin"));
    ASSERT_EQ(
        test::columnLabelsOf(exchanges.columns),
        (QStringList{"EXCHANGE", "MARGIN TYPE", "MARGIN (%)", "MARGIN (Amt.)", "CF MARGIN (%)", "CF MARGIN (Amt.)"}));
    // The column is looked up by its label, so this check does not depend on the column's
    // position.
    EXPECT_TRUE(exchanges.columns[test::columnLabelsOf(exchanges.columns).indexOf("MARGIN (%)")].numeric);
    EXPECT_EQ(exchanges.rows[0], (QStringList{"NSE", "Both", "12", "1500.50", "2.35", "0"}));
    EXPECT_EQ(exchanges.rows[1], (QStringList{"MCX", "Amount Wise", "", "5000", "", "0"}))
        << "an amount row leaves its percent sides empty";

    // An exchange name switches the export to that exchange's symbols: the name joins the title,
    // the first column holds the symbol, and the intraday headings gain "INT".
    const ExportTable symbols = userTradeMarginExportTable({both}, QStringLiteral("NSE"));
    EXPECT_EQ(symbols.title, QStringLiteral("Trade Margin - NSE"));
    EXPECT_EQ(test::columnLabelsOf(symbols.columns),
              (QStringList{"SYMBOL", "MARGIN TYPE", "INT MARGIN (%)", "INT MARGIN (Amt.)", "CF MARGIN (%)",
                           "CF MARGIN (Amt.)"}));
    EXPECT_EQ(symbols.rows[0].first(), QStringLiteral("INFY"));
}

// Rows and saves answered when the test says.
struct TabMarginRepository final : UserTradeMarginRepository {
    // A test either pushes an answer into `queued` before the call, or leaves the queue empty and
    // replies later through `pending`. The second way holds a save open while the screen is
    // checked.
    SettingsCalls<QList<UserTradeMargin>> reads;
    SettingsCalls<Unit> writes;
    QList<UpdateUserTradeMarginParams> sent;
    QCoro::Task<Result<QList<UserTradeMargin>>> getUserTradeMargins(GetUserTradeMarginParams) override {
        return reads.next();
    }
    // The metadata answers at once with defaults, so no test has to queue it.
    QCoro::Task<Result<UserTradeMarginMetadata>> getTradeMarginMetadata(QString) override {
        co_return UserTradeMarginMetadata{};
    }
    QCoro::Task<Result<Unit>> updateUserTradeMargins(UpdateUserTradeMarginParams params) override {
        // The call is recorded before its answer is taken, so a test can count a save that is
        // still waiting for its reply.
        sent.append(params);
        return writes.next();
    }
};

// The brokerage twin of TabMarginRepository. The user id and the flag of a read are ignored, so
// answers go out by order of calls alone. The equity fixture queues its exchange read here as
// well.
struct TabBrokerageRepository final : UserBrokerageSettingRepository {
    SettingsCalls<UserBrokerageSettingsResult> reads;
    SettingsCalls<UserBrokerageUpdateOutcome> writes;
    QList<UpdateBrokerageSettingsParams> sent;
    QCoro::Task<Result<UserBrokerageSettingsResult>> getUserBrokerageSettings(QString, bool) override {
        return reads.next();
    }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>>
    updateBrokerageSettings(UpdateBrokerageSettingsParams params) override {
        sent.append(params);
        return writes.next();
    }
};

// The search covers the whole application, not just the test window, and matches the text on the
// button. It returns null until such a button is on show, so callers poll it with waitUntil.
QAbstractButton* visibleButton(const QString& text) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == text)
                return b;
    return nullptr;
}

// An empty text means that no toast is up, or that the current one is not a ModernToastCard. Tests
// use it both to wait for a message and to show that none is there.
QString toastText(QWidget* window) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
    return card ? card->options().message : QString();
}

// The tabs are children of `window` and go with it. The fake repositories are shared with the
// blocs, so a test can queue answers and read what was sent while the tab is working.
class UserMarginBrokerageTabsTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, which would take the feed and the fixture's hold on
    // the fakes away before the window. Dropping the window here ends the tabs first, and the
    // event pass lets work they left in the queue run while the feed and both repositories still
    // exist.
    ~UserMarginBrokerageTabsTest() override {
        window.reset();
        QCoreApplication::processEvents();
    }
    // Builds the real bloc over the fake repository and shows the tab at a fixed size, so that
    // rows are laid out and editors can be clicked. The tests queue the first rows before calling
    // this. The null argument stands where the export test passes its export service.
    UserTradeMarginTab* marginTab(const char* type) {
        auto bloc = std::make_shared<UserTradeMarginBloc>(std::make_shared<GetUserTradeMargin>(margins),
                                                          std::make_shared<GetUserTradeMarginMetadata>(margins),
                                                          std::make_shared<UpdateUserTradeMargin>(margins));
        auto* tab = new UserTradeMarginTab(bloc, tabUser(type), nullptr, window.get());
        tab->resize(1200, 600);
        tab->show();
        return tab;
    }
    // The symbol catalog is a function that answers an empty list at once. The bloc also gets the
    // fixture's feed, which is how a message emitted by a test reaches the tab.
    UserBrokerageTab* brokerageTab(const char* type) {
        auto bloc = std::make_shared<UserBrokerageBloc>(
            std::make_shared<GetUserBrokerageSettings>(brokerage), std::make_shared<UpdateBrokerageSettings>(brokerage),
            [](qint64, QString, std::function<bool()>) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
                co_return QList<UserSettingsCatalogSymbol>{};
            },
            feed.feed());
        auto* tab = new UserBrokerageTab(bloc, tabUser(type), window.get());
        tab->resize(1200, 600);
        tab->show();
        return tab;
    }
    // Editors are found by object name, a column prefix plus the row id. The result is null while
    // the row has no editor, and a redraw may replace the editor, so tests look it up again after
    // a save, an undo or a change of list.
    QLineEdit* cell(const char* key) const { return window->findChild<QLineEdit*>(QString::fromUtf8(key)); }
    // The tick box `name` on show (a dropped one waits hidden for its deletion).
    QCheckBox* shownTick(const char* name) const {
        // findChild could return the old hidden box, so all boxes of that name are gone through
        // and the visible one is taken.
        for (QCheckBox* box : window->findChildren<QCheckBox*>(QString::fromUtf8(name)))
            if (box->isVisible())
                return box;
        return nullptr;
    }
    // The keys go in at the cursor and replace nothing unless text is selected. Callers select all
    // first when the cell holds a value: typing 5 into "20" would otherwise leave a longer number.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<QWidget> window = makeWindow();
    std::shared_ptr<TabMarginRepository> margins = std::make_shared<TabMarginRepository>();
    std::shared_ptr<TabBrokerageRepository> brokerage = std::make_shared<TabBrokerageRepository>();
    FakeBrokerageFeed feed;
};

// Follows one edit all the way for a master: read, type, question, Yes, save, read again. NSE
// shows how a stored value looks, and MCX with 0 over a floor of 10 shows the empty cell with its
// hint.
TEST_F(UserMarginBrokerageTabsTest, TradeMarginTypingSelectsAndAMasterIsAskedBeforeTheSave) {
    const QList<UserTradeMargin> rows{marginRow("exchange_1", 1, "NSE", 12.5, 10),
                                      marginRow("exchange_2", 2, "MCX", 0, 10)};
    margins->reads.queued.push_back(rows);
    UserTradeMarginTab* tab = marginTab("Master");
    ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_1") != nullptr; }));
    EXPECT_EQ(cell("ex_pct_exchange_1")->text(), QStringLiteral("12.5"));
    EXPECT_EQ(cell("ex_pct_exchange_2")->text(), QString()) << "0 shows empty";
    EXPECT_EQ(cell("ex_pct_exchange_2")->placeholderText(), QStringLiteral("10")) << "the parent floor hints";

    // The cell is empty because its value is 0, so there is nothing to select before typing.
    typeInto(cell("ex_pct_exchange_2"), QStringLiteral("40"));
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->isRowSelected("exchange_2"); }));
    EXPECT_TRUE(window->findChild<QCheckBox*>("margin_check_exchange_2")->isChecked()) << "editing ticks the row";
    EXPECT_EQ(cell("ex_pct_exchange_2")->text(), QStringLiteral("40")) << "the redraw kept the typing";

    // Both answers are queued before the click, since after Yes the save and the fresh read follow
    // each other with no further step from the test.
    margins->writes.queued.push_back(Unit{});
    margins->reads.queued.push_back(QList<UserTradeMargin>{rows[0], marginRow("exchange_2", 2, "MCX", 40, 10)});
    QTest::mouseClick(window->findChild<QAbstractButton*>("margin_apply"), Qt::LeftButton);
    ASSERT_TRUE(ConfirmActionDialog::isOpen(window.get())) << "a master is asked first";
    // The fake records a save as soon as it is asked for, so an empty list shows that the save is
    // waiting for the question.
    EXPECT_TRUE(margins->sent.isEmpty());
    QAbstractButton* yes = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (yes = visibleButton(QStringLiteral("Yes"))) != nullptr; }));
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return margins->sent.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return toastText(window.get()) == u"Trade margin updated successfully."; }));
    // The rows read after the save may have redrawn the table, so the cell is looked up on each
    // try and checked for null before its text is read.
    ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_2") && cell("ex_pct_exchange_2")->text() == u"40"; }));
}

// Takes one client tab through two refusals, an undo and a good save. No write is queued until the
// last part, and `sent` must still be empty after both refusals.
TEST_F(UserMarginBrokerageTabsTest, TradeMarginRefusalsAndUndoAllForAClient) {
    const QList<UserTradeMargin> rows{marginRow("exchange_1", 1, "NSE", 20, 10)};
    margins->reads.queued.push_back(rows);
    UserTradeMarginTab* tab = marginTab("Client");
    ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_1") != nullptr; }));
    QTest::mouseClick(window->findChild<QAbstractButton*>("margin_apply"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()) == u"Please select items to apply"; }));

    QLineEdit* pct = cell("ex_pct_exchange_1");
    // The cell holds "20", so it is selected to be replaced. The new value 5 is within 0 to 100
    // but below the parent floor of 10, which leads to the floor message and not the range
    // message.
    pct->selectAll();
    typeInto(pct, QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->hasPendingEdits; }));
    QTest::mouseClick(window->findChild<QAbstractButton*>("margin_apply"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil(
        [&] { return toastText(window.get()) == u"Margin (%) cannot be less than parent floor (10.0) for NSE."; }));
    EXPECT_TRUE(margins->sent.isEmpty());

    auto* undo = window->findChild<QAbstractButton*>("margin_undo");
    ASSERT_TRUE(undo->isVisible());
    QTest::mouseClick(undo, Qt::LeftButton);
    // No second read has been queued by now, so the 20 can come only from the rows already read.
    ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_1") && cell("ex_pct_exchange_1")->text() == u"20"; }))
        << "the cell starts again from the value read";
    EXPECT_FALSE(tab->bloc().loaded()->hasPendingEdits);

    // A client's apply is sent without a question.
    pct = cell("ex_pct_exchange_1");
    // The cell was looked up again after the undo, because `pct` could still point to an editor
    // that the redraw dropped.
    pct->selectAll();
    typeInto(pct, QStringLiteral("30"));
    margins->writes.queued.push_back(Unit{});
    margins->reads.queued.push_back(QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 30, 10)});
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->hasTableSelection(); }));
    QTest::mouseClick(window->findChild<QAbstractButton*>("margin_apply"), Qt::LeftButton);
    // Checked straight after the click, the same moment at which the master's test finds the
    // dialog open.
    EXPECT_FALSE(ConfirmActionDialog::isOpen(window.get()));
    ASSERT_TRUE(waitUntil([&] { return margins->sent.size() == 1; }));
}

// A second save takes the first one's success off the screen until its own outcome comes back,
// so a success on screen is always the last save's.
TEST_F(UserMarginBrokerageTabsTest, ASecondTradeMarginSaveShowsOnlyItsOwnOutcome) {
    margins->reads.queued.push_back(
        QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 20, 10), marginRow("exchange_2", 2, "MCX", 20, 10)});
    UserTradeMarginTab* tab = marginTab("Client");
    ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_2") != nullptr; }));
    // Looks the cell up on every call, since the save before it may have replaced the editor. It
    // waits until the typing has selected the row, as Apply with no selection is refused.
    const auto saveTyped = [&](const char* key, const QString& typed) {
        QLineEdit* field = cell(key);
        field->selectAll();
        typeInto(field, typed);
        EXPECT_TRUE(waitUntil([&] { return tab->bloc().loaded()->hasTableSelection(); }));
        QTest::mouseClick(window->findChild<QAbstractButton*>("margin_apply"), Qt::LeftButton);
    };
    // This save has its answer ready and finishes by itself. The second one is given none, so it
    // stays in `pending` until the test replies.
    margins->writes.queued.push_back(Unit{});
    margins->reads.queued.push_back(
        QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 20, 10), marginRow("exchange_2", 2, "MCX", 30, 10)});
    saveTyped("ex_pct_exchange_2", QStringLiteral("30"));
    ASSERT_TRUE(waitUntil([&] { return toastText(window.get()) == u"Trade margin updated successfully."; }));

    saveTyped("ex_pct_exchange_1", QStringLiteral("15"));
    ASSERT_TRUE(waitUntil([&] { return margins->writes.pending.size() == 1; }));
    // Waiting cannot prove that something is absent. The pending events are run once, so that a
    // toast still due to change has done so before the text is expected to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(toastText(window.get()).isEmpty()) << "the first save's success stays beside the second save";
    // The rows for the read after the save must be ready before the reply, because the reply sets
    // that read going.
    margins->reads.queued.push_back(
        QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 15, 10), marginRow("exchange_2", 2, "MCX", 30, 10)});
    margins->writes.pending.first().reply(Unit{});
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()) == u"Trade margin updated successfully."; }));
    EXPECT_EQ(margins->sent.size(), 2);
}

// An empty row tick box is seen on its row in both themes: measured from the drawn tab, its
// outline stands at 3:1 or more against the row under it.
TEST_F(UserMarginBrokerageTabsTest, TradeMarginEmptyRowTickIsSeenInBothThemes) {
    // Each pass gets its own window, tab and queued rows. Assigning the new window destroys the
    // one before it together with its tab.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        window = makeWindow({1280, 800}, dark);
        margins->reads.queued.push_back(QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 20, 10)});
        marginTab("Client");
        QCheckBox* box = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (box = shownTick("margin_check_exchange_1")) != nullptr; }));
        // The box must be empty, or the measurement would pick up the tick mark instead of the
        // outline.
        ASSERT_FALSE(box->isChecked());
        const QImage picture = window->grab().toImage();
        // The box's corner is mapped to the window because the picture was taken of the whole
        // window.
        const MeasuredText seen = measureText(picture, QRect(box->mapTo(window.get(), QPoint(0, 0)), box->size()));
        EXPECT_GE(seen.ratio, 3.0) << seen.ink.name().toStdString() << " on " << seen.background.name().toStdString();
    }
}

// A person types into a row's cell and then clicks that row's tick, all with the mouse and keys
// on the window: the click that ends the edit ticks the row, whether the edit had ticked it
// already (a new value) or not (the value it had), and Apply takes it.
TEST_F(UserMarginBrokerageTabsTest, TradeMarginClickThatEndsAnEditTicksTheRow) {
    // The cell starts at 20, so typing "20" leaves the value as it was and typing "30" is a real
    // edit. The row must end up ticked in both passes.
    for (const char* typed : {"20", "30"}) {
        SCOPED_TRACE(typed);
        window = makeWindow();
        // The repository lives through both passes, so the saves of the first are cleared for the
        // count of one below to hold in the second.
        margins->sent.clear();
        margins->reads.queued.push_back(QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 20, 10),
                                                               marginRow("exchange_2", 2, "MCX", 20, 10)});
        UserTradeMarginTab* tab = marginTab("Client");
        ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_1") && shownTick("margin_check_exchange_1"); }));
        QWindow* handle = window->windowHandle();
        // The click goes to the window at a point, so Qt picks the widget there just as for a real
        // mouse. The check before it makes sure that the point belongs to the target or to a child
        // of it. A failed ASSERT here leaves the lambda, not the test.
        const auto clickOn = [&](QWidget* target) {
            const QPoint at = target->mapTo(window.get(), target->rect().center());
            ASSERT_TRUE(target->isAncestorOf(window->childAt(at)) || window->childAt(at) == target);
            QTest::mouseClick(handle, Qt::LeftButton, {}, at);
        };
        clickOn(cell("ex_pct_exchange_1"));
        ASSERT_EQ(QApplication::focusWidget(), cell("ex_pct_exchange_1"));
        // Ctrl+A selects the old 20 so that the typed text takes its place.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        // Lets the edit select its row before the next click, so that the "30" pass really starts
        // from a row that is already ticked. A plain toggle would untick it.
        QCoreApplication::processEvents();

        clickOn(shownTick("margin_check_exchange_1"));
        ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->isRowSelected("exchange_1"); }))
            << "the click that ended the edit left the row unticked";
        EXPECT_TRUE(shownTick("margin_check_exchange_1")->isChecked());

        margins->writes.queued.push_back(Unit{});
        margins->reads.queued.push_back(QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 20, 10),
                                                               marginRow("exchange_2", 2, "MCX", 20, 10)});
        clickOn(window->findChild<QAbstractButton*>("margin_apply"));
        ASSERT_TRUE(waitUntil([&] { return margins->sent.size() == 1; })) << toastText(window.get()).toStdString();
        EXPECT_EQ(margins->sent.first().selectedRowIds, QStringList{QStringLiteral("exchange_1")});

        // With no edit to end, a click on a box toggles it.
        ASSERT_TRUE(
            waitUntil([&] { return !tab->bloc().loaded()->isUpdating && shownTick("margin_check_exchange_2"); }));
        // The save must be over and the box on show again before this click. The box is looked up
        // anew for each click because a selection change may have redrawn it.
        clickOn(shownTick("margin_check_exchange_2"));
        ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->isRowSelected("exchange_2"); }));
        clickOn(shownTick("margin_check_exchange_2"));
        ASSERT_TRUE(waitUntil([&] { return !tab->bloc().loaded()->isRowSelected("exchange_2"); }));
    }
}

// Two turnover rows, NSE at 50 and MCX at 70. The row id is built from the exchange id, giving
// "ex-1-TURNOVER_WISE" and "ex-9-TURNOVER_WISE", and the rate cell is then found under "ex_to_"
// plus that id.
UserBrokerageSettingsResult brokerageRows() {
    UserBrokerageSettingsResult result;
    for (auto [id, name, turnover] : {std::tuple{1, "NSE", 50.0}, std::tuple{9, "MCX", 70.0}}) {
        UserBrokerageSetting row;
        row.id = QStringLiteral("ex-%1-TURNOVER_WISE").arg(id);
        row.exchangeId = id;
        row.exchangeName = QString::fromUtf8(name);
        row.turnoverWiseBrk = turnover;
        row.brokerageType = QStringLiteral("Turnover Wise");
        row.apiBrokerageType = QStringLiteral("TURNOVER_WISE");
        row.sourceBrokerageType = QStringLiteral("BOTH");
        result.settings.append(row);
    }
    return result;
}

// Holds an unsaved edit on NSE while a patch for MCX comes in. The editor's address, text, cursor
// and focus are compared, since a rebuilt cell could show the right text and still interrupt the
// person typing.
TEST_F(UserMarginBrokerageTabsTest, BrokerageTypingSurvivesALivePatchAndAMasterIsAsked) {
    brokerage->reads.queued.push_back(brokerageRows());
    UserBrokerageTab* tab = brokerageTab("Master");
    QLineEdit* nse = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (nse = cell("ex_to_ex-1-TURNOVER_WISE")) != nullptr; }));
    EXPECT_EQ(nse->text(), QStringLiteral("50"));
    nse->selectAll();
    typeInto(nse, QStringLiteral("65"));
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->hasPendingEdits; }));
    const int cursor = nse->cursorPosition();

    // Another administrator changes MCX: the NSE cell keeps the typing, its cursor and its focus.
    BrokerageStreamMessage message;
    // Matches the id "10" that tabUser gives the user on show.
    message.profileId = 10;
    message.exchanges = {BrokerageStreamExchangePatch{9, 90.0, 0.0, true, false}};
    Q_EMIT feed.message(message);
    // MCX going from 70 to 90 proves that the patch has reached the table. Without this wait the
    // NSE checks below could pass before anything had happened.
    ASSERT_TRUE(waitUntil([&] { return cell("ex_to_ex-9-TURNOVER_WISE")->text() == u"90"; }));
    EXPECT_EQ(cell("ex_to_ex-1-TURNOVER_WISE"), nse) << "the same editor";
    EXPECT_EQ(nse->text(), QStringLiteral("65"));
    EXPECT_EQ(nse->cursorPosition(), cursor);
    EXPECT_EQ(window->focusWidget(), nse);

    brokerage->writes.queued.push_back(UserBrokerageUpdateOutcome{});
    brokerage->reads.queued.push_back(brokerageRows());
    QTest::mouseClick(window->findChild<QAbstractButton*>("brk_apply"), Qt::LeftButton);
    ASSERT_TRUE(ConfirmActionDialog::isOpen(window.get())) << "a master is asked first";
    // Nothing has been recorded, so the save is held back until the question is answered. The test
    // stops here with the question open.
    EXPECT_TRUE(brokerage->sent.isEmpty());
}

// A second Brk save takes the first one's success off the screen until its own outcome comes
// back, as the Trade Margin tab does.
TEST_F(UserMarginBrokerageTabsTest, ASecondBrokerageSaveShowsOnlyItsOwnOutcome) {
    brokerage->reads.queued.push_back(brokerageRows());
    UserBrokerageTab* tab = brokerageTab("Client");
    ASSERT_TRUE(waitUntil([&] { return cell("ex_to_ex-9-TURNOVER_WISE") != nullptr; }));
    // A failed ASSERT returns from this lambda and not from the test, so the test would go on to
    // its next step.
    const auto saveTyped = [&](const char* key, const QString& typed) {
        QLineEdit* field = cell(key);
        ASSERT_TRUE(field);
        field->selectAll();
        typeInto(field, typed);
        ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->hasPendingEdits; }));
        QTest::mouseClick(window->findChild<QAbstractButton*>("brk_apply"), Qt::LeftButton);
    };
    const QString success = QStringLiteral("Brokerage updated for client01.");
    brokerage->writes.queued.push_back(UserBrokerageUpdateOutcome{});
    // These rows still hold 50 and 70 and not the typed 80. That does no harm here, as the test
    // looks at the toasts and the number of saves.
    brokerage->reads.queued.push_back(brokerageRows());
    saveTyped("ex_to_ex-9-TURNOVER_WISE", QStringLiteral("80"));
    ASSERT_TRUE(waitUntil([&] { return toastText(window.get()) == success; })) << toastText(window.get()).toStdString();

    saveTyped("ex_to_ex-1-TURNOVER_WISE", QStringLiteral("55"));
    ASSERT_TRUE(waitUntil([&] { return brokerage->writes.pending.size() == 1; }));
    QCoreApplication::processEvents();
    // The second save has no queued answer and is still open, so any success on screen now would
    // be the first one's.
    EXPECT_TRUE(toastText(window.get()).isEmpty()) << "the first save's success stays beside the second save";
    brokerage->reads.queued.push_back(brokerageRows());
    brokerage->writes.pending.first().reply(UserBrokerageUpdateOutcome{});
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()) == success; }));
    EXPECT_EQ(brokerage->sent.size(), 2);
}

// On the Trade Margin and Brk tabs a click on an exchange's name, where the tab draws it, opens
// that exchange's symbols.
TEST_F(UserMarginBrokerageTabsTest, AClickOnAnExchangesNameOpensItsSymbols) {
    margins->reads.queued.push_back(
        QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 20, 10), marginRow("exchange_2", 2, "MCX", 20, 10)});
    // The second answer is for the read that follows the click on MCX. An empty list is enough,
    // because the test checks which exchange was opened and not its symbols.
    margins->reads.queued.push_back(QList<UserTradeMargin>{});
    UserTradeMarginTab* margin = marginTab("Master");
    ASSERT_TRUE(waitUntil([&] {
        // The point has a value once the name has been drawn in the table, so this also waits for
        // the rows to arrive.
        return drawnPoint(*margin->table(), QStringLiteral("exchange_2"), QStringLiteral("name")).has_value();
    }));
    // The wrapper stops the test when an assertion inside the click helper fails. Without it the
    // helper would merely return and the test would run on.
    ASSERT_NO_FATAL_FAILURE(clickDrawn(*margin->table(), QStringLiteral("exchange_2"), QStringLiteral("name")));
    ASSERT_TRUE(waitUntil([&] { return margin->bloc().loaded()->detailExchangeName == u"MCX"; }));
    EXPECT_EQ(margin->bloc().loaded()->detailExchangeId, 2);
    EXPECT_TRUE(waitUntil([&] { return window->findChild<QAbstractButton*>("margin_back")->isVisible(); }));

    // The old window takes the Trade Margin tab with it, so `margin` must not be used below this
    // line.
    window = makeWindow();
    brokerage->reads.queued.push_back(brokerageRows());
    UserBrokerageTab* brk = brokerageTab("Master");
    ASSERT_TRUE(waitUntil([&] {
        return drawnPoint(*brk->table(), QStringLiteral("ex-9-TURNOVER_WISE"), QStringLiteral("name")).has_value();
    }));
    ASSERT_NO_FATAL_FAILURE(clickDrawn(*brk->table(), QStringLiteral("ex-9-TURNOVER_WISE"), QStringLiteral("name")));
    ASSERT_TRUE(waitUntil([&] { return brk->bloc().loaded()->selectedExchangeDetail == u"MCX"; }));
    EXPECT_TRUE(waitUntil([&] { return window->findChild<QAbstractButton*>("brk_back")->isVisible(); }));
}

// Thousands of rows: only the rows in view have editors, a keystroke keeps the table's list, and
// the rate column sorts.
TEST_F(UserMarginBrokerageTabsTest, ManyBrokerageRowsHoldAScreenfulOfEditorsAndSortByRate) {
    UserBrokerageSettingsResult result;
    for (int i = 1; i <= 3000; ++i) {
        UserBrokerageSetting row = brokerageRows().settings.first();
        row.id = QStringLiteral("ex-%1-TURNOVER_WISE").arg(i);
        row.exchangeId = i;
        row.exchangeName = QStringLiteral("EX%1").arg(i);
        // 37 and 3001 share no factor, so the 3000 rows get the rates 1 to 3000, each once and out
        // of row order. Row 730 gives 27010, which is 9 * 3001 + 1, so its rate is 1. Row 2271
        // gives 84027, one short of 28 * 3001, so its rate is 3000.
        row.turnoverWiseBrk = (i * 37) % 3001;
        result.settings.append(row);
    }
    brokerage->reads.queued.push_back(result);
    UserBrokerageTab* tab = brokerageTab("Master");
    ASSERT_TRUE(waitUntil([&] { return tab->table()->model().rowCount() == 3000 && tab->placedEditorCount() > 0; }));
    // The limit of 60 leaves room for a tall view yet is far below 3000. Row 2999, near the end of
    // the list, must have no editor at all.
    EXPECT_LT(tab->placedEditorCount(), 3 * 20) << "a screenful of rows has editors, not every row";
    EXPECT_EQ(cell("ex_to_ex-2999-TURNOVER_WISE"), nullptr);

    QLineEdit* first = cell("ex_to_ex-1-TURNOVER_WISE");
    ASSERT_NE(first, nullptr);
    // The generation is kept to show that typing does not replace the model's list. The same
    // editor must also still be there afterwards.
    const quint64 generation = tab->table()->model().generation();
    first->selectAll();
    // Row 1 starts with a rate of 37. The typed 9 lies between the lowest rate 1 and the highest
    // 3000, so it cannot change which row the sorting below puts first.
    typeInto(first, QStringLiteral("9"));
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->isRowSelected("ex-1-TURNOVER_WISE"); }));
    EXPECT_EQ(tab->table()->model().generation(), generation) << "a keystroke repaints, it hands over no new list";
    EXPECT_EQ(cell("ex_to_ex-1-TURNOVER_WISE"), first);
    EXPECT_TRUE(window->findChild<QCheckBox*>("brk_check_ex-1-TURNOVER_WISE")->isChecked());

    // The first click on the header sorts upwards and a second one on the same column turns the
    // order round.
    tab->table()->headerClicked(QStringLiteral("turnover"));
    EXPECT_EQ(tab->table()->model().rowKey(0), QStringLiteral("ex-730-TURNOVER_WISE")) << "the lowest rate first";
    tab->table()->headerClicked(QStringLiteral("turnover"));
    EXPECT_EQ(tab->table()->model().rowKey(0), QStringLiteral("ex-2271-TURNOVER_WISE")) << "then the highest";
}

// The equity tab over an allowed NSE equity exchange with one symbol.
class UserEquityTabTest : public UserMarginBrokerageTabsTest {
protected:
    // Everything the tab reads first is set up here, before a test calls equityTab: the exchange's
    // trade setting in the brokerage queue, and a user under "10", the id from tabUser, who is
    // allowed that exchange.
    UserEquityTabTest() {
        trade_settings::TradeSetting nse;
        nse.exchangeId = 1;
        nse.exchange = QStringLiteral("NSE");
        nse.marketKind = QStringLiteral("EQUITY");
        nse.intradayBrokerageTurnover = QStringLiteral("100");
        UserBrokerageSettingsResult result;
        result.tradeSettings = {nse};
        brokerage->reads.queued.push_back(result);
        UserDetailsExchangeAllowEntry allow;
        allow.exchangeId = 1;
        allow.exchangeName = QStringLiteral("NSE");
        allow.isAllowed = true;
        UserDetailsForEdit user;
        user.details.sections.exchangeAllow = {allow};
        details->users.insert("10", user);
    }
    // The symbol loader ignores which exchange is asked for and gives INFY with id 11 on exchange
    // 1. Its row is therefore "sym-1-11", beside "ex-1" for the exchange. Rates are read through
    // the brokerage repository, but saves go to `details`.
    UserEquityTab* equityTab(const char* type) {
        auto bloc = std::make_shared<UserEquityBloc>(
            [](qint64, std::function<bool()>) -> QCoro::Task<Result<QList<trade_settings::TradeSetting>>> {
                trade_settings::TradeSetting symbol;
                symbol.exchangeId = 1;
                symbol.symbolId = 11;
                symbol.symbol = QStringLiteral("INFY");
                co_return QList<trade_settings::TradeSetting>{symbol};
            },
            std::make_shared<GetUserBrokerageSettings>(brokerage), std::make_shared<GetUserDetailsForEdit>(details),
            std::make_shared<UpdateUserDetailsBrokerageSettings>(details),
            std::make_shared<UpdateUserDetailsSection>(details));
        auto* tab = new UserEquityTab(bloc, tabUser(type), window.get());
        tab->resize(1200, 600);
        tab->show();
        return tab;
    }
    // The initializer runs before the constructor's body, which already puts a user into this
    // repository.
    std::shared_ptr<FakeUsersDetailsRepository> details = std::make_shared<FakeUsersDetailsRepository>();
};

// Goes through the master's tab in one run: Apply with nothing selected, an edit, the question,
// then into the symbol list and back. The question is left unanswered, so no payload may be
// recorded.
TEST_F(UserEquityTabTest, TypingSelectsAMasterIsAskedAndTheCellsStartAgainWithTheExchange) {
    UserEquityTab* tab = equityTab("Master");
    QLineEdit* intraday = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (intraday = cell("ex-1_intraday_per_cr")) != nullptr; }));
    auto* bulk = window->findChild<QLineEdit*>("equity_bulk_intraday_per_cr");
    // The bulk field exists from the start but is hidden, so its visibility is tested and not
    // whether it can be found.
    EXPECT_FALSE(bulk->isVisible()) << "the bulk inputs wait for a selection";
    QTest::mouseClick(window->findChild<QAbstractButton*>("equity_apply"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()) == u"Please select items to apply"; }));

    intraday->selectAll();
    typeInto(intraday, QStringLiteral("160"));
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->isRowSelected("ex-1"); })) << "an edit selects its row";
    EXPECT_TRUE(bulk->isVisible());
    EXPECT_TRUE(window->findChild<QCheckBox*>("equity_check_ex-1")->isChecked());
    QTest::mouseClick(window->findChild<QAbstractButton*>("equity_apply"), Qt::LeftButton);
    EXPECT_TRUE(ConfirmActionDialog::isOpen(window.get())) << "a master is asked first";
    EXPECT_TRUE(details->brokeragePayloads.isEmpty());

    // The symbol list has inputs of its own; back at the exchanges the cell shows the row again.
    QTest::mouseClick(window->findChild<QAbstractButton*>("equity_exchange_ex-1"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cell("sym-1-11_intraday_per_cr") != nullptr; }));
    EXPECT_EQ(cell("ex-1_intraday_per_cr"), nullptr) << "the exchange's inputs were discarded";
    QTest::mouseClick(window->findChild<QAbstractButton*>("equity_back"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return cell("ex-1_intraday_per_cr") != nullptr; }));
    // The cell is compared with the bloc's own row and not with a fixed number, so it must show
    // what the state holds after coming back.
    EXPECT_EQ(cell("ex-1_intraday_per_cr")->text(), tab->bloc().loaded()->exchangeRows.value(0).intradayPerCr);
}

// Combines a typed cell with two bulk fields, while the bulk intraday field stays empty. One
// payload must be saved with no question, and the toast must carry the name from tabUser.
TEST_F(UserEquityTabTest, AClientsApplySavesAtOnceAndNamesTheUser) {
    UserEquityTab* tab = equityTab("Client");
    QLineEdit* intraday = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (intraday = cell("ex-1_intraday_per_cr")) != nullptr; }));
    intraday->selectAll();
    typeInto(intraday, QStringLiteral("160"));
    ASSERT_TRUE(waitUntil([&] { return tab->bloc().loaded()->hasTableSelection(); }));
    // The bulk fields come on show with a selection, so the wait above has to be over before
    // anything is typed into them.
    typeInto(window->findChild<QLineEdit*>("equity_bulk_carry_forward_per_cr"), QStringLiteral("310"));
    typeInto(window->findChild<QLineEdit*>("equity_bulk_interest_pct_per_annum"), QStringLiteral("12"));
    QTest::mouseClick(window->findChild<QAbstractButton*>("equity_apply"), Qt::LeftButton);
    EXPECT_FALSE(ConfirmActionDialog::isOpen(window.get()));
    ASSERT_TRUE(waitUntil([&] { return details->brokeragePayloads.size() == 1; }))
        << toastText(window.get()).toStdString();
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()) == u"Equity updated for client01."; }));
}

// The export is awaited: a failed write is toasted, a cancelled save says nothing.
TEST_F(UserMarginBrokerageTabsTest, TradeMarginExportToastsAFailureAndCancelsSilently) {
    margins->reads.queued.push_back(QList<UserTradeMargin>{marginRow("exchange_1", 1, "NSE", 10)});
    auto exports = std::make_shared<ScriptedTableExports>();
    // The bloc is built here by hand because marginTab gives its tab no export service.
    auto bloc = std::make_shared<UserTradeMarginBloc>(std::make_shared<GetUserTradeMargin>(margins),
                                                      std::make_shared<GetUserTradeMarginMetadata>(margins),
                                                      std::make_shared<UpdateUserTradeMargin>(margins));
    // This shared pointer points to the exporter but shares ownership of the whole `exports`
    // object, so the exporter's owner lives as long as the tab holds the service.
    std::shared_ptr<TableExportService> service(exports, &exports->exporter);
    auto* tab = new UserTradeMarginTab(bloc, tabUser("Master"), service, window.get());
    tab->show();
    ASSERT_TRUE(waitUntil([&] { return cell("ex_pct_exchange_1") != nullptr; }));
    EXPECT_NE(window->findChild<QWidget*>("margin_export"), nullptr);

    // An empty answer stands for a save dialog closed without a file name.
    exports->saveDialog.answer = std::nullopt;
    // The task is run to its end, so the missing toast is checked after the export has finished
    // and not while it is still going.
    runTask(tab->exportRows(TableExportService::Format::pdf));
    EXPECT_EQ(exports->saveDialog.calls, 1);
    EXPECT_EQ(toastText(window.get()), QString()) << "a cancelled save says nothing";

    // The folder does not exist, so the file cannot be written. Only the start of the message is
    // compared, because the rest is the detail of the failure.
    exports->saveDialog.answer = QStringLiteral("/nonexistent-folder/margins.pdf");
    runTask(tab->exportRows(TableExportService::Format::pdf));
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()).startsWith(u"Failed to export PDF: "); }))
        << toastText(window.get()).toStdString();

    // No row matches this search, so the table on show is empty although the rows are still
    // loaded. The export must follow the filtered rows and stop before the save dialog, leaving
    // its count at 2: one cancelled and one failed.
    window->findChild<QLineEdit*>("margin_search")->setText(QStringLiteral("zzz"));
    runTask(tab->exportRows(TableExportService::Format::pdf));
    EXPECT_TRUE(waitUntil([&] { return toastText(window.get()) == u"No data to export"; }));
    EXPECT_EQ(exports->saveDialog.calls, 2) << "nothing to write asks for no file";
}

} // namespace
} // namespace brakenvale
