/*
 * Gathers a user's brokerage rows from up to three reads made one after the other, and saves
 * edited rows as one section of the user's details. The rows shown are cut down to the exchanges
 * the user is allowed, while the entries as read travel beside them, because the save starts from
 * both lists.
 */
#include "features/user_details/data/user_brokerage_setting_repository_impl.h"

#include "core/utils/user_roles.h"
#include "features/trade_settings/domain/trade_settings_exchange_list.h"
#include "features/users/domain/user_details_repository.h"

namespace brakenvale {

// Each read starts only after the one before it has succeeded, and the first failure is the
// result. Without a user the result still succeeds, carrying the trade settings but no rows.
QCoro::Task<Result<UserBrokerageSettingsResult>>
UserBrokerageSettingRepositoryImpl::getUserBrokerageSettings(QString userId, bool forceRefresh) {
    auto readingDetails = m_details->getUserDetailsForEdit(userId, forceRefresh);
    const Result<std::optional<UserDetailsForEdit>> details = co_await readingDetails;
    if (details.isFailure())
        co_return details.failure();
    auto readingSettings = trade_settings::TradeSettingsExchangeList::fetchAllTradeSettings(m_tradeSettings);
    const Result<QList<trade_settings::TradeSetting>> settings = co_await readingSettings;
    if (settings.isFailure())
        co_return settings.failure();

    UserBrokerageSettingsResult result;
    result.tradeSettings = settings.value();
    const std::optional<UserDetailsForEdit>& user = details.value();
    const std::optional<qint64> parentId = user ? user->details.parentUserId : std::nullopt;
    // A missing parent id, or one below 1, skips the third read and leaves the parent's settings
    // as constructed; an id of 0 therefore asks for nothing.
    if (parentId && *parentId >= 1) {
        auto readingParent = m_details->getParentConstraints(QString::number(*parentId), false);
        const Result<std::optional<UserDetailsParentConstraints>> parent = co_await readingParent;
        if (parent.isFailure())
            co_return parent.failure();
        if (parent.value())
            result.parentBrokerageSettingsByExchangeId = parent.value()->brokerageSettings;
    }
    if (user) {
        // Kept unfiltered, unlike settings below: updateBrokerageSettings takes these entries back
        // as params.apiEntries.
        result.apiEntries = user->details.sections.brokerageSettings;
        const QList<UserDetailsBrokerageSettingEntry> shown = UserDetailsAllowedExchangeFilter::filter(
            result.apiEntries, [](const UserDetailsBrokerageSettingEntry& e) { return e.exchangeId; },
            user->details.sections.exchangeAllow);
        result.settings = UserBrokerageSettingMapper::toDisplayRows(shown, result.tradeSettings);
    }
    co_return result;
}

QCoro::Task<Result<UserBrokerageUpdateOutcome>>
UserBrokerageSettingRepositoryImpl::updateBrokerageSettings(UpdateBrokerageSettingsParams params) {
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(params.userType);
    const bool isClient = kind == u"Client" || kind == u"Master's Client";
    // An unrecognised user type leaves kind empty, which equals none of the three names, so it is
    // refused here before anything is sent.
    if (!isClient && kind != u"Master")
        co_return ServerFailure(
            QStringLiteral("Exception: Brokerage update is only supported for Master and Client users."));
    // isClient steers both this step and the request built from it, so the two must keep using the
    // same flag.
    const QList<UserDetailsBrokerageSettingEntry> entries = UserBrokerageSettingMapper::applyRowUpdates(
        params.settings, params.apiEntries, isClient, params.rowIds, params.viewMode);
    const QJsonObject payload = isClient ? UserBrokerageSettingMapper::toClientRequest(entries)
                                         : UserBrokerageSettingMapper::toMasterRequest(entries);
    auto saving = m_details->updateBrokerageSection(params.userId, payload);
    co_return co_await saving;
}

} // namespace brakenvale
