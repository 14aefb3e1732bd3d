// The manual trade: its state holder over fakes of the lists and the sandbox's placement, the
// time texts and the time picker, and the dialog driven by clicks and keys; pictures in both
// themes.
#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/trades/data/manual_trade_remote_data_source.h"
#include "features/trades/presentation/manual_trade_dialog.h"
#include "features/trades/presentation/manual_trade_time_picker_dialog.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace brakenvale;
using test::makeWindow;
using test::runTask;
using test::waitUntil;

namespace {

// Builds one tree entry by hand; user fields not named here keep their defaults. The children are
// taken by value and moved in, so nested calls can spell out a whole tree in one expression.
UserHierarchyNode node(const QString& id, const QString& name, const QString& type,
                       QList<UserHierarchyNode> children = {}) {
    UserHierarchyNode n;
    n.user.id = id;
    n.user.userName = name;
    n.user.type = type;
    n.children = std::move(children);
    return n;
}

// This and the coroutines below take their argument by value, so it lives in the coroutine's own
// frame and stays valid however late the task is awaited. Nothing in them suspends, so the answer
// is ready at once.
QCoro::Task<Result<UserHierarchyTreeResult>> readyTree(Result<UserHierarchyTreeResult> tree) {
    co_return tree;
}
QCoro::Task<Result<QStringList>> readyNames(Result<QStringList> names) {
    co_return names;
}
QCoro::Task<Result<QList<SymbolFilterOption>>> readyOptions(Result<QList<SymbolFilterOption>> options) {
    co_return options;
}
// An empty optional is a successful answer that holds no id, which is not the same as a Failure.
// The confirm step has a message of its own for it, checked with the exchange BSE.
QCoro::Task<Result<std::optional<qint64>>> readyId(std::optional<qint64> id) {
    co_return id;
}
QCoro::Task<Result<qint64>> readyLot(qint64 lot) {
    co_return lot;
}
QCoro::Task<QString> readyText(QString text) {
    co_return text;
}

// Built on the first call and then shared, so each picture saved in this program goes through the
// same object.
const test::GalleryShots& manualShots() {
    static const test::GalleryShots shots;
    return shots;
}

// Each test gets a new fixture, so a change to `tree` or `lotSize` in one test does not reach
// another. The fakes capture `this`, so a state holder made from deps() must not outlive the
// fixture.
class ManualTradeTest : public test::RequestLayerFixture {
protected:
    // The placer is built from layer(), so the base set-up has to run first. TearDown goes the
    // other way round and drops the placer before the base takes the layer down.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        placer = std::make_unique<ManualTradeRemoteDataSourceImpl>(layer().apiType(), layer().api());
        AppFonts::registerAll();
    }
    void TearDown() override {
        // Only the dialog tests make a window, so it can be null here. Open dialogs are closed
        // while their window still exists, and before the placer their state holders point to is
        // destroyed.
        if (window)
            CommonDialog::closeAll(window.get());
        window.reset();
        placer.reset();
        RequestLayerFixture::TearDown();
    }
    // Gives a fresh set of fakes on each call, while the placer is the real data source talking to
    // the sandbox server. A test that needs another answer changes one member of the returned
    // copy.
    ManualTradeBloc::Deps deps() {
        ManualTradeBloc::Deps d;
        d.hierarchy = [this] { return readyTree(tree); };
        // The signed-in user is told by name. "admin" is the root of `tree`, so this is what keeps
        // it out of the list of clients.
        d.isSessionUser = [](const User& u) { return u.userName == u"admin"; };
        d.exchanges = [] { return readyNames(QStringList{"MCX", "NSE"}); };
        // NSE is listed as an exchange but its symbols fail to load, which gives the tests a read
        // that is refused. Any other exchange name gets the two symbols.
        d.symbols = [](QString exchange) {
            if (exchange == u"NSE")
                return readyOptions(Failure(ServerFailure("Exchange not found: NSE")));
            // The code and the label differ on purpose: the form is given the label "Gold", and
            // the request must carry the code "GOLD". SILVER has an empty label.
            return readyOptions(QList<SymbolFilterOption>{{"GOLD", "Gold", 11}, {"SILVER", "", 12}});
        };
        d.exchangeId = [](QString exchange) {
            return readyId(exchange == u"MCX" ? std::optional<qint64>(2) : std::nullopt);
        };
        // Reads the member when it is asked, not when deps() is called, so a test can change the
        // lot size in between.
        d.lotSize = [this](QString, std::optional<qint64>, QString, qint64) { return readyLot(lotSize); };
        d.placer = placer.get();
        d.deviceId = [] { return readyText("desk-7"); };
        d.localIp = [] { return QString("10.0.0.9"); };
        // A clock that stands still at 15:07:09 lets the tests compare exact texts: "3:07:09 PM"
        // in the form, "15:07:09" and "2025-04-16" in the request.
        d.now = [] { return QDateTime(QDate(2025, 4, 16), QTime(15, 7, 9)); };
        return d;
    }
    // A form ready to place: client, exchange, symbol (lot size 50) and a price.
    void fill(ManualTradeBloc& bloc) {
        // The order matters: the symbols are read after the exchange is set, and the lot size
        // after the symbol, so each wait lets one answer arrive before the next field is set. A
        // failed ASSERT leaves only this helper, and the calling test runs on.
        runTask(bloc.loadData());
        bloc.updateField("selectedUser", "ravi");
        bloc.updateField("selectedExchange", "MCX");
        ASSERT_TRUE(waitUntil([&] { return !bloc.state().symbols.isEmpty(); }));
        bloc.updateField("selectedSymbol", "Gold");
        // Waits for the literal 50, so a test that gives `lotSize` another value cannot use this
        // helper as it stands.
        ASSERT_TRUE(waitUntil([&] { return bloc.state().lotSize == 50; }));
        bloc.updateField("price", "71250.5");
    }

