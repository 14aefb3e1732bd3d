#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/settings_views/domain/script_master_repository.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::settings_views {

struct ScriptMasterExportSuccess {
    QString message{};
    QString filePath{};
    bool operator==(const ScriptMasterExportSuccess&) const = default;
};

// The screen's load and what it shows; a finished export or a failure replaces what is shown for
// one state, after which the state before comes back.
struct ScriptMasterState {
    LoadStatus status = LoadStatus::initial;
    // The rows loaded for the applied filter (in load order) and those on show and exported (in
    // display order), shared with the states before; `rowsRevision` is theirs when this state
    // was made, so a state whose rows were patched differs from the one before.
    std::shared_ptr<ScriptMasterRows> rows = std::make_shared<ScriptMasterRows>();
    quint64 rowsRevision = 0;
    const QList<ScriptMaster>& scripts() const { return rows->loaded(); }
    const QList<ScriptMaster>& filteredScripts() const { return rows->shown(); }
    void setRows(QList<ScriptMaster> loaded, QList<ScriptMaster> shown);
    int totalRecords = 0;
    std::optional<QString> selectedScriptId{};
    QSet<QString> selectedScriptIds{};
    std::optional<QString> sortColumn{};
    bool sortAscending = true;
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedSymbol{};
    QStringList exchanges{};
    bool showTable = false;
    bool isLoading = false;
    std::optional<QString> masterBanUpdatingId{};
    bool isBulkMasterBanUpdating = false;
    std::optional<QString> feedbackMessage{};
    bool feedbackIsSuccess = false;
    std::optional<ScriptMasterExportSuccess> exportSuccess{}; // a finished export, with nothing else shown
    std::optional<QString> errorMessage{};                    // set only with LoadStatus::failure

    // The rows and filters are on show: loaded, and no export result in their place.
    bool showsRows() const { return status == LoadStatus::loaded && !exportSuccess; }
    // Both lists empty, no filter, no ticks, nothing loading and no table.
    ScriptMasterState withRowsReset() const;
    // The row of `row.id` replaced in both lists by `row`, where it is (in place: see ScriptMasterRows).
    void patchRow(const ScriptMaster& row);
    bool operator==(const ScriptMasterState&) const = default;
};

struct LoadScriptMastersEvent {};
struct UpdateScriptMasterDraftFiltersEvent {
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    bool clearExchange = false;
    bool clearSymbol = false;
};
struct ApplyScriptMasterFiltersEvent {
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
};
struct ResetScriptMasterFiltersEvent {};
struct SelectScriptEvent {
    QString scriptId{};
};
struct SortScriptsByColumnEvent {
    QString column{};
    bool ascending = true;
};
struct ExportScriptMastersToPdfEvent {};
struct ExportScriptMastersToExcelEvent {};
struct ToggleScriptMasterBanEvent {
    QString scriptId{};
    bool ban = false;
};
struct UpdateScriptMasterSelectionEvent {
    QSet<QString> scriptIds{};
};
struct BulkToggleScriptMasterBanEvent {
    bool ban = false;
};
struct ClearScriptMasterFeedbackEvent {};

// What the script master needs besides its repository: the script-ban bulk update (the master
// profile id and the request rows) and the session's stored profile id.
struct ScriptMasterBanServices {
    std::function<QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>>(std::optional<qint64>, QJsonArray)>
        bulkUpdateBans;
    std::function<std::optional<QString>()> storedProfileId;
};

// The state holder of one script master screen. Row loads are latest-wins; every answer (rows,
// ban, export) is applied to the state current when it arrives, so a ban made while rows load
// is kept on the loaded rows and a partial bulk refusal puts back only the refused rows.
class ScriptMasterBloc final
    : public Bloc<ScriptMasterState, LoadScriptMastersEvent, UpdateScriptMasterDraftFiltersEvent,
                  ApplyScriptMasterFiltersEvent, ResetScriptMasterFiltersEvent, SelectScriptEvent,
                  SortScriptsByColumnEvent, ExportScriptMastersToPdfEvent, ExportScriptMastersToExcelEvent,
                  ToggleScriptMasterBanEvent, UpdateScriptMasterSelectionEvent, BulkToggleScriptMasterBanEvent,
                  ClearScriptMasterFeedbackEvent> {
    Q_OBJECT
public:
    ScriptMasterBloc(std::shared_ptr<ScriptMasterRepository> repository, ScriptMasterBanServices bans,
                     QObject* parent = nullptr);

    const ScriptMasterState* loaded() const { return state().showsRows() ? &state() : nullptr; }
    // The banned-by-master request row of one symbol.
    static QJsonObject banRow(qint64 symbolId, bool ban);

private:
    using Emit = Emitter<ScriptMasterState>;
    struct BanMark {
        quint64 sequence = 0;
        bool banned = false;
        QString banBy{};
    };

    QCoro::Task<> onLoad(Emit emit);
    QCoro::Task<> onApply(ApplyScriptMasterFiltersEvent event, Emit emit);
    QCoro::Task<> onToggleBan(ToggleScriptMasterBanEvent event, Emit emit);
    QCoro::Task<> onBulkBan(BulkToggleScriptMasterBanEvent event, Emit emit);
    QCoro::Task<> onExport(bool pdf, Emit emit);
    void updateLoaded(const Emit& emit, const std::function<void(ScriptMasterState&)>& change);
    std::optional<qint64> masterProfileId() const;
    void markBan(const ScriptMaster& row);
    void forgetBan(const QString& id);
    // The loaded rows with every ban change made since `since` laid over them.
    QList<ScriptMaster> withBanMarks(QList<ScriptMaster> rows, quint64 since) const;

    std::shared_ptr<ScriptMasterRepository> m_repository;
    ScriptMasterBanServices m_bans;
    RequestGeneration m_rowLoads;
    QHash<QString, BanMark> m_banMarks;
    quint64 m_banSequence = 0;
};

} // namespace brakenvale::settings_views
