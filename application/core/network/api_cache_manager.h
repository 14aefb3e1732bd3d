#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>

namespace brakenvale {

// An in-memory reply cache, per session: cleared by the session cache cleaner. One per engine.
class ApiCacheManager {
public:
    void store(const QString& key, QJsonValue value, QDateTime at = QDateTime::currentDateTimeUtc());
    std::optional<QJsonValue> cached(const QString& key) const;
    std::optional<QDateTime> storedAt(const QString& key) const;
    bool isEmpty() const { return m_values.isEmpty(); }

    // Empties both maps and logs "Cleared all cache".
    void clearAll();

private:
    QHash<QString, QJsonValue> m_values;
    QHash<QString, QDateTime> m_storedAt;
};

} // namespace brakenvale
