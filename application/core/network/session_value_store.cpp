#include "core/network/session_value_store.h"

namespace brakenvale {

bool sessionFlagIsTrue(const std::optional<QString>& value) {
    if (!value)
        return false;
    const QString text = value->trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

std::optional<QString> MemorySessionValueStore::read(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<> MemorySessionValueStore::write(QHash<QString, QString> values) {
    ++m_writes;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    co_return;
}

} // namespace brakenvale
