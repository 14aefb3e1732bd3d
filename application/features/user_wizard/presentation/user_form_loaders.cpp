/*
 * Reads parent limits, leverage, master lists, trigger definitions and rental quotas into the form
 * state, and writes an administrator's rental quota back. After waiting for a service, a loader
 * first checks that the emitter is still active and then builds on the state as it is by then, not
 * on the one it started from. Parent limits and master lists also number their loads, so that an
 * answer overtaken by a later load is dropped. Leverage comes before the parent limits, and
 * loadFormData runs it before the master options.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "core/network/acting_form.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_trigger_rules.h"

#include <QSet>

#include <algorithm>

namespace brakenvale {

using namespace user_form;

QCoro::Task<> UserFormBloc::loadParentConstraints(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    const QSet<QString> ids = sessionIdentifiers();
    const std::optional<QString> parentId = parentProfileUserId(state);
    // Every load, even one that asks nothing, makes earlier answers stale.
    const quint64 load = ++m_parentLimitsLoad;
    if (!parentId) {
        // Without a parent there are no limits to read, nor a failed read of them to tell.
        emit(UserFormParentRules::withoutParentConstraints(state).copyWith(
            [](UserFormState& n) { n.setLoadProblem(UserFormLoad::parentLimits, std::nullopt); }));
        co_return;
    }
    if (!shouldLoadParentConstraints(state))
        co_return;
    // The tag is taken before the wait and compared after it. The load number alone would miss a
    // form that changed its parent without starting another load.
    const QString tag = UserFormParentRules::parentConstraintsLoadTag(state, ids);
    emit(state.copyWith([](UserFormState& n) { n.isLoadingParentConstraints = true; }));
    Result<std::optional<UserDetailsParentConstraints>> limits =
        co_await call<std::optional<UserDetailsParentConstraints>>(m_services.getUserDetailsPersonalDetails, *parentId);
    if (!emit.isActive())
        co_return;
    // The answer for a parent that is no longer the form's, or of a load a later one replaced,
    // is dropped: the last load wins.
    if (load != m_parentLimitsLoad)
        co_return; // the later load ends the loading itself
    if (UserFormParentRules::parentConstraintsLoadTag(emit.state(), ids) != tag) {
        // This is still the newest load, so no other one will end the loading: the flag has to be
        // cleared here although the answer is thrown away.
        emit.update([](const UserFormState& s) {
            return s.copyWith([](UserFormState& n) { n.isLoadingParentConstraints = false; });
        });
        co_return;
    }
    const UserFormState now = emit.state();
    if (limits.isFailure()) {
        const QString text = failureText(limits.failure(), kSomethingWentWrong);
        // Limits read earlier stay in the form after a failure; only the flag and the problem text
        // change.
        emit(now.copyWith([&](UserFormState& n) {
            n.isLoadingParentConstraints = false;
            n.setLoadProblem(UserFormLoad::parentLimits, text);
        }));
        co_return;
    }
    // A successful read may still hold no limits, and the form is then treated like one without a
    // parent's constraints.
    const UserFormState read = limits.value() ? UserFormParentRules::withParentConstraints(now, *limits.value())
                                              : UserFormParentRules::withoutParentConstraints(now);
    emit(read.copyWith([](UserFormState& n) { n.setLoadProblem(UserFormLoad::parentLimits, std::nullopt); }));
}

// Returns nullopt when the caller may go on, otherwise the text to show. The saves call it before
// they validate or send. A load already under way is not waited for: the user is asked to try
// again.
QCoro::Task<std::optional<QString>> UserFormBloc::ensureParentConstraintsLoaded(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    if (!shouldLoadParentConstraints(state))
        co_return std::nullopt;
    if (state.isLoadingParentConstraints)
        co_return QStringLiteral("Loading parent limits. Please wait and try again.");
    if (UserFormParentRules::hasLoadedParentConstraints(state))
        co_return std::nullopt;
    co_await loadParentConstraints(emit);
    if (!emit.isActive())
        co_return QString(kSomethingWentWrong);
    // loadParentConstraints returns nothing, so its outcome has to be read from the state it left
    // behind.
    const UserFormState now = emit.state();
    if (UserFormParentRules::hasLoadedParentConstraints(now))
        co_return std::nullopt;
    // A load that was dropped leaves no problem text of its own, hence the general sentence as a
    // fallback.
    const QString error = now.loadProblem(UserFormLoad::parentLimits).value_or(QString()).trimmed();
    co_return error.isEmpty() ? QStringLiteral("Could not load parent limits. Please try again.") : error;
}

// Collects the trade settings page by page and derives the highest leverage from them. A call
// returns at once while another runs, or when both the options and the maximum are already there;
// if either is lacking, it reads from page 1 again.
QCoro::Task<> UserFormBloc::loadLeverageOptions(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    if (state.isLoadingLeverageOptions || (!state.leverageOptions.isEmpty() && state.maxTradeSettingsLeverage))
        co_return;
    emit(state.copyWith([](UserFormState& n) { n.isLoadingLeverageOptions = true; }));
    const int pageSize = UserFormParentRules::leverageMaximumPageSize;
    // A configured ceiling of 0 or less becomes 1.
    const int ceiling = std::max(1, m_services.leveragePageCeiling);
    QList<TradeSetting> records;
    QSet<QString> seen;
    std::optional<QString> problem;
    bool failed = false;
    for (int page = 1;; ++page) {
        const QString search;
        Result<QList<TradeSetting>> settings =
            co_await call<QList<TradeSetting>>(m_services.getTradeSettings, page, pageSize, search);
        if (!emit.isActive())
            co_return;
        if (settings.isFailure()) {
            failed = true;
            problem = UserFormParentRules::leverageReadFailedText(failureText(settings.failure(), kSomethingWentWrong));
            break;
        }
        const QList<TradeSetting>& onPage = settings.value();
        qsizetype added = 0;
        for (const TradeSetting& record : onPage) {
            // A record without an id is known by its exchange and symbol: exchange 2 without a
            // symbol gets the key "2/0". A record that turns up again on a later page is skipped
            // and does not raise the count of added ones.
            const QString key = record.id.isEmpty() ? QString::number(record.exchangeId) + u'/' +
                                                          QString::number(record.symbolId.value_or(0))
                                                    : record.id;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            records.append(record);
            ++added;
        }
        // Both the page's size and its count of new records are passed, because a full page of
        // repeats looks like progress by size alone.
        const auto next = UserFormParentRules::leverageReadAfterPage(page, onPage.size(), added, ceiling);
        // A read cut short sets a problem text but not the failed flag, so its records still count
        // towards the maximum below.
        if (next == UserFormParentRules::LeverageRead::cutShort)
            problem = UserFormParentRules::leverageReadCutShortText(records.size());
        if (next != UserFormParentRules::LeverageRead::nextPage)
            break;
    }
    // A failed read leaves the highest leverage as it was (a later load reads again); one cut short
    // keeps what its pages held.
    const qint64 maximum = failed ? 0 : UserFormParentRules::maxLeverageOf(records);
    emit.update([&](const UserFormState& s) {
        // The inner copy is made first, so withLeverageOptions already sees the new maximum when
        // it works out the options.
        return UserFormParentRules::withLeverageOptions(s.copyWith([&](UserFormState& n) {
            n.isLoadingLeverageOptions = false;
            n.setLoadProblem(UserFormLoad::leverage, problem);
            if (maximum >= 1)
                n.maxTradeSettingsLeverage = int(maximum);
        }));
    });
    // The parent limits are read last, and also after a failed or shortened leverage read.
    if (shouldLoadParentConstraints(emit.state()))
        co_await loadParentConstraints(emit);
}

// A Master's Client gets its list from the users of its server, other kinds from the users nested
// under their parent. The force flag matters only for the second way: the first reads the server's
// users again on each call.
QCoro::Task<> UserFormBloc::loadMasterOptions(UserFormEmitter emit, bool force) {
    const UserFormState state = emit.state();
    const quint64 load = ++m_masterListLoad;
    const QString tag = UserFormParentRules::masterOptionsLoadTag(state);
    // Checked after each wait against the live state: the answer is stale when a later load has
    // begun, or when the form no longer has the tag it was asked for.
    const auto stale = [&] {
        return load != m_masterListLoad || UserFormParentRules::masterOptionsLoadTag(emit.state()) != tag;
    };
    if (state.userType == kMastersClient) {
        const std::optional<qint64> serverId = UserFormParentRules::resolvedMasterListServerId(state);
        if (!serverId) {
            // Without a server there is nobody to ask, so the options are rebuilt from an empty
            // list.
            emit(UserFormParentRules::masterOptionsFromUsers(state, {}, false));
            co_return;
        }
        Result<QList<User>> users = co_await call<QList<User>>(m_services.getUsersByServerId, *serverId);
        if (!emit.isActive() || stale())
            co_return;
        QList<User> masters;
        // A failed read counts as an empty list here, whereas the nested read further down leaves
        // the options alone when it fails.
        for (const User& user : users.valueOr({})) {
            const QString type = user.type.toLower();
            // A type such as "Masters Client" contains both words; the second test keeps it out of
            // the list of masters.
            if (type.contains(u"master") && !type.contains(u"client"))
                masters.append(user);
        }
        const QSet<QString> ids = sessionIdentifiers();
        emit.update([&](const UserFormState& s) {
            return UserFormParentRules::excludeLoggedInMasterFromMasterOptions(
                UserFormParentRules::masterOptionsFromUsers(s, masters, false), masters, ids,
                m_services.isSignedInUser);
        });
        co_return;
    }
    if (!force && !state.masterOptions.isEmpty())
        co_return;
    const QString parentId = state.parentUserId.value_or(QString()).trimmed();
    // The parent id "0" counts as no parent, just like a blank one.
    if (parentId.isEmpty() || parentId == u"0")
        co_return;
    Result<QList<User>> users = co_await call<QList<User>>(m_services.getNestedUsers, parentId, true);
    if (!emit.isActive() || users.isFailure() || stale())
        co_return;
    QList<User> masters;
    for (const User& user : users.value()) {
        if (user.type.toLower().contains(u"master"))
            masters.append(user);
    }
    emit.update([&](const UserFormState& s) { return UserFormParentRules::masterOptionsFromUsers(s, masters, true); });
}

QCoro::Task<> UserFormBloc::loadFormData(UserFormEmitter emit) {
    if (emit.state().leverageOptions.isEmpty() || !emit.state().maxTradeSettingsLeverage) {
        co_await loadLeverageOptions(emit);
        if (!emit.isActive())
            co_return;
    }
    // Filled group options mark the form data as loaded: a further call stops here and does not
    // ask for the master options again.
    if (!emit.state().exchangeGroupOptions.isEmpty())
        co_return;
    emit.update([](const UserFormState& s) {
        return s.copyWith(
            [](UserFormState& n) { n.exchangeGroupOptions = UserFormParentRules::defaultExchangeGroupOptions(); });
    });
    if (UserFormParentRules::shouldLoadMasterOptionsNow(emit.state()))
        co_await loadMasterOptions(emit, false);
}

// Reads the definitions for the given role and rebuilds the trigger settings from them. After a
// failure the earlier definitions and settings stay, with the problem text beside them.
QCoro::Task<> UserFormBloc::loadTriggerDefinitions(UserFormEmitter emit, QString role) {
    emit.update([](const UserFormState& s) {
        return s.copyWith([](UserFormState& n) { n.isLoadingTriggerDefinitions = true; });
    });
    Result<QList<TriggerSettingDefinition>> definitions =
        co_await call<QList<TriggerSettingDefinition>>(m_services.getAdminTriggerSettingDefinitions, role);
    if (!emit.isActive())
        co_return;
    emit.update([&](const UserFormState& s) {
        if (definitions.isFailure()) {
            const QString text = failureText(definitions.failure(), kSomethingWentWrong);
            return s.copyWith([&](UserFormState& n) {
                n.isLoadingTriggerDefinitions = false;
                n.setLoadProblem(UserFormLoad::triggerDefinitions, text);
            });
        }
        const QList<TriggerSettingDefinition> sorted = UserFormTriggerRules::sortedDefinitions(definitions.value());
        UserFormState next = s.copyWith([&](UserFormState& n) {
            n.isLoadingTriggerDefinitions = false;
            n.setLoadProblem(UserFormLoad::triggerDefinitions, std::nullopt);
            n.allAdminTriggerDefinitions = sorted;
            n.adminTriggerDefinitions = sorted;
            // The order matters: the settings are first rebuilt from the definitions, with the
            // current settings as input, and only then narrowed by what the parent allows. The
            // other way round, the rebuild would work on settings already restricted.
            n.triggerSettings = UserFormTriggerRules::triggerSettingsFromDefinitions(sorted, n.triggerSettings, n);
            if (UserFormTriggerRules::shouldApplyParentTriggerRestrictions(n, n.parentTriggerSettingsByKey))
                n.triggerSettings = UserFormTriggerRules::applyParentTriggerRestrictions(
                    n.triggerSettings, n.parentTriggerSettingsByKey, sorted, n);
        });
        // Comes last, because it has to see the settings after both changes above.
        return UserFormTriggerRules::syncCutOffAutoSquareOff(next);
    });
}

// Reads up to two quotas one after the other, the user's own in slot 0 and the parent's in slot 1.
// A nullopt result means the emitter went inactive, not that a read failed.
QCoro::Task<std::optional<RentalQuotaForm>> UserFormBloc::readRentalQuotaForm(UserFormEmitter emit, UserFormState state,
                                                                              std::optional<QString> editedParentRole) {
    const RentalQuotaReads reads = UserFormRentalRules::readsFor(state, editedParentRole);
    std::optional<RentalQuota> quotas[2];
    const std::optional<QString> ids[2] = {reads.ownQuotaId, reads.parentQuotaId};
    for (int i = 0; i < 2; ++i) {
        if (!ids[i])
            continue;
        Result<RentalQuota> read = co_await call<RentalQuota>(m_services.getRentalQuota, *ids[i]);
        if (!emit.isActive())
            co_return std::nullopt;
        // A failed read only leaves its slot empty; formFor decides what the form looks like with
        // what is there.
        if (read.isOk())
            quotas[i] = read.value();
    }
    co_return UserFormRentalRules::formFor(state, editedParentRole, quotas[0], quotas[1]);
}

QCoro::Task<> UserFormBloc::loadRentalQuota(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    const std::optional<QString> noEditedParent;
    const std::optional<RentalQuotaForm> form = co_await readRentalQuotaForm(emit, state, noEditedParent);
    if (!form || !emit.isActive())
        co_return;
    // The form was worked out from the state before the reads, so only its rental part is put into
    // the current state.
    emit.update([&](const UserFormState& s) { return s.copyWith([&](UserFormState& n) { n.rentalQuota = *form; }); });
}

// Returns nullopt when the quota was written or there was none to write, otherwise the text of the
// refusal.
QCoro::Task<std::optional<QString>> UserFormBloc::saveAdminRentalQuota(UserFormEmitter emit) {
    const UserFormState state = emit.state();
    if (state.rentalQuota.mode != RentalQuotaMode::adminMainMaster)
        co_return std::nullopt;
    const std::optional<QString> profileId = UserFormRentalRules::rentalProfileId(state.userData);
    if (!profileId)
        co_return QString(kDraftNotReady);
    // The request is built from the state at the time of writing. In an edit this write can be
    // held for several steps, so a check made when the step was left cannot stand in for it.
    const RentalQuotaRules::AdminUpdate update = RentalQuotaRules::adminUpdateRequest(state.rentalQuota);
    if (!update.request)
        co_return update.error.value_or(kSomethingWentWrong);
    auto writing = ActingForm::sendFrom(
        emit.form(), [&] { return call<Unit>(m_services.updateRentalQuota, *profileId, *update.request); });
    Result<Unit> written = co_await writing;
    if (!emit.isActive())
        co_return QString(kSomethingWentWrong);
    if (written.isFailure())
        co_return failureText(written.failure(), kSomethingWentWrong);
    // The form shows what the server now holds; a failed read keeps the form as it was typed.
    Result<RentalQuota> fresh = co_await call<RentalQuota>(m_services.getRentalQuota, *profileId);
    // The write has already succeeded, so an inactive emitter is no refusal at this point, unlike
    // the same test right after the write.
    if (!emit.isActive())
        co_return std::nullopt;
    if (fresh.isOk()) {
        emit.update([&](const UserFormState& s) {
            return s.copyWith([&](UserFormState& n) {
                // The section write that follows the seats is still to come and clears the flag
                // itself, so the form has to keep showing a save in progress.
                n.isSavingSection = true;
                n.rentalQuota = RentalQuotaRules::admin(fresh.value(), s.rentalQuota.parentRole);
            });
        });
    }
    co_return std::nullopt;
}

} // namespace brakenvale
