// A page's filter choices are its own: a filter chosen on one page of the route table reaches no
// other page opened after it, and no page the next user signed in opens.
#include "tests/app/desktop_session_test_support.h"

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>
#include <QUrl>

namespace brakenvale::test {
namespace {

// The route table is walked in parts, each every `kParts`-th route from its own start, so that one
// part stays short on a busy machine.
constexpr int kParts = 4;

class PageFiltersOwnTest : public DesktopSessionTest, public ::testing::WithParamInterface<int> {
protected:
    // The filter bars of the page shown, its sub-pages' hidden ones too.
    QList<ScreenFilterBar*> barsOfTop() const {
        QWidget* page = navigator->topPage();
        return page ? page->findChildren<ScreenFilterBar*>() : QList<ScreenFilterBar*>();
    }

    // Each field of `bar` as it shows it, and as its defaults have it: the value chosen, empty
    // for none (or "All"), and the date range read as the bar reads an open one.
    static QMap<QString, QString> shown(const ScreenFilterBar* bar) {
        QMap<QString, QString> out;
        const ScreenFilters filters = bar->filters();
        for (const ScreenFilterField& field : bar->options().fields)
            out.insert(field.id, filters.value(field.id));
        if (bar->options().dateRange) {
            out.insert(QStringLiteral("from"), filters.from.value_or(QDate()).toString(Qt::ISODate));
            out.insert(QStringLiteral("to"), filters.to.value_or(QDate()).toString(Qt::ISODate));
        }
        return out;
    }
    static QMap<QString, QString> defaults(const ScreenFilterBar* bar) {
        QMap<QString, QString> out;
        const ScreenFilters standing = bar->options().defaults;
        for (const ScreenFilterField& field : bar->options().fields)
            out.insert(field.id, standing.value(field.id));
        if (bar->options().dateRange) {
            const DateRange range =
                DateFilterDefaults::resolveOrderListRange(standing.from, standing.to, bar->options().today());
            out.insert(QStringLiteral("from"), range.start.toString(Qt::ISODate));
            out.insert(QStringLiteral("to"), range.end.toString(Qt::ISODate));
        }
        return out;
    }

    // What the requests the server received from `since` on asked of it besides paging, dates
    // and order: each method and path, and each with each other value of its query or body.
    QSet<QString> asked(qsizetype since) {
        static const QSet<QString> plain{"page",    "pageNumber", "pageSize", "page_size", "cursor", "limit",
                                         "top",     "from",       "to",       "fromDate",  "toDate", "date_from",
                                         "date_to", "sort_by",    "language", "platform"};
        // The session's version check, asked on its own clock whatever page is open.
        static const QSet<QString> ownClock{"/api/v1/latest-version"};
        QSet<QString> out;
        const QList<sandbox::SandboxRequest>& received = server().captured();
        for (qsizetype i = since; i < received.size(); ++i) {
            const sandbox::SandboxRequest& request = received[i];
            if (ownClock.contains(request.path))
                continue;
            const QString at = request.method + u' ' + request.path;
            out.insert(at);
            for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded))
                if (!plain.contains(key))
                    out.insert(at + u'?' + key + u'=' + value);
            const QJsonObject body = request.json();
            for (auto it = body.begin(); it != body.end(); ++it)
                if (!plain.contains(it.key()) && !it.value().isObject() && !it.value().isArray())
                    out.insert(at + u'{' + it.key() + u'=' + it.value().toVariant().toString());
        }
        return out;
    }

    // The routes of this part of the table whose page has a filter bar, in the table's order.
    QStringList routesWithBars() {
        QStringList routes = engine.registry().get<PageRegistry>()->routeNames();
        routes.removeAll(QStringLiteral("/"));
        routes.removeAll(QStringLiteral("/chart-window"));
        QStringList out;
        for (qsizetype at = GetParam(); at < routes.size(); at += kParts) {
            const QString& route = routes.at(at);
            if (openRoute(route).isEmpty())
                continue;
            settleTop();
            out << route;
        }
        return out;
    }

    // Opens `route` as a link does and returns its bars once they are built.
    // (`limit`: how long a page may take to show a bar before it counts as having none.)
    QList<ScreenFilterBar*> openRoute(const QString& route,
                                      std::chrono::milliseconds limit = std::chrono::milliseconds(300)) {
        navigator->pushReplacementNamed(route);
        settle();
        QList<ScreenFilterBar*> bars;
        waitUntil([&] { return top() == route && !(bars = barsOfTop()).isEmpty(); }, limit);
        CommonDialog::closeAll(&window);
        settle();
        return top() == route ? barsOfTop() : QList<ScreenFilterBar*>();
    }

