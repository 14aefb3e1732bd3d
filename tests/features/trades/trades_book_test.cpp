// The trades page offscreen against the sandbox: the market tabs and the columns of each role,
// the row and bulk actions through the reason dialog, live fills merged idempotently, and the
// exports of the rows on screen; pictures in both themes.
#include "core/export/export_file_saver.h"
#include "core/export/table_export_service.h"
#include "core/network/api_type.h"
#include "core/themes/theme_palette.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/trades/presentation/trade_action_confirm_dialog.h"
#include "features/trades/presentation/trades_book.h"
#include "features/trades/presentation/trades_book_columns.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/book_replies.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"
#include "tests/support/text_contrast.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::makeWindow;
using test::runTask;
using test::waitUntil;

namespace {

// Runs the whole trades page in a window against the sandbox server, with mouse clicks on its
// widgets and requests sent through the base fixture's request layer. A test scripts the server's
// replies or places orders in its trading engine, opens the book, and waits for the expected row
// count before acting. Results are read from the rows and ticks on screen, from the toast or the
// actionSettled text, and from the requests the server captured. A second fixture puts a proxy
// that drops replies in between, to reach outcomes the client cannot know. The book borrows the
// fixture's data source and registry, so the window goes before them.
QJsonObject tradeJson(int id, const QString& kind = QString(), const QString& user = QStringLiteral("ravi")) {
    // Odd ids buy and even ids sell. The creation time is now, so the trade falls within the
    // book's day. Exchange and symbol follow the exact text "EQUITY"; a variant such as "equity "
    // keeps MCX and GOLD.
    return QJsonObject{{"id", id},
                       {"status", "FILLED"},
                       {"username", user},
                       {"parent_username", "master1"},
                       {"exchange_name", kind == u"EQUITY" ? "NSE" : "MCX"},
                       {"symbol", kind == u"EQUITY" ? "INFY" : "GOLD"},
                       {"side", id % 2 ? "BUY" : "SELL"},
                       {"order_type", "MARKET"},
                       {"quantity", "10"},
                       {"lots", "1"},
                       {"execution_price", "71250.5"},
                       {"market_kind", kind},
                       {"brokerage_intraday_amount", " 12.5 "},
                       {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
}

sandbox::SandboxReply tradesPage(const QJsonArray& records) {
    return test::onlyPageReply(records, 100);
}

QStringList columnIds(const QList<ViewTableColumn>& columns) {
    QStringList out;
    for (const ViewTableColumn& c : columns)
        out << c.id;
    return out;
}

const test::GalleryShots& tradesShots() {
    // Created on first use and shared by the later calls.
    static const test::GalleryShots shots;
    return shots;
}

class TradesBookTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        OrdersClientScope scope;
        // The device details are answered by a coroutine that finishes at once, so no request
        // waits on reading the machine.
        scope.deviceDetails = []() -> QCoro::Task<LoginDeviceDetails> {
            LoginDeviceDetails device;
            device.deviceId = QStringLiteral("desk-1");
            co_return device;
        };
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api(), scope);
        AppFonts::registerAll();
    }
    void TearDown() override {
        // Order matters here: dialogs live on the window, the tester watches a model inside it,
        // and the book in it points to the data source. Each goes before what it depends on, and
        // the base fixture's layer goes last.
        if (window)
            CommonDialog::closeAll(window.get());
        tester.reset();
        window.reset();
        orders.reset();
        RequestLayerFixture::TearDown();
    }
    // The permission and clock functions read the fixture's fields at the time of the call, so a
    // test can change them after the book is open. They capture this, so the context must not
    // outlive the fixture; the role is copied instead.
    TradesBookContext context(const QString& role = QStringLiteral("admin")) {
        TradesBookContext c;
        c.orders = orders.get();
        c.pages = &pages;
        c.signedIn = [] { return true; };
        c.role = [role] { return std::optional<QString>(role); };
        c.deleteAllowed = [this](const QString&) { return deleteAllowed; };
        c.rejectAllowed = [this](const QString&) { return rejectAllowed; };
        c.nowMs = [this] { return clockMs; };
        // The real date, because tradeJson stamps its trades with the current time.
        c.today = [] { return QDate::currentDate(); };
        c.choices.exchanges = {"MCX", "NSE"};
        return c;
    }
    // The window owns the book, so the returned pointer is valid until the window is replaced.
    // Opening a second book in one test destroys the first window, so the caller resets the tester
    // beforehand.
    TradesBook* open(TradesBookContext c, int rows, bool dark = false) {
        window = makeWindow({1400, 700}, dark);
        auto* book = new TradesBook(std::move(c), window.get());
        book->setGeometry(window->rect());
        book->show();
        // Checks the model's signals and indexes while the test runs; in fatal mode an
        // inconsistent change aborts the run.
        tester = std::make_unique<QAbstractItemModelTester>(&book->screen()->table()->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Flushes pending updates on each poll before counting. EXPECT is used because ASSERT can
        // only be used in functions that return nothing; on a failure the test goes on with the
        // book as it is.
        EXPECT_TRUE(waitUntil([&] {
            book->screen()->flushFigures();
            return book->screen()->table()->model().rowCount() == rows;
        })) << book->screen()->table()->model().rowCount();
        return book;
    }
    // Looks the row up by its key and the column by its id at the time of the call, as positions
    // change with sorting, role and tab. The result is in the viewport's coordinates, which is
    // where clickCell sends its click.
    QRect cellRect(TradesBook* book, const QString& key, const QString& column) {
        ViewDataTable* table = book->screen()->table();
        const int row = table->model().displayRowOfKey(key);
        const int col = int(columnIds(table->columnState().activeColumns).indexOf(column));
        return table->view().visualRect(table->model().index(row, col));
    }
    // The optional point is an offset from the cell's top left corner; without it the click lands
    // in the centre.
    void clickCell(TradesBook* book, const QString& key, const QString& column, std::optional<QPoint> at = {}) {
        const QRect r = cellRect(book, key, column);
        QTest::mouseClick(book->screen()->table()->view().viewport(), Qt::LeftButton, {},
                          at ? r.topLeft() + *at : r.center());
    }
    // Returns the first open dialog with this title, or null while there is none, so it can be
    // polled.
    CommonDialog* dialog(const QString& title) {
        for (CommonDialog* d : CommonDialog::openDialogs(window.get())) {
            if (d->title() == title)
                return d;
        }
        return nullptr;
    }
    // Waits for the dialog, then presses Yes. A null reason leaves the prefilled text alone,
    // whereas an empty one that is not null would clear it. The assert leaves just this helper, so
    // the calling test continues after a failure.
    void confirm(const QString& title, const QString& reason = {}) {
        CommonDialog* d = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (d = dialog(title)) != nullptr; })) << title.toStdString();
        if (!reason.isNull())
            d->findChild<QPlainTextEdit*>("tradeActionReason")->setPlainText(reason);
        QTest::mouseClick(d->findChild<QAbstractButton*>("tradeActionYes"), Qt::LeftButton);
    }
    // Empty when no toast is shown or the current one is another kind of card, so comparing with
    // an empty text means "nothing was said".
    QString toastText() {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    }

    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    // Live messages enter here: the open book fills a slot of the registry, and tests dispatch
    // into it.
    OrdersStreamPageRegistry pages;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QAbstractItemModelTester> tester;
    bool deleteAllowed = true;
    bool rejectAllowed = true;
    // Stands still unless a test moves it, so the reload limit does not depend on how fast the
    // test runs.
    qint64 clockMs = 1000000;
};

} // namespace

