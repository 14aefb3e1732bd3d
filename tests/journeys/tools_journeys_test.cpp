// The information tools of the Tools menu as people meet them against the sandbox: the shortcut
// card, the notification switches (kept across a restart), About, the total volume of all
// exchanges and of one, the Market Timing dialog following status changes and the clock, and the
// placeholder pages of the tools routes.
#include "tests/journeys/journey_harness.h"
#include "tests/journeys/lossy_link_journey.h"

#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "root/root_view.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class ToolsJourney : public JourneyTest {
protected:
    AppSwitch* tradingSoundSwitch() { return visibleNamedAs<AppSwitch>(QStringLiteral("notifyTradingSound")); }

    // The sandbox's market status control: the exchange opens or closes, told on the stream.
    void pushMarketStatus(const QString& exchange, bool open) {
        QNetworkAccessManager network;
        QUrl url = baseUrl();
        url.setPath(QStringLiteral("/api/v1/test/market-status"));
        url.setQuery(QStringLiteral("exchange=%1&open=%2").arg(exchange, open ? u"true" : u"false"));
        QNetworkReply* reply = network.post(QNetworkRequest(url), QByteArray());
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
        settle();
    }

    // A save of an administrator's (by default the super administrator's) through the server's
    // own route, as the exchange settings or the messages page sends it.
    void adminSaves(const QByteArray& method, const QString& path, const QJsonObject& body,
                    const QString& administrator = QStringLiteral("superadmin")) {
        QNetworkAccessManager network;
        QUrl url = baseUrl();
        url.setPath(path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader(
            "Authorization",
            "Bearer " +
                sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(administrator)).toUtf8());
        QNetworkReply* reply =
            network.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << reply->readAll().data();
        reply->deleteLater();
        settle();
    }

    // The client's ticket for `symbol` from its market watch row's menu, once it can place.
    QWidget* placeButtonOfTicketFor(const QString& symbol) {
        if (!openRowMenu(symbol) || !chooseRowMenuEntry(QStringLiteral("Place Order")))
            return nullptr;
        QWidget* place = nullptr;
        waitUntil([&] {
            place = visibleNamed(QStringLiteral("order_submit_button"));
            return place && place->isEnabled() && place->accessibleName().contains(QLatin1String(" @ "));
        });
        return place;
    }
    // What the result card of an order placed from a new ticket for `symbol` tells a reader;
    // the card is gone again when this returns.
    QString placeAndReadTheCard(const QString& symbol) {
        QWidget* place = placeButtonOfTicketFor(symbol);
        if (!place)
            return QStringLiteral("no place button");
        click(place);
        QWidget* card = nullptr;
        waitUntil([&] {
            return (card = visibleNamed(QStringLiteral("order_success_dialog"))) ||
                   (card = visibleNamed(QStringLiteral("order_error_dialog")));
        });
        const QString told = card ? card->accessibleName() : QStringLiteral("no result card");
        waitUntil([this] {
            return !visibleNamed(QStringLiteral("order_success_dialog")) &&
                   !visibleNamed(QStringLiteral("order_error_dialog"));
        });
        if (QWidget* close = visibleNamed(QStringLiteral("order_close_button")))
            click(close);
        waitUntil([this] { return !visibleNamed(QStringLiteral("common_order_dialog")); });
        return told;
    }

    // The text of the market timing dialog's status line, empty without one.
    QString marketTimingStatus() {
        auto* line = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("market_timing_status_line"), topDialog()));
        return line ? line->text() : QString();
    }
    QWidget* calendarDay(const QDate& day) {
        return visibleNamed(QStringLiteral("app_calendar_day_") + day.toString(Qt::ISODate), topDialog());
    }
};

