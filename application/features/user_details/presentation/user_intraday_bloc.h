#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_intraday_square_off.h"

#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUserIntradaySettings {
    QString userId{};
};
struct ToggleIntradaySetting {
    qint64 exchangeId = 0;
    bool enabled = false;
};

struct UserIntradayState {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QList<UserIntradaySquareOff> settings{};
    bool isUpdating = false;
    std::optional<QString> actionError{};
    std::optional<QString> actionSuccess{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserIntradayState&) const = default;
};

// One user's intraday square-off switches. A flip moves its switch at once and is written alone;
// a flip while a write runs is dropped. The write's answer (the user's whole list) replaces the
// switches; a failed write puts back the list as it was before that flip.
class UserIntradayBloc final : public Bloc<UserIntradayState, LoadUserIntradaySettings, ToggleIntradaySetting> {
    Q_OBJECT
public:
    UserIntradayBloc(std::shared_ptr<GetUserIntradaySquareOff> getSettings,
                     std::shared_ptr<UpdateUserIntradaySquareOff> updateSetting, QObject* parent = nullptr);

    // The state while loaded, else none.
    const UserIntradayState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }

private:
    QCoro::Task<> onLoad(LoadUserIntradaySettings event, Emitter<UserIntradayState> emit);
    QCoro::Task<> onToggle(ToggleIntradaySetting event, Emitter<UserIntradayState> emit);

    std::shared_ptr<GetUserIntradaySquareOff> m_getSettings;
    std::shared_ptr<UpdateUserIntradaySquareOff> m_updateSetting;
    RequestGeneration m_loads;
};

} // namespace brakenvale
