/*
 * Keeps a figure's quote subscriptions in step with the symbols it needs. Symbols are compared by
 * a trimmed, lower-case key, while the lists sent to the source keep their own case. The list
 * returned by one sync serves as the held list of the next.
 */
#include "core/widgets/desktop/common/live_pnl_sources.h"

#include <QSet>

namespace brakenvale {

namespace {

QSet<QString> keys(const QStringList& symbols) {
    QSet<QString> out;
    for (const QString& s : symbols) {
        const QString key = s.trimmed().toLower();
        if (!key.isEmpty())
            out.insert(key);
    }
    return out;
}

// Keeps the order of the input and the first spelling of each symbol: " abc", "ABC" and "" against
// an empty set give just "abc".
QStringList missingFrom(const QStringList& from, const QSet<QString>& other) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : from) {
        const QString key = s.trimmed().toLower();
        if (!key.isEmpty() && !other.contains(key) && !seen.contains(key)) {
            seen.insert(key);
            out.append(s.trimmed());
        }
    }
    return out;
}

} // namespace

PnlSession readPnlSession(const PnlSessionSource* source) {
    return source ? source->session() : PnlSession{};
}

void releaseLiveQuotes(LiveQuotesSource* quotes, QStringList& held) {
    if (!held.isEmpty() && quotes && !quotes->isClosed())
        quotes->release(held);
    held.clear();
}

QStringList syncLiveQuotes(LiveQuotesSource* quotes, const QStringList& needed, const QStringList& held) {
    // One entry per symbol key: names that differ only in case or blanks are one symbol.
    const QStringList wanted = missingFrom(needed, {});
    const QSet<QString> neededKeys = keys(wanted);
    const QSet<QString> heldKeys = keys(held);
    // A change of case or order alone sends nothing and keeps the old spellings.
    if (neededKeys == heldKeys)
        return held;
    if (quotes && !quotes->isClosed()) {
        // Needing A and B while holding b and C subscribes A and releases C.
        const QStringList added = missingFrom(wanted, heldKeys);
        const QStringList dropped = missingFrom(held, neededKeys);
        if (!added.isEmpty())
            quotes->subscribe(added);
        if (!dropped.isEmpty())
            quotes->release(dropped);
    }
    return wanted;
}

} // namespace brakenvale
