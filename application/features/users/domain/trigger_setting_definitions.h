#pragma once

#include "core/usecases/repository_use_case.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace brakenvale {

// One trigger a user of a role can have, as the server publishes it. Only definitions with a key
// and an id above 0 are kept.
struct TriggerSettingDefinition {
    int id = 0;
    QString key{};
    QString label{};
    QString description{};
    QString role{};
    int sortOrder = 0;
    QString valueType = QStringLiteral("bool");
    bool defaultValue = false;
    QString iconKey{};
    bool parentCheckEnabled = true;
    bool operator==(const TriggerSettingDefinition&) const = default;
};

// The trigger definitions of a role ("ADMIN", "MASTER", "CLIENT"); failures read "Exception: "
// and the reason.
class TriggerSettingDefinitionsRepository {
public:
    virtual ~TriggerSettingDefinitionsRepository() = default;
    virtual QCoro::Task<Result<QList<TriggerSettingDefinition>>> getDefinitions(QString role) = 0;
};

struct GetAdminTriggerSettingDefinitionsParams {
    QString role{};
    bool operator==(const GetAdminTriggerSettingDefinitionsParams&) const = default;
};

inline QCoro::Task<Result<QList<TriggerSettingDefinition>>>
readTriggerSettingDefinitions(TriggerSettingDefinitionsRepository& repository,
                              GetAdminTriggerSettingDefinitionsParams params) {
    return repository.getDefinitions(std::move(params.role));
}
using GetAdminTriggerSettingDefinitions =
    RepositoryCallUseCase<TriggerSettingDefinitionsRepository, QList<TriggerSettingDefinition>,
                          GetAdminTriggerSettingDefinitionsParams, &readTriggerSettingDefinitions>;

} // namespace brakenvale
