// A user's details readers: the details reply with its sections, the section keys, the parent's
// brokerage floors, the rental quota and the exchange-wise position limits, over any JSON body or
// a reply's text.
#include "features/user_details/data/user_exchange_position_limit_records.h"
#include "features/users/domain/user_details.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message sections section_keys sections_keys applicable_sections auth_id is_active "
                 "parent_role parent_user_id profile_user_id role server_id server_name username personal_details "
                 "profit_loss_sharing exchange_allow groups exchange exchange_id symbol symbols brokerage_settings "
                 "trade_settings spread_settings high_low_trade_limit client_broker_fees exchange_position_limits "
                 "group_symbols symbol_settings trigger_settings enabled master_quota client_quota used_master_quota "
                 "used_client_quota min max value exchange_name max_lots records");
    const QJsonValue body = fuzzBody(data, kKeys);

    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        const UserDetailsDataModel details = UserDetailsDataModel::fromMap(object);
        BV_FUZZ_CHECK(UserDetailsDataModel::fromMap(object) == details);
        (void)details.resolveSectionKeys(object);
        const UserDetailsSectionsModel sections = UserDetailsSectionsModel::fromMap(object);
        (void)sections.presentSectionKeys();
        (void)sections.triggerSetting(QStringLiteral("auto_square_off"));
        (void)parseBrokerageSettingConstraints(object);
        (void)RentalQuota::fromMap(object);
        for (const UserExchangeWisePositionLimit& limit : UserExchangeWisePositionLimitModel::listFromApiRoot(object))
            BV_FUZZ_CHECK(limit.exchangeId > 0);
        (void)UserExchangeWisePositionLimit::displayLimitValue(
            UserExchangeWisePositionLimitModel::fromApiRecord(object).maxLots);
    }
}