TEST_F(ToolsJourney, TheShortcutCardListsTheTradingKeys) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("ShortCuts")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Short Cuts")));
    EXPECT_TRUE(waitForText(QStringLiteral("F1/+"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("Undo Symbol"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("CTRL + Z"), topDialog()));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_shortcuts")));
}

// A client's Announcement dialog shows what its administrator posted for everyone or for
// clients, published before the sign-in or heard since, and never a notice posted for masters.
TEST_F(ToolsJourney, AClientsAnnouncementsLeaveOutTheNoticesForMasters) {
    const auto post = [this](const QString& title, const QString& audience) {
        adminSaves("POST", QStringLiteral("/api/v1/admin/message-settings"),
                   QJsonObject{{"title", title},
                               {"content", "<p>Read this.</p>"},
                               {"message_type", "announcement"},
                               {"audience_type", audience},
                               {"language", "ENGLISH"},
                               {"sequence", 1}},
                   QStringLiteral("admin"));
    };
    post(QStringLiteral("Earlier for masters"), QStringLiteral("master"));
    post(QStringLiteral("Earlier for everyone"), QStringLiteral("all"));
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    post(QStringLiteral("Now for masters"), QStringLiteral("master"));
    post(QStringLiteral("Now for clients"), QStringLiteral("client"));

    // What is heard live shows over the window, each card over the one before; the client closes
    // them, the top one first, before going on.
    ASSERT_NE(waitForNamed(QStringLiteral("announcementClose"), nullptr, 5s), nullptr);
    const auto openCards = [this] {
        QList<QWidget*> out;
        for (QWidget* close : window().findChildren<QWidget*>(QStringLiteral("announcementClose")))
            if (close->isVisible())
                out << close;
        return out;
    };
    for (int shown = 0; shown < 4; ++shown) {
        settle();
        const QList<QWidget*> cards = openCards();
        if (cards.isEmpty())
            break;
        click(cards.last());
        ASSERT_TRUE(waitUntil([&] { return openCards().size() < cards.size(); }));
    }

    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Announcement")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Announcement")));
    QWidget* feed = dialogTitled(QStringLiteral("Announcement"));
    ASSERT_TRUE(waitForText(QStringLiteral("Now for clients"), feed));
    ASSERT_TRUE(waitUntil([&] { return !showsText(QStringLiteral("Loading..."), feed); }));
    EXPECT_TRUE(waitForText(QStringLiteral("Earlier for everyone"), feed));
    EXPECT_FALSE(showsText(QStringLiteral("Earlier for masters"), feed));
    EXPECT_FALSE(showsText(QStringLiteral("Now for masters"), feed));
}

// The names a link or a remembered page reaches: "/tools" shows the About page and
// "/surveillance" the External Setting page, never the page of a route not built.
TEST_F(ToolsJourney, TheToolsAndSurveillanceNamesShowTheirPages) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    openRoute(QStringLiteral("/tools"));
    EXPECT_TRUE(waitForText(QStringLiteral("About Page - Coming Soon")));
    EXPECT_FALSE(showsText(QStringLiteral("This page is not available yet.")));
    openRoute(QStringLiteral("/surveillance"));
    EXPECT_TRUE(waitForNamed(QStringLiteral("externalSettingPage"))) << "the External Setting page";
    EXPECT_FALSE(showsText(QStringLiteral("This page is not available yet.")));
}

TEST_F(ToolsJourney, ATradingSoundSwitchedOffStaysOffAfterARestart) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Notification Settings")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Notification Settings")));
    ASSERT_TRUE(waitForText(QStringLiteral("Stay in the Loop"), topDialog()));
    ASSERT_NE(tradingSoundSwitch(), nullptr);
    EXPECT_TRUE(tradingSoundSwitch()->value()) << "every switch starts on";
    click(tradingSoundSwitch());
    ASSERT_TRUE(waitUntil([&] { return tradingSoundSwitch() && !tradingSoundSwitch()->value(); }));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_notification_settings")));

    restartProgram();
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Notification Settings")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Notification Settings")));
    ASSERT_TRUE(waitUntil([&] { return tradingSoundSwitch() != nullptr; }));
    EXPECT_FALSE(tradingSoundSwitch()->value());
    auto* marketOrder = visibleNamedAs<AppSwitch>(QStringLiteral("notifyMarketOrder"));
    ASSERT_NE(marketOrder, nullptr);
    EXPECT_TRUE(marketOrder->value());
}

TEST_F(ToolsJourney, AboutShowsTheRunningVersionAndItsPageAPlaceholder) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("About")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("About")));
    const QString version = QStringLiteral(BRAKENVALE_VERSION "+") + QString::number(BRAKENVALE_BUILD_NUMBER);
    EXPECT_TRUE(waitForText(QStringLiteral("v") + version, topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("Trading & exchange management platform"), topDialog()));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_about")));

    EXPECT_EQ(openRoute(QStringLiteral("/tools/about")), u"/tools/about");
    EXPECT_TRUE(waitForText(QStringLiteral("About Page - Coming Soon")));
    EXPECT_EQ(openRoute(QStringLiteral("/total-volume")), u"/total-volume");
    EXPECT_TRUE(waitForText(QStringLiteral("Total Volume Page - Coming Soon")));
}