    // Chooses, in every field of `bar` that offers one, a value other than the default, as its
    // list does when a row is taken; then views. False when no field offered one. (A page's
    // filters may fold away as its frame settles, and a folded list takes no key.)
    bool chooseOn(ScreenFilterBar* bar) {
        bool chose = false;
        for (const ScreenFilterField& field : bar->options().fields) {
            AppDropdown* dropdown = bar->field(field.id);
            if (!dropdown)
                continue;
            waitUntil([&] { return !dropdown->options().items.isEmpty(); }, std::chrono::milliseconds(300));
            const QString standing = bar->options().defaults.value(field.id);
            for (const QString& item : dropdown->options().items) {
                if (item.isEmpty() || item == standing || item.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
                    continue;
                Q_EMIT dropdown->changed(item);
                chose = true;
                break;
            }
        }
        if (!chose || !bar->buttons())
            return chose;
        // A page whose filters start folded away shows them at the press of the corner button.
        if (!bar->isVisible())
            if (QAbstractButton* corner = visibleCornerButton())
                QTest::mouseClick(corner, Qt::LeftButton);
        QAbstractButton* view = bar->buttons()->viewButton();
        if (waitUntil([&] { return view->isVisible() && view->isEnabled(); }, std::chrono::milliseconds(500)))
            QTest::mouseClick(view, Qt::LeftButton);
        return chose;
    }

    QAbstractButton* visibleCornerButton() const {
        for (auto* button : window.findChildren<QAbstractButton*>(QStringLiteral("FilterCornerButton")))
            if (button->isVisible())
                return button;
        return nullptr;
    }

    // The page shown, its loads and lists answered (what the page before it asked included) and
    // its kept choices (which come a turn after the page is built) in place.
    void settleTop() {
        QNetworkAccessManager& network = accessManager(engine.registry().get<RequestLayer>()->network());
        const auto idle = [&network] {
            for (QNetworkReply* reply : network.findChildren<QNetworkReply*>())
                if (reply->isRunning())
                    return false;
            return true;
        };
        for (int round = 0; round < 3; ++round) {
            settle();
            waitUntil(idle);
        }
        if (QWidget* page = navigator->topPage())
            waitUntil([&] {
                for (ListScreenCore* screen : page->findChildren<ListScreenCore*>())
                    if (screen->loadStatus().loading)
                        return false;
                return true;
            });
        settle();
    }

    // Every bar of the page shown holds the page's own defaults.
    // (A bar may be given its values a turn after its page settled, and they hold from then on.)
    void expectDefaults(const QString& route, const char* after) {
        settleTop();
        for (ScreenFilterBar* bar : barsOfTop()) {
            const QMap<QString, QString> standing = defaults(bar);
            QMap<QString, QString> seen;
            waitUntil([&] { return (seen = shown(bar)) == standing; });
            QStringList differ;
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                if (it.value() != standing.value(it.key()))
                    differ << it.key() + u'=' + it.value();
            EXPECT_TRUE(differ.isEmpty()) << route.toStdString() << " " << after << " shows "
                                          << differ.join(u',').toStdString() << " in place of its own defaults";
        }
    }
};

// Each page with a filter bar opened after filters were chosen (and viewed) on the pages before it
// shows its own defaults and asks the server for nothing its user's pages did not ask with nothing
// chosen (no other user's rows, no other exchange's); so does each, signed in as another user
// after a sign-out, and as the first user again.
TEST_P(PageFiltersOwnTest, EveryPageOpensOnItsOwnDefaultFiltersAfterAnotherPagesChoice) {
    // Each user's pages as they open with nothing chosen before them, and what the session asked
    // of the server meanwhile (the pages and what a session reads beside them).
    QMap<QString, QStringList> routes;
    QMap<QString, QSet<QString>> clean;
    for (const char* user : {"superadmin", "admin"}) {
        const qsizetype since = server().captured().size();
        ASSERT_TRUE(signIn(user));
        routes.insert(QString::fromLatin1(user), routesWithBars());
        clean.insert(QString::fromLatin1(user), asked(since));
        ASSERT_TRUE(signOut());
    }
    ASSERT_GE(routes.value("superadmin").size(), 10 / kParts);

    struct Visit {
        const char* user;
        const char* after;
    };
    for (const Visit& visit : {Visit{"superadmin", "after another page's choice"},
                               Visit{"admin", "after a sign-out and another user's choices"},
                               Visit{"superadmin", "after a sign-out and another user's choices"}}) {
        SCOPED_TRACE(visit.user);
        const QSet<QString>& unchosen = clean[QString::fromLatin1(visit.user)];
        ASSERT_TRUE(signIn(visit.user));
        int chosen = 0;
        for (const QString& route : routes.value(QString::fromLatin1(visit.user))) {
            const qsizetype since = server().captured().size();
            const QList<ScreenFilterBar*> bars = openRoute(route, std::chrono::seconds(10));
            ASSERT_FALSE(bars.isEmpty()) << route.toStdString();
            expectDefaults(route, visit.after);
            const QSet<QString> extra = asked(since) - unchosen;
            EXPECT_TRUE(extra.isEmpty()) << route.toStdString() << " " << visit.after << " asks for "
                                         << QStringList(extra.values()).join(u' ').toStdString();
            for (ScreenFilterBar* bar : bars)
                chosen += chooseOn(bar) ? 1 : 0;
            settleTop();
        }
        EXPECT_GT(chosen, 0);
        ASSERT_TRUE(signOut());
    }
}

INSTANTIATE_TEST_SUITE_P(RouteTableParts, PageFiltersOwnTest, ::testing::Range(0, kParts));

} // namespace
} // namespace brakenvale::test