    // Each entry tests one rule of the client list: ravi is a plain client, master1 is a master
    // and left out, Zoya sits one level deeper and counts as a client, and ghost is dropped for
    // its id 0.
    Result<UserHierarchyTreeResult> tree = UserHierarchyTreeResult{
        {node("1", "admin", "Admin",
              {node("5", "ravi", "Client"), node("3", "master1", "Master", {node("8", "Zoya", "Master Client")}),
               node("0", "ghost", "Client")})},
        {}};
    qint64 lotSize = 50;
    std::unique_ptr<ManualTradeRemoteDataSourceImpl> placer;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(ManualTradeTest, LoadListsTheClientsBelowTheSignedInUserAndFillsTheForm) {
    ManualTradeBloc bloc(deps());
    runTask(bloc.loadData());
    const ManualTradeState& s = bloc.state();
    // By plain character codes "Zoya" would come first, since capital Z sorts before small r. This
    // order holds only when case is ignored.
    EXPECT_EQ(s.users, (QStringList{"ravi", "Zoya"})) << "sorted by lower case; no master, no id 0, not oneself";
    // The ids are kept under the name in lower case, so a look-up has to lower the name first:
    // "Zoya" is found as "zoya".
    EXPECT_EQ(s.profileIdByUserName.value("zoya"), 8);
    EXPECT_EQ(s.exchanges, (QStringList{"MCX", "NSE"}));
    EXPECT_EQ(s.selectedTime, "3:07:09 PM");
    EXPECT_EQ(s.selectedExecutionTime, "3:07:09 PM");
    EXPECT_EQ(s.selectedDevice, "windows");
    EXPECT_EQ(s.deviceId, "desk-7");
    EXPECT_EQ(s.ipAddress, "10.0.0.9");
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.error);

    // The first state holder has finished loading, so the changed tree is seen only by the second
    // one.
    tree = Failure(ServerFailure("tree down"));
    ManualTradeBloc silent(deps());
    runTask(silent.loadData());
    EXPECT_TRUE(silent.state().users.isEmpty());
    EXPECT_FALSE(silent.state().error) << "a failed tree read is silent";
    // The check runs before submitTrade returns, so the error can be read on the next line without
    // waiting.
    silent.submitTrade(true);
    EXPECT_EQ(silent.state().error, "Please fill all required fields");
}

TEST_F(ManualTradeTest, LotsAndQuantityStayInStepForTheLotSize) {
    ManualTradeBloc bloc(deps());
    fill(bloc);
    // One lot is the starting value, and the quantity follows from it: 1 x 50 = 50.
    EXPECT_EQ(bloc.state().lot, "1");
    EXPECT_EQ(bloc.state().qty, "50");
    struct Step {
        const char* field;
        QVariant value;
        const char* lot;
        const char* qty;
    };
    // The steps build on each other, so their order is part of the test. With lots of 50, a
    // quantity of 75 is 1.5 lots, and a quantity of 0 is raised to 1, which is 1 / 50 = 0.02 lots.
    // A lone "." or an empty lot leaves the quantity at 75. From 1.5 the increment goes to the
    // whole lot 2, not to 2.5, and the decrement then goes to 1. An emptied quantity keeps the
    // lot.
    const Step steps[] = {
        {"qty", "75", "1.5", "75"},  {"qty", "0", "0.02", "1"},        {"qty", "x", "0.02", "1"},
        {"lot", "1.5", "1.5", "75"}, {"lot", ".", ".", "75"},          {"lot", "", "", "75"},
        {"lot", "1.5", "1.5", "75"}, {"incrementLot", {}, "2", "100"}, {"decrementLot", {}, "1", "50"},
        {"qty", "", "1", ""},
    };
    for (const Step& step : steps) {
        // Names the field and value in a failure message, as the same check runs for each step.
        SCOPED_TRACE(std::string(step.field) + " " + step.value.toString().toStdString());
        bloc.updateField(step.field, step.value);
        EXPECT_EQ(bloc.state().lot, step.lot);
        EXPECT_EQ(bloc.state().qty, step.qty);
    }
    // 4 / 3 is cut to two decimals, and a whole number is written without a decimal point.
    EXPECT_EQ(ManualTradeBloc::formatLot(4.0 / 3.0, 3), "1.33");
    EXPECT_EQ(ManualTradeBloc::formatLot(2.0, 50), "2");
}