TEST_F(TradesBookTest, ColumnsFollowTheRoleAndTheTab) {
    // Each role's futures layout by its column ids, in order; the equity tab shows the same with
    // the equity columns before the execution time.
    const QStringList client{"exchange",         "symbol",  "qty",           "lot",       "rPrice", "triggerPrice",
                             "buySell",          "comment", "orderDateTime", "orderType", "pl",     "brokerage",
                             "executionDateTime"};
    // Shared by the master and the administrator. The latter puts the order id in front and the
    // city before the address; the check box and the actions enclose that layout when an action is
    // allowed.
    const QStringList staffMiddle{"userName", "pUser",   "exchange",     "symbol",    "orderDateTime",
                                  "buySell",  "comment", "qty",          "lot",       "orderType",
                                  "pl",       "rPrice",  "triggerPrice", "brokerage", "executionDateTime",
                                  "deviceId", "device"};
    const QStringList administrator = QStringList{"orderId"} + staffMiddle + QStringList{"city", "ipAddress"};
    const QStringList withActions = QStringList{"checkbox"} + administrator + QStringList{"actions"};
    const QStringList master = staffMiddle + QStringList{"ipAddress"};
    const QStringList equityIds{"intradayAmount", "cfAmount", "interestPct", "interestStartDay"};
    struct Case {
        const char* name;
        QString role;
        bool deleteAllowed, rejectAllowed;
        QStringList futures;
    };
    const Case cases[] = {
        {"client", "Client", false, false, client},
        {"administrator with both actions", "admin", true, true, withActions},
        {"administrator whose triggers forbid both", "super_admin", false, false, administrator},
        {"master, whatever the triggers", "master", true, true, master},
        // Read as every role rule reads it (user_roles): blanks around a role do not change it.
        {"a role with a blank is still an administrator", " admin", true, true, withActions},
        {"the server's spelling", "SUPER_ADMIN", true, true, withActions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the roles are derived, because the context's functions read these fields when
        // they are called.
        deleteAllowed = c.deleteAllowed;
        rejectAllowed = c.rejectAllowed;
        const TradesBookRoles roles = TradesBookRoles::of(context(c.role));
        const QList<ViewTableColumn> futures = tradesBookColumns({.roles = roles}).columns();
        const QList<ViewTableColumn> equity =
            tradesBookColumns({.roles = roles, .tab = TradesBookTab::equity}).columns();
        EXPECT_EQ(columnIds(futures), c.futures);
        QStringList equityLayout = c.futures;
        const qsizetype executed = equityLayout.indexOf("executionDateTime");
        ASSERT_GE(executed, 0);
        // Each insertion pushes the execution time one place to the right. For the client it moves
        // from index 12 to 16, with the four equity columns at 12 to 15 in their listed order.
        for (qsizetype i = 0; i < equityIds.size(); ++i)
            equityLayout.insert(executed + i, equityIds[i]);
        EXPECT_EQ(columnIds(equity), equityLayout);
    }
}

TEST_F(TradesBookTest, TabsSplitTheRowsWithoutARequestAndClearTheSelection) {
    server().script("GET", "/api/v1/orders",
                    tradesPage({tradeJson(1), tradeJson(2), tradeJson(3, "EQUITY"), tradeJson(4, "equity ")}));
    // Four trades arrive but two are shown. The trailing blank in "equity " does not keep that
    // trade on the futures tab.
    TradesBook* book = open(context(), 2);
    // Counted after the load, so a request made by switching tabs would show as a difference.
    const int requests = int(server().captured("/api/v1/orders").size());
    clickCell(book, "1", "userName");
    EXPECT_EQ(book->selectedIds(), QSet<QString>{"1"}) << "a row tap ticks the row with bulk selection";

    AppTabBar* tabs = book->tabs();
    // Three quarters along the bar is the middle of the second of two tabs.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
    EXPECT_EQ(book->tab(), TradesBookTab::equity);
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 2);
    EXPECT_TRUE(book->selectedIds().isEmpty());
    EXPECT_TRUE(columnIds(book->screen()->table()->columnState().activeColumns).contains("intradayAmount"));
    EXPECT_EQ(int(server().captured("/api/v1/orders").size()), requests) << "a tab is never a request";
    EXPECT_EQ(server().captured("/api/v1/orders").last().query.queryItemValue("status"), "FILLED");
}

