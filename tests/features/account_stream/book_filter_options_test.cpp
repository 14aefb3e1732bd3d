// The book filter bar's option lists fed from the filter services: the user names follow the
// shared user filter, a chosen name becomes the profile the clients send, the symbols follow the
// chosen exchange and a late reply for an exchange no longer chosen is dropped.
#include "core/errors/failure.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QObject>

#include <gtest/gtest.h>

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

TEST(BookFilterOptions, UsersFollowTheSharedFilterAndTheChoiceBecomesTheProfile) {
    ViewUserFilterSession session;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, session);
    ScreenFilterBar bar(bookFilterBarOptions(BookFilterChoices{}));
    BookFilterOptionSources sources;
    sources.users = &users;
    auto* feed = new BookFilterOptionsFeed(&bar, sources);
    feed->start();

    ViewUserFilterState loaded;
    loaded.usernames = {QStringLiteral("alice"), QStringLiteral("bob")};
    loaded.profileIdsByUsername = {{QStringLiteral("alice"), 5}, {QStringLiteral("bob"), 7}};
    users.emitState(loaded);
    EXPECT_EQ(barField(bar, book_filter::kUser)->options().items, loaded.usernames) << "lists arriving later show";

    Q_EMIT barField(bar, book_filter::kUser)->changed(QStringLiteral("bob"));
    EXPECT_EQ(session.profileId(), std::optional<qint64>(7));
    Q_EMIT barField(bar, book_filter::kUser)->changed(QStringLiteral("All"));
    EXPECT_EQ(session.profileId(), std::nullopt) << "\"All\" clears the profile the clients send";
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
