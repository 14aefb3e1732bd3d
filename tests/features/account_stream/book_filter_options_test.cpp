// The book filter bar's option lists fed from the filter services: the user names follow the
// shared user filter, a chosen name becomes the profile the clients send, the symbols follow the
// chosen exchange and a late reply for an exchange no longer chosen is dropped.
#include "core/errors/failure.h"
#include "core/utils/worker_pool.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QObject>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace brakenvale;
using test::waitUntil;

namespace {

QCoro::Task<Result<QList<SymbolFilterOption>>> gatedFilterSymbols(QPointer<QObject> gate,
                                                                  QList<SymbolFilterOption> reply) {
    if (gate) {
        auto opened = brakenvale::test::SignalOnce(gate.data(), &QObject::objectNameChanged);
        co_await opened;
    }
    co_return QList<SymbolFilterOption>(reply);
}

QCoro::Task<Result<QStringList>> readyFilterExchanges(QStringList names) {
    co_return QStringList(names);
}

QCoro::Task<Result<QStringList>> failedFilterExchanges() {
    co_return ServerFailure(QStringLiteral("Exchanges are not available."));
}

QList<SymbolFilterOption> filterSymbolsOf(std::initializer_list<const char*> names) {
    QList<SymbolFilterOption> out;
    qint64 id = 1;
    for (const char* name : names)
        out.append(SymbolFilterOption{QString::fromLatin1(name), QString(), id++});
    return out;
}

AppDropdown* barField(ScreenFilterBar& bar, const char* id) {
    return bar.field(QString::fromLatin1(id));
}

} // namespace

// A book bar fed by a shared user filter that lists alice (5) and bob (7).
class BarOverSharedUsers : public ::testing::Test {
protected:
    BarOverSharedUsers() {
        BookFilterOptionSources sources;
        sources.users = &users;
        auto* feed = new BookFilterOptionsFeed(&bar, sources);
        feed->start();
        loaded.usernames = {QStringLiteral("alice"), QStringLiteral("bob")};
        loaded.profileIdsByUsername = {{QStringLiteral("alice"), 5}, {QStringLiteral("bob"), 7}};
        users.emitState(loaded);
    }

    ViewUserFilterSession session;
    ViewUserFilterCubit users{ViewUserFilterCubit::Sources{}, session};
    ScreenFilterBar bar{bookFilterBarOptions(BookFilterChoices{})};
    ViewUserFilterState loaded;
};

TEST_F(BarOverSharedUsers, UsersFollowTheSharedFilterAndTheChoiceBecomesTheProfile) {
    EXPECT_EQ(barField(bar, book_filter::kUser)->options().items, loaded.usernames) << "lists arriving later show";

    Q_EMIT barField(bar, book_filter::kUser)->changed(QStringLiteral("bob"));
    EXPECT_EQ(session.profileId(), std::optional<qint64>(7));
    Q_EMIT barField(bar, book_filter::kUser)->changed(QStringLiteral("All"));
    EXPECT_EQ(session.profileId(), std::nullopt) << "\"All\" clears the profile the clients send";
}

// Another page chose a user in the shared filter while this bar read "All": the bar's own
// choice is what its requests are for again once it is touched, chosen again, reset or viewed.
TEST_F(BarOverSharedUsers, ABarOnAllTakesBackTheSharedFilterAnotherPageChose) {

    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"\"All\" chosen again", [&] { Q_EMIT barField(bar, book_filter::kUser)->changed(QStringLiteral("All")); }},
        {"Reset", [&] { Q_EMIT bar.resetRequested(); }},
        {"View", [&] { Q_EMIT bar.viewRequested(); }},
    };
    for (const auto& step : steps) {
        users.selectUser(QStringLiteral("alice")); // another page's choice
        ASSERT_EQ(session.profileId(), std::optional<qint64>(5));
        step.act();
        EXPECT_EQ(session.profileId(), std::nullopt) << step.step;
    }

    Q_EMIT barField(bar, book_filter::kUser)->changed(QStringLiteral("bob"));
    users.selectUser(QStringLiteral("alice"));
    Q_EMIT bar.viewRequested();
    EXPECT_EQ(session.profileId(), std::optional<qint64>(7)) << "a bar on a user asks for that user";
}

