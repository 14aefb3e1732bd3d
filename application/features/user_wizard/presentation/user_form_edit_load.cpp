/*
 * Loads the stored details of the user being edited and lays them over the wizard's state. The
 * changes gather in one local copy, which passes through the personal, sharing and parent helpers,
 * then the parent's limits, the trading sections, the leverage choices and the rental quota before
 * it is emitted. Loads that run in between write to the emitter's state, so their results must be
 * taken over into the copy or the last emit would undo them. The emitter may go inactive during a
 * wait, so it is checked before the state is touched again.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/user_form_parent_rules.h"

namespace brakenvale {

using namespace user_form;

namespace {

// A number as the wizard's fields hold it: whole numbers without a decimal point.
QString editNumberText(double value) {
    // 5.0 gives "5" and 2.5 gives "2.5". Below 1e15 a double holds whole numbers exactly and fits
    // a qint64; beyond that, and for infinity or NaN, the text is made from the double with 15
    // digits.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// A stored value replaces the field only when it is usable; a blank text or a number outside its
// range leaves what the state already holds.
void applyEditPersonalDetails(UserFormState& n, const UserDetailsPersonalDetails& p) {
    // The name as the user was given it: an edit shows and sends back what is stored.
    if (p.name && !p.name->trimmed().isEmpty())
        n.name = p.name->trimmed();
    if (p.username && !p.username->trimmed().isEmpty())
        n.username = p.username->trimmed().toUpper();
    if (p.mobileNo && !p.mobileNo->trimmed().isEmpty())
        n.mobile = p.mobileNo->trimmed();
    if (p.credit > 0)
        n.credit = editNumberText(p.credit);
    if (p.cutoffPct && *p.cutoffPct > 0)
        n.cutOff = editNumberText(*p.cutoffPct);
    // The two leverages are held differently: 10 becomes "1:10" here, but plain "10" for equity
    // below.
    if (p.leverage >= 1)
        n.leverage = QStringLiteral("1:%1").arg(p.leverage);
    if (p.creditLimitPerClient > 0)
        n.creditLimit = editNumberText(p.creditLimitPerClient);
    if (p.equityCreditLimitPerClient && *p.equityCreditLimitPerClient > 0)
        n.equityCreditLimit = editNumberText(*p.equityCreditLimitPerClient);
    // Only presence is tested, so a stored equity credit of 0 is shown, while a credit of 0 is
    // passed over.
    if (p.equityCredit)
        n.equityCredit = editNumberText(*p.equityCredit);
    if (p.equityLeverage && *p.equityLeverage >= 1)
        n.equityLeverage = QString::number(*p.equityLeverage);
    if (p.maxLoginDevices >= 1)
        n.allowedDevice = QString::number(p.maxLoginDevices);
    if (p.masterId && *p.masterId >= 1)
        n.selectedMaster = QString::number(*p.masterId);
    if (p.serverId && *p.serverId >= 1)
        n.selectedServerId = QString::number(*p.serverId);
}

// A stored share above 0 wins; otherwise the current text stays, and a blank one becomes "0". With
// 0 stored, " 20 " gives "20".
QString editAppliedShare(double pct, const QString& current) {
    if (pct > 0)
        return editNumberText(pct);
    const QString trimmed = current.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

void applyEditProfitLossSharing(UserFormState& n, const UserDetailsProfitLossSharing& p) {
    n.plSharing = editAppliedShare(p.plSharePct, n.plSharing);
    n.brokerageSharing = editAppliedShare(p.brokerageSharePct, n.brokerageSharing);
    if (p.upperPlSharePct > 0)
        n.upperPlSharePct = p.upperPlSharePct;
    if (p.upperBrokerageSharePct > 0)
        n.upperBrokerageSharePct = p.upperBrokerageSharePct;
    if (p.parentUserId && *p.parentUserId >= 1)
        n.parentUserId = QString::number(*p.parentUserId);
}

// Role and parent id are used only as a pair; if either is missing, nothing changes.
void applyEditParentIdentity(UserFormState& n, const std::optional<QString>& role, std::optional<qint64> parentId) {
    if (!role || role->trimmed().isEmpty() || !parentId || *parentId < 1)
        return;
    const QString normalized = role->trimmed().toUpper().replace(u' ', u'_');
    const QString id = QString::number(*parentId);
    // A master takes over the parent's role and id outright. A client only gets a selected master
    // when it has none yet and the parent is itself a master.
    if (n.userType == kMaster) {
        n.parentRole = normalized;
        n.parentUserId = id;
    } else if (isClientKind(n.userType) && isBlank(n.selectedMaster) &&
               UserRoles::kindOf(normalized) == UserRoleKind::master) {
        n.selectedMaster = id;
    }
}

} // namespace

QCoro::Task<> UserFormBloc::loadEditUserDetails(UserFormEmitter emit) {
    const std::optional<QString> userId = editProfileUserId(emit.state());
    if (!userId)
        co_return;
    emit.update(
        [](const UserFormState& s) { return s.copyWith([](UserFormState& n) { n.isLoadingEditDetails = true; }); });
    Result<std::optional<UserDetailsForEdit>> loaded =
        co_await call<std::optional<UserDetailsForEdit>>(m_services.getUserDetailsForEdit, *userId, true);
    if (!emit.isActive())
        co_return;
    // A successful answer without details also ends the loading, but with no error text; any
    // earlier error is cleared.
    if (loaded.isFailure() || !loaded.value()) {
        const std::optional<QString> error =
            loaded.isFailure() ? std::optional<QString>(failureText(loaded.failure(), kSomethingWentWrong))
                               : std::nullopt;
        emit.update([&](const UserFormState& s) {
            return s.copyWith([&](UserFormState& n) {
                n.isLoadingEditDetails = false;
                n.error = error;
            });
        });
        co_return;
    }
    const UserDetailsForEdit details = *loaded.value();
    const UserDetailsSectionsModel& sections = details.details.sections;
    const QStringList& keys = details.sectionKeys;
    // Copied after the loading flag was set, so an emit of this copy midway still shows the
    // loading state.
    UserFormState copy = emit.state().copy();

    if (keys.contains(u"personal_details") && sections.personalDetails)
        applyEditPersonalDetails(copy, *sections.personalDetails);
    if (keys.contains(u"profit_loss_sharing") && sections.profitLossSharing)
        applyEditProfitLossSharing(copy, *sections.profitLossSharing);
    // Must follow the two calls above: a master id from the personal details then keeps its place,
    // and for a master this parent id replaces the one from the sharing section.
    applyEditParentIdentity(copy, details.details.parentRole, details.details.parentUserId);
    if (keys.contains(u"trigger_settings") && !sections.triggerSettings.isEmpty()) {
        // Merged key by key, so settings the details do not mention stay.
        for (const auto& [key, value] : sections.triggerSettings)
            copy.triggerSettings.insert(key, value);
    }
    const QString kind = UserEditSectionUtil::normalizeUserType(copy.userType);
    // Without section keys and for a kind that is neither master nor client, the present steps are
    // kept. Otherwise they are rebuilt, and the step index returns to 0 because the old one may
    // lie beyond the new list.
    if (!keys.isEmpty() || kind == kMaster || isClientKind(kind)) {
        copy.stepTitles = UserEditSectionUtil::stepTitlesForSections(kind, keys);
        copy.totalSteps = int(copy.stepTitles.size());
        copy.currentStep = 0;
    }
    copy.editSectionKeys = keys;

    if (keys.contains(u"personal_details") && (kind == kMaster || isClientKind(kind))) {
        co_await loadLeverageOptions(emit);
        if (!emit.isActive())
            co_return;
        // These were loaded into the emitter's state, not into the copy.
        copy.leverageOptions = emit.state().leverageOptions;
        copy.maxTradeSettingsLeverage = emit.state().maxTradeSettingsLeverage;
        copy.loadProblems = emit.state().loadProblems;
        if (UserFormParentRules::needsMasterSelector(copy, kind)) {
            // Published first, so the state already holds the loaded user while the master options
            // are fetched.
            emit(copy);
            co_await loadMasterOptions(emit, false);
            if (!emit.isActive())
                co_return;
            copy.masterOptions = emit.state().masterOptions;
            copy.masterLabelsById = emit.state().masterLabelsById;
        }
    }

    // The parent's limits bound an edit as they bound a creation. The holder's own parent-limit
    // load does not run in edit mode, so they are read here for the parent the details name;
    // when they cannot be read the edit goes on without them and shows nothing.
    if (const std::optional<QString> parentId =
            UserFormParentRules::editParentConstraintsId(copy, sessionIdentifiers())) {
        Result<std::optional<UserDetailsParentConstraints>> limits =
            co_await call<std::optional<UserDetailsParentConstraints>>(m_services.getUserDetailsPersonalDetails,
                                                                       *parentId);
        if (!emit.isActive())
            co_return;
        if (limits.isOk() && limits.value())
            copy = UserFormParentRules::withParentConstraints(copy, *limits.value());
    }

    // The local shared pointer keeps the handlers alive for the length of the call.
    std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;
    copy = handlers->applyEditSections(copy, details);

    // The user's leverage fitted to the choices the exchanges and the parent leave.
    copy = UserFormParentRules::withLeverageOptions(copy);

    // Read last, when the copy holds all the sections; without a result the quota form stays as it
    // was.
    const std::optional<RentalQuotaForm> rental = co_await readRentalQuotaForm(emit, copy, details.details.parentRole);
    if (!emit.isActive())
        co_return;
    if (rental)
        copy.rentalQuota = *rental;
    copy.isLoadingEditDetails = false;
    emit(copy);

    // The exchange list is asked for through an event of its own, and only when none is loaded
    // yet.
    if (emit.state().exchangeAllowItems.isEmpty())
        safeAdd(LoadExchangeAllowDataEvent{false});
    if (keys.contains(u"trigger_settings")) {
        const QString role = UserRoles::apiRoleFor(kind);
        // Runs after the final emit, since that emit would overwrite whatever the load puts into
        // the state.
        co_await loadTriggerDefinitions(emit, role);
    }
}

} // namespace brakenvale
