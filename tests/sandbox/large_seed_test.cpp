/*
 * Seeds a broker-sized book and checks it from inside, through the user directory, the catalogue,
 * the wallet ledger and the engine's orders, then from outside through an authenticated page
 * request. The ids the seed returns steer most of these checks, so `seedLarge` has to run first.
 * The counts are exact except for wallet movements, which have only a lower bound.
 */
#include "sandbox/large_seed.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// `url` and `token` are taken by value, so the coroutine owns them across the suspension; `nam` is
// a reference and has to outlive the task. A body that is no JSON object comes back as an empty
// object.
QCoro::Task<QJsonObject> largeGet(QNetworkAccessManager& nam, QUrl url, QString token) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    co_await reply.get();
    co_return QJsonDocument::fromJson(reply->readAll()).object();
}

// The broker-sized book (its symbols stay in this process's catalogue: this binary is its own).
TEST_F(SandboxFixture, TheLargeSeedIsABrokersBook) {
    const sandbox::LargeSeed seed = sandbox::seedLarge(server());
    EXPECT_EQ(seed.users, 100'000);
    EXPECT_EQ(seed.symbols, 5'000);
    EXPECT_EQ(seed.trades, 50'000);

    const sandbox::UserDirectory& directory = *sandbox::userDirectory(server());
    EXPECT_EQ(directory.childrenOf(seed.masterId).size(), 50'000);
    // Five levels: super administrator, administrator, root master, sub-master, client.
    int deepest = 0;
    // Only the administrator's last child is walked: its sub-masters, then their clients.
    for (const int sub : directory.childrenOf(directory.childrenOf(seed.adminId).last())) {
        for (const int client : directory.childrenOf(sub)) {
            int depth = 1;
            // The count starts at 1 for the client and grows by one for each parent id above zero,
            // so four steps up give 5.
            for (const sandbox::DirectoryUser* u = directory.byId(client); u && u->parentId > 0;
                 u = directory.byId(u->parentId))
                ++depth;
            deepest = std::max(deepest, depth);
        }
    }
    EXPECT_EQ(deepest, 5);

    int onExchange = 0;
    // The id bound leaves out symbols of the same exchange numbered below the seed's first.
    for (const sandbox::CatalogueSymbol& symbol : sandbox::catalogueSymbols())
        onExchange += symbol.exchange == seed.exchange && symbol.id >= seed.firstSymbolId;
    EXPECT_EQ(onExchange, 5'000);

    int movements = 0;
    for (const sandbox::WalletLedgerEntry& entry : sandbox::walletLedger(server())->entries)
        movements += entry.fromProfileId == seed.masterId || entry.toProfileId == seed.masterId;
    EXPECT_GE(movements, 10'000);

    const QList<sandbox::EngineOrder> trades = sandbox::TradingEngine::of(server())->orders();
    EXPECT_EQ(std::count_if(trades.begin(), trades.end(),
                            [](const sandbox::EngineOrder& o) {
                                return o.status == sandbox::EngineOrderStatus::filled &&
                                       o.filledAt.date() == QDate::currentDate();
                            }),
              50'000);

    // The big master signs in and pages its clients from the server.
    const auto master = sandbox::SandboxAccounts::byUserName(QStringLiteral("lgmaster"));
    ASSERT_TRUE(master);
    QNetworkAccessManager nam;
    const QJsonObject page =
        runTask(largeGet(nam, QUrl(baseUrl().toString() + "/api/v1/users?pageNumber=1&pageSize=100&filterType=direct"),
                         sandbox::SandboxAccounts::tokenFor(*master)))
            .value_or(QJsonObject{});
    // The total counts all the direct clients, not the 100 asked for.
    EXPECT_EQ(page.value("data").toObject().value("totalRecords").toInt(), 50'000);
}

} // namespace
} // namespace brakenvale::test
