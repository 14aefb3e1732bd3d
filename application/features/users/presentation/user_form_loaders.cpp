/*
 * Coroutines here fill the user form's state with what it needs from the services: the parent's
 * limits, the highest leverage, the selectable masters and the trigger definitions. Those that
 * call a service stop if the emitter is no longer active after the wait, and apply the answer to
 * the state as it stands then. Parent limits and master lists also carry a load counter, so an
 * answer overtaken by a later load is dropped. Loading the form data runs the leverage load first,
 * which may go on to the parent limits, and then fills in the exchange groups and masters.
 */
#include "features/users/presentation/user_form_bloc.h"

#include "features/users/presentation/user_form_bloc_internal.h"

namespace brakenvale {

using namespace user_form;

namespace {

// This is also the end test for paging: a page with fewer records than this is taken as the last.
constexpr int kUserFormTradePageSize = 100;
// The leverage maximum reads at most this many pages, whatever the server says of more.
constexpr int kUserFormTradePagesMax = 50;

// Blank text and "0" both mean no id, and surrounding spaces are removed, so " 42 " gives "42".
std::optional<QString> usableUserFormId(const std::optional<QString>& id) {
    const QString text = id.value_or(QString()).trimmed();
    if (text.isEmpty() || text == u"0")
        return std::nullopt;
    return text;
}

// Reads the number after the first colon, or the whole label without one: "1:500" and "500" both
// give 500. Text that is not a number gives 0, which cannot raise a maximum that starts at 0.
int leverageValueOf(const QString& label) {
    const int colon = label.indexOf(u':');
    bool ok = false;
    const int value = (colon >= 0 ? label.mid(colon + 1) : label).trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool needsMasterSelector(const UserFormState& state) {
    if (state.userType == kMastersClient)
        return true;
    // A client directly below a master needs no choice, because parentProfileUserId falls back to
    // that parent.
    return state.userType == kClient && roleKind(state.parentRole) != UserRoleKind::master;
}

std::optional<qint64> masterListServerId(const UserFormState& state) {
    // A selected server wins whenever it is set, even if its text is blank or not a number; the
    // session's server is used only when none is set.
    const std::optional<QString>& id = state.selectedServerId ? state.selectedServerId : state.sessionServerId;
    bool ok = false;
    const qint64 value = id.value_or(QString()).trimmed().toLongLong(&ok);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

// The list for a masters client is fetched by server, so it has to wait for a valid server id. The
// list for a client is fetched by parent id, which loadMasterOptions checks itself.
bool shouldLoadMasterOptionsNow(const UserFormState& state) {
    return needsMasterSelector(state) && (state.userType != kMastersClient || masterListServerId(state));
}

// The masters offered, from the users listed in order.
void setMasterOptions(UserFormState& n, const QList<User>& users, bool preserveSelectionIfMissing) {
    n.masterOptions.clear();
    n.masterLabelsById = TextMap();
    for (const User& user : users) {
        // An empty id stands for no selection, so it cannot be offered as an option.
        if (user.id.isEmpty())
            continue;
        n.masterOptions.append(user.id);
        // The label falls back from user name to name, and then to the id, so an option is not
        // left without text.
        const QString label = user.userName.trimmed().isEmpty() ? user.name : user.userName.trimmed();
        n.masterLabelsById.insert(user.id, label.isEmpty() ? user.id : label);
    }
    const QString chosen = n.selectedMaster.value_or(QString()).trimmed();
    // With the flag set, a selection missing from the new list is kept; otherwise it is emptied.
    // An unset selection also becomes an empty string here.
    if (!n.masterOptions.contains(chosen) && !preserveSelectionIfMissing)
        n.selectedMaster = QString();
}

// What a form without a parent's limits holds.
UserFormState withoutParentConstraints(const UserFormState& s) {
    return s.copyWith(
        [](UserFormState& n) {
            n.parentTriggerSettingsByKey = {};
            n.isLoadingParentConstraints = false;
            n.adminTriggerDefinitions = n.allAdminTriggerDefinitions;
        },
        UserFormClear::parentPersonalDetails);
}

UserFormState withParentConstraints(const UserFormState& s, const UserDetailsParentConstraints& limits) {
    return s.copyWith([&](UserFormState& n) {
        n.isLoadingParentConstraints = false;
        n.parentPersonalDetails = limits.personalDetails;
        // The maps are emptied before filling so that keys from an earlier parent do not linger.
        n.parentTriggerSettingsByKey = {};
        for (const auto& [key, value] : limits.triggerSettings)
            n.parentTriggerSettingsByKey.insert(key, value);
        n.parentExchangeSettingsByExchangeId = {};
        for (const auto& [key, value] : limits.exchangeSettings)
            n.parentExchangeSettingsByExchangeId.insert(key, value);
        n.parentBrokerageSettingsByExchangeId = {};
        for (auto it = limits.brokerageSettings.cbegin(); it != limits.brokerageSettings.cend(); ++it)
            n.parentBrokerageSettingsByExchangeId.insert(it.key(), it.value());
        if (!n.allAdminTriggerDefinitions.isEmpty())
            n.adminTriggerDefinitions = n.allAdminTriggerDefinitions;
        // A trigger the parent has switched off is off below it.
        n.parentTriggerSettingsByKey.forEach([&](const QString& key, bool on) {
            // Only switches the form already holds are turned off; none is added or turned on.
            if (!on && n.triggerSettings.contains(key))
                n.triggerSettings.insert(key, false);
        });
        // A device limit below 1 counts as no limit. With a limit of 3, "5" becomes "3" and "2"
        // stays, while text that is not a number is left alone.
        if (limits.personalDetails && limits.personalDetails->maxLoginDevices >= 1) {
            bool ok = false;
            const qint64 devices = n.allowedDevice.trimmed().toLongLong(&ok);
            if (ok && devices > limits.personalDetails->maxLoginDevices)
                n.allowedDevice = QString::number(limits.personalDetails->maxLoginDevices);
        }
    });
}

} // namespace

// Picks whose limits apply to the user being edited. Anyone who is not a client kind uses the
// parent id, while client kinds look at the selected master first.
std::optional<QString> UserFormBloc::parentProfileUserId(const UserFormState& state) {
    if (!isClientKind(state.userType))
        return usableUserFormId(state.parentUserId);
    const QString master = state.selectedMaster.value_or(QString()).trimmed();
    if (state.userType == kMastersClient && !state.isEditMode) {
        // For a new masters client, choosing the session's own profile counts as having no parent
        // to ask, just like no choice.
        if (master.isEmpty() || master == state.sessionActorProfileId.value_or(QString()).trimmed())
            return std::nullopt;
        return master;
    }
    if (!master.isEmpty())
        return master;
    // Without a selected master, the parent stands in only if it is a master itself or an existing
    // user is being edited. Otherwise there is no parent until a master is chosen.
    if (roleKind(state.parentRole) == UserRoleKind::master || state.isEditMode)
        return usableUserFormId(state.parentUserId);
    return std::nullopt;
}

QCoro::Task<> UserFormBloc::loadParentConstraints(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    const std::optional<QString> parentId = parentProfileUserId(state);
    // Every load, even one that asks nothing, makes earlier answers stale.
    const quint64 load = ++m_parentLimitsLoad;
    if (!parentId) {
        emit(withoutParentConstraints(state));
        co_return;
    }
    if (!shouldLoadParentConstraints(state))
        co_return;
    emit(state.copyWith([](UserFormState& n) { n.isLoadingParentConstraints = true; }));
    Result<std::optional<UserDetailsParentConstraints>> limits =
        co_await call<std::optional<UserDetailsParentConstraints>>(m_services.getUserDetailsPersonalDetails, *parentId);
    if (!emit.isActive())
        co_return;
    // The answer for a parent that is no longer the form's, or of a load a later one replaced,
    // is dropped: the last load wins.
    if (load != m_parentLimitsLoad || parentProfileUserId(emit.state()) != parentId)
        co_return;
    // The state is read again because the form may have changed during the wait; building on the
    // earlier copy would undo those edits.
    const UserFormState now = emit.state();
    // A failure keeps the limits already held and leaves its text in the error field, where
    // ensureParentConstraintsLoaded picks it up.
    if (limits.isFailure()) {
        const QString text = failureText(limits.failure(), kSomethingWentWrong);
        emit(now.copyWith([&](UserFormState& n) {
            n.isLoadingParentConstraints = false;
            n.error = text;
        }));
    } else if (!limits.value()) {
        emit(withoutParentConstraints(now));
    } else {
        emit(withParentConstraints(now, *limits.value()));
    }
}

// Returns nothing when the caller may go on, or else the message to show. The outcome is read back
// from the state, since loadParentConstraints returns no result.
QCoro::Task<std::optional<QString>> UserFormBloc::ensureParentConstraintsLoaded(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    if (!shouldLoadParentConstraints(state))
        co_return std::nullopt;
    // A load already under way is not awaited or started twice; the caller is told to try again.
    if (state.isLoadingParentConstraints)
        co_return QStringLiteral("Loading parent limits. Please wait and try again.");
    if (hasLoadedParentConstraints(state))
        co_return std::nullopt;
    co_await loadParentConstraints(emit);
    if (!emit.isActive())
        co_return kSomethingWentWrong;
    const UserFormState now = emit.state();
    if (hasLoadedParentConstraints(now))
        co_return std::nullopt;
    const QString error = now.error.value_or(QString()).trimmed();
    co_return error.isEmpty() ? QStringLiteral("Could not load parent limits. Please try again.") : error;
}

QCoro::Task<> UserFormBloc::loadLeverageOptions(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // Returning here also skips the parent limits load at the end.
    if (state.isLoadingLeverageOptions || (!state.leverageOptions.isEmpty() && state.maxTradeSettingsLeverage))
        co_return;
    emit(state.copyWith([](UserFormState& n) { n.isLoadingLeverageOptions = true; }));
    int maximum = 0;
    for (int page = 1; page <= kUserFormTradePagesMax; ++page) {
        Result<QList<TradeSetting>> settings =
            co_await call<QList<TradeSetting>>(m_services.getTradeSettings, page, kUserFormTradePageSize, QString());
        if (!emit.isActive())
            co_return;
        const QList<TradeSetting> records = settings.valueOr({}); // a failed page counts as empty
        for (const TradeSetting& setting : records)
            maximum = std::max(maximum, leverageValueOf(setting.leverageMultiplier));
        // With 250 records the pages hold 100, 100 and 50, so three calls are made; exactly 200
        // records also take three, the last one empty. A failed page ends the loop too, keeping
        // the maximum found so far.
        if (records.size() < kUserFormTradePageSize)
            break;
    }
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isLoadingLeverageOptions = false;
            // If no usable leverage was read, the maximum already in the state stays.
            if (maximum >= 1)
                n.maxTradeSettingsLeverage = maximum;
        });
    });
    if (shouldLoadParentConstraints(emit.state()))
        co_await loadParentConstraints(emit);
}