TEST_F(ToolsJourney, TheTotalVolumeOfAllExchangesAndOfOne) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    sandbox::EngineOrderRequest fill;
    fill.profileId = 5; // the demo client, below the master
    fill.symbol = QStringLiteral("NIFTY");
    fill.quantity = 10;
    ASSERT_TRUE(engine->place(fill).ok()) << "a fill of this week";

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Total Volume")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Total Volume")));
    ASSERT_TRUE(waitForText(QStringLiteral("All Total Volume"), topDialog()));
    EXPECT_TRUE(waitForNamed(QStringLiteral("totalVolumeWeek"), topDialog()));
    auto* turnover = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("totalVolumeTurnover"), topDialog()));
    ASSERT_NE(turnover, nullptr);
    EXPECT_NE(turnover->text(), u"0") << "the client's fill counts";

    QWidget* field = visibleNamed(QStringLiteral("totalVolumeExchange"), topDialog());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(chooseFromDropdown(field, QStringLiteral("MCX")));
    ASSERT_TRUE(waitForText(QStringLiteral("MCX Total Volume"), topDialog()));
    turnover = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("totalVolumeTurnover"), topDialog()));
    ASSERT_NE(turnover, nullptr);
    EXPECT_EQ(turnover->text(), u"0") << "no fill on MCX";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_total_volume")));
}

TEST_F(ToolsJourney, AClientFindsAHolidayInTheCalendarAndTheDialogFollowsAStatusChange) {
    // The server's calendar: NSE trades every day of the week (so today is open whatever day
    // the journey runs) and has a holiday on another weekday of this month.
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    for (sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId == 1)
            slot.openDays = QStringLiteral("MON,TUE,WED,THU,FRI,SAT,SUN");
    const QDate today = QDate::currentDate();
    QDate holiday(today.year(), today.month(), 1);
    while (holiday == today || holiday.dayOfWeek() > 5)
        holiday = holiday.addDays(1);
    const QDateTime indiaMidnight(holiday, QTime(0, 0), Qt::OffsetFromUTC, 19'800);
    desk->holidays.append({desk->nextId++, 1, QStringLiteral("Founders Day"), indiaMidnight.toUTC(),
                           indiaMidnight.addSecs(86'399).toUTC()});

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Market Timing")}));
    ASSERT_TRUE(waitForText(QStringLiteral("Select an exchange to view market timing.")));
    QWidget* choice = waitForNamed(QStringLiteral("market_timing_exchange_choice"));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(chooseFromDropdown(choice, QStringLiteral("NSE")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Market Timing")));
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus() == u"MARKET OPEN"; }))
        << marketTimingStatus().toStdString();
    EXPECT_TRUE(showsText(QStringLiteral("12:00 AM  to  12:30 PM"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("12:30 PM  to  11:59 PM"), topDialog()));

    // The holiday: a weekday marked red in the calendar, and its card.
    ASSERT_TRUE(waitUntil([&] { return calendarDay(holiday) != nullptr; }));
    click(calendarDay(holiday));
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus() == QStringLiteral("MARKET CLOSED \u2014 HOLIDAY"); }))
        << marketTimingStatus().toStdString();
    EXPECT_TRUE(waitForText(QStringLiteral("Founders Day"), topDialog()));
    EXPECT_TRUE(showsText(holiday.toString(QStringLiteral("dd MMM yyyy")).toUpper(), topDialog()));
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_market_timing_holiday")));

    // Back on today, the exchange closes: its sessions are taken off and the status is pushed;
    // the open dialog reads today's timing again.
    // The calendar may draw its days again while the holiday's card settles: today is looked up
    // afresh until a click on it lands.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* day = calendarDay(today);
        return day && static_cast<bool>(clickAt(day, day->rect().center()));
    }));
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus() == u"MARKET OPEN"; }));
    for (sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId == 1)
            slot.active = false;
    pushMarketStatus(QStringLiteral("NSE"), false);
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus().startsWith(QStringLiteral("MARKET CLOSED")); }))
        << marketTimingStatus().toStdString();
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_market_timing_closed")));

    // Another exchange raises the same dialog, started over at today for it.
    click(calendarDay(holiday));
    ASSERT_TRUE(chooseFromDropdown(choice, QStringLiteral("MCX")));
    ASSERT_TRUE(waitForText(QStringLiteral("MCX"), topDialog()));
    EXPECT_EQ(dialogTitles().count(QStringLiteral("Market Timing")), 1);
    EXPECT_FALSE(showsText(QStringLiteral("Founders Day"), topDialog())) << "the new panel shows today";
}

