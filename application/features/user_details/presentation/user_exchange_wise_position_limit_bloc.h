#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/user_details/domain/user_exchange_position_limits.h"

#include <QHash>

#include <memory>
#include <optional>
#include <variant>

namespace brakenvale {

struct LoadUserExchangeWisePositionLimits {
    QString userId{};
};
// The text of every field, by exchange id; an exchange without a text keeps its limit.
struct SaveUserExchangeWisePositionLimits {
    QHash<qint64, QString> values{};
};
struct ClearUserExchangeWisePositionLimitActionMessage {};

struct UserExchangeWisePositionLimitState {
    LoadStatus status = LoadStatus::initial;
    QString userId{};
    QList<UserExchangeWisePositionLimit> limits{};
    bool isSaving = false;
    std::optional<QString> actionError{};
    std::optional<QString> actionSuccess{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserExchangeWisePositionLimitState&) const = default;
};

// One user's maximum lots per exchange, saved as a whole. A field left as the server gave it is
// sent back unchanged, an emptied field erases its limit, and a text that is not a whole number
// of at least 0 is refused before anything is sent. One save at a time; a save that the server
// stored reports success even when the read after it fails (then showing the list the write
// answered with, and the read's failure beside it).
class UserExchangeWisePositionLimitBloc final
    : public Bloc<UserExchangeWisePositionLimitState, LoadUserExchangeWisePositionLimits,
                  SaveUserExchangeWisePositionLimits, ClearUserExchangeWisePositionLimitActionMessage> {
    Q_OBJECT
public:
    UserExchangeWisePositionLimitBloc(std::shared_ptr<GetUserExchangeWisePositionLimit> getLimits,
                                      std::shared_ptr<UpdateUserExchangeWisePositionLimit> updateLimits,
                                      QObject* parent = nullptr);

    // The state while loaded, else none.
    const UserExchangeWisePositionLimitState* loaded() const {
        return state().status == LoadStatus::loaded ? &state() : nullptr;
    }

    // The entries a save sends, or the refusal's text.
    static std::variant<QList<UpdateUserExchangeWisePositionLimitEntry>, QString>
    entriesForSave(const QList<UserExchangeWisePositionLimit>& limits, const QHash<qint64, QString>& values);

private:
    QCoro::Task<> onLoad(LoadUserExchangeWisePositionLimits event, Emitter<UserExchangeWisePositionLimitState> emit);
    QCoro::Task<> onSave(SaveUserExchangeWisePositionLimits event, Emitter<UserExchangeWisePositionLimitState> emit);

    std::shared_ptr<GetUserExchangeWisePositionLimit> m_getLimits;
    std::shared_ptr<UpdateUserExchangeWisePositionLimit> m_updateLimits;
    RequestGeneration m_loads;
};

} // namespace brakenvale