TEST_F(TradesBookTest, HeaderBoxTicksTheShownRowsOfTheTab) {
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(2), tradeJson(3, "EQUITY")}));
    TradesBook* book = open(context(), 2);
    ViewDataTable* table = book->screen()->table();
    // Header and cells share their horizontal positions, so the box is found through the first
    // row's cell. This needs at least one row and looks the column up anew on each click.
    const auto clickBox = [&] {
        const int col = int(columnIds(table->columnState().activeColumns).indexOf("checkbox"));
        const QRect cell = table->view().visualRect(table->model().index(0, col));
        QTest::mouseClick(&table->header(), Qt::LeftButton, {},
                          QPoint(cell.center().x(), table->header().height() / 2));
    };
    clickBox();
    EXPECT_EQ(book->selectedIds(), (QSet<QString>{"1", "2"})) << "the equity trade is not shown";
    // Row 1 is already ticked, so this click takes its tick away and leaves the header box partly
    // filled.
    clickCell(book, "1", "userName");
    EXPECT_EQ(book->selectedIds(), QSet<QString>{"2"});
    clickBox();
    EXPECT_EQ(book->selectedIds(), (QSet<QString>{"1", "2"})) << "a box not full ticks every shown row";
    clickBox();
    EXPECT_TRUE(book->selectedIds().isEmpty());
}

TEST_F(TradesBookTest, RowDeleteAsksForAReasonAndTakesTheTradeOut) {
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(2)}));
    server().script("DELETE", "/api/v1/orders/1", sandbox::SandboxReply::ok(QJsonObject{}, "Trade deleted"));
    TradesBook* book = open(context(), 2);
    const QRect actions = cellRect(book, "1", "actions");
    // The delete pill sits left of the centre, the reject pill right of it.
    clickCell(book, "1", "actions", QPoint(actions.width() / 2 - 30, actions.height() / 2));
    CommonDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = dialog("Delete Trade")) != nullptr; }));
    EXPECT_TRUE(book->selectedIds().isEmpty()) << "an action button is no row tap";
    EXPECT_EQ(d->findChild<QLabel*>("tradeActionMessage")->text(),
              QString("Are you sure you want to delete this trade?\nravi \u00B7 GOLD \u00B7 BUY - MARKET"));
    // The blanks around the reason must be gone by the time the request is sent.
    confirm("Delete Trade", "  wrong client  ");
    // The list is scripted with both trades, so the row leaves through the action or a live
    // message and not through a reload.
    ASSERT_TRUE(waitUntil([&] {
        book->screen()->flushFigures();
        return book->screen()->table()->model().rowCount() == 1;
    }));
    const QJsonObject body = server().captured("/api/v1/orders/1").last().json();
    EXPECT_EQ(body.value("reason").toString(), "wrong client");
    // The row may leave on the live message before the reply's toast shows.
    EXPECT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Trade deleted"); })) << toastText().toStdString();
    // No trade is marked as being worked on once the answer is in.
    EXPECT_FALSE(book->actioningId().has_value());
    EXPECT_EQ(book->screen()->recordCount(), 1) << "the count follows the rows, not the first page's total";
}

TEST_F(TradesBookTest, TheActionCellOffersOnlyTheAllowedActions) {
    struct Case {
        bool deleteAllowed, rejectAllowed;
        const char* text;
    };
    for (const Case& c :
         {Case{true, true, "Delete Reject"}, Case{true, false, "Delete"}, Case{false, true, "Reject"}}) {
        SCOPED_TRACE(c.text);
        // open replaces the window of the round before, and the tester must not outlive the model
        // it watches.
        tester.reset();
        deleteAllowed = c.deleteAllowed;
        rejectAllowed = c.rejectAllowed;
        server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1)}));
        TradesBook* book = open(context(), 1);
        ViewDataTableModel& model = book->screen()->table()->model();
        const int col = int(columnIds(book->screen()->table()->columnState().activeColumns).indexOf("actions"));
        ASSERT_GE(col, 0);
        // The cell's text names the permitted actions, so the offer can be checked without looking
        // at pixels.
        EXPECT_EQ(model.data(model.index(0, col)).toString(), c.text);
    }
}

// The trigger settings arrive after the sign-in: an administrator who opened the book before
// them is offered the actions once they allow them, and loses them when they are cleared.
TEST_F(TradesBookTest, TheActionsFollowTriggerSettingsThatArriveAfterTheBookOpened) {
    QObject switches;
    TradesBookContext c = context();
    // An object's name change plays the part of the settings' signal. The receiver is passed to
    // connect, so the connection ends when the receiver is destroyed.
    c.watchSwitches = [&](QObject* receiver, std::function<void()> listener) {
        QObject::connect(&switches, &QObject::objectNameChanged, receiver, [listener] { listener(); });
    };
    deleteAllowed = false;
    rejectAllowed = false;
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1)}));
    TradesBook* book = open(std::move(c), 1);
    const auto columns = [&] { return columnIds(book->screen()->table()->columnState().activeColumns); };
    EXPECT_FALSE(columns().contains("actions"));

    // Only delete is switched on; reject stays off, so the cell reads "Delete" while the check
    // boxes appear for the single action.
    deleteAllowed = true;
    // setObjectName emits only when the name changes, so the two steps use different names. The
    // signal is delivered directly, and the columns can be checked without waiting.
    switches.setObjectName(QStringLiteral("loaded"));
    ASSERT_TRUE(columns().contains("actions"));
    EXPECT_TRUE(columns().contains("checkbox"));
    ViewDataTableModel& model = book->screen()->table()->model();
    EXPECT_EQ(model.data(model.index(0, int(columns().indexOf("actions")))).toString(), "Delete");
    clickCell(book, "1", "userName");
    EXPECT_EQ(book->selectedIds(), QSet<QString>{"1"});

    deleteAllowed = false;
    switches.setObjectName(QStringLiteral("cleared"));
    EXPECT_FALSE(columns().contains("actions"));
    EXPECT_TRUE(book->selectedIds().isEmpty()) << "no ticks are kept without an action to take";
}

