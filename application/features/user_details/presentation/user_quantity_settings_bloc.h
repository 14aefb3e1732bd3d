#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/user_details/domain/user_quantity_settings.h"

#include <QMetaObject>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUserQuantitySettings {
    GetUserQuantitySettingsParams params{};
};
struct FilterUserQuantitySettings {
    std::optional<QString> symbol{}; // none: no filter
};
struct UpdateSelectedUserQuantitySetting {
    QStringList selectedIds{};
    std::optional<qint64> quantityMax{}; // quantity rows
    std::optional<qint64> breakQuantity{};
    std::optional<qint64> lotMax{}; // every other row
    std::optional<qint64> breakUpLot{};
};
struct UserQuantitySettingsUpdatedFromStreamEvent {
    ScriptQuantityStreamMessage message{};
};

struct UserQuantitySettingsState {
    LoadStatus status = LoadStatus::initial;
    GetUserQuantitySettingsParams params{};
    QList<UserQuantitySetting> settings{};
    QList<UserQuantitySetting> filteredSettings{};
    std::optional<UserQuantitySettingMetadata> metadata{};
    std::optional<QString> selectedSymbol{};
    bool isUpdating = false;
    std::optional<QString> actionSuccess{};
    std::optional<QString> actionError{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserQuantitySettingsState&) const = default;
};

// One user's quantity settings of one exchange and group: the rows, a symbol filter, writes of
// the selected rows (one at a time) and the live script quantity messages of that user laid over
// the rows. A write's outcome goes onto the state current when it arrives; a write whose batches
// stopped part way shows the rows the server holds and the failure.
class UserQuantitySettingsBloc final
    : public Bloc<UserQuantitySettingsState, LoadUserQuantitySettings, FilterUserQuantitySettings,
                  UpdateSelectedUserQuantitySetting, UserQuantitySettingsUpdatedFromStreamEvent> {
    Q_OBJECT
public:
    UserQuantitySettingsBloc(std::shared_ptr<GetUserQuantitySettings> getSettings,
                             std::shared_ptr<UpdateUserQuantitySettings> updateSettings,
                             const ScriptQuantityMessageFeed& feed, QObject* parent = nullptr);
    ~UserQuantitySettingsBloc() override;

    // The state while loaded, else none.
    const UserQuantitySettingsState* loaded() const {
        return state().status == LoadStatus::loaded ? &state() : nullptr;
    }
    // Until the holder closes or goes.
    bool isFollowingStream() const { return bool(m_feed); }

    static QList<UserQuantitySetting> filterSettingsBySymbol(const QList<UserQuantitySetting>& rows,
                                                             const std::optional<QString>& symbol);
    static bool profileMatchesLoadedUser(qint64 profileId, const QString& userId);

private:
    QCoro::Task<> onLoad(LoadUserQuantitySettings event, Emitter<UserQuantitySettingsState> emit);
    QCoro::Task<> onUpdate(UpdateSelectedUserQuantitySetting event, Emitter<UserQuantitySettingsState> emit);
    void onStream(const UserQuantitySettingsUpdatedFromStreamEvent& event, Emitter<UserQuantitySettingsState> emit);

    std::shared_ptr<GetUserQuantitySettings> m_getSettings;
    std::shared_ptr<UpdateUserQuantitySettings> m_updateSettings;
    QMetaObject::Connection m_feed;
    RequestGeneration m_loads;
};

} // namespace brakenvale
