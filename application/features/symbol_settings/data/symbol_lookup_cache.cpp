#include "features/symbol_settings/data/symbol_lookup_cache.h"

namespace brakenvale::symbol_settings {

QString SymbolLookupCache::key(const QString& symbol, const QString& exchange, qint64 symbolId, qint64 exchangeId) {
    return symbol.trimmed().toLower() + u'|' + exchange.trimmed().toLower() + u'|' + QString::number(symbolId) + u'|' +
           QString::number(exchangeId) + QStringLiteral("|100");
}

std::optional<std::optional<SymbolSetting>> SymbolLookupCache::cached(const QString& key) const {
    const auto found = m_found.constFind(key);
    if (found == m_found.cend())
        return std::nullopt;
    return *found;
}

std::shared_ptr<SymbolLookupCache::Pending> SymbolLookupCache::start(const QString& key) {
    auto pending = std::make_shared<Pending>();
    m_running.insert(key, pending);
    return pending;
}

void SymbolLookupCache::finish(const QString& key, const std::shared_ptr<Pending>& pending, Found found) {
    // A clear drops the running entries: a lookup that is no longer entered was started before
    // a write (or a newer lookup holds its key) and stores nothing.
    if (m_running.value(key) == pending) {
        m_running.remove(key);
        if (found.isOk())
            m_found.insert(key, found.value());
    }
    pending->settle(std::move(found));
}

void SymbolLookupCache::clear() {
    m_found.clear();
    m_running.clear();
}

} // namespace brakenvale::symbol_settings