TEST_F(TradesBookTest, BulkRejectReportsPartialSuccessAndKeepsTheFailedRow) {
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(2), tradeJson(3)}));
    // One trade is accepted and the other refused, so the batch ends in a partial success.
    server().script("POST", "/api/v1/orders/1/reject", sandbox::SandboxReply::ok(QJsonObject{}, "Trade rejected"));
    server().script("POST", "/api/v1/orders/2/reject", sandbox::SandboxReply::error(400, "Trade already settled"));
    TradesBook* book = open(context(), 3);
    clickCell(book, "1", "userName");
    // A click on another plain cell ticks its row just as well.
    clickCell(book, "2", "exchange");
    auto* label = book->findChild<QLabel*>("trades_selected");
    EXPECT_EQ(label->text(), "2 selected");
    QTest::mouseClick(book->findChild<QAbstractButton*>("trades_bulk_reject"), Qt::LeftButton);
    CommonDialog* d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = dialog("Reject Trades")) != nullptr; }));
    EXPECT_EQ(d->findChild<QLabel*>("tradeActionMessage")->text(),
              "Are you sure you want to reject 2 selected trade(s)?");
    EXPECT_EQ(d->findChild<QPlainTextEdit*>("tradeActionReason")->toPlainText(), "Admin reject for QA");
    // Attached before the confirmation, so the signal cannot be missed. Its second argument is the
    // text told to the user.
    QSignalSpy settled(book, &TradesBook::actionSettled);
    // Without a reason given, the prefilled default stays in the field and is what the server
    // receives.
    confirm("Reject Trades");
    ASSERT_TRUE(waitUntil([&] { return settled.size() == 1; }));
    EXPECT_EQ(settled.first().at(1).toString(), "1/2 succeeded. Last error: Trade already settled");
    book->screen()->flushFigures();
    const LiveTableRows<Trade>* rows = book->screen()->rows();
    EXPECT_FALSE(rows->contains("1"));
    EXPECT_TRUE(rows->contains("2"));
    EXPECT_EQ(book->selectedIds(), QSet<QString>{"2"}) << "the failed one stays ticked";
    EXPECT_EQ(server().captured("/api/v1/orders/1/reject").last().json().value("reason").toString(),
              "Admin reject for QA");

    // An id that is no positive number is refused before anything is sent.
    const int sent = int(server().captured("/api/v1/orders/2/reject").size());
    // The invalid "x7" stops the whole batch: "2" would be valid, but its request count stays the
    // same.
    runTask(book->rejectTrades({"2", "x7"}, "r", true));
    ASSERT_EQ(settled.size(), 2);
    EXPECT_EQ(settled.last().at(1).toString(), "Invalid trade id.");
    EXPECT_EQ(int(server().captured("/api/v1/orders/2/reject").size()), sent);
}

// The book over a network that loses the answers of its actions and the look-ups of their outcomes.
class TradesBookLostAnswersTest : public TradesBookTest {
protected:
    void SetUp() override {
        TradesBookTest::SetUp();
        // An assert that fails in the base SetUp returns only from that function, so this one has
        // to stop by itself.
        ASSERT_FALSE(HasFatalFailure());
        installActingFormWatch();
        proxy = std::make_unique<test::ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        // Points the client at the proxy instead of the server. The layer has to be built again to
        // take up the address, and the sign-in is repeated on the new layer.
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        build();
        signIn();
        OrdersClientScope scope;
        scope.deviceDetails = []() -> QCoro::Task<LoginDeviceDetails> { co_return LoginDeviceDetails{}; };
        // Replaces the data source that the base SetUp made on the layer before the rebuild.
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api(), scope);
    }
    void TearDown() override {
        // The book goes first, then the requests still in flight are ended, then the base fixture.
        // The proxy comes last because the client's traffic runs through it.
        if (window)
            CommonDialog::closeAll(window.get());
        window.reset();
        endRequestsInFlight();
        TradesBookTest::TearDown();
        proxy.reset();
    }
    // The book as the shell shows it: a page of the window's stack of pages.
    TradesBook* openAsPage(TradesBookContext c, int rows) {
        window = makeWindow({1400, 700});
        // Hides the fixture's registry of the same name inside this function; the context passed
        // in already points to that registry.
        auto* pages = new QStackedWidget(window.get());
        pages->setGeometry(window->rect());
        auto* book = new TradesBook(std::move(c));
        // Hands the book to the stack, which the window owns, so the window's reset deletes it
        // too.
        pages->addWidget(book);
        pages->show();
        EXPECT_TRUE(waitUntil([&] {
            book->screen()->flushFigures();
            return book->screen()->table()->model().rowCount() == rows;
        })) << book->screen()->table()->model().rowCount();
        return book;
    }
    std::unique_ptr<test::ReplyDroppingProxy> proxy;
};