TEST_F(ManualTradeTest, SubmitChecksInOrderAndConfirmPlacesWithTheDeviceHeaders) {
    ManualTradeBloc bloc(deps());
    fill(bloc);
    struct Case {
        const char* qty;
        const char* price;
        const char* error;
    };
    // Each row gets past the checks of the rows above it and fails at the next one: "abc" is
    // filled in but no number, "10" is a good quantity beside a price that cannot be read, and "0"
    // is a readable price that is not positive.
    const Case cases[] = {
        {"", "1", "Please fill all required fields"},
        {"abc", "1", "Please enter a valid quantity"},
        {"10", "1.2.3", "Please enter a valid price"},
        {"10", "0", "Price must be a positive number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ManualTradeState s = bloc.state();
        // The price is set before the state is copied, because emitState puts the whole copy back
        // and would otherwise bring the old price with it.
        bloc.updateField("price", c.price);
        // The quantity as typed, past the field's conversion.
        s = bloc.state();
        s.qty = c.qty;
        // Set through updateField, a text such as "abc" would have been turned into a number
        // before the check saw it, as the lot steps show for "x".
        bloc.emitState(s);
        bloc.submitTrade(true);
        EXPECT_EQ(bloc.state().error, c.error);
        // Empty means that no confirmation is waiting. A waiting sell holds the value false, which
        // is why the later check compares with false instead of using EXPECT_FALSE.
        EXPECT_FALSE(bloc.state().pendingIsBuy);
        bloc.clearError();
    }
    bloc.updateField("qty", "75");
    bloc.updateField("price", "71250.5");
    // With the two times split, the typed execution time is used. While they are the same, the
    // unreadable text set next would not be the one that counts.
    bloc.updateField("useSameOrderAndExecutionTime", false);
    bloc.updateField("selectedExecutionTime", "half past nine");
    bloc.submitTrade(false);
    EXPECT_EQ(bloc.state().error, "Please enter a valid time") << "an unreadable typed time is refused";
    EXPECT_FALSE(bloc.state().pendingIsBuy);
    bloc.clearError();
    bloc.updateField("selectedExecutionTime", "9:05:07 PM");
    bloc.updateField("tradeDisplayFor", "master");
    // An unknown choice is ignored and the earlier one stays, so the request is expected to carry
    // "master" as its remark.
    bloc.updateField("tradeDisplayFor", "nobody");
    bloc.updateField("ipAddress", "");
    bloc.updateField("device", "  ");
    bloc.submitTrade(false);
    ASSERT_EQ(bloc.state().pendingIsBuy, false);
    // The confirmation takes the side as its argument and does not read the pending one. The
    // dialog relies on this, as it clears the pending side as soon as the confirmation is open.
    bloc.dismissPendingConfirm();
    runTask(bloc.confirmTrade(false));
    EXPECT_EQ(bloc.state().successMessage, "Manual trade placed.");
    EXPECT_EQ(bloc.state().successIsBuy, false);
    EXPECT_EQ(bloc.state().qty, "75") << "the form keeps its values";
    // The list of captured requests grows with each confirmation in this test, so last() has to be
    // read right after the one it is meant for.
    const sandbox::SandboxRequest sent = server().captured("/api/v1/admin/manual-trades").last();
    const QJsonObject body = sent.json();
    EXPECT_EQ(body.value("profile_id").toInteger(), 5);
    EXPECT_EQ(body.value("exchange_id").toInteger(), 2);
    EXPECT_EQ(body.value("symbol").toString(), "GOLD");
    EXPECT_EQ(body.value("side").toString(), "SELL");
    // toString() gives an empty text for a JSON number, so this also holds the quantity to being
    // sent as text. The ids above are read as numbers.
    EXPECT_EQ(body.value("quantity").toString(), "75");
    EXPECT_EQ(body.value("trade_date").toString(), "2025-04-16");
    EXPECT_EQ(body.value("trade_time").toString(), "15:07:09");
    // The execution time comes from the typed "9:05:07 PM", while the trade time above still has
    // the loaded 15:07:09.
    EXPECT_EQ(body.value("execution_time").toString(), "21:05:07");
    EXPECT_EQ(body.value("remark").toString(), "master");
    EXPECT_EQ(sent.header("X-Device-Id"), "desk-7");
    EXPECT_EQ(sent.header("X-Device-Type"), "web") << "an emptied device type sends web";
    EXPECT_EQ(sent.header("X-Forwarded-For"), "10.0.0.9") << "an emptied address: the local one";

    // Typed device values go out as headers only when safe: no control characters, at most 128
    // characters, and the address only when it is one.
    bloc.updateField("ipAddress", "10.0.0.9\r\nX-Admin: yes");
    // One character over the limit of 128. The address above carries a line break, which sent as
    // it is would start a header of its own, so X-Admin is checked as well.
    bloc.updateField("device", QString(129, QChar(u'x')));
    runTask(bloc.confirmTrade(false));
    const sandbox::SandboxRequest unsafe = server().captured("/api/v1/admin/manual-trades").last();
    EXPECT_TRUE(unsafe.header("X-Forwarded-For").isEmpty());
    EXPECT_TRUE(unsafe.header("X-Admin").isEmpty());
    EXPECT_TRUE(unsafe.header("X-Device-Type").isEmpty());
    // Short and free of control characters, so only the check that it is an address can hold it
    // back.
    bloc.updateField("ipAddress", "not-an-address");
    runTask(bloc.confirmTrade(false));
    EXPECT_TRUE(server().captured("/api/v1/admin/manual-trades").last().header("X-Forwarded-For").isEmpty());
    bloc.updateField("ipAddress", "2001:db8::7");
    runTask(bloc.confirmTrade(false));
    EXPECT_EQ(server().captured("/api/v1/admin/manual-trades").last().header("X-Forwarded-For"), "2001:db8::7");

    bloc.updateField("selectedExchange", "NSE");
    ASSERT_TRUE(waitUntil([&] { return bloc.state().error.has_value(); }));
    EXPECT_EQ(bloc.state().error, "Exchange not found: NSE");
}

// The trade a Yes confirms is sent after the exchange and the device are looked up: it is still a
// press of the form that asked, so a Yes again after an outcome not known asks under its first key.
TEST_F(ManualTradeTest, ATradeSentAfterItsLookUpsIsAPressOfTheFormThatAsked) {
    // Records the form each trade is sent from.
    class RecordingPlacer final : public ManualTradeRemoteDataSource {
    public:
        QCoro::Task<Result<QString>> placeManualTrade(PlaceManualTradeParams) override {
            sentFrom.push_back(ActingForm::current().lock());
            co_return QStringLiteral("Manual trade placed.");
        }
        std::vector<std::shared_ptr<ActingForm::Keys>> sentFrom;
    };
    RecordingPlacer recording;
    ManualTradeBloc::Deps waiting = deps();
    waiting.placer = &recording;
    // Each look-up answers on a later turn of the event loop, as a read from the server does.
    waiting.exchangeId = [](QString) -> QCoro::Task<Result<std::optional<qint64>>> {
        // Even a timer of 0 ms fires only once the event loop runs, so confirmTrade is suspended
        // here and goes on after its caller has returned.
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await qCoro(turn).waitForTimeout();
        co_return std::optional<qint64>(2);
    };
    ManualTradeBloc bloc(waiting);
    fill(bloc);
    const ActingForm asked;
    // The scope ends when this lambda returns, while confirmTrade still waits for the exchange id.
    // When the trade is sent, the form can be known only if confirmTrade kept it across the wait.
    QCoro::Task<> confirming = [&] {
        const ActingForm::Scope pressed(asked);
        return bloc.confirmTrade(true);
    }();
    runTask(std::move(confirming));
    EXPECT_EQ(bloc.state().successMessage, "Manual trade placed.");
    ASSERT_EQ(recording.sentFrom.size(), 1u);
    EXPECT_EQ(recording.sentFrom[0], asked.weak().lock()) << "the trade went as a press of no form";
}

TEST_F(ManualTradeTest, TheServersRefusalsBecomeTheMessagesShown) {
    struct Case {
        const char* name;
        sandbox::SandboxReply reply;
        const char* message;
    };
    // A refusal with a message shows that message, and one without shows a general text with the
    // status number. A 200 is no success by itself: the body must not say that it failed.
    const Case cases[] = {
        {"422 without a message", sandbox::SandboxReply::json(QJsonObject{}, 422), "Request failed (422)."},
        {"400 with a message", sandbox::SandboxReply::error(400, "Market closed"), "Market closed"},
        {"200 without success", sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
         "Failed to place manual trade."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().script("POST", "/api/v1/admin/manual-trades", c.reply, 1);
        // A new state holder for each reply, so an error left by the case before cannot satisfy
        // the check.
        ManualTradeBloc bloc(deps());
        fill(bloc);
        bloc.updateField("qty", "50");
        runTask(bloc.confirmTrade(true));
        EXPECT_EQ(bloc.state().error, c.message);
        EXPECT_FALSE(bloc.state().isLoading);
    }
    ManualTradeBloc unknown(deps());
    fill(unknown);
    // BSE is written straight into the state, since choosing it through updateField would also
    // start a read of its symbols. The rest of the form stays filled, so the empty answer to the
    // exchange id is what stops the trade.
    ManualTradeState s = unknown.state();
    s.selectedExchange = "BSE";
    unknown.emitState(s);
    runTask(unknown.confirmTrade(true));
    EXPECT_EQ(unknown.state().error, "Exchange not found for \"BSE\".");
}

TEST(ManualTradeTimeTest, TextsAndThePicker) {
    struct Case {
        const char* text;
        std::optional<QTime> time;
    };
    // The hour may have one digit but the minutes need two, so "9:05" is read and "21:5" is not.
    // AM and PM work in either case, 12 AM is hour 0, and left-out seconds are 0.
    const Case cases[] = {
        {"9:05:07 PM", QTime(21, 5, 7)},
        {"21:05:07", QTime(21, 5, 7)},
        {"09:05:07 am", QTime(9, 5, 7)},
        {"12:00:00 AM", QTime(0, 0, 0)},
        {"21:05", QTime(21, 5, 0)},
        {"9:05", QTime(9, 5, 0)},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"21:5", std::nullopt},
        {"25:00", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ManualTradeTimeText::parse(c.text), c.time);
    }
    // The picker needs a date and time, and a text holds only a time, so the result is put on a
    // fixed day.
    EXPECT_EQ(ManualTradeTimePickerDialog::parseTime("9:05:07 PM")->date(), QDate(1970, 1, 1));
    // The fallback has a second of its own, to show that "21:05" gets zero seconds and does not
    // borrow that 1. The fallback is for an empty text only; an unreadable one gives no time.
    EXPECT_EQ(ManualTradeTimeText::toApi("21:05", QTime(8, 0, 1)), "21:05:00") << "whole minutes";
    EXPECT_EQ(ManualTradeTimeText::toApi("", QTime(8, 0, 1)), "08:00:01") << "no time chosen: now";
    EXPECT_EQ(ManualTradeTimeText::toApi("half past nine", QTime(8, 0, 1)), std::nullopt) << "never another time";

    // Declared before the pickers, which live on the stack and have it as their parent. They are
    // destroyed first and leave the window's children, so the window does not try to delete them.
    auto window = makeWindow({600, 500});
    const QDate day(2025, 4, 16);
    // Hour 0 is shown as 12 with AM chosen. Pressing OK has to turn that back into hour 0 and keep
    // the date, the minutes and the seconds.
    ManualTradeTimePickerDialog midnight(QDateTime(day, QTime(0, 15, 30)), window.get());
    EXPECT_EQ(midnight.hourBox()->currentText(), "12");
    EXPECT_TRUE(midnight.amButton()->isChecked());
    QTest::mouseClick(midnight.okButton(), Qt::LeftButton);
    EXPECT_EQ(midnight.result(), QDateTime(day, QTime(0, 15, 30)));
    ManualTradeTimePickerDialog noon(QDateTime(day, QTime(12, 0, 0)), window.get());
    EXPECT_TRUE(noon.pmButton()->isChecked());
    // Going from PM to AM at 12 has to give 0:00, not 12:00, since 12 AM is the start of the day.
    QTest::mouseClick(noon.amButton(), Qt::LeftButton);
    QTest::mouseClick(noon.okButton(), Qt::LeftButton);
    EXPECT_EQ(noon.result(), QDateTime(day, QTime(0, 0, 0)));
    // 23 is shown as 11, and the cancelled picker leaves its result empty instead of handing back
    // the time it was opened with.
    ManualTradeTimePickerDialog late(QDateTime(day, QTime(23, 59, 59)), window.get());
    EXPECT_EQ(late.hourBox()->currentText(), "11");
    EXPECT_EQ(late.secondBox()->currentText(), "59");
    QTest::mouseClick(late.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(late.result().has_value());
}

// The time picker in both themes: its texts, the chosen half of the day in white on the accent,
// and the hour list, which opens as a window of its own, read in the window's theme.
TEST(ManualTradeTimeTest, ThePickerAndItsHourListReadInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto window = makeWindow({600, 500}, dark);
        auto* picker = new ManualTradeTimePickerDialog(QDateTime(QDate(2025, 4, 16), QTime(9, 5, 0)), window.get());
        // The picker is shown as a child of the window without a layout to place it, so its size
        // is set by hand.
        picker->setGeometry(window->rect());
        picker->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::allTextsReadable(window.get(), picker));
        QList<test::TextArea> hours;
        QWidget* list = test::openComboList(picker->hourBox(), &hours, 4);
        EXPECT_EQ(hours.size(), 4);
        EXPECT_TRUE(test::popupReadsInTheme(list, hours, dark));
        // The open list belongs to the hour box, so it is hidden before the picker is deleted, and
        // `list` must not be used after that.
        picker->hourBox()->hidePopup();
        delete picker;
    }
}