// A signed-in client's Market Timing dialog follows the administrator's slot edits on its own:
// MCX's session moved off today shows it closed, and moved back shows it open again.
TEST_F(ToolsJourney, TheMarketTimingDialogFollowsTheAdministratorsSessionEdits) {
    const sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    qint64 slotId = 0;
    for (const sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId == 2)
            slotId = slot.id;
    ASSERT_GT(slotId, 0);
    // A day that is neither today here nor today in India.
    static const char* const kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const int here = QDate::currentDate().dayOfWeek();
    const int india = QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date().dayOfWeek();
    int other = 1;
    while (other == here || other == india)
        ++other;
    const QString slotPath = QStringLiteral("/api/v1/admin/exchanges/session-slots/%1").arg(slotId);
    const auto slotOn = [](const QString& days) {
        return QJsonObject{{"open_days", days}, {"start_time", "00:00"}, {"end_time", "23:59"}, {"is_active", true}};
    };

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Market Timing")}));
    QWidget* choice = waitForNamed(QStringLiteral("market_timing_exchange_choice"));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(chooseFromDropdown(choice, QStringLiteral("MCX")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Market Timing")));
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus() == u"MARKET OPEN"; }))
        << marketTimingStatus().toStdString();

    adminSaves("PUT", slotPath, slotOn(QString::fromLatin1(kDays[other - 1])));
    EXPECT_TRUE(waitUntil([this] { return marketTimingStatus().startsWith(QStringLiteral("MARKET CLOSED")); }))
        << marketTimingStatus().toStdString();
    adminSaves("PUT", slotPath, slotOn(QStringLiteral("MON,TUE,WED,THU,FRI,SAT,SUN")));
    EXPECT_TRUE(waitUntil([this] { return marketTimingStatus() == u"MARKET OPEN"; }))
        << marketTimingStatus().toStdString();
}

// MCX trades from 09:15 to 15:30 India time every day. A signed-in client's ticket takes Gold
// in the session's last minute and is refused past it; the Market Timing dialog open on MCX
// reads the day again when the clock reaches the next session's start, and the ticket takes
// Gold again.
TEST_F(ToolsJourney, TheClientsTicketAndMarketTimingDialogFollowTheClockPastMcxsSession) {
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    for (sandbox::ExchangeAdminDesk::Slot& slot : desk->slots)
        if (slot.exchangeId == 2) {
            slot.openDays = QStringLiteral("MON,TUE,WED,THU,FRI,SAT,SUN");
            slot.startTime = QStringLiteral("09:15");
            slot.endTime = QStringLiteral("15:30");
        }
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    const auto india = [](int day, int hour, int minute) {
        return QDateTime(QDate(2027, 1, 6).addDays(day), QTime(hour, minute), Qt::OffsetFromUTC, 19'800).toUTC();
    };
    engine->setClock([at = india(0, 15, 30)] { return at; });

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    QString told = placeAndReadTheCard(QStringLiteral("GOLD"));
    EXPECT_TRUE(told.startsWith(QLatin1String("Order Placed Successfully"))) << told.toStdString();
    engine->setClock([at = india(0, 15, 31)] { return at; });
    told = placeAndReadTheCard(QStringLiteral("GOLD"));
    EXPECT_TRUE(told.contains(QLatin1String("MCX is closed at this hour."))) << told.toStdString();

    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("Market Timing")}));
    QWidget* choice = waitForNamed(QStringLiteral("market_timing_exchange_choice"));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(chooseFromDropdown(choice, QStringLiteral("MCX")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Market Timing")));
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus() == u"MARKET OPEN"; }))
        << marketTimingStatus().toStdString();
    EXPECT_TRUE(showsText(QStringLiteral("09:15 AM  to  03:30 PM"), topDialog()));
    const QString slotsPath = QStringLiteral("/api/v1/admin/exchanges/2/session-slots");
    settle();
    server().clearCaptured();
    engine->setClock([at = india(1, 9, 15)] { return at; });
    EXPECT_TRUE(waitUntil([&] { return !server().captured(slotsPath).isEmpty(); }))
        << "the dialog reads MCX's day again when the stream tells it open";
    ASSERT_TRUE(waitUntil([this] { return marketTimingStatus() == u"MARKET OPEN"; }))
        << marketTimingStatus().toStdString();

    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return !dialogTitled(QStringLiteral("Market Timing")); }));
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    told = placeAndReadTheCard(QStringLiteral("GOLD"));
    EXPECT_TRUE(told.startsWith(QLatin1String("Order Placed Successfully"))) << told.toStdString();
}

