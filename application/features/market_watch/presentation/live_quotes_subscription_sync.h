#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace brakenvale {

class MarketWatchBloc;

// How a screen keeps its live-quote subscriptions in step with the symbols it shows: it keeps
// the returned symbols, passes them as `previous` at its next call, and releases them when it
// goes away.
struct LiveQuotesSubscriptionSync {
    struct Outcome {
        QSet<QString> keys{};  // trimmed, lower-cased
        QStringList symbols{}; // now in force
    };
    // Adds at most one subscribe and then at most one release event to the holder.
    static Outcome apply(MarketWatchBloc* bloc, const QStringList& now, const QStringList& previous);
};

} // namespace brakenvale