// Masters clients get their list by server, other users by parent. The force flag matters only for
// the latter, where it reloads a list that is already filled.
QCoro::Task<> UserFormBloc::loadMasterOptions(UserFormEmitter emit, bool force) {
    const UserFormState state = emit.state();
    if (state.userType == kMastersClient) {
        const std::optional<qint64> serverId = masterListServerId(state);
        // Counted before the server check, so that clearing the list also makes a pending answer
        // stale. Both branches share this counter.
        const quint64 load = ++m_masterListLoad;
        if (!serverId) {
            emit(state.copyWith([](UserFormState& n) { setMasterOptions(n, {}, false); }));
            co_return;
        }
        Result<QList<User>> users = co_await call<QList<User>>(m_services.getUsersByServerId, *serverId);
        if (!emit.isActive())
            co_return;
        // A list for another server, or one a later load replaced, is dropped.
        if (load != m_masterListLoad || masterListServerId(emit.state()) != serverId)
            co_return;
        QList<User> masters;
        const QString ownId = emit.state().sessionActorProfileId.value_or(QString()).trimmed();
        // A failed request counts as an empty list here, which clears the options and the
        // selection.
        for (const User& user : users.valueOr({})) {
            const QString type = user.type.toLower();
            const bool own = !ownId.isEmpty() && (user.id == ownId || user.authId == ownId);
            // The type must be tested for both words, since one such as "mastersclient" contains
            // "master" as well. The session's own account is left out, whether it matches by id or
            // by authId.
            if (type.contains(u"master") && !type.contains(u"client") && !own)
                masters.append(user);
        }
        emit.update([&](const UserFormState& s) {
            return s.copyWith([&](UserFormState& n) { setMasterOptions(n, masters, false); });
        });
        co_return;
    }
    if (!force && !state.masterOptions.isEmpty())
        co_return;
    const std::optional<QString> parentId = usableUserFormId(state.parentUserId);
    if (!parentId)
        co_return;
    const quint64 load = ++m_masterListLoad;
    Result<QList<User>> users = co_await call<QList<User>>(m_services.getNestedUsers, *parentId, true);
    // Unlike the list by server, a failure here leaves the present options untouched.
    if (!emit.isActive() || users.isFailure())
        co_return;
    if (load != m_masterListLoad || usableUserFormId(emit.state().parentUserId) != parentId)
        co_return;
    QList<User> masters;
    for (const User& user : users.value()) {
        if (user.type.toLower().contains(u"master"))
            masters.append(user);
    }
    // The selection is kept even if the nested users do not include it.
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) { setMasterOptions(n, masters, true); });
    });
}

