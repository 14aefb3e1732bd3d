/*
 * Turns the list of root introducers into table rows, dropdown choices and a selection. Load and
 * refresh read the list and store it in m_users; choosing a user only rebuilds the state from that
 * stored list, without a read. All three build their result through loadedState(). Both reads
 * begin a new ticket on m_listQuery, so an overtaken reply returns before it touches m_users.
 */
#include "features/settlement/presentation/master_sharing_bloc.h"

namespace brakenvale {

namespace {

// Ids are compared as this decimal text, so an id from an event has to be written the same way to
// match.
QString sharingIdText(qint64 id) {
    return QString::number(id);
}

} // namespace

SettlementMasterSharingBloc::SettlementMasterSharingBloc(std::shared_ptr<GetRootIntroducers> getUsers, QObject* parent)
    : Bloc(SettlementMasterSharingState{}, parent), m_getUsers(std::move(getUsers)) {
    on<LoadMasterSharingDataEvent>([this](LoadMasterSharingDataEvent, Emit emit) { return onLoad(std::move(emit)); });
    on<SelectMasterEvent>([this](SelectMasterEvent event, Emit emit) {
        // The first user matching by id or by list label wins, and its own id replaces the
        // event's. With no match the event's id is kept, so a non-empty one leaves the table
        // without rows.
        const RootIntroducer* found = nullptr;
        for (const RootIntroducer& user : m_users) {
            if (sharingIdText(user.id) == event.masterId || user.listLabel() == event.masterName) {
                found = &user;
                break;
            }
        }
        emit(loadedState(found ? sharingIdText(found->id) : event.masterId, event.masterName,
                         found && found->isMaster()));
    });
    on<RefreshRootIntroducersEvent>(
        [this](RefreshRootIntroducersEvent event, Emit emit) { return onRefresh(std::move(event), std::move(emit)); });
}

SettlementMasterSharingState SettlementMasterSharingBloc::loadedState(std::optional<QString> selectedId,
                                                                      std::optional<QString> selectedName,
                                                                      bool selectedIsMaster) const {
    SettlementMasterSharingState s;
    s.phase = LoadStatus::loaded;
    s.users = m_users;
    // The rows belong to root introducers, so a chosen master gives an empty table.
    if (!selectedIsMaster) {
        for (const RootIntroducer& user : m_users) {
            if (!user.isRootIntroducer())
                continue;
            // A missing or empty id does not narrow the table.
            if (selectedId && !selectedId->isEmpty() && sharingIdText(user.id) != *selectedId)
                continue;
            MasterSharingEntry entry;
            // Counts the rows kept, not the place in m_users: if the first and third users pass
            // the tests, they get 1 and 2.
            entry.index = int(s.entries.size()) + 1;
            entry.id = sharingIdText(user.id);
            entry.name = user.displayLabel();
            entry.masterCount = user.introducedMasterCount;
            for (const IntroducedMaster& master : user.introducedMasters)
                entry.masters.append(
                    {sharingIdText(master.rootMasterProfileId), master.rootMasterUsername, master.sharePct});
            s.entries.append(std::move(entry));
        }
    }
    // The choices come from the whole list, however narrow the table is, so another user can still
    // be picked.
    for (const RootIntroducer& user : m_users)
        s.assignableUsers.append({sharingIdText(user.id), user.listLabel()});
    s.totalCount = s.entries.size();
    s.selectedMasterId = std::move(selectedId);
    s.selectedMasterName = std::move(selectedName);
    return s;
}

// The loading state starts empty, so rows and selection leave the screen at once, while m_users is
// replaced only by a successful read.
QCoro::Task<> SettlementMasterSharingBloc::onLoad(Emit emit) {
    const RequestTicket ticket = m_listQuery.begin();
    SettlementMasterSharingState loading;
    loading.phase = LoadStatus::loading;
    emit(loading);
    auto pending = (*m_getUsers)(NoParams{});
    const Result<QList<RootIntroducer>> users = co_await pending;
    // Tested before the failure, so an overtaken read reports no error either.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (!users) {
        SettlementMasterSharingState failed;
        failed.phase = LoadStatus::failure;
        failed.message = users.failure().message();
        emit(failed);
        co_return;
    }
    m_users = users.value();
    emit(loadedState(std::nullopt, std::nullopt, false));
}

// No loading state is emitted here, so the table stays on screen during the read.
QCoro::Task<> SettlementMasterSharingBloc::onRefresh(RefreshRootIntroducersEvent event, Emit emit) {
    const RequestTicket ticket = m_listQuery.begin();
    auto pending = (*m_getUsers)(NoParams{});
    const Result<QList<RootIntroducer>> users = co_await pending;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // A failed refresh keeps the list on screen; it is not reported.
    if (users)
        m_users = users.value();
    // The chosen user comes from the event, not from the new list. One who is not a root
    // introducer gets no id: as a master it empties the table, otherwise all introducers' rows are
    // shown.
    if (event.selectUser) {
        const RootIntroducer& chosen = *event.selectUser;
        emit(loadedState(chosen.isRootIntroducer() ? std::optional<QString>(sharingIdText(chosen.id)) : std::nullopt,
                         chosen.listLabel(), chosen.isMaster()));
        co_return;
    }
    // The selection of the state current now, not of the one when the refresh began.
    const SettlementMasterSharingState& now = state();
    const std::optional<QString> selectedId = now.isLoaded() ? now.selectedMasterId : std::nullopt;
    const std::optional<QString> selectedName = now.isLoaded() ? now.selectedMasterName : std::nullopt;
    // Looked up again because the refreshed list may have changed the user's role; a user no
    // longer listed counts as no master.
    bool selectedIsMaster = false;
    for (const RootIntroducer& user : m_users) {
        if (selectedId && sharingIdText(user.id) == *selectedId) {
            selectedIsMaster = user.isMaster();
            break;
        }
    }
    emit(loadedState(selectedId, selectedName, selectedIsMaster));
}

} // namespace brakenvale
