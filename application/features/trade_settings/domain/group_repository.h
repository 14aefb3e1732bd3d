#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "features/trade_settings/domain/group_records.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

class QObject;

#include <functional>
#include <memory>

namespace brakenvale::trade_settings {

// The one reader of an exchange's symbol groups.
class GroupRepository {
public:
    static constexpr int kExchangeGroupLimit = 100;

    virtual ~GroupRepository() = default;
    // The first `kExchangeGroupLimit` groups of the exchange (an empty search, no cursor); any
    // failure, an id that is no number included, reads "Server error occurred".
    virtual QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName) = 0;

    // The reads, create, update and the symbol update fail as "Server error occurred"; delete and
    // import carry the reason ("Exception: Failed to delete group (404).").
    virtual QCoro::Task<Result<QList<Group>>> getGroups() = 0;
    virtual QCoro::Task<Result<bool>> addGroup(QString exchangeId, QString name, bool isDefault, bool isHidden) = 0;
    virtual QCoro::Task<Result<QString>> updateGroup(QString exchangeId, QString groupId, QString name, bool isDefault,
                                                     bool isHidden) = 0;
    virtual QCoro::Task<Result<QString>> deleteGroup(QString exchangeId, QString groupId) = 0;
    // Every symbol of the group, page after page.
    virtual QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString exchangeId, QString groupId) = 0;
    virtual QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol symbol) = 0;
    // `fileBytes` when not empty, else the file at `filePath`.
    virtual QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString exchangeId, QString groupId, QString fileName,
                                                               QString filePath, QByteArray fileBytes) = 0;
    // Runs `written`, while `receiver` lives, each time a write of a group or of its symbols'
    // limits ended (an update, a deletion, a symbol saved or imported), refused or not known ones
    // too: whoever shows a user's limits reads them again. A repository that writes none never
    // runs it.
    virtual void watchWrites(QObject* receiver, std::function<void()> written) {
        (void)receiver;
        (void)written;
    }
};

struct ExchangeGroupsParams {
    QString exchangeId{};
    QString exchangeName{};
    bool operator==(const ExchangeGroupsParams&) const = default;
};

struct AddGroupParams {
    QString exchangeId{};
    QString name{};
    bool isDefault = false;
    bool isHidden = false;
    bool operator==(const AddGroupParams&) const = default;
};

struct UpdateGroupParams {
    QString exchangeId{};
    QString groupId{};
    QString name{};
    bool isDefault = false;
    bool isHidden = false;
    bool operator==(const UpdateGroupParams&) const = default;
};

struct DeleteGroupParams {
    QString exchangeId{};
    QString groupId{};
    bool operator==(const DeleteGroupParams&) const = default;
};

struct GetGroupSymbolsParams {
    QString exchangeId{};
    QString groupId{};
    bool operator==(const GetGroupSymbolsParams&) const = default;
};

struct ImportGroupSymbolsCsvParams {
    QString exchangeId{};
    QString groupId{};
    QString fileName{};
    QString filePath{};
    QByteArray fileBytes{};
    bool operator==(const ImportGroupSymbolsCsvParams&) const = default;
};

// One call each over the group repository.
template <class T, class Params, auto Call>
using GroupUseCase = RepositoryCallUseCase<GroupRepository, T, Params, Call>;

namespace group_calls {
inline QCoro::Task<Result<QList<Group>>> getGroups(GroupRepository& r, NoParams) {
    return r.getGroups();
}
inline QCoro::Task<Result<QList<Group>>> exchangeGroups(GroupRepository& r, ExchangeGroupsParams p) {
    return r.getGroupsForExchange(std::move(p.exchangeId), std::move(p.exchangeName));
}
inline QCoro::Task<Result<bool>> addGroup(GroupRepository& r, AddGroupParams p) {
    return r.addGroup(std::move(p.exchangeId), std::move(p.name), p.isDefault, p.isHidden);
}
inline QCoro::Task<Result<QString>> updateGroup(GroupRepository& r, UpdateGroupParams p) {
    return r.updateGroup(std::move(p.exchangeId), std::move(p.groupId), std::move(p.name), p.isDefault, p.isHidden);
}
inline QCoro::Task<Result<QString>> deleteGroup(GroupRepository& r, DeleteGroupParams p) {
    return r.deleteGroup(std::move(p.exchangeId), std::move(p.groupId));
}
inline QCoro::Task<Result<QList<GroupSymbol>>> groupSymbols(GroupRepository& r, GetGroupSymbolsParams p) {
    return r.getGroupSymbols(std::move(p.exchangeId), std::move(p.groupId));
}
inline QCoro::Task<Result<QString>> updateGroupSymbol(GroupRepository& r, GroupSymbol p) {
    return r.updateGroupSymbol(std::move(p));
}
inline QCoro::Task<Result<QString>> importCsv(GroupRepository& r, ImportGroupSymbolsCsvParams p) {
    return r.importGroupSymbolsCsv(std::move(p.exchangeId), std::move(p.groupId), std::move(p.fileName),
                                   std::move(p.filePath), std::move(p.fileBytes));
}
} // namespace group_calls

using GetGroups = GroupUseCase<QList<Group>, NoParams, group_calls::getGroups>;
using GetExchangeGroups = GroupUseCase<QList<Group>, ExchangeGroupsParams, group_calls::exchangeGroups>;
using AddGroup = GroupUseCase<bool, AddGroupParams, group_calls::addGroup>;
using UpdateGroup = GroupUseCase<QString, UpdateGroupParams, group_calls::updateGroup>;
using DeleteGroup = GroupUseCase<QString, DeleteGroupParams, group_calls::deleteGroup>;
using GetGroupSymbols = GroupUseCase<QList<GroupSymbol>, GetGroupSymbolsParams, group_calls::groupSymbols>;
// The symbol with its new limits (its id, exchange and group say which).
using UpdateGroupSymbol = GroupUseCase<QString, GroupSymbol, group_calls::updateGroupSymbol>;
using ImportGroupSymbolsCsv = GroupUseCase<QString, ImportGroupSymbolsCsvParams, group_calls::importCsv>;

} // namespace brakenvale::trade_settings

namespace brakenvale {

using trade_settings::GroupRepository;

} // namespace brakenvale