// The program's requests go through a link that can lose the answer of a request the server
// carried out (its streams go straight to the sandbox).
using ToolsJourneyOverALossyLink = OverALossyLink<ToolsJourney>;

// The answer of the change is lost on the way back: the page says what the server did (the
// password changed), not that the server could not be reached.
TEST_F(ToolsJourneyOverALossyLink, ThePasswordChangedOnItsPageEndsTheSessionShortlyAfter) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    EXPECT_EQ(openRoute(QStringLiteral("/tools/change-password")), u"/tools/change-password");
    ASSERT_TRUE(waitForText(QStringLiteral("Update your password")));
    EXPECT_TRUE(showsText(QStringLiteral("Investor Password"))) << "a client chooses the password type";
    ASSERT_TRUE(typeInto(QStringLiteral("current_password_input"), QStringLiteral("client123")));
    ASSERT_TRUE(typeInto(QStringLiteral("new_password_input"), QStringLiteral("abc")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirm_password_input"), QStringLiteral("abc")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update Password")));
    ASSERT_TRUE(waitForText(QStringLiteral("Password must be at least 4 characters")));
    ASSERT_TRUE(typeInto(QStringLiteral("new_password_input"), QStringLiteral("new12")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirm_password_input"), QStringLiteral("new12")));
    link->dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/change-password"));
    ASSERT_TRUE(clickButton(QStringLiteral("Update Password")));
    ASSERT_TRUE(waitForText(QStringLiteral("Password changed successfully.")));
    EXPECT_EQ(link->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/change-password")), 1);
    EXPECT_EQ(link->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/")), 1);
    EXPECT_FALSE(showsText(QStringLiteral("Failed to change password"), &window()));
    auto* field = visibleNamedAs<QLineEdit>(QStringLiteral("new_password_input"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty()) << "the fields are emptied at once";
    EXPECT_TRUE(GalleryShots().save(&window(), QStringLiteral("journey_tools_change_password")));
    EXPECT_EQ(topRoute(), u"/tools/change-password") << "still signed in right after the change";
    ASSERT_TRUE(waitUntil([this] { return visibleNamed(QStringLiteral("change_password_page")) == nullptr; },
                          std::chrono::seconds(5)))
        << "the session ends 1.5 s later";
    EXPECT_NE(topRoute(), u"/tools/change-password");
}

// The answer of the change and the look-up of its outcome are both lost: the page says it is not
// known (not that it failed, nor that the server could not be reached) and keeps what was typed;
// Update pressed again asks the server under the same key and is told that the earlier press
// changed the password.
TEST_F(ToolsJourneyOverALossyLink, AChangeWhoseOutcomeIsNotKnownIsSaidSoAndAskedAgain) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    EXPECT_EQ(openRoute(QStringLiteral("/tools/change-password")), u"/tools/change-password");
    ASSERT_TRUE(waitForText(QStringLiteral("Update your password")));
    ASSERT_TRUE(typeInto(QStringLiteral("current_password_input"), QStringLiteral("client123")));
    ASSERT_TRUE(typeInto(QStringLiteral("new_password_input"), QStringLiteral("new12")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirm_password_input"), QStringLiteral("new12")));
    const QString path = QStringLiteral("/api/v1/auth/change-password");
    link->dropAnswers(QStringLiteral("POST"), path);
    // Twice: the transport asks a look-up again once when its kept-alive connection closes.
    link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    ASSERT_TRUE(clickButton(QStringLiteral("Update Password")));
    ASSERT_TRUE(waitForText(QStringLiteral("whether the request was carried out is not known")));
    EXPECT_FALSE(showsText(QStringLiteral("could not be reached"), &window()));
    auto* field = visibleNamedAs<QLineEdit>(QStringLiteral("new_password_input"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("new12")) << "what was typed stays";
    EXPECT_EQ(topRoute(), u"/tools/change-password");

    ASSERT_TRUE(clickButton(QStringLiteral("Update Password")));
    ASSERT_TRUE(waitForText(QStringLiteral("Your earlier press changed this password.")));
    const QList<sandbox::SandboxRequest> sent = sandbox().captured(path);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

} // namespace
} // namespace brakenvale::test