// A bulk action whose outcome is not known, pressed again over the same rows, asks again for every
// row under that row's own first key; no row of it goes under a new key or another row's.
TEST_F(TradesBookLostAnswersTest, ABulkActionPressedAgainAsksAgainForEveryRowUnderItsOwnKey) {
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(2), tradeJson(3)}));
    TradesBook* book = openAsPage(context(), 3);
    for (const char* id : {"1", "2", "3"})
        clickCell(book, id, "userName");
    ASSERT_EQ(book->selectedIds().size(), 3);
    QSignalSpy settled(book, &TradesBook::actionSettled);
    const auto pressBulkReject = [&] {
        QTest::mouseClick(book->findChild<QAbstractButton*>("trades_bulk_reject"), Qt::LeftButton);
        confirm("Reject Trades");
    };
    // Reads the keys in the order in which the requests reached the server, one entry per reject
    // sent for this row.
    const auto keysOf = [&](const char* id) {
        QStringList keys;
        for (const sandbox::SandboxRequest& request :
             server().captured(QStringLiteral("/api/v1/orders/%1/reject").arg(QLatin1String(id))))
            keys.append(request.header(QStringLiteral("idempotency-key")));
        return keys;
    };

    // One lost answer and one lost look-up for each of the three rows. The rejects themselves
    // still reach the server, which is why two keys are found per row later on.
    proxy->dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/"), 3);
    proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 3);
    pressBulkReject();
    ASSERT_TRUE(waitUntil([&] { return settled.size() == 1; }));
    EXPECT_EQ(settled.first().at(1).toString(), QString(ApiType::kOutcomeUnknownMessage));
    EXPECT_EQ(book->selectedIds().size(), 3) << "the rows whose outcome is not known stay ticked";

    // From here answers get through, so the second press can settle. The ticks are still set, and
    // no row has to be clicked again.
    proxy->clearDrops();
    for (const char* id : {"1", "2", "3"})
        server().script("POST", QStringLiteral("/api/v1/orders/%1/reject").arg(QLatin1String(id)),
                        sandbox::SandboxReply::ok(QJsonObject{}, "Trade rejected"));
    pressBulkReject();
    ASSERT_TRUE(waitUntil([&] { return settled.size() == 2; }));
    // Equal keys within a row show a repeated request; three different ones across the rows show
    // that no row borrowed another's.
    QSet<QString> firstKeys;
    for (const char* id : {"1", "2", "3"}) {
        SCOPED_TRACE(id);
        const QStringList keys = keysOf(id);
        ASSERT_EQ(keys.size(), 2);
        EXPECT_FALSE(keys[0].isEmpty());
        EXPECT_EQ(keys[1], keys[0]) << "pressed again, the row went under a new key";
        firstKeys.insert(keys[0]);
    }
    EXPECT_EQ(firstKeys.size(), 3) << "two rows shared a key";
}

// A delete pressed again after its outcome was not known is answered with what the earlier press
// did: the book tells that press's deletion, for every row when every row's answer was given
// again, else it names the rows the earlier press deleted beside what the new press did.
TEST_F(TradesBookLostAnswersTest, ADeletePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    // Gives the engine a quote for whatever symbol it asks about, so the market orders below can
    // be filled without a price feed.
    engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({71000, 71010}); });
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QStringLiteral("GOLD");
        request.side = sandbox::EngineOrderSide::buy;
        request.type = sandbox::EngineOrderType::market;
        request.lots = 1;
        const sandbox::EngineResult placed = engine->place(request);
        // The order is dereferenced on the next line, so a refused placement has to end the test
        // here.
        ASSERT_TRUE(placed.ok() && placed.order);
        ids << QString::number(placed.order->id);
    }
    TradesBook* book = openAsPage(context(), 3);
    QSignalSpy settled(book, &TradesBook::actionSettled);
    // Bulk Delete over the ticked rows; what the book says once it is answered.
    const auto pressBulkDelete = [&] {
        // The helper is used several times, so it waits for one more signal than before the press
        // instead of a fixed number. The empty check keeps last() from being called on an empty
        // list if the wait runs out.
        const qsizetype before = settled.size();
        QTest::mouseClick(book->findChild<QAbstractButton*>("trades_bulk_delete"), Qt::LeftButton);
        confirm("Delete Trades");
        EXPECT_TRUE(waitUntil([&] { return settled.size() > before; }));
        return settled.isEmpty() ? QString() : settled.last().at(1).toString();
    };
    // The deletion happens on the server, but its answer is lost and so are two look-ups of its
    // outcome. The book is left without knowing what became of the trade.
    const auto loseTheAnswerOf = [&](const QString& id) {
        proxy->dropAnswers(QStringLiteral("DELETE"), QStringLiteral("/api/v1/orders/") + id);
        proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    };

    // Every row of the press deleted by the earlier one.
    clickCell(book, ids[0], "userName");
    loseTheAnswerOf(ids[0]);
    EXPECT_EQ(pressBulkDelete(), QString(ApiType::kOutcomeUnknownMessage));
    proxy->clearDrops();
    // The row is still ticked from the first press, so this one covers the same trade and is
    // answered with the earlier result.
    EXPECT_EQ(pressBulkDelete(), QStringLiteral("Your earlier press deleted this trade."));

    // One row deleted by the earlier press, one by this one.
    clickCell(book, ids[1], "userName");
    loseTheAnswerOf(ids[1]);
    EXPECT_EQ(pressBulkDelete(), QString(ApiType::kOutcomeUnknownMessage));
    proxy->clearDrops();
    // The second trade kept its tick after the unknown outcome; ticking the third makes two rows
    // with different histories in one press.
    clickCell(book, ids[2], "userName");
    ASSERT_EQ(book->selectedIds().size(), 2);
    const QString both = pressBulkDelete();
    // What the new press did comes first, and the trade that the earlier press deleted is named
    // after it.
    EXPECT_TRUE(both.endsWith(QStringLiteral(". Your earlier press deleted trade ") + ids[1] + u'.'))
        << both.toStdString();
    EXPECT_FALSE(both.startsWith(u"Your earlier press")) << both.toStdString();
    // Both were pressed twice, so two requests with one key are expected for each. The third trade
    // was pressed once and is left out.
    for (const QString& id : {ids[0], ids[1]}) {
        const QList<sandbox::SandboxRequest> sent = server().captured(QStringLiteral("/api/v1/orders/") + id);
        ASSERT_EQ(sent.size(), 2) << id.toStdString();
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
    // Takes the fixed quote away again before the fixture is torn down.
    engine->setPriceSource({});
}

