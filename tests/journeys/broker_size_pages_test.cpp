// Every page of the route table at a broker's size: the sandbox holds the broker seed, and each
// role of it (the super administrator, the administrator with the big downline, the big master)
// opens each page it may open, one at a time, under the 50 ms watch of the UI thread, waiting
// for its first rows (or its empty state) before going back to the market watch. A page whose
// own work holds the thread past the budget fails, named; each page's longest stretch of the
// program's own work is kept as a property of the run.
#include "tests/journeys/journey_harness.h"

#include "core/network/request_layer.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "sandbox/large_seed.h"
#include "tests/journeys/journey_stall_watch.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>
#include <string>
#include <tuple>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

#ifdef BRAKENVALE_SANITIZED
constexpr auto kLongWait = 600s;
#else
constexpr auto kLongWait = 60s;
#endif

// The route table is walked in shards, each every `kShards`-th route from its own start, so that
// one test stays short on a busy machine.
constexpr int kShards = 8;

using PagesParam = std::tuple<const char*, int>;

class BrokerSizePagesJourney : public JourneyTest, public ::testing::WithParamInterface<PagesParam> {
protected:
    BrokerSizePagesJourney() { setStallBudget(50ms, 50ms); }

    void seedSandbox(sandbox::SandboxServer& server) override { m_seed = sandbox::seedLarge(server); }

    Navigator* navigator() const { return m_root ? m_root->findChild<Navigator*>() : nullptr; }

    // The routes of this shard, in the table's order: every screen of the signed-in window (the
    // sign-in page and the chart window's own page left out).
    QStringList shardRoutes() const {
        QStringList out;
        Navigator* nav = navigator();
        if (!nav)
            return out;
        QStringList routes = nav->routes().names();
        routes.removeAll(QStringLiteral("/"));
        routes.removeAll(QStringLiteral("/chart-window"));
        for (qsizetype at = std::get<1>(GetParam()); at < routes.size(); at += kShards)
            out << routes.at(at);
        return out;
    }

    // The page on top has read what it asked for: no request of the program to the sandbox is in
    // flight, no list of the page is loading and no worker is reading rows, a few looks in a row
    // (a page asks for its next read once the first is in). A picture from elsewhere (a server's
    // logo on a host this machine cannot reach) is no row of the page.
    // Answers how long it waited.
    qint64 waitForFirstRows() {
        QElapsedTimer waiting;
        waiting.start();
        QNetworkAccessManager& network =
            accessManager(m_host.host->mainEngine().registry().get<RequestLayer>()->network());
        const int server = sandbox().port();
        int quietLooks = 0;
        waitUntil(
            [&] {
                bool busy = false;
                for (QNetworkReply* reply : network.findChildren<QNetworkReply*>())
                    busy = busy || (reply->isRunning() && reply->url().port() == server);
                if (QWidget* page = navigator() ? navigator()->topPage() : nullptr)
                    for (ListScreenCore* screen : page->findChildren<ListScreenCore*>())
                        busy = busy || screen->loadStatus().loading;
                // A reply read into its rows on the worker pool lands on the page when the worker
                // is done: the page has its rows once no worker of the pool is busy either.
                busy = busy || QThreadPool::globalInstance()->activeThreadCount() > 0;
                quietLooks = busy ? 0 : quietLooks + 1;
                return quietLooks >= 3;
            },
            kLongWait);
        waitForStill();
        return waiting.elapsed();
    }

    // The longest stretch of the program's own work in the step `name`, and where it fell.
    const JourneyStallWatch::Step* step(const QString& name) const {
        const JourneyStallWatch* watch = stallWatch();
        if (!watch)
            return nullptr;
        for (auto it = watch->steps().rbegin(); it != watch->steps().rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    sandbox::LargeSeed m_seed;
};

TEST_P(BrokerSizePagesJourney, EveryPageTheRoleMayOpenShowsItsFirstRowsWithinTheBudget) {
    ASSERT_GT(m_seed.users, 0);
    const QString account = QString::fromLatin1(std::get<0>(GetParam()));
    ASSERT_TRUE(signIn(account));
    waitForStill();
    Navigator* nav = navigator();
    ASSERT_NE(nav, nullptr);
    int opened = 0;
    for (const QString& route : shardRoutes()) {
        // The watch's own failure, when a stretch passes the budget, names the page it fell in.
        SCOPED_TRACE(account.toStdString() + " " + route.toStdString());
        const QString name = route;
        beginStep(name);
        nav->pushNamedAndRemoveAll(route);
        settle();
        // A page the role may not open is refused by the route table's own rule: the window
        // stays on (or goes back to) the market watch.
        if (topRoute() != route) {
            std::printf("[ pages ] %s %s: refused\n", qPrintable(account), qPrintable(route));
            continue;
        }
        const qint64 waitedMs = waitForFirstRows();
        CommonDialog::closeAll(&window());
        settle();
        ++opened;
        if (const JourneyStallWatch::Step* shown = step(name)) {
            const double ms = double(shown->longestOwnNs) / 1e6;
            RecordProperty("page_" + route.mid(1).toStdString() + "_longest_ui_slice_ms", int(ms));
            std::printf("[ pages ] %s %s: longest %.1f ms%s, %s; shown in %lld ms\n", qPrintable(account),
                        qPrintable(route), ms, ms > double(JourneyStallWatch::kFrameNs) / 1e6 ? " (over a frame)" : "",
                        qPrintable(shown->where), waitedMs);
        }
        const QString closing = route + QStringLiteral(" closed");
        beginStep(closing);
        nav->pushNamedAndRemoveAll(QStringLiteral("/market-watch"));
        settle();
        waitForStill();
        if (const JourneyStallWatch::Step* closed = step(closing)) {
            const double ms = double(closed->longestOwnNs) / 1e6;
            RecordProperty("page_" + route.mid(1).toStdString() + "_closed_longest_ui_slice_ms", int(ms));
            std::printf("[ pages ] %s %s closed: longest %.1f ms%s, %s\n", qPrintable(account), qPrintable(route), ms,
                        ms > double(JourneyStallWatch::kFrameNs) / 1e6 ? " (over a frame)" : "",
                        qPrintable(closed->where));
        }
        std::fflush(stdout);
    }
    RecordProperty("pages_opened", opened);
}

std::string pagesName(const ::testing::TestParamInfo<PagesParam>& info) {
    return std::string(std::get<0>(info.param)) + "_shard" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryRoleAndShard, BrokerSizePagesJourney,
                         ::testing::Combine(::testing::Values("superadmin", "lgadmin", "lgmaster"),
                                            ::testing::Range(0, kShards)),
                         pagesName);

} // namespace
} // namespace brakenvale::test