TEST(BookFilterOptions, FailedReadsKeepTheListsShown) {
    BookFilterChoices choices;
    choices.exchanges = {QStringLiteral("MCX")};
    ScreenFilterBar bar(bookFilterBarOptions(choices));
    BookFilterOptionSources sources;
    sources.exchanges = [] { return failedFilterExchanges(); };
    (new BookFilterOptionsFeed(&bar, sources))->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(barField(bar, book_filter::kExchange)->options().items, QStringList{QStringLiteral("MCX")});
}

TEST(BookFilterOptions, SymbolsFollowTheChosenExchangeAndLateRepliesAreDropped) {
    for (int round = 0; round < 200; ++round) {
        ScreenFilterBar bar(bookFilterBarOptions(BookFilterChoices{}));
        QObject mcxGate;
        QObject comexGate;
        BookFilterOptionSources sources;
        sources.exchanges = [] { return readyFilterExchanges({QStringLiteral("MCX"), QStringLiteral("COMEX")}); };
        QPointer<QObject> mcx(&mcxGate);
        QPointer<QObject> comex(&comexGate);
        sources.symbols = [mcx, comex](QString exchange) {
            if (exchange == u"MCX")
                return gatedFilterSymbols(mcx, filterSymbolsOf({"GOLD", "SILVER"}));
            if (exchange == u"COMEX")
                return gatedFilterSymbols(comex, filterSymbolsOf({"GC", "SI"}));
            return gatedFilterSymbols(nullptr, filterSymbolsOf({"GOLD", "SILVER", "GC", "SI"}));
        };
        auto* feed = new BookFilterOptionsFeed(&bar, sources);
        feed->start();
        ASSERT_TRUE(waitUntil([&] { return barField(bar, book_filter::kExchange)->options().items.size() == 2; }));
        EXPECT_EQ(barField(bar, book_filter::kSymbol)->options().items.size(), 4) << "all exchanges at first";

        Q_EMIT barField(bar, book_filter::kExchange)->changed(QStringLiteral("MCX"));
        Q_EMIT barField(bar, book_filter::kExchange)->changed(QStringLiteral("COMEX"));
        // Either order of arrival ends with the symbols of the exchange chosen last.
        if (round % 2 == 0) {
            mcxGate.setObjectName(QStringLiteral("open"));
            comexGate.setObjectName(QStringLiteral("open"));
        } else {
            comexGate.setObjectName(QStringLiteral("open"));
            mcxGate.setObjectName(QStringLiteral("open"));
        }
        const QStringList comexSymbols{QStringLiteral("GC"), QStringLiteral("SI")};
        ASSERT_TRUE(waitUntil([&] { return barField(bar, book_filter::kSymbol)->options().items == comexSymbols; }))
            << "round " << round;
        QCoreApplication::processEvents();
        ASSERT_EQ(barField(bar, book_filter::kSymbol)->options().items, comexSymbols) << "round " << round;
        EXPECT_EQ(feed->symbolIdFor(QStringLiteral(" SI ")), std::optional<qint64>(2));
        EXPECT_EQ(feed->symbolIdFor(QStringLiteral("GOLD")), std::nullopt);
    }
}