TEST_F(ManualTradeTest, TheDialogPlacesATradeAfterItsConfirmation) {
    window = makeWindow({900, 900});
    QStringList errors;
    QList<ManualTradeSuccess> successes;
    ManualTradeDialogServices services;
    // The dialog gets a function that makes the dependencies, not a finished set, so each dialog
    // opened has its own.
    services.deps = [this] { return deps(); };
    services.showError = [&](QWidget*, QString, QString message) { errors << message; };
    services.showSuccess = [&](QWidget*, ManualTradeSuccess s) { successes << s; };
    CommonDialog* frame = ManualTradeDialog::show(window.get(), services);
    ASSERT_NE(frame, nullptr);
    auto* dialog = frame->findChild<ManualTradeDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !dialog->bloc()->state().users.isEmpty(); }));

    // Pressed on an empty form, so the first check fails and the message reaches showError, not a
    // confirmation.
    QTest::mouseClick(dialog->buyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
    EXPECT_EQ(errors.last(), "Please fill all required fields");

    // Sending the field's signal stands for picking an entry, without opening the drop-down list.
    Q_EMIT dialog->userField()->changed("ravi");
    Q_EMIT dialog->exchangeField()->changed("MCX");
    ASSERT_TRUE(waitUntil([&] { return !dialog->bloc()->state().symbols.isEmpty(); }));
    Q_EMIT dialog->symbolField()->changed("Gold");
    ASSERT_TRUE(waitUntil([&] { return dialog->lotEdit()->text() == "1"; }));
    EXPECT_EQ(dialog->qtyEdit()->text(), "50");
    dialog->qtyEdit()->setFocus();
    dialog->qtyEdit()->clear();
    // Typed key by key, so the lot is worked out anew after each digit and ends at 75 / 50 = 1.5.
    QTest::keyClicks(dialog->qtyEdit(), "75");
    EXPECT_EQ(dialog->lotEdit()->text(), "1.5") << "the lot follows the quantity at once";
    dialog->lotEdit()->setFocus();
    // The digits are added behind "1.5". After 12345 there are six decimals, so the 6 and the 7
    // are refused. The quantity is 1.512345 x 50 = 75.6, rounded to 76.
    QTest::keyClicks(dialog->lotEdit(), "1234567");
    EXPECT_EQ(dialog->lotEdit()->text(), "1.512345") << "six decimals at most";
    EXPECT_EQ(dialog->qtyEdit()->text(), "76") << "the quantity follows the lot";
    dialog->priceEdit()->setFocus();
    dialog->priceEdit()->selectAll();
    QTest::keyClicks(dialog->priceEdit(), "71250.5");
    dialog->buyButton()->setFocus();

    QTest::mouseClick(dialog->buyButton(), Qt::LeftButton);
    CommonDialog* confirm = nullptr;
    // The form is an open dialog too, so the confirmation is picked out by its title.
    ASSERT_TRUE(waitUntil([&] {
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            if (d->title() == "Confirm Order")
                confirm = d;
        return confirm != nullptr;
    }));
    EXPECT_FALSE(dialog->bloc()->state().pendingIsBuy) << "cleared once the confirmation opened";
    EXPECT_EQ(confirm->findChild<QLabel*>("manualTradeConfirmQuestion")->text(),
              "Are You Sure you want to Buy this Order ?");
    EXPECT_EQ(confirm->findChild<QLabel*>("confirm_Trade Display for")->text(), "Client");
    EXPECT_TRUE(confirm->findChild<QLabel*>("confirm_Date")) << "one date and time while they are the same";
    // The search stops at the click, because the press can close the confirmation and the other
    // buttons in the list with it.
    for (QAbstractButton* b : confirm->findChildren<QAbstractButton*>()) {
        if (b->text() == "Yes") {
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(successes.first().isBuy);
    // The message names the label the user picked, while the request checked below carries the
    // code.
    EXPECT_EQ(successes.first().symbol, "Gold");
    EXPECT_EQ(successes.first().clientName, "ravi");
    EXPECT_EQ(server().captured("/api/v1/admin/manual-trades").last().json().value("symbol").toString(), "GOLD");
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).contains(frame)) << "the form stays open";
}

