// The histories as the signed-in user meets them against the sandbox: an administrator's sign-ins
// and sessions, logging out another device's session and every session; a client's Login History
// from the market watch; the rejection log with a refusal arriving live, its Cancel Order tab and
// its export; the intraday history of a market day on a clock the journey sets.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/utils/india_time.h"
#include "core/utils/wall_clock.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/window_context.h"
#include "sandbox/chart_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/core/export/export_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/zone_for_test.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class HistoriesJourney : public JourneyTest {
protected:
    // The local exports write through a scripted save dialog into a private folder.
    void registerBeforeStart(ServiceRegistry& sl) override {
        sl.registerInstance<TableExportService>(
            std::shared_ptr<TableExportService>(std::shared_ptr<void>(), &m_exports.exporter));
    }
    // Exports the page's rows as a spreadsheet through its export control; the file it wrote.
    QString exportSheet(QWidget* scope, const QString& name) {
        const qsizetype opened = m_exports.opener.opened.size();
        m_exports.saveDialog.answer = m_exports.dir.filePath(name);
        click(waitForNamed(QStringLiteral("list_export"), scope));
        QWidget* xls = waitForNamed(QStringLiteral("export_xls"), scope);
        if (!xls || !waitUntil([&] { return xls->width() > 10; }))
            return {};
        waitForStill(); // the control's opening
        click(xls);
        if (!waitUntil([&] { return m_exports.opener.opened.size() == opened + 1; }))
            return {};
        return m_exports.opener.opened.last();
    }
    static bool isPdf(const QString& path) {
        QFile pdf(path);
        return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
    }
    static bool isSpreadsheet(const QString& path) {
        QFile sheet(path);
        return sheet.open(QIODevice::ReadOnly) && sheet.read(2) == "PK"; // an .xlsx is a zip
    }
    // A request of another device to the sandbox; its status and JSON body.
    std::pair<int, QJsonObject> send(const QString& method, const QString& path, const QJsonObject& body = {},
                                     const QString& token = {}) {
        QNetworkRequest request(QUrl(sandbox().baseUrl().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply =
            method == u"GET" ? m_network.get(request) : m_network.post(request, QJsonDocument(body).toJson());
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return {status, json};
    }
    // The client signs in on a device of its own; its access token.
    QString signInElsewhere(const QString& account) {
        const auto [status, json] = send(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"),
                                         QJsonObject{{"username", account},
                                                     {"password", QString(account + QStringLiteral("123"))},
                                                     {"server_id", 1},
                                                     {"device_id", "phone-42"},
                                                     {"device_type", "android"},
                                                     {"device_location", "Pune, IN"}});
        EXPECT_EQ(status, 200);
        return json.value(u"data").toObject().value(u"access_token").toString();
    }
    int columnOf(QAbstractItemView* view, const QString& title) const {
        const QStringList header = tableHeader(view);
        for (int c = 0; c < header.size(); ++c)
            if (header.at(c).simplified().compare(title, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    QAbstractItemView* tableIn(const QString& objectName) const {
        QWidget* scope = visibleNamed(objectName);
        const QList<QAbstractItemView*> tables = scope ? visibleTables(scope) : QList<QAbstractItemView*>{};
        return tables.isEmpty() ? nullptr : tables.first();
    }

    QNetworkAccessManager m_network;
    ScriptedTableExports m_exports;
};

TEST_F(HistoriesJourney, AnAdministratorSeesSignInsLogsOutAClientsSessionAndThenEverySession) {
    const QString clientToken = signInElsewhere(QStringLiteral("client"));
    ASSERT_FALSE(clientToken.isEmpty());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Login History")}));
    const auto history = [this] { return tableIn(QStringLiteral("login_history_table")); };
    ASSERT_GE(waitForRowIn(history, {QStringLiteral("admin"), QStringLiteral("WINDOWS")}), 0)
        << "this sign-in, with its device";
    ASSERT_GE(columnOf(history(), QStringLiteral("LOCATION")), 0) << "an administrator sees the location";
    EXPECT_GE(findRow(history(), {QStringLiteral("Loopback, Sandbox")}), 0);
    const QString sheet = exportSheet(visibleNamed(QStringLiteral("login_history_table")), "logins.xlsx");
    EXPECT_TRUE(isSpreadsheet(sheet)) << "the history exports; " << toastText().toStdString();

    // The client's session, chosen in the user filter of the sessions tab, logged out.
    // The tabs are the shared tab strip, as on every other page.
    QWidget* tabs = visibleNamed(QStringLiteral("login_history_tabs"));
    ASSERT_TRUE(qobject_cast<AppTabBar*>(tabs)) << "the login history's tabs are the shared tab strip";
    ASSERT_TRUE(clickTabOf(tabs, 1));
    const auto sessions = [this] { return tableIn(QStringLiteral("active_sessions_table")); };
    QWidget* page = visibleNamed(QStringLiteral("active_sessions_table"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_user"), page), QStringLiteral("client")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    const int row = waitForRowIn(sessions, {QStringLiteral("client"), QStringLiteral("phone-42")});
    ASSERT_GE(row, 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_active_sessions")));
    ASSERT_TRUE(clickLinkCell(sessions(), row, QString(), [&] { return !toastText().isEmpty(); }));
    ASSERT_TRUE(waitForToast(QStringLiteral("Session logged out.")));
    ASSERT_TRUE(waitUntil([&] { return findRow(sessions(), {QStringLiteral("phone-42")}) < 0; }));
    // That device is sent to sign in at its next request.
    EXPECT_EQ(send(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/active-sessions"), {}, clientToken).first, 401);

    // Back to this user's own sessions: "Logout All" signs this one out.
    ASSERT_TRUE(clickButton(QStringLiteral("Reset"), page));
    ASSERT_GE(waitForRowIn(sessions, {QStringLiteral("admin")}), 0);
    click(visibleNamed(QStringLiteral("logout_all_sessions")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Logout All Sessions")));
    EXPECT_TRUE(showsText(QStringLiteral("This will sign you out from every active device, including this one.")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_logout_all_sessions")));
    click(visibleNamed(QStringLiteral("confirm_logout_all")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"), nullptr, 15s) != nullptr) << "signed out";
}

TEST_F(HistoriesJourney, AClientOpensLoginHistoryFromTheMarketWatch) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openRoute(QStringLiteral("/login-history"));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Login History")));
    EXPECT_EQ(topRoute(), QStringLiteral("/market-watch"));
    const auto history = [this] { return tableIn(QStringLiteral("login_history_table")); };
    ASSERT_GE(waitForRowIn(history, {}), 0);
    EXPECT_EQ(tableHeader(history()), (QStringList{QStringLiteral("LOGIN TIME"), QStringLiteral("LOGOUT TIME")}));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_client_login_history")));
}

TEST_F(HistoriesJourney, AMarginRefusalTopsTheRejectionLogAtOnceAndCancelOrderListsCancelledOrders) {
    // A client's limit order far below the market, cancelled: the Cancel Order tab lists it.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    ASSERT_NE(engine, nullptr);
    sandbox::EngineOrderRequest order;
    order.profileId = 5;
    order.symbol = QStringLiteral("GOLD");
    order.type = sandbox::EngineOrderType::limit;
    order.lots = 1;
    order.price = 1;
    const sandbox::EngineResult placed = engine->place(order);
    ASSERT_TRUE(placed.order.has_value()) << placed.message.toStdString();
    engine->cancel(placed.order->id);

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Rejection Log")}));
    const auto log = [this] { return tableIn(QStringLiteral("rejection_log_book")); };
    ASSERT_NE(waitForNamed(QStringLiteral("rejection_log_book")), nullptr);
    waitForStill(); // the first page
    // A client's order refused for margin reaches the open log live.
    const auto [status, json] =
        send(QStringLiteral("POST"), QStringLiteral("/api/v1/test/rejections/burst?count=1&profile_id=5"));
    ASSERT_EQ(status, 200) << QJsonDocument(json).toJson().toStdString();
    ASSERT_TRUE(waitUntil([&] { return findRow(log(), {QStringLiteral("Insufficient margin")}) == 0; }))
        << "the refusal is the top row";
    EXPECT_GE(findRow(log(), {QStringLiteral("client")}), 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_rejection_log_live")));
    const QString sheet = exportSheet(visibleNamed(QStringLiteral("rejection_log_book")), "rejections.xlsx");
    EXPECT_TRUE(isSpreadsheet(sheet)) << "the log exports; " << toastText().toStdString();

    // The top bar exports the log too, as a spreadsheet and as a PDF.
    const QString topSheet = m_exports.dir.filePath(QStringLiteral("rejections_top.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), topSheet));
    EXPECT_TRUE(isSpreadsheet(topSheet));
    const QString topPdf = m_exports.dir.filePath(QStringLiteral("rejections_top.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), topPdf));
    EXPECT_TRUE(isPdf(topPdf));

    QWidget* tabs = visibleNamed(QStringLiteral("rejection_log_tabs"));
    ASSERT_TRUE(qobject_cast<AppTabBar*>(tabs)) << "the rejection log's tabs are the shared tab strip";
    ASSERT_TRUE(clickTabOf(tabs, 1));
    const auto cancelled = [this] { return tableIn(QStringLiteral("cancelled_orders_book")); };
    const int cancelledRow = waitForRowIn(cancelled, {QStringLiteral("GOLD")});
    ASSERT_GE(cancelledRow, 0) << "the cancelled order is listed";
    // Its times on the 12-hour clock every other book shows.
    for (const char* column : {"ORDER D/T", "CANCELLED AT"}) {
        const QString at = cell(cancelled(), cancelledRow, QLatin1String(column));
        EXPECT_TRUE(at.endsWith(QLatin1String(" AM")) || at.endsWith(QLatin1String(" PM")))
            << column << " reads " << at.toStdString();
    }
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_cancel_order_tab")));
}

// A refusal said over the Rejection Log goes when the person opens Trades from the menu; the notice
// of locking one's own account, which signs the session out, stays over the sign-in page.
TEST_F(HistoriesJourney, ARefusalGoesWithItsPageAndTheSessionsNoticeStays) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    // The toasts last until the journey has looked, however slow the machine.
    WindowContext::of(&window())->toastDuration = std::chrono::hours(1);
    sandbox().script(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/rejections"),
                     sandbox::SandboxReply::error(403, QStringLiteral("Access denied.")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Rejection Log")}));
    ASSERT_TRUE(waitForToast(QStringLiteral("(403)")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    ASSERT_TRUE(waitUntil([&] { return topRoute() == u"/trades"; })) << topRoute().toStdString();
    waitForStill();
    EXPECT_FALSE(toastText().contains(QStringLiteral("(403)"))) << toastText().toStdString();

    click(waitForNamed(QStringLiteral("self_lock_button")));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"))) << "locking signs the session out";
    waitForStill();
    EXPECT_TRUE(toastText().contains(QStringLiteral("Account locked successfully."))) << toastText().toStdString();
}

// The intraday history on one clock for the program and the sandbox's chart history: the
// Wednesday before today at 15:00 India time, six hours into the MCX session, so the journey
// sees the same market day whatever the machine's date and hour. The machine is twelve hours
// west of UTC, where that afternoon in India is still Tuesday evening: the market day shown is
// India's, not the machine's.
class HistoriesJourneyAtMarketHours : public HistoriesJourney {
protected:
    // Before the window and the sandbox start, after them the machine's own zone again.
    const test::ZoneForTest m_west{"<-12>12"};

    static QDateTime lastWednesdayAtThree() {
        constexpr int india = ExchangeTimezoneTime::kIndiaOffsetSeconds;
        QDate day = QDateTime::currentDateTimeUtc().addSecs(india).date().addDays(-1);
        while (day.dayOfWeek() != Qt::Wednesday)
            day = day.addDays(-1);
        return QDateTime(day, QTime(15, 0), Qt::UTC).addSecs(-india);
    }
    void registerBeforeStart(ServiceRegistry& sl) override {
        HistoriesJourney::registerBeforeStart(sl);
        sl.registerInstance<WallClock>(std::make_shared<WallClock>(WallClock::fixedAt(m_now)));
    }
    void seedSandbox(sandbox::SandboxServer& server) override {
        sandbox::ChartMarketData* chart = sandbox::ChartMarketData::of(server);
        ASSERT_NE(chart, nullptr);
        chart->setNowMs(m_now.toMSecsSinceEpoch());
    }
    // A time as the tables show it, on the machine's zone.
    static QString shownTime(const QDateTime& at) {
        return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy | hh:mm:ss AP"));
    }

    const QDateTime m_now = lastWednesdayAtThree();
};

TEST_F(HistoriesJourneyAtMarketHours, IntradayShowsASymbolsCandlesACandlesTicksAndBack) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Intraday History")}));
    QWidget* page = waitForNamed(QStringLiteral("intraday_candles"));
    ASSERT_NE(page, nullptr);
    const QString day = m_now.addSecs(ExchangeTimezoneTime::kIndiaOffsetSeconds).date().toString("dd/MM/yyyy");
    const auto* date = visibleNamedAs<AppDropdown>(QStringLiteral("filter_date"), page);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->displayText(), day) << "today is that Wednesday";
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_exchange"), page), QStringLiteral("MCX")));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_symbol"), page), QStringLiteral("GOLD")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), page));
    const auto candles = [this] { return tableIn(QStringLiteral("intraday_candles")); };
    ASSERT_TRUE(waitUntil([&] { return candles() && tableRows(candles()).size() >= 10; }, 20s))
        << toastText().toStdString();
    EXPECT_EQ(cell(candles(), 0, QStringLiteral("TIME STAMP")), shownTime(m_now)) << "the newest is the forming candle";
    const TableRows before = tableRows(candles());
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_intraday_candles")));
    // The candles leave through the top bar's exports.
    const QString sheet = m_exports.dir.filePath(QStringLiteral("intraday.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheet));
    EXPECT_TRUE(isSpreadsheet(sheet));
    ASSERT_TRUE(waitForToast(QStringLiteral("exported successfully")));
    const QString pdf = m_exports.dir.filePath(QStringLiteral("intraday.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdf));
    EXPECT_TRUE(isPdf(pdf));
    EXPECT_EQ(tableRows(candles()), before) << "the list stays as it was";

    // A candle's ticks in the seconds view, then back to the list as it was.
    ASSERT_TRUE(clickLinkCell(candles(), 0, QStringLiteral("VIEW"),
                              [&] { return visibleNamed(QStringLiteral("intraday_ticks")) != nullptr; }));
    const auto ticks = [this] { return tableIn(QStringLiteral("intraday_ticks")); };
    ASSERT_TRUE(waitUntil([&] { return ticks() && !tableRows(ticks()).isEmpty(); }, 15s)) << toastText().toStdString();
    EXPECT_TRUE(showsText(day, visibleNamed(QStringLiteral("intraday_seconds_facts"))));
    EXPECT_EQ(cell(ticks(), 0, QStringLiteral("TIME STAMP")), shownTime(m_now)) << "the candle's ticks up to now";
    EXPECT_EQ(tableHeader(ticks()).mid(0, 3),
              (QStringList{QStringLiteral("TIME STAMP"), QStringLiteral("BUY"), QStringLiteral("SELL")}));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_intraday_seconds")));
    click(visibleNamed(QStringLiteral("intraday_back")));
    ASSERT_TRUE(waitUntil([&] { return candles() != nullptr; }));
    EXPECT_EQ(tableRows(candles()), before) << "the list comes back exactly";
}

} // namespace
} // namespace brakenvale::test
