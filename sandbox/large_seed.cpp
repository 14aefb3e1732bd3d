/*
 * Builds a broker-sized book in one pass: the user tree, then the symbols, then the big master's
 * credit movements, then a day of filled trades. The order matters, as credits and trades are
 * spread over the ids handed out to the clients and symbols, and a trade's brokerage is worked out
 * from its symbol in the catalogue. Ids run on from fixed starting points, so a caller reaches the
 * big master's n-th client or the n-th symbol by counting on from the first id in the returned
 * LargeSeed. The same sizes give the same tree, symbols, quantities and prices.
 */
#include "sandbox/large_seed.h"

#include "sandbox/ledger.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>

namespace brakenvale::sandbox {
namespace {

constexpr int kLargeFirstId = 100'000;
constexpr qint64 kLargeFirstSymbolId = 700'000;
constexpr int kLargeRootMasters = 50; // the big master and 49 others
constexpr int kLargeSubMastersPerRoot = 10;

// Equity starts equal to the credit. The creation time is spread over one day by the id: 100'000 %
// 86'400 is 13'600 seconds, so the first account is dated 12:46:40.
DirectoryUser largeUser(int id, const QString& userName, const QString& role, int parentId, double credit) {
    DirectoryUser user;
    user.id = id;
    user.userName = userName;
    user.displayName = userName;
    user.role = role;
    user.parentId = parentId;
    user.credit = credit;
    user.equity = credit;
    user.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC).addSecs(id % 86'400);
    return user;
}

} // namespace

// Returns a seed of zeros when the server has no user directory. Without a wallet ledger or an
// engine the users and symbols are still made, and the matching count stays 0.
LargeSeed seedLarge(SandboxServer& server, const LargeSeedSize& size) {
    LargeSeed seed;
    UserDirectory* directory = userDirectory(server);
    if (!directory)
        return seed;

    // The tree: super administrator > administrator > root masters > sub-masters > clients, the
    // big master's clients directly below it.
    directory->reserve(directory->users().size() + size.users);
    // Each account made must use up exactly one id: firstClientId is read from this counter before
    // the first client is added, not from what the directory returns.
    int id = kLargeFirstId;
    seed.adminId = directory->add(largeUser(id++, QStringLiteral("lgadmin"), QStringLiteral("ADMIN"), 1, 0),
                                  QStringLiteral("lgadmin123"));
    seed.masterId =
        // Opened with no credit of its own: its credit is the opening credit booked below.
        directory->add(largeUser(id++, QStringLiteral("lgmaster"), QStringLiteral("MASTER"), seed.adminId, 0),
                       QStringLiteral("lgmaster123"));
    // The administrator and the big master are counted already. At the default sizes the big
    // master's clients bring this to 50'002, the 49 other root masters with ten sub-masters each
    // to 50'541, and the last loop adds the remaining 49'459.
    int made = 2;
    seed.firstClientId = id;
    for (int i = 0; i < size.clientsOfOneMaster && made < size.users; ++i, ++made)
        directory->add(largeUser(id++, QStringLiteral("lgc%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                                 QStringLiteral("CLIENT"), seed.masterId, 100'000));
    QList<int> subMasters;
    for (int r = 1; r < kLargeRootMasters && made < size.users; ++r) {
        const int root = directory->add(largeUser(id++, QStringLiteral("lgm%1").arg(r, 2, 10, QLatin1Char('0')),
                                                  QStringLiteral("MASTER"), seed.adminId, 1'000'000));
        ++made;
        for (int s = 0; s < kLargeSubMastersPerRoot && made < size.users; ++s, ++made)
            subMasters.append(
                directory->add(largeUser(id++, QStringLiteral("lgm%1s%2").arg(r, 2, 10, QLatin1Char('0')).arg(s),
                                         QStringLiteral("MASTER"), root, 500'000)));
    }
    // Deals the clients out to the sub-masters in turn, about 100 each at the default sizes. The
    // empty check keeps the remainder from dividing by zero should the constants above leave no
    // sub-masters.
    for (int i = 0; made < size.users && !subMasters.isEmpty(); ++i, ++made)
        directory->add(largeUser(id++, QStringLiteral("lgsc%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                                 QStringLiteral("CLIENT"), subMasters.at(i % subMasters.size()), 50'000));
    seed.users = made;

    // The symbols, on MCX.
    QList<CatalogueSymbol> symbols;
    symbols.reserve(size.symbols);
    for (int i = 0; i < size.symbols; ++i) {
        CatalogueSymbol symbol;
        symbol.id = kLargeFirstSymbolId + i;
        symbol.exchangeId = 2;
        symbol.exchange = QStringLiteral("MCX");
        symbol.symbol = QStringLiteral("LG%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        symbol.title = QStringLiteral("Large symbol %1").arg(i + 1);
        symbol.lotSize = 10;
        symbol.sequence = 1000 + i;
        symbols.append(symbol);
    }
    addCatalogueSymbols(symbols);
    seed.firstSymbolId = kLargeFirstSymbolId;
    seed.exchange = QStringLiteral("MCX");
    seed.symbols = size.symbols;

    // The big master's credit: its opening credit from the administrator, then credits to its
    // clients and some taken back.
    if (WalletLedger* wallets = walletLedger(server)) {
        wallets->book(seed.adminId, seed.masterId, 100'000'000, QStringLiteral("FUTURES"),
                      QStringLiteral("Opening credit"), QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("lgadmin"),
                      30);
        // How many clients the big master really got: they are made first, so a small `size.users`
        // cuts them short. At least 1, because the loop divides by it.
        const int clients = std::max(1, std::min(size.clientsOfOneMaster, seed.users - 2));
        // Starts at 1 because the opening credit is the first movement. Every fifth one goes back
        // from client to master, and the last argument falls from 30 to 1 over the loop: movement
        // 5'000 of 10'000 passes 15.
        for (int i = 1; i < size.creditMovements; ++i) {
            const qint64 client = seed.firstClientId + (i % clients);
            const bool back = i % 5 == 0;
            wallets->book(back ? client : seed.masterId, back ? seed.masterId : client, back ? 500 : 1'000,
                          QStringLiteral("FUTURES"),
                          back ? QStringLiteral("Weekly settlement") : QStringLiteral("Credit"),
                          back ? QStringLiteral("CREDIT_WITHDRAW") : QStringLiteral("CREDIT_TRANSFER"),
                          QStringLiteral("lgmaster"), 30 - i * 30 / size.creditMovements);
        }
        seed.creditMovements = size.creditMovements;
    }

    // A day of trades of the big master's clients, bought and sold across the seed's symbols.
    if (TradingEngine* engine = TradingEngine::of(server)) {
        const QDateTime day = QDateTime(QDate::currentDate(), QTime(9, 15), Qt::UTC);
        const int clients = std::max(1, std::min(size.clientsOfOneMaster, seed.users - 2));
        // The clients are all on the default brokerage settings: charged as the ledger charges them.
        const DirectoryUser* client = directory->byId(seed.firstClientId);
        const QJsonObject brokerage =
            client ? ledgerBrokerageSection(*client, directory->byId(client->parentId)) : QJsonObject();
        QList<EngineOrder> trades;
        trades.reserve(size.trades);
        for (int i = 0; i < size.trades; ++i) {
            EngineOrder order;
            // Two trades in a row share a client and a symbol, a buy and then a sell priced 1
            // higher (trades 0 and 1: 10 bought at 100, 10 sold at 101), so a pair ends flat and
            // earns 10 before brokerage.
            order.profileId = seed.firstClientId + (i / 2) % clients;
            order.symbolId = kLargeFirstSymbolId + (i / 2) % std::max(1, size.symbols);
            order.side = i % 2 == 0 ? EngineOrderSide::buy : EngineOrderSide::sell;
            order.quantity = 10;
            order.executionPrice = 100 + (i % 50);
            // Wraps after 22'000 trades, so the day runs from 09:15:00 to 15:21:39 and a longer
            // list is not in time order.
            order.filledAt = day.addSecs(i % 22'000);
            order.lots = double(order.quantity) / 10;
            // Comes after the symbol, lots and price are set, since the charge is worked out from
            // them; a symbol the catalogue does not know would be charged 0.
            order.brokerage = ledgerBrokerage(brokerage, order, order.executionPrice);
            trades.append(order);
        }
        seed.trades = engine->seedFilled(trades);
    }
    return seed;
}

} // namespace brakenvale::sandbox