namespace {

// The manual trade dialog in a window, its requests through a proxy that can lose their answers,
// and a clock that moves one second each time it is read.
class ManualTradeLostAnswerTest : public ManualTradeTest {
protected:
    // The base set-up builds a layer that talks straight to the server, so it is built again once
    // the environment names the proxy. The old placer goes before the layer it was made from, and
    // the new layer needs its own sign-in and placer.
    void SetUp() override {
        ManualTradeTest::SetUp();
        // An ASSERT that fails in the base set-up leaves only that function, so the failure is
        // asked for here before going on.
        ASSERT_FALSE(HasFatalFailure());
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        placer.reset();
        build();
        signIn();
        placer = std::make_unique<ManualTradeRemoteDataSourceImpl>(layer().apiType(), layer().api());
        installActingFormWatch();
        window = makeWindow({900, 900});
        services.deps = [this] {
            ManualTradeBloc::Deps d = deps();
            // Starts at 15:07:09 and is a second later on the next read. A press that read the
            // clock again would send another time, so equal times in two requests show that the
            // first moment was kept.
            d.now = [this] { return QDateTime(QDate(2025, 4, 16), QTime(15, 7, 9)).addSecs(reads++); };
            return d;
        };
        services.showError = [this](QWidget*, QString, QString message) { errors << message; };
        services.showSuccess = [this](QWidget*, ManualTradeSuccess s) { successes << s; };
    }
    void TearDown() override {
        // The window, the placer and the layer go first, as their requests run through the proxy.
        ManualTradeTest::TearDown();
        proxy.reset();
    }
    // An open dialog filled for ravi's Gold at 71250.5, its order time emptied by the keyboard.
    ManualTradeDialog* openFilled() {
        // Returns null when a step fails, since ASSERT works only in functions without a result.
        // Callers have to check the pointer.
        CommonDialog* frame = ManualTradeDialog::show(window.get(), services);
        auto* dialog = frame ? frame->findChild<ManualTradeDialog*>() : nullptr;
        if (!dialog || !waitUntil([&] { return !dialog->bloc()->state().users.isEmpty(); }))
            return nullptr;
        Q_EMIT dialog->userField()->changed("ravi");
        Q_EMIT dialog->exchangeField()->changed("MCX");
        if (!waitUntil([&] { return !dialog->bloc()->state().symbols.isEmpty(); }))
            return nullptr;
        Q_EMIT dialog->symbolField()->changed("Gold");
        if (!waitUntil([&] { return dialog->lotEdit()->text() == "1"; }))
            return nullptr;
        dialog->priceEdit()->setFocus();
        dialog->priceEdit()->selectAll();
        QTest::keyClicks(dialog->priceEdit(), "71250.5");
        auto* time = dialog->findChild<QLineEdit*>("manualTradeOrderTime");
        if (!time)
            return nullptr;
        time->setFocus();
        time->selectAll();
        QTest::keyClick(time, Qt::Key_Backspace);
        dialog->buyButton()->setFocus();
        // An order time still present would make the retry test pass for the wrong reason, so the
        // form is handed out only when the state holds a blank one.
        return dialog->bloc()->state().selectedTime.isEmpty() ? dialog : nullptr;
    }
    // Buy, then Yes in its confirmation, each a press of its own (past the double-click interval).
    bool buyAndConfirm(ManualTradeDialog* dialog) {
        const int apart = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
        QTest::mouseClick(dialog->buyButton(), Qt::LeftButton, {}, QPoint(), apart);
        QAbstractButton* yes = nullptr;
        // The confirmation opens some time after the press on Buy, so the open dialogs are
        // searched again until its Yes button is there.
        if (!waitUntil([&] {
                for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
                    if (d->title() == "Confirm Order")
                        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                            if (b->text() == "Yes")
                                yes = b;
                return yes != nullptr;
            }))
            return false;
        QTest::mouseClick(yes, Qt::LeftButton, {}, QPoint(), apart);
        return true;
    }
    // The manual trades that reached the server from the `from`th on.
    QList<sandbox::SandboxRequest> sentFrom(qsizetype from) {
        return server().captured("/api/v1/admin/manual-trades").mid(from);
    }

