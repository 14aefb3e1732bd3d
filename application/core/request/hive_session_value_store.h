#pragma once

#include "core/network/session_value_store.h"

#include <memory>

namespace brakenvale {

class HiveStorage;

// The engine's key-value box behind the request layer's session values. Values written by
// others as flags or numbers read back as their text ("true", "42"); the two token keys live in
// the credential store, as the box keeps them.
class HiveSessionValueStore final : public SessionValueStore {
public:
    explicit HiveSessionValueStore(std::shared_ptr<HiveStorage> storage);

    std::optional<QString> read(const QString& key) const override;
    QCoro::Task<> write(QHash<QString, QString> values) override;

private:
    std::shared_ptr<HiveStorage> m_storage;
};

} // namespace brakenvale
