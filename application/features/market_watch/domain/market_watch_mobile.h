#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The phone layout's watchlist operations on the tab shown, as plans the holder carries out.
namespace market_watch_mobile {

struct SetSymbolsOutcome {
    bool ignored = false;       // a hidden or binary exchange: nothing changes
    bool limitExceeded = false; // more than 100 rows after adding
    QList<MarketItem> rows{};
    QList<MarketItem> removed{};
    QList<MarketItem> appended{};
    QSet<QString> deletedKeysAdded{};   // All tab: rows taken out stay away after a reload
    QSet<QString> deletedKeysRemoved{}; // All tab: rows chosen again come back
};

// Sets the symbols of one exchange on the tab shown: rows of the exchange not chosen go, chosen
// symbols without a row are appended (on a named tab as a copy of the All tab's row when there is
// one). New rows get the id "<exchange>_<symbol>_<nowMs>".
SetSymbolsOutcome setExchangeSymbols(const MarketWatchData& state, const QString& exchange, const QStringList& symbols,
                                     const QList<SymbolSetting>& candidates, bool appleReviewSession,
                                     const QDateTime& now, qint64 nowMs);

struct CopyOutcome {
    bool added = false;
    bool limitExceeded = false;
    QList<MarketItem> rows{}; // the target watchlist's rows
};

// Copies a row into a named watchlist's rows unless a row of its row key is there already.
CopyOutcome copyItemToWatchlist(const MarketItem& row, const QList<MarketItem>& target, qint64 nowMs);

// The row an id names: in the shown rows, then the All tab's, then the named tabs' in order.
std::optional<MarketItem> findRowForCopy(const MarketWatchData& state, const QString& id);

} // namespace market_watch_mobile

} // namespace brakenvale
