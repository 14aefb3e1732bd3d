/*
 * Shows a flipped switch before the server has confirmed it, then settles the list by the write's
 * outcome. A load supplies the switches and the user's id, which a flip needs for its write and
 * for checking, once the answer arrives, that the same user is still loaded.
 */
#include "features/user_details/presentation/user_intraday_bloc.h"

#include "core/network/acting_form.h"
#include "features/user_details/presentation/user_tab_load.h"

namespace brakenvale {

UserIntradayBloc::UserIntradayBloc(std::shared_ptr<GetUserIntradaySquareOff> getSettings,
                                   std::shared_ptr<UpdateUserIntradaySquareOff> updateSetting, QObject* parent)
    : Bloc(userTabLoading<UserIntradayState>(), parent), m_getSettings(std::move(getSettings)),
      m_updateSetting(std::move(updateSetting)), m_loads(this) {
    using E = Emitter<UserIntradayState>;
    on<LoadUserIntradaySettings>([this](LoadUserIntradaySettings e, E emit) { return onLoad(std::move(e), emit); });
    on<ToggleIntradaySetting>([this](ToggleIntradaySetting e, E emit) { return onToggle(e, emit); });
}

QCoro::Task<> UserIntradayBloc::onLoad(LoadUserIntradaySettings event, Emitter<UserIntradayState> emit) {
    return loadUserTab(
        std::move(emit), &m_loads, [get = m_getSettings, id = event.userId] { return (*get)(id); },
        [id = event.userId](UserIntradayState& next, const QList<UserIntradaySquareOff>& settings) {
            next.userId = id;
            next.settings = settings;
        });
}

QCoro::Task<> UserIntradayBloc::onToggle(ToggleIntradaySetting event, Emitter<UserIntradayState> emit) {
    const UserIntradayState* current = loaded();
    if (!current || current->isUpdating)
        co_return;
    // The list and id are copied before the emit changes the state current points into; the list
    // is what a failed write restores.
    const QList<UserIntradaySquareOff> before = current->settings;
    const QString userId = current->userId;
    UserIntradayState moved = *current;
    moved.isUpdating = true;
    moved.actionError.reset();
    moved.actionSuccess.reset();
    // Changing moved.settings detaches it from before, which keeps the old values. An exchange id
    // not in the list moves no switch, yet the write is still sent.
    for (UserIntradaySquareOff& setting : moved.settings)
        if (setting.exchangeId == event.exchangeId)
            setting = setting.copyWith(event.enabled);
    emit(std::move(moved));

    auto writing = (*m_updateSetting)(UpdateUserIntradaySquareOffParams{userId, event.exchangeId, event.enabled});
    const Result<QList<UserIntradaySquareOff>> written = co_await writing;
    // A reload or a change of user during the wait can leave no loaded state or another user's,
    // and this answer must not land there.
    if (!emit.isActive() || !loaded() || loaded()->userId != userId)
        co_return;
    UserIntradayState next = *loaded();
    next.isUpdating = false;
    if (written.isOk()) {
        next.settings = written.value();
        next.actionError.reset();
        // Flipped again after an outcome not known, the answer is the earlier flip's.
        next.actionSuccess =
            ActingForm::toldOfAnswer(emit.form(), QStringLiteral("Intraday square-off updated successfully."),
                                     QStringLiteral("updated this intraday square-off"));
    } else {
        // If exchange 3 was off and turning it on failed, its switch goes back to off here.
        next.settings = before;
        next.actionError = written.failure().message();
    }
    emit(std::move(next));
}

} // namespace brakenvale
