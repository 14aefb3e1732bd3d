#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_intraday_square_off.h"

#include <memory>
#include <optional>
#include <variant>

namespace brakenvale {

struct LoadUserIntradaySettings {
    QString userId;
};
struct ToggleIntradaySetting {
    qint64 exchangeId = 0;
    bool enabled = false;
};

struct UserIntradayLoaded {
    QString userId;
    QList<UserIntradaySquareOff> settings;
    bool isUpdating = false;
    std::optional<QString> actionError;
    std::optional<QString> actionSuccess;
    bool operator==(const UserIntradayLoaded&) const = default;
};
using UserIntradayLoading = StateLoading<UserIntradayLoaded>;
using UserIntradayError = StateError<UserIntradayLoaded>;

using UserIntradayState = std::variant<UserIntradayLoading, UserIntradayError, UserIntradayLoaded>;

// One user's intraday square-off switches. A flip moves its switch at once and is written alone;
// a flip while a write runs is dropped. The write's answer (the user's whole list) replaces the
// switches; a failed write puts back the list as it was before that flip.
class UserIntradayBloc final : public Bloc<UserIntradayState, LoadUserIntradaySettings, ToggleIntradaySetting> {
    Q_OBJECT
public:
    UserIntradayBloc(std::shared_ptr<GetUserIntradaySquareOff> getSettings,
                     std::shared_ptr<UpdateUserIntradaySquareOff> updateSetting, QObject* parent = nullptr);

    const UserIntradayLoaded* loaded() const { return std::get_if<UserIntradayLoaded>(&state()); }

private:
    QCoro::Task<> onLoad(LoadUserIntradaySettings event, Emitter<UserIntradayState> emit);
    QCoro::Task<> onToggle(ToggleIntradaySetting event, Emitter<UserIntradayState> emit);

    std::shared_ptr<GetUserIntradaySquareOff> m_getSettings;
    std::shared_ptr<UpdateUserIntradaySquareOff> m_updateSetting;
    RequestGeneration m_loads;
};

} // namespace brakenvale
