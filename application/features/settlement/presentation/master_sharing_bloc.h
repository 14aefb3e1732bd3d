#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/settlement/domain/master_sharing_records.h"

#include <memory>
#include <optional>

namespace brakenvale {

// One choosable user of a dropdown: its id in decimal and its list label.
struct MasterUser {
    QString id{};
    QString label{};
    bool operator==(const MasterUser&) const = default;
};

struct AssignedMaster {
    QString masterId{};
    QString masterName{};
    DecimalAmount sharePct{};
    bool operator==(const AssignedMaster&) const = default;
};

// One row of the sharing table: a root introducer and the root masters it brought in.
struct MasterSharingEntry {
    int index = 0; // from 1
    QString id{};
    QString name{};
    qint64 masterCount = 0;
    QList<AssignedMaster> masters{};
    bool operator==(const MasterSharingEntry&) const = default;
};

struct SettlementMasterSharingState {
    LoadStatus phase = LoadStatus::initial;
    // Loaded: every user read, every one as a choice, the root introducers' rows and the selection.
    QList<RootIntroducer> users{};
    QList<MasterUser> assignableUsers{};
    QList<MasterSharingEntry> entries{};
    qint64 totalCount = 0;
    std::optional<QString> selectedMasterId{};
    std::optional<QString> selectedMasterName{};
    // Error: the first load's failure.
    QString message{};

    bool isLoaded() const { return phase == LoadStatus::loaded; }
    bool operator==(const SettlementMasterSharingState&) const = default;
};

struct LoadMasterSharingDataEvent {};
struct SelectMasterEvent {
    QString masterId{};
    QString masterName{};
};
struct RefreshRootIntroducersEvent {
    std::optional<RootIntroducer> selectUser{};
};

// The sharing list of root introducers and their root masters, narrowed to one chosen user. It
// never writes: the dialogs do, then ask for a refresh. Load and refresh share one generation, so
// the reply of a superseded read never replaces the state a newer one built.
class SettlementMasterSharingBloc final : public Bloc<SettlementMasterSharingState, LoadMasterSharingDataEvent,
                                                      SelectMasterEvent, RefreshRootIntroducersEvent> {
    Q_OBJECT
public:
    explicit SettlementMasterSharingBloc(std::shared_ptr<GetRootIntroducers> getUsers, QObject* parent = nullptr);

private:
    using Emit = Emitter<SettlementMasterSharingState>;
    QCoro::Task<> onLoad(Emit emit);
    QCoro::Task<> onRefresh(RefreshRootIntroducersEvent event, Emit emit);
    SettlementMasterSharingState loadedState(std::optional<QString> selectedId, std::optional<QString> selectedName,
                                             bool selectedIsMaster) const;

    std::shared_ptr<GetRootIntroducers> m_getUsers;
    QList<RootIntroducer> m_users; // the last list read
    RequestGeneration m_listQuery{this};
};

} // namespace brakenvale