// The users and their look-ups are built once per list of the shared user filter: its selection
// changing keeps them, another list (a reload, a reset, another user's list under the same names)
// is what they answer from then on, and nothing of the list before is found.
TEST(BookFilterOptions, UsersAndLookUpsFollowTheSharedFiltersList) {
    ViewUserFilterSession session;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, session);
    BookFilterOptionSources sources;
    sources.users = &users;
    SourcedBookFilterOptions options(sources);
    const auto listed = [](QStringList names, QHash<QString, qint64> profiles) {
        ViewUserFilterState s;
        s.usernames = std::move(names);
        s.profileIdsByUsername = std::move(profiles);
        return s;
    };
    EXPECT_TRUE(options.users().isEmpty());
    EXPECT_EQ(options.profileIdOf(QStringLiteral("alice")), std::nullopt);

    users.emitState(
        listed({"Alice", "bob", "nobody", "alice"}, {{"Alice", 5}, {"alice", 6}, {"bob", 7}, {"nobody", 0}}));
    const QList<BookFilterUser> first = options.users();
    EXPECT_EQ(first, (QList<BookFilterUser>{{"Alice", 5}, {"bob", 7}, {"alice", 6}})) << "profiles above 0 only";
    EXPECT_TRUE(options.users().isSharedWith(first)) << "built once for the list";
    struct Case {
        const char* name;
        Qt::CaseSensitivity cs;
        std::optional<qint64> profile;
    };
    const Case cases[] = {
        {"Alice", Qt::CaseSensitive, 5},   {"alice", Qt::CaseSensitive, 6},    {"ALICE", Qt::CaseSensitive, {}},
        {"ALICE", Qt::CaseInsensitive, 5}, {"Bob", Qt::CaseInsensitive, 7},    {"nobody", Qt::CaseSensitive, {}},
        {"bob ", Qt::CaseSensitive, {}},   {"carol", Qt::CaseInsensitive, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(options.profileIdOf(QString::fromLatin1(c.name), c.cs), c.profile);
        // The same answers as a scan of the list, the options' own default.
        EXPECT_EQ(options.BookFilterOptions::profileIdOf(QString::fromLatin1(c.name), c.cs), c.profile);
    }

    users.selectUser(QStringLiteral("bob"));
    EXPECT_TRUE(options.users().isSharedWith(first)) << "a choice is no other list";

    QList<QList<BookFilterUser>> watched;
    QObject receiver;
    options.watchUsers(&receiver, [&](const QList<BookFilterUser>& now) { watched.append(now); });
    users.emitState(listed({"bob", "carol"}, {{"bob", 70}, {"carol", 8}}));
    EXPECT_EQ(options.profileIdOf(QStringLiteral("bob")), std::optional<qint64>(70)) << "the new list's profile";
    EXPECT_EQ(options.profileIdOf(QStringLiteral("Alice"), Qt::CaseInsensitive), std::nullopt);
    ASSERT_EQ(watched.size(), 1);
    EXPECT_TRUE(watched.first().isSharedWith(options.users())) << "the watchers get the list built once";

    options.resetUsers();
    EXPECT_TRUE(options.users().isEmpty());
    EXPECT_EQ(options.profileIdOf(QStringLiteral("carol")), std::nullopt);
    ASSERT_EQ(watched.size(), 2);
    EXPECT_TRUE(watched.last().isEmpty());
}

// A long list's look-ups are made on a worker: a read before they are in finds the same, and those
// of a list the filter no longer holds never answer for the next one.
TEST(BookFilterOptions, ALongListsLookUpsFollowTheListTheyAreFor) {
    ViewUserFilterSession session;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, session);
    BookFilterOptionSources sources;
    sources.users = &users;
    SourcedBookFilterOptions options(sources);
    const auto listed = [](qint64 firstProfile) {
        ViewUserFilterState s;
        for (int i = 0; i < 5000; ++i) {
            s.usernames.append(QStringLiteral("Client%1").arg(i));
            s.profileIdsByUsername.insert(s.usernames.last(), firstProfile + i);
        }
        return s;
    };
    QList<QList<BookFilterUser>> watched;
    QObject receiver;
    options.watchUsers(&receiver, [&](const QList<BookFilterUser>& now) { watched.append(now); });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        watched.clear();
        const qint64 first = 1000 * (round + 1);
        // The pool's threads are held until both lists are given, so that the first list's
        // look-ups cannot be in before the second list comes, however fast the worker is.
        QSemaphore held;
        const int threads = workerPool()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            workerPool()->start([&held] { held.acquire(); });
        users.emitState(listed(first - 1));
        EXPECT_EQ(options.profileIdOf(QStringLiteral("Client0")), std::optional<qint64>(first - 1));
        users.emitState(listed(first)); // another list while the look-ups of the one before are made
        EXPECT_EQ(options.profileIdOf(QStringLiteral("client4999"), Qt::CaseInsensitive),
                  std::optional<qint64>(first + 4999))
            << "before the look-ups are in";
        held.release(threads);
        workerPool()->waitForDone();
        QCoreApplication::processEvents();
        ASSERT_EQ(watched.size(), 1) << "the watcher hears of the list it ends with, once";
        EXPECT_EQ(watched.constFirst().constFirst(), (BookFilterUser{QStringLiteral("Client0"), first}));
        EXPECT_TRUE(watched.constFirst().isSharedWith(options.users()));
        EXPECT_EQ(options.profileIdOf(QStringLiteral("Client7")), std::optional<qint64>(first + 7));
        EXPECT_EQ(options.profileIdOf(QStringLiteral("CLIENT7"), Qt::CaseInsensitive),
                  std::optional<qint64>(first + 7));
        EXPECT_EQ(options.profileIdOf(QStringLiteral("Client5000")), std::nullopt);
    }
}