TEST_F(TradesBookTest, ALoadMoreAnswerAfterAFilterChangeIsDropped) {
    QJsonArray first;
    for (int id = 1; id <= 100; ++id)
        first.append(tradeJson(id));
    QJsonObject firstPage{
        {"records", first}, {"pageNumber", 1}, {"pageSize", 100}, {"totalRecordCount", 250}, {"hasNextPage", true}};
    // Replies scripted for one use are taken in order: the first page, then the late page; the
    // last script answers what follows.
    server().script("GET", "/api/v1/orders", sandbox::SandboxReply::ok(firstPage), 1);
    sandbox::SandboxReply late = tradesPage({tradeJson(500), tradeJson(501)});
    // Long enough for the filter's request to be sent and answered while this reply is still held.
    late.delayMs = 300;
    server().script("GET", "/api/v1/orders", late, 1);
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(7, {}, "zoya")}));
    TradesBook* book = open(context(), 100);
    // Attached after the first page has loaded, so it counts two replies: the filtered page and
    // the late one. The late page leaves no trace on screen, and this is how its arrival is
    // noticed.
    QSignalSpy answered(&test::accessManager(layer().network()), &QNetworkAccessManager::finished);
    // The task is kept but not waited for, so the filter can change while it is under way.
    [[maybe_unused]] auto more = book->screen()->loadMore();
    // Makes sure the delayed reply goes to this request. If the filter's request arrived first, it
    // would take that reply instead.
    ASSERT_TRUE(waitUntil([&] { return server().captured("/api/v1/orders").size() == 2; }));
    // The user filter changes while the next page is on its way.
    ScreenFilterBar* bar = book->screen()->filterBar();
    ScreenFilters filters = bar->filters();
    filters.set(QString::fromLatin1(book_filter::kUser), "zoya");
    bar->setFilters(filters);
    EXPECT_TRUE(runTask(book->screen()->view()).value_or(false));
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 1);
    // The late page arrives and changes nothing.
    ASSERT_TRUE(waitUntil([&] { return answered.size() >= 2; }));
    // Runs what the reply has queued, so the check below comes after the book has had its chance
    // to react.
    QCoreApplication::processEvents();
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 1);
    EXPECT_FALSE(book->screen()->rows()->contains("500"));
}

TEST_F(TradesBookTest, TicksSurviveANextPageAndGoWithANewFirstPage) {
    QJsonArray first;
    for (int i = 1; i <= 100; ++i)
        first.append(tradeJson(i));
    // A total of 102 with more to come leaves exactly two trades for the next page.
    QJsonObject firstPage{
        {"records", first}, {"pageNumber", 1}, {"pageSize", 100}, {"totalRecordCount", 102}, {"hasNextPage", true}};
    server().script("GET", "/api/v1/orders", sandbox::SandboxReply::ok(firstPage), 1);
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(101), tradeJson(102)}), 1);
    TradesBook* book = open(context(), 100);
    // The ticks are set before the next page arrives, since that is what must not disturb them.
    clickCell(book, "1", "userName");
    clickCell(book, "2", "exchange");
    ASSERT_EQ(book->selectedIds(), (QSet<QString>{"1", "2"}));
    // The table asks for more rows (scrolled, or room left after a removal): the ticks stay.
    EXPECT_TRUE(runTask(book->screen()->loadMore()).value_or(false));
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 102);
    EXPECT_EQ(book->selectedIds(), (QSet<QString>{"1", "2"}));
    // A new first page is a new list.
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(2)}));
    // The same two trades come back, yet their ticks are gone: a first page clears the selection
    // even for ids it contains again.
    EXPECT_TRUE(runTask(book->screen()->view()).value_or(false));
    EXPECT_TRUE(book->selectedIds().isEmpty());
}

TEST_F(TradesBookTest, LiveFillsMergeIdempotentlyAndRemovalsTakeRowsOut) {
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(2)}));
    TradesBook* book = open(context(), 2);
    // The open book has taken the trades slot; without it the messages dispatched below would not
    // reach the book.
    ASSERT_TRUE(pages.tradesHandler.isFilled());
    EXPECT_FALSE(pages.tradesIsClient);
    for (int repeat = 0; repeat < 100; ++repeat) {
        pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::filled, tradeJson(5)));
        // The second message announces a pending order, which is no trade. The first adds trade 5
        // once, however often it is repeated, so 2 rows become 3.
        pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::created, [] {
            QJsonObject pending = tradeJson(6);
            pending["status"] = "PENDING";
            return pending;
        }()));
    }
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 3)
        << "a repeated fill changes nothing; a pending order is no trade";
    QJsonObject old = tradeJson(7);
    old["created_at"] = "2001-02-03T10:00:00Z";
    pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::filled, old));
    // Trade 2 is on screen and leaves, while 99 is not in the list and changes nothing: 3 rows
    // become 2.
    pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::deleted, tradeJson(2)));
    pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::deleted, tradeJson(99)));
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 2) << "outside the dates, and deleted, are no rows";

    OrderStreamMessage gap;
    gap.kind = OrderStreamEventKind::gapRecovery;
    gap.refreshRequired = true;
    // Twenty gaps at one and the same clock time cause a single reload.
    for (int i = 0; i < 20; ++i)
        pages.dispatch(gap);
    EXPECT_EQ(book->gapReloads(), 1);
    // Moves the clock by exactly the interval, so the limit itself already counts as elapsed.
    clockMs += TradesBook::kGapReloadIntervalMs;
    pages.dispatch(gap);
    EXPECT_EQ(book->gapReloads(), 2);
    // The tester watches the book's model and therefore goes first. Deleting the book also takes
    // it off the window's list of children, so the window does not delete it again.
    tester.reset();
    delete book;
    EXPECT_FALSE(pages.tradesHandler.isFilled()) << "the slot is released with the page";
}