QCoro::Task<> UserFormBloc::loadFormData(UserFormEmitter emit) {
    if (emit.state().leverageOptions.isEmpty() || !emit.state().maxTradeSettingsLeverage) {
        co_await loadLeverageOptions(emit);
        if (!emit.isActive())
            co_return;
    }
    // Filled exchange groups mark this part as done, so a repeated call ends here without asking
    // for masters.
    if (!emit.state().exchangeGroupOptions.isEmpty())
        co_return;
    emit.update([](const UserFormState& s) {
        return s.copyWith([](UserFormState& n) {
            n.exchangeGroupOptions = {QStringLiteral("NSE_X"), QStringLiteral("NSE_2X"), QStringLiteral("NSE_3X"),
                                      QStringLiteral("NSE_4X"), QStringLiteral("NSE_5X")};
        });
    });
    if (shouldLoadMasterOptionsNow(emit.state()))
        co_await loadMasterOptions(emit, false);
}

// The role is taken by value so that the coroutine holds its own copy while suspended.
QCoro::Task<> UserFormBloc::loadTriggerDefinitions(UserFormEmitter emit, QString role) {
    emit.update([](const UserFormState& s) {
        return s.copyWith([](UserFormState& n) { n.isLoadingTriggerDefinitions = true; });
    });
    Result<QList<TriggerSettingDefinition>> definitions =
        co_await call<QList<TriggerSettingDefinition>>(m_services.getAdminTriggerSettingDefinitions, role);
    if (!emit.isActive())
        co_return;
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isLoadingTriggerDefinitions = false;
            if (definitions.isFailure()) {
                n.error = failureText(definitions.failure(), kSomethingWentWrong);
                return;
            }
            n.allAdminTriggerDefinitions = definitions.value();
            n.adminTriggerDefinitions = definitions.value();
            for (const TriggerSettingDefinition& definition : definitions.value()) {
                // Defaults go only to keys without a value, so switches already set on the form
                // survive a reload.
                if (!n.triggerSettings.contains(definition.key))
                    n.triggerSettings.insert(definition.key, definition.defaultValue);
            }
        });
    });
}

QCoro::Task<> UserFormBloc::loadRentalQuota(UserFormEmitter emit) {
    // The form is shown to an administrator creating a main master; everyone else has none.
    emit.update([](const UserFormState& s) {
        return s.copyWith([](UserFormState& n) {
            n.rentalQuota.loading = false;
            n.rentalQuota.loaded = true;
            // The quota shows only if all three conditions hold: an administrator creating a new
            // kMaster user sees it, but editing that same user hides it.
            n.rentalQuota.hidden =
                !(n.userType == kMaster && !n.isEditMode && UserRoles::isAdminOrSuperAdminKind(roleKind(n.parentRole)));
        });
    });
    co_return;
}

} // namespace brakenvale
