#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// The protected credential store: text secrets under text entry names. Every secret the local
// stores keep (tokens, saved passwords) lives here and never in a box file or a table.
// Operations on a store that is not initialised initialise it first. Never log a value.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<Result<Unit>> init() = 0;
    // Nothing when the entry does not exist; a failure when the store could not be read.
    virtual QCoro::Task<Result<std::optional<QString>>> read(QString name) = 0;
    virtual QCoro::Task<Result<Unit>> write(QString name, QString value) = 0;
    // Removing an entry that does not exist succeeds.
    virtual QCoro::Task<Result<Unit>> remove(QString name) = 0;
};

} // namespace brakenvale