TEST_F(TradesBookTest, AdministratorDeletesARealTradeOfTheSandbox) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    // The market order below needs a price to be filled; one fixed quote serves any symbol.
    engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({71000, 71010}); });
    sandbox::EngineOrderRequest request;
    request.profileId = 5;
    request.symbol = QStringLiteral("GOLD");
    request.side = sandbox::EngineOrderSide::buy;
    request.type = sandbox::EngineOrderType::market;
    request.lots = 1;
    const sandbox::EngineResult placed = engine->place(request);
    ASSERT_TRUE(placed.ok() && placed.order);
    const QString id = QString::number(placed.order->id);
    TradesBook* book = open(context(), 1);
    // Calls the action directly, past the dialog. The last argument is false here and true in the
    // bulk reject test.
    runTask(book->deleteTrades({id}, "duplicate fill", false));
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 0);
    // The reason is read from the engine's own order, which shows that it travelled the whole way
    // and was stored.
    EXPECT_EQ(engine->order(placed.order->id)->actionReason, "duplicate fill");
    engine->setPriceSource({});
}

TEST_F(TradesBookTest, ExportWritesTheTabsColumnsAndACancelWritesNothing) {
    server().script("GET", "/api/v1/orders", tradesPage({tradeJson(1), tradeJson(3, "EQUITY")}));
    QTemporaryDir dir;
    // Answers the question for a file name from the test: an empty answer is a cancel, a path is
    // the chosen file.
    test::FakeSaveDialog saveDialog;
    test::FakeOpener opener;
    ExportFileSaver saver(saveDialog, opener);
    // The clock is fixed and the folder temporary, so nothing depends on the run's time or is left
    // behind.
    TableExportService exporter(
        saver, [] { return qint64(1700000000000); }, dir.path());
    TradesBookContext c = context(QStringLiteral("Client"));
    c.exporter = &exporter;
    TradesBook* book = open(c, 1);
    // Leaves trade 3 as the one row shown, and the export takes the columns of this tab.
    book->setTab(TradesBookTab::equity);

    saveDialog.answer.reset();
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::cancelled);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(toastText(), QString()) << "a cancel says nothing";

    saveDialog.answer = dir.filePath("trades.xlsx");
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("trades.xlsx")));
    EXPECT_GT(QFileInfo(dir.filePath("trades.xlsx")).size(), 1000);
    EXPECT_EQ(opener.opened, QStringList{dir.filePath("trades.xlsx")});
    const QString told = "Spreadsheet exported successfully: " + dir.filePath("trades.xlsx");
    EXPECT_TRUE(waitUntil([&] { return toastText() == told; })) << toastText().toStdString();
    // Clears the success message, so the wait for the failure text below starts without a toast.
    AppToast::dismiss(window.get());
    // An xlsx file is a zip archive that keeps its texts in this entry. The checks are skipped
    // when the tool returns nothing.
    const QString sheet = test::runTool("unzip", {"-p", dir.filePath("trades.xlsx"), "xl/sharedStrings.xml"});
    if (!sheet.isEmpty()) {
        EXPECT_TRUE(sheet.contains("INTEREST % (PER MONTH)")) << "the client's equity columns";
        EXPECT_TRUE(sheet.contains("Execution D/T"));
        EXPECT_FALSE(sheet.contains("DEVICE ID"));
    }
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 1) << "an export changes nothing on screen";

    // The folder does not exist, so writing fails after the user has chosen a name, and the
    // outcome is a failure and not a cancel.
    saveDialog.answer = dir.filePath("missing/trades");
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::pdf)), ScreenExportOutcome::failed);
    EXPECT_TRUE(waitUntil([&] { return toastText().startsWith("Failed to export PDF: Could not write the file"); }))
        << toastText().toStdString();
    EXPECT_EQ(book->screen()->table()->model().rowCount(), 1) << "a failed export keeps the book";
}

TEST(TradeActionConfirmDialogTest, AReasonIsRequiredAndReachesTheCallerTrimmedOnce) {
    auto window = makeWindow({900, 600});
    QStringList confirmed;
    TradeActionConfirmDialog::show(window.get(), "Delete Trade", "Are you sure?", "Admin delete", false,
                                   [&](QString reason) { confirmed << reason; });
    CommonDialog* d = CommonDialog::openDialogs(window.get()).value(0);
    ASSERT_NE(d, nullptr);
    auto* field = d->findChild<QPlainTextEdit*>("tradeActionReason");
    auto* error = d->findChild<QLabel*>("tradeActionError");
    // The default reason is removed first, so that blanks alone are left: they count as no reason,
    // and the dialog stays open.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "   ");
    QTest::mouseClick(d->findChild<QAbstractButton*>("tradeActionYes"), Qt::LeftButton);
    EXPECT_EQ(error->text(), "Reason is required");
    EXPECT_TRUE(confirmed.isEmpty());
    QTest::keyClicks(field, "x");
    EXPECT_TRUE(error->text().isEmpty()) << "an edit clears the message";
    // Return goes into the text as a new line; a single-line field would commonly take it as a
    // confirmation.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, "dup ");
    EXPECT_TRUE(confirmed.isEmpty()) << "Enter starts a line";
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);

    // A second dialog of the same title replaces the first; another title stays beside it.
    TradeActionConfirmDialog::show(window.get(), "Delete Trade", "Again?", "Admin delete", false,
                                   [&](QString reason) { confirmed << reason; });
    // Has no callback, as this dialog is never confirmed; it is there to show that another title
    // is kept.
    TradeActionConfirmDialog::show(window.get(), "Reject Trade", "Reject?", "Admin reject", false, {});
    // Three dialogs have been shown and one replaced, so two remain; the replaced one may take a
    // moment to leave.
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).size() == 2; }));
    d = CommonDialog::openDialogs(window.get()).value(0);
    // Finds the dialog by its title, because the order of the open dialogs is not what is being
    // tested.
    for (CommonDialog* open : CommonDialog::openDialogs(window.get())) {
        if (open->title() == "Delete Trade")
            d = open;
    }
    QTest::mouseClick(d->findChild<QAbstractButton*>("tradeActionYes"), Qt::LeftButton);
    // One entry after two dialogs with the same callback: the replaced one, with its edited text,
    // did not confirm anything.
    EXPECT_EQ(confirmed, QStringList{"Admin delete"}) << "untouched, the default reason";
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).size() == 1; }));
    CommonDialog::closeAll(window.get());
}