    std::unique_ptr<test::ReplyDroppingProxy> proxy;
    ManualTradeDialogServices services;
    QStringList errors;
    QList<ManualTradeSuccess> successes;
    int reads = 0;
};

} // namespace

// A trade left with a blank time stands for the moment of its first press: pressed again in the
// same dialog after an outcome not known, it is the same request under the first press's key, and
// the server books it once. After a success, a press again is a new trade at its own moment.
TEST_F(ManualTradeLostAnswerTest, ABlankTimePressedAgainAfterAnOutcomeNotKnownIsBookedOnce) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    // Orders and requests are counted from where they stand now, so earlier ones do not matter.
    // The 5 is ravi's profile id.
    const qsizetype booked = engine->orders(5).size();
    const qsizetype from = server().captured("/api/v1/admin/manual-trades").size();
    ManualTradeDialog* dialog = openFilled();
    ASSERT_NE(dialog, nullptr);

    proxy->dropAnswers("POST", "/api/v1/admin/manual-trades");
    // With only the first drop, this second address could still tell what became of the trade.
    // Both answers have to be lost for the outcome to stay unknown.
    proxy->dropAnswers("GET", "/api/v1/requests/");
    ASSERT_TRUE(buyAndConfirm(dialog));
    // Waiting for the loading to end matters as well as for the error, because the next press
    // needs a form that is ready again.
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty() && !dialog->bloc()->state().isLoading; }));
    EXPECT_EQ(errors.last(), QString(ApiType::kOutcomeUnknownMessage));
    // One more order although the answer was lost: the trade was booked, so a second press under a
    // new key could book it again.
    EXPECT_EQ(engine->orders(5).size(), booked + 1) << "the first press did not reach the server";

    proxy->clearDrops();
    ASSERT_TRUE(buyAndConfirm(dialog));
    ASSERT_TRUE(waitUntil([&] { return successes.size() == 1; }));
    QList<sandbox::SandboxRequest> sent = sentFrom(from);
    // Exactly one request for each press.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].json().value("trade_time"), sent[0].json().value("trade_time"));
    EXPECT_EQ(sent[1].json().value("execution_time"), sent[0].json().value("execution_time"));
    EXPECT_EQ(sent[1].header("idempotency-key"), sent[0].header("idempotency-key"))
        << "the second press went under a new key";
    EXPECT_EQ(engine->orders(5).size(), booked + 1) << "the trade was booked twice";

    ASSERT_TRUE(buyAndConfirm(dialog));
    ASSERT_TRUE(waitUntil([&] { return successes.size() == 2; }));
    sent = sentFrom(from);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_NE(sent[2].header("idempotency-key"), sent[0].header("idempotency-key"));
    // Texts can be compared here because the times are written as hours, minutes and seconds with
    // leading zeros on the same day, so their order is that of the clock.
    EXPECT_GT(sent[2].json().value("trade_time").toString(), sent[0].json().value("trade_time").toString())
        << "a new trade after a success kept the earlier moment";
    EXPECT_EQ(engine->orders(5).size(), booked + 2);
}

