#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/settings_views/domain/script_quantity_repository.h"

#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::settings_views {

struct ScriptQuantityFilters {
    QStringList exchanges{};
    QStringList groups{};
    QMap<QString, QString> exchangeGroups{}; // a client's one group per exchange; else empty
    std::optional<QString> selectedExchange{};
    std::optional<QString> selectedGroup{};
    std::optional<QString> defaultGroup{};
    bool isLoadingFilters = false;
    bool isLoadingGroups = false;
    bool isLoadingQuantities = false;

    // A copy where a value given as none keeps the current one and a clear flag empties its
    // field; the exchanges, the client's map and the filter-loading flag never change.
    struct Change {
        std::optional<QStringList> groups{};
        std::optional<QString> selectedExchange{};
        std::optional<QString> selectedGroup{};
        std::optional<QString> defaultGroup{};
        std::optional<bool> isLoadingGroups{};
        std::optional<bool> isLoadingQuantities{};
        bool clearSelectedGroup = false;
        bool clearDefaultGroup = false;
    };
    ScriptQuantityFilters copyWith(const Change& change) const;

    static ScriptQuantityFilters loading() { return {.isLoadingFilters = true}; }
    static ScriptQuantityFilters empty() { return {}; }
    bool operator==(const ScriptQuantityFilters&) const = default;
};

struct ScriptQuantityRows {
    QList<ScriptQuantity> quantities{}; // sorted by display symbol
    QString selectedExchange{};
    QString selectedGroup{};
    int totalRecords = 0;
    std::optional<qint64> profileId{};
    bool operator==(const ScriptQuantityRows&) const = default;
};

// The filter bar's choices (while their first read runs, with the status loading), else the
// rows of a view (until the view brings the filters back), else a failure to show.
struct ScriptQuantityState {
    LoadStatus status = LoadStatus::initial;
    std::optional<ScriptQuantityFilters> filters{};
    std::optional<ScriptQuantityRows> rows{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ScriptQuantityState&) const = default;
};

struct LoadFiltersEvent {
    ScriptQuantityFilterContext context{};
};
struct RestoreFiltersEvent {
    QString exchange{};
    QString group{};
    ScriptQuantityFilterContext context{};
};
struct UpdateScriptQuantityFilterEvent {
    QString exchange{};
};
struct ScriptQuantityLoadGroupsEvent {
    QString exchange{};
};
struct LoadScriptQuantitiesEvent {
    QString exchange{};
    QString group{};
};
struct ScriptQuantityResetFiltersEvent {};
struct ScriptQuantityUpdatedFromStreamEvent {
    ScriptQuantityStreamMessage message{};
};

// The state holder of the script quantity view: the exchanges its filter context allows, the
// groups and default group of an exchange, the rows of an exchange and group, and those rows
// kept current by the account stream's script quantity messages for the context's profile.
// Handlers run concurrently; the state published last wins.
class ScriptQuantityBloc final
    : public Bloc<ScriptQuantityState, LoadFiltersEvent, RestoreFiltersEvent, UpdateScriptQuantityFilterEvent,
                  ScriptQuantityLoadGroupsEvent, LoadScriptQuantitiesEvent, ScriptQuantityResetFiltersEvent,
                  ScriptQuantityUpdatedFromStreamEvent> {
    Q_OBJECT
public:
    // Connects a receiver of the stream's script quantity messages for as long as the context lives.
    using MessageFeed = std::function<QMetaObject::Connection(
        QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive)>;

    ScriptQuantityBloc(std::shared_ptr<ScriptQuantityRepository> repository, MessageFeed feed,
                       QObject* parent = nullptr);

    // Cuts the stream subscription, then closes.
    void close();

    const ScriptQuantityFilterContext& context() const { return m_context; }

private:
    using Emit = Emitter<ScriptQuantityState>;
    QCoro::Task<> onLoadFilters(ScriptQuantityFilterContext context, Emit emit);
    QCoro::Task<> onRestoreFilters(RestoreFiltersEvent event, Emit emit);
    void onUpdateFilter(const QString& exchange, const Emit& emit);
    QCoro::Task<> onLoadGroups(ScriptQuantityLoadGroupsEvent event, Emit emit);
    QCoro::Task<> onLoadQuantities(LoadScriptQuantitiesEvent event, Emit emit);
    void onStream(const ScriptQuantityStreamMessage& message, const Emit& emit);
    void selectClientExchange(const ScriptQuantityFilters& current, const QString& exchange, const Emit& emit);

    std::shared_ptr<ScriptQuantityRepository> m_repository;
    ScriptQuantityFilterContext m_context;
    std::optional<ScriptQuantityRows> m_lastRows;
    QMetaObject::Connection m_feed;
};

} // namespace brakenvale::settings_views