TEST_F(TradesBookTest, Pictures) {
    server().script("GET", "/api/v1/orders",
                    tradesPage({tradeJson(1), tradeJson(2, {}, "zoya"), tradeJson(3, "EQUITY")}));
    for (const bool dark : {false, true}) {
        TradesBook* book = open(context(), 2, dark);
        // The ticked row brings up the selection and its bulk buttons for the picture, and gives
        // the delete dialog something to act on.
        clickCell(book, "1", "userName");
        QCoreApplication::processEvents();
        EXPECT_TRUE(tradesShots().save(window.get(), QStringLiteral("trades_book_%1").arg(dark ? "dark" : "light"),
                                       test::visibleChildAreas(window.get())));
        book->confirmBulkDelete();
        // Jumps to the end of the opening animation, so the picture shows the finished dialog and
        // not a frame on the way.
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            d->finishEntrance();
        QCoreApplication::processEvents();
        EXPECT_TRUE(tradesShots().save(window.get(),
                                       QStringLiteral("trades_delete_dialog_%1").arg(dark ? "dark" : "light"),
                                       test::visibleChildAreas(window.get())));
        CommonDialog::closeAll(window.get());
        // The next round's open replaces the window, so the tester has to be gone by then.
        tester.reset();
    }
}

namespace brakenvale {
namespace {

TEST_F(TradesBookTest, EveryTextOfTheBookAndOfTheDeleteDialogReadsInBothThemes) {
    server().script("GET", "/api/v1/orders",
                    tradesPage({tradeJson(1), tradeJson(2, {}, "zoya"), tradeJson(3, "EQUITY")}));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        TradesBook* book = open(context(), 2, dark);
        // A click within the double-click time of the previous round's would be read as a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        clickCell(book, "1", "userName");
        // Reading starts once the click has reached the label, so the texts of the selection are
        // measured as well.
        ASSERT_TRUE(waitUntil([&] {
            return window->findChild<QLabel*>("trades_selected")->text() == QStringLiteral("1 selected");
        })) << window->findChild<QLabel*>("trades_selected")->text().toStdString();
        EXPECT_TRUE(test::allTextsReadable(window.get(), book,
                                           test::itemTextAreas(window.get(), &book->screen()->table()->view())));
        // Narrower than its columns, the table scrolls sideways on a bar of the theme's colours,
        // not a white one in the dark theme.
        window->resize(760, 700);
        // The window has no layout for the book, so its size has to follow by hand; the same goes
        // for the way back below.
        book->setGeometry(window->rect());
        QCoreApplication::processEvents();
        const QScrollBar* sideways = book->screen()->table()->view().horizontalScrollBar();
        // The measurement needs a bar that is drawn: with a hidden one the same area would show
        // something else and prove nothing.
        ASSERT_TRUE(sideways->isVisible());
        // One picture serves both measurements. It shows the whole window, so the areas are mapped
        // to the window's coordinates first.
        const QImage drawn = window->grab().toImage();
        const QRect track(sideways->mapTo(window.get(), QPoint(0, 0)), sideways->size());
        const test::MeasuredText bar = test::measureText(drawn, track);
        // A ratio of 1 means equal brightness, so a small bound keeps the bar close to the
        // surface. A white bar on a dark surface would lie far above it.
        EXPECT_LT(test::contrastRatio(bar.background, ThemePalette::of(window.get()).role(VisualRole::surface)), 1.6)
            << bar.background.name().toStdString();
        // The filter bar shows the book's surface behind its fields.
        const auto* filters = book->findChild<ScreenFilterBar*>()->findChild<QScrollArea*>();
        ASSERT_NE(filters, nullptr);
        const test::MeasuredText behind =
            test::measureText(drawn, QRect(filters->mapTo(window.get(), QPoint(0, 0)), filters->size()));
        EXPECT_LT(test::contrastRatio(behind.background, ThemePalette::of(window.get()).role(VisualRole::surface)), 1.6)
            << behind.background.name().toStdString();
        // Back to full width before the dialog opens, so its texts are measured in the usual
        // window size.
        window->resize(1400, 700);
        book->setGeometry(window->rect());
        QCoreApplication::processEvents();
        book->confirmBulkDelete();
        const QList<CommonDialog*> open = CommonDialog::openDialogs(window.get());
        // first() below needs an entry, and exactly one dialog makes it certain which one is
        // measured.
        ASSERT_EQ(open.size(), 1);
        open.first()->finishEntrance();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::allTextsReadable(window.get(), open.first()));
        // Closed before the next round replaces the window, in the same order as in TearDown:
        // dialogs, then the tester.
        CommonDialog::closeAll(window.get());
        tester.reset();
    }
}

} // namespace
} // namespace brakenvale