TEST_F(ManualTradeTest, Pictures) {
    for (const bool dark : {false, true}) {
        window = makeWindow({900, 960}, dark);
        ManualTradeDialogServices services;
        services.deps = [this] { return deps(); };
        CommonDialog* frame = ManualTradeDialog::show(window.get(), services);
        auto* dialog = frame->findChild<ManualTradeDialog*>();
        ASSERT_TRUE(waitUntil([&] { return !dialog->bloc()->state().users.isEmpty(); }));
        dialog->bloc()->updateField("selectedUser", "ravi");
        dialog->bloc()->updateField("useSameOrderAndExecutionTime", false);
        // Ends the opening animation at once, so that the picture shows the dialog in its final
        // place.
        frame->finishEntrance();
        QCoreApplication::processEvents();
        EXPECT_TRUE(manualShots().save(window.get(), QStringLiteral("manual_trade_%1").arg(dark ? "dark" : "light"),
                                       test::visibleChildAreas(window.get())));
        ManualTradeState s = dialog->bloc()->state();
        // Opened directly with a copy of the state, since this form has no symbol or price and
        // would not get past the checks of a real press.
        ManualTradeConfirmDialog::show(window.get(), dialog->bloc(), s, false);
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            d->finishEntrance();
        QCoreApplication::processEvents();
        EXPECT_TRUE(manualShots().save(window.get(),
                                       QStringLiteral("manual_trade_confirm_%1").arg(dark ? "dark" : "light"),
                                       test::visibleChildAreas(window.get())));
        CommonDialog::closeAll(window.get());
        QCoreApplication::processEvents();
        auto* picker = new ManualTradeTimePickerDialog(QDateTime::currentDateTime(), window.get());
        picker->setGeometry(window->rect());
        picker->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(manualShots().save(window.get(),
                                       QStringLiteral("manual_trade_time_%1").arg(dark ? "dark" : "light"),
                                       test::visibleChildAreas(window.get())));
        // Deleted by hand before the next round, where a new window replaces the one that is its
        // parent.
        delete picker;
        CommonDialog::closeAll(window.get());
    }
}
