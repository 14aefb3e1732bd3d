#include "features/auth/data/hive_session_value_store.h"

#include "core/storage/hive_storage.h"

namespace brakenvale {

HiveSessionValueStore::HiveSessionValueStore(std::shared_ptr<HiveStorage> storage) : m_storage(std::move(storage)) {}

std::optional<QString> HiveSessionValueStore::read(const QString& key) const {
    if (!m_storage)
        return std::nullopt;
    const auto value = m_storage->read<QCborValue>(key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    if (value->isBool())
        return value->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value->isInteger())
        return QString::number(value->toInteger());
    if (value->isDouble())
        return QString::number(value->toDouble());
    return std::nullopt;
}

QCoro::Task<> HiveSessionValueStore::write(QHash<QString, QString> values) {
    if (!m_storage)
        co_return;
    QList<std::pair<QString, QCborValue>> entries;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        entries.append(std::pair<QString, QCborValue>(it.key(), QCborValue(it.value())));
    co_await m_storage->saveAll(std::move(entries));
}

} // namespace brakenvale
