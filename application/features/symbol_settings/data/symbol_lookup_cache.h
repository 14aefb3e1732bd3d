#pragma once

#include "core/errors/result.h"
#include "core/state/shared_outcome.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale::symbol_settings {

// The symbol lookups of one engine: each finished lookup's answer (a miss included) by its key,
// and the lookups still running, so that two identical lookups share one scan. `clear` empties
// both; a lookup that was running then still answers its own callers but stores nothing, so an
// answer read before a write never outlives it.
class SymbolLookupCache {
public:
    using Found = Result<std::optional<SymbolSetting>>;

    // One running lookup that later callers await instead of scanning again.
    using Pending = SharedOutcome<Found>;

    // "symbol|exchange|symbolId|exchangeId|100": symbol and exchange trimmed and lower-cased,
    // absent ids as 0.
    static QString key(const QString& symbol, const QString& exchange, qint64 symbolId, qint64 exchangeId);

    // The stored answer: none when the key was never looked up, else the record or a miss.
    std::optional<std::optional<SymbolSetting>> cached(const QString& key) const;
    std::shared_ptr<Pending> running(const QString& key) const { return m_running.value(key); }

    // Enters a lookup as running; `finish` settles it and stores its answer unless the cache was
    // cleared since (failures are never stored).
    std::shared_ptr<Pending> start(const QString& key);
    void finish(const QString& key, const std::shared_ptr<Pending>& pending, Found found);

    void clear();
    qsizetype size() const { return m_found.size(); }

private:
    QHash<QString, std::optional<SymbolSetting>> m_found;
    QHash<QString, std::shared_ptr<Pending>> m_running;
};

} // namespace brakenvale::symbol_settings
