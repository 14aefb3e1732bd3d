/*
 * Holds quotes for the symbols a report shows and signals when one of them moved. `sync` compares
 * the wanted symbols with those held, and hands only the differences to the release and hold
 * callbacks. Each market change then compares current stamps with the last seen ones. The held and
 * seen maps share the same normalized keys and change together.
 */
#include "core/widgets/desktop/screens/report_live_figures.h"

#include "core/utils/symbol_match.h"

namespace brakenvale {

ReportLiveFigures::ReportLiveFigures(ReportLiveQuotes quotes, QObject* parent)
    : QObject(parent), m_quotes(std::move(quotes)) {
    if (m_quotes.onMarketChange)
        m_quotes.onMarketChange(this, [this] {
            if (checkQuotes())
                Q_EMIT heldQuotesChanged();
        });
}

ReportLiveFigures::~ReportLiveFigures() {
    releaseAll();
}

QString ReportLiveFigures::normalize(const QString& symbol) {
    return SymbolMatcher::key(symbol);
}

void ReportLiveFigures::sync(const QStringList& symbols) {
    QHash<QString, QString> wanted;
    QStringList order;
    for (const QString& symbol : symbols) {
        const QString trimmed = symbol.trimmed();
        const QString key = normalize(trimmed);
        // Of symbols with the same key the first spelling wins; blank ones are dropped.
        if (key.isEmpty() || wanted.contains(key))
            continue;
        wanted.insert(key, trimmed);
        order.append(key);
    }
    // Collects the held spelling, not the new one, so a release names the symbol exactly as its
    // hold did.
    QStringList gone;
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        if (!wanted.contains(it.key()))
            gone.append(it.value());
    QStringList added;
    for (const QString& key : std::as_const(order))
        if (!m_held.contains(key))
            added.append(wanted.value(key));
    if (!gone.isEmpty()) {
        for (const QString& symbol : std::as_const(gone)) {
            m_held.remove(normalize(symbol));
            m_seen.remove(normalize(symbol));
        }
        if (m_quotes.release)
            m_quotes.release(gone);
    }
    if (!added.isEmpty()) {
        for (const QString& symbol : std::as_const(added)) {
            const QString key = normalize(symbol);
            m_held.insert(key, symbol);
            // The stamp at this moment is the baseline, so a newly added symbol counts as moved
            // only once its quote differs from it.
            m_seen.insert(key, m_quotes.quoteOf ? m_quotes.quoteOf(symbol) : ReportQuoteStamp{});
        }
        if (m_quotes.hold)
            m_quotes.hold(added);
    }
}

void ReportLiveFigures::releaseAll() {
    if (m_held.isEmpty())
        return;
    // Copied before the maps are cleared, as the release needs the names; a second call finds
    // nothing held and returns early.
    const QStringList all = m_held.values();
    m_held.clear();
    m_seen.clear();
    if (m_quotes.release)
        m_quotes.release(all);
}

bool ReportLiveFigures::checkQuotes() {
    // Cleared before the early return too, so keys from an earlier check never linger.
    m_moved.clear();
    if (m_held.isEmpty() || !m_quotes.quoteOf)
        return false;
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it) {
        const ReportQuoteStamp now = m_quotes.quoteOf(it.value());
        ReportQuoteStamp& seen = m_seen[it.key()];
        if (!(now == seen)) {
            seen = now;
            m_moved.append(it.key());
        }
    }
    return !m_moved.isEmpty();
}

} // namespace brakenvale
