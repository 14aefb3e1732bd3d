#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_watch_mobile.h"
#include "tests/features/market_watch/market_rows_for_test.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_watch_mobile;
using market_watch_test::idRow;
using market_watch_test::rowIds;

const QDateTime kMobileNow(QDate(2026, 5, 1), QTime(9, 15));

TEST(MarketWatchMobile, SetExchangeSymbols) {
    MarketWatchData state;
    state.items = {idRow("a", "NSE", "ACC"), idRow("t", "NSE", "TCS"), idRow("g", "MCX", "GOLD")};
    EXPECT_TRUE(setExchangeSymbols(state, QStringLiteral("BINARY"), {}, {}, false, kMobileNow, 1).ignored);
    EXPECT_TRUE(setExchangeSymbols(state, QStringLiteral("crypto"), {}, {}, true, kMobileNow, 1).ignored);
    EXPECT_FALSE(setExchangeSymbols(state, QStringLiteral("crypto"), {}, {}, false, kMobileNow, 1).ignored);

    // All tab: TCS goes and stays away; INFY comes (and its key leaves the deleted ones).
    const SetSymbolsOutcome all = setExchangeSymbols(
        state, QStringLiteral("NSE"), {QStringLiteral("acc"), QStringLiteral(" INFY ")}, {}, false, kMobileNow, 5);
    EXPECT_EQ(rowIds(all.rows), QStringLiteral("a,g,NSE_INFY_5"));
    EXPECT_EQ(all.deletedKeysAdded, (QSet<QString>{market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("TCS"))}));
    EXPECT_EQ(all.deletedKeysRemoved,
              (QSet<QString>{market_keys::rowKey(QStringLiteral("NSE"), QStringLiteral("INFY"))}));

    // Named tab: the All tab's row of a symbol is reused; no deleted keys.
    state.selectedWatchlistIndex = 0;
    state.items[1].ltp = 12;
    state.watchlistData.insert(0, {idRow("w1", "NSE", "ACC")});
    const SetSymbolsOutcome named = setExchangeSymbols(
        state, QStringLiteral("NSE"), {QStringLiteral("ACC"), QStringLiteral("TCS")}, {}, false, kMobileNow, 9);
    EXPECT_EQ(rowIds(named.rows), QStringLiteral("w1,NSE_TCS_9"));
    EXPECT_EQ(named.rows[1].ltp, 12);
    EXPECT_TRUE(named.deletedKeysAdded.isEmpty());

    // Only removals are accepted whatever the count; growth past 100 is refused.
    MarketWatchData big;
    QStringList keep;
    for (int i = 0; i < 101; ++i) {
        big.items.append(
            idRow(QByteArray::number(i).constData(), "NSE", QByteArray("S" + QByteArray::number(i)).constData()));
        keep.append(QStringLiteral("S%1").arg(i));
    }
    EXPECT_FALSE(setExchangeSymbols(big, QStringLiteral("NSE"), keep, {}, false, kMobileNow, 1).limitExceeded);
    keep.append(QStringLiteral("NEW"));
    EXPECT_TRUE(setExchangeSymbols(big, QStringLiteral("NSE"), keep, {}, false, kMobileNow, 1).limitExceeded);
}

TEST(MarketWatchMobile, CopyIntoAWatchlist) {
    const MarketItem acc = idRow("a", "NSE", "ACC");
    const CopyOutcome added = copyItemToWatchlist(acc, {idRow("g", "MCX", "GOLD")}, 77);
    EXPECT_TRUE(added.added);
    EXPECT_EQ(rowIds(added.rows), QStringLiteral("g,NSE_ACC_77"));
    // Same exchange and symbol under another id: nothing added.
    EXPECT_FALSE(copyItemToWatchlist(acc, {idRow("z", "nse", "acc")}, 77).added);
    QList<MarketItem> full;
    for (int i = 0; i < 100; ++i)
        full.append(
            idRow(QByteArray::number(i).constData(), "MCX", QByteArray("S" + QByteArray::number(i)).constData()));
    EXPECT_TRUE(copyItemToWatchlist(acc, full, 77).limitExceeded);

    MarketWatchData state;
    state.watchlistData.insert(3, {idRow("w", "NSE", "TCS")});
    EXPECT_EQ(findRowForCopy(state, QStringLiteral("w"))->symbol, QStringLiteral("TCS"));
    EXPECT_FALSE(findRowForCopy(state, QStringLiteral("none")));
}

} // namespace
} // namespace brakenvale
