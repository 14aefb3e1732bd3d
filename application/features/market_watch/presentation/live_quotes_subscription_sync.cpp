/*
 * Compares the symbols a screen shows now with those it held before, and queues events on the bloc
 * for the difference alone. Comparison ignores case and outer spaces, while the symbols sent keep
 * their case.
 */
#include "features/market_watch/presentation/live_quotes_subscription_sync.h"

#include "features/market_watch/presentation/market_watch_bloc.h"

namespace brakenvale {

LiveQuotesSubscriptionSync::Outcome LiveQuotesSubscriptionSync::apply(MarketWatchBloc* bloc, const QStringList& now,
                                                                      const QStringList& previous) {
    QStringList current;
    for (const QString& symbol : now) {
        const QString trimmed = symbol.trimmed();
        if (!trimmed.isEmpty())
            current.append(trimmed);
    }
    QSet<QString> previousKeys;
    for (const QString& symbol : previous) {
        const QString key = symbol.trimmed().toLower();
        if (!key.isEmpty())
            previousKeys.insert(key);
    }
    QSet<QString> currentKeys;
    for (const QString& symbol : current)
        currentKeys.insert(symbol.toLower());
    // Equal sizes plus containment mean equal sets. Going from "Gold", "Silver" to "silver",
    // "GOLD" therefore sends nothing, and the previous list with its spelling stays in force.
    if (currentKeys.size() == previousKeys.size() && previousKeys.contains(currentKeys))
        return Outcome{previousKeys, previous};
    QStringList toSubscribe;
    for (const QString& symbol : current) {
        if (!previousKeys.contains(symbol.toLower()))
            toSubscribe.append(symbol);
    }
    QStringList toRelease;
    // Released symbols go out exactly as the caller passed them in previous, untrimmed.
    for (const QString& symbol : previous) {
        if (!currentKeys.contains(symbol.trimmed().toLower()))
            toRelease.append(symbol);
    }
    // Without an open bloc no event is sent, yet the outcome below still carries the new symbols.
    if (bloc && !bloc->isClosed()) {
        if (!toSubscribe.isEmpty())
            bloc->add(SubscribeSymbolsForLiveQuotesEvent{toSubscribe});
        if (!toRelease.isEmpty())
            bloc->add(ReleaseLiveQuotesSymbolsEvent{toRelease});
    }
    return Outcome{currentKeys, current};
}

} // namespace brakenvale
