#pragma once

#include "core/state/cubit.h"
#include "core/state/request_generation.h"
#include "features/trade_settings/domain/group_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale::trade_settings {

// The group page's three levels and what the last action said. Loaded data stays through any
// failure; `errorMessage` and `successMessage` are one-shot (the page shows them as toasts and
// calls `clearMessages`), so a failed change never silences later loads and changes.
struct GroupPageState {
    bool loaded = false;    // the overview was read at least once
    bool isLoading = false; // the overview is loading, or a group is being changed
    QList<Group> groups{};  // the overview rows

    std::optional<QList<Group>> exchangeGroups{}; // the opened exchange's groups; none while loading or failed
    std::optional<QString> selectedExchangeId{};
    bool exchangeGroupsLoading = false;
    std::optional<QString> exchangeGroupsError{};

    std::optional<QList<GroupSymbol>> groupSymbols{}; // the opened group's symbols
    std::optional<QString> symbolsExchangeId{};
    std::optional<QString> symbolsGroupId{};
    bool groupSymbolsLoading = false;
    std::optional<QString> groupSymbolsError{};

    std::optional<QString> successMessage{};
    std::optional<QString> errorMessage{};

    void clearSymbolPart();
    void clearExchangePart(); // the symbol part too
    bool operator==(const GroupPageState&) const = default;
};

// The state holder of the group page. Each level has its own request generation: stepping
// back or opening another exchange or group drops the replies still on the way.
class GroupBloc final : public Cubit<GroupPageState> {
    Q_OBJECT
public:
    struct UseCases {
        std::shared_ptr<GetGroups> getGroups{};
        std::shared_ptr<GetExchangeGroups> getExchangeGroups{};
        std::shared_ptr<GetGroupSymbols> getGroupSymbols{};
        std::shared_ptr<AddGroup> addGroup{};
        std::shared_ptr<UpdateGroup> updateGroup{};
        std::shared_ptr<DeleteGroup> deleteGroup{};
        std::shared_ptr<UpdateGroupSymbol> updateGroupSymbol{};
        std::shared_ptr<ImportGroupSymbolsCsv> importCsv{};
    };

    // Where a change was made from: the exchange whose group list opens again afterwards.
    struct Reopen {
        QString exchangeId{};
        QString exchangeName{};
    };

    explicit GroupBloc(UseCases useCases, QObject* parent = nullptr);

    QCoro::Task<> loadGroups();
    QCoro::Task<> loadExchangeGroups(QString exchangeId, QString exchangeName);
    QCoro::Task<> loadGroupSymbols(QString exchangeId, QString groupId);
    void clearExchangeDetail();
    void clearGroupSymbolsDetail();
    void clearMessages();
    // The list error the page showed: the exchange's groups' first, then the group's symbols'.
    void clearListError();

    QCoro::Task<> addGroup(AddGroupParams params, std::optional<Reopen> reopen);
    QCoro::Task<> updateGroup(UpdateGroupParams params, std::optional<Reopen> reopen);
    QCoro::Task<> deleteGroups(QString exchangeId, QStringList groupIds, std::optional<Reopen> reopen);
    QCoro::Task<> updateGroupSymbol(GroupSymbol symbol);
    QCoro::Task<> importCsv(ImportGroupSymbolsCsvParams params);

private:
    // Reads the groups into the overview, with `clearDetail` closing the opened exchange's part
    // too; on failure the page shows `failure`. True when the groups landed, false also when a
    // newer read replaced this one.
    QCoro::Task<bool> readGroups(RequestTicket ticket, QString failure, bool clearDetail);
    QCoro::Task<> reloadAfterChange(std::optional<Reopen> reopen);
    // A change of one group: the page busy while `change` runs; its failure shown as `failure`,
    // else the text `message` makes of its answer, and the groups read again.
    template <class Change, class Message>
    QCoro::Task<> changeGroup(Change change, QString failure, Message message, QString earlierDeed,
                              std::optional<Reopen> reopen);
    QCoro::Task<> reloadSymbols(QString exchangeId, QString groupId, QString message);
    // Reads one detail list of the page, which shows `loading` meanwhile: then the list, or
    // `failure` as its error; a reply of a read that a newer one of the same list replaced is
    // dropped.
    template <class Row>
    QCoro::Task<> readDetail(RequestTicket ticket, QCoro::Task<Result<QList<Row>>> reading,
                             bool GroupPageState::*loading, std::optional<QString> GroupPageState::*error,
                             std::optional<QList<Row>> GroupPageState::*rows, QString failure);
    void fail(const QString& message);

    UseCases m_useCases;
    RequestGeneration m_overviewRequests;
    RequestGeneration m_exchangeRequests;
    RequestGeneration m_symbolRequests;
};

} // namespace brakenvale::trade_settings
