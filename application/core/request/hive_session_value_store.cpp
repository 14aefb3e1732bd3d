/*
 * Reads and writes session values as text over a shared box, turning each stored scalar into a
 * string and storing every written value as a CBOR string.
 */
#include "core/request/hive_session_value_store.h"

#include "core/storage/hive_storage.h"

namespace brakenvale {

HiveSessionValueStore::HiveSessionValueStore(std::shared_ptr<HiveStorage> storage) : m_storage(std::move(storage)) {}

std::optional<QString> HiveSessionValueStore::read(const QString& key) const {
    if (!m_storage)
        return std::nullopt;
    const auto raw = m_storage->read<QCborValue>(key);
    if (!raw)
        return std::nullopt;
    if (raw->isString())
        return raw->toString();
    if (raw->isBool())
        return raw->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (raw->isInteger())
        return QString::number(raw->toInteger());
    // Seventeen significant digits keep a double exact through text, so a stored 0.1 reads back as
    // "0.10000000000000001".
    if (raw->isDouble())
        return QString::number(raw->toDouble(), 'g', 17);
    if (raw->isDateTime())
        return raw->toDateTime().toString(Qt::ISODateWithMs);
    // Null, arrays and maps read as absent.
    return std::nullopt;
}

QCoro::Task<> HiveSessionValueStore::write(QHash<QString, QString> values) {
    if (!m_storage)
        co_return;
    QList<std::pair<QString, QCborValue>> entries;
    entries.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        entries.append({it.key(), QCborValue(it.value())});
    // The local reference keeps the storage alive while the save is suspended, even if this store
    // is destroyed meanwhile.
    std::shared_ptr<HiveStorage> storage = m_storage;
    co_await storage->saveAll(std::move(entries));
}

} // namespace brakenvale
