// A user's details readers: the details reply with its sections, the section keys, the parent's
// brokerage floors, the rental quota, the exchange-wise position limits and intraday square-off,
// the script quantity rows with the user's values over them, and the administrator's symbols
// with their margins, over any JSON body or a reply's text.
#include "features/user_details/data/user_exchange_position_limit_records.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_exchange_symbols.h"
#include "features/users/domain/user_details.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    // The blank at the end of each joined literal keeps the last key of one line apart from the
    // first key of the next.
    static const QStringList kKeys =
        fuzzKeys("success data message sections section_keys sections_keys applicable_sections auth_id is_active "
                 "parent_role parent_user_id profile_user_id role server_id server_name username personal_details "
                 "profit_loss_sharing exchange_allow groups exchange exchange_id symbol symbols brokerage_settings "
                 "trade_settings spread_settings high_low_trade_limit client_broker_fees exchange_position_limits "
                 "group_symbols symbol_settings trigger_settings enabled master_quota client_quota used_master_quota "
                 "used_client_quota min max value exchange_name max_lots records group_id group_name symbol_id "
                 "quantity_max lot_max break_quantity break_up_lot type title symbol_title margin_type margin_pct "
                 "margin_amt cf_margin_pct cf_margin_amt");
    const QJsonValue body = fuzzBody(data, kKeys);
    const int status = fuzzStatus(data);
    // The ids are drawn as int8_t, so zero and negative ids are possible alongside positive ones.
    // The braces matter: they fix the draws from left to right, whereas the order of arguments in
    // a parenthesized call is not fixed, and the same input could then yield different ids.
    const GetUserQuantitySettingsParams params{QStringLiteral("5"), fuzzIntegralOr<int8_t>(data, 1),
                                               fuzzIntegralOr<int8_t>(data, 1), QStringLiteral("Default")};
    // The entry reuses the two ids of params, so the merge below is asked about the same exchange
    // and group that the rows were read for. Its last number is an independent draw.
    const UpdateUserQuantitySettingEntry entry{params.exchangeId, params.groupId, fuzzIntegralOr<int8_t>(data, 1)};

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)UserQuantitySettingsReaders::checkedRoot(status, value);
        (void)UserQuantitySettingsReaders::toInt(value);
        // A drawn status may well be an error, which could end a read before the body matters. The
        // fixed 200 puts every body through the readers as a successful reply too; if the drawn
        // status is already 200, the second pass repeats the first.
        for (const int given : {status, 200}) {
            const auto rowsRead = UserQuantitySettingsReaders::rowsFromReply(given, value, params);
            // Each of these checks allows a success or a failure with a message that is not blank.
            // The order of the two halves matters, as failure() is reached only when there is one.
            BV_FUZZ_CHECK(!rowsRead.isFailure() || !rowsRead.failure().message().trimmed().isEmpty());
            const auto stored = UserQuantitySettingsReaders::storedRecordsFromReply(given, value);
            BV_FUZZ_CHECK(!stored.isFailure() || !stored.failure().message().trimmed().isEmpty());
            const auto symbols = UserSettingsExchangeSymbolReaders::pageFromReply(given, value);
            BV_FUZZ_CHECK(!symbols.isFailure() || !symbols.failure().message().trimmed().isEmpty());
            // The count a page reports has to equal the symbols it holds: three symbols with a
            // count of four would fail.
            if (!symbols.isFailure())
                BV_FUZZ_CHECK(symbols.value().symbols.size() == symbols.value().recordCount);
        }
    }
    // constFirst() below needs a list that is not empty, so this relies on fuzzBodyObjects giving
    // at least one object.
    const QList<QJsonObject> objects = fuzzBodyObjects(body);
    // The rows come from the first object alone, while the patches and the updated records come
    // from all of them. Both calls below start from these same unpatched rows, as neither result
    // is kept.
    const QList<UserQuantitySetting> rows = UserQuantitySettingsReaders::rowsForGroup(objects.constFirst(), params);
    (void)UserQuantitySettingsReaders::applyPatches(rows, UserQuantitySettingsReaders::profilePatches(objects, params));
    (void)UserQuantitySettingsReaders::mergeUpdated(rows, objects, {entry});

    for (const QJsonObject& object : objects) {
        (void)UserQuantitySettingsReaders::rowsForGroup(object, params);
        // An object without usable records may give an empty list, which passes; each setting that
        // is returned needs a positive exchange id and a name.
        for (const UserIntradaySquareOff& setting : UserIntradaySquareOffModel::listFromApiRoot(object))
            BV_FUZZ_CHECK(setting.exchangeId > 0 && !setting.exchangeName.isEmpty());
        (void)UserIntradaySquareOffModel::fromApiRecord(object);
        (void)UserSettingsExchangeSymbolReaders::symbolFromRecord(object);
        const UserDetailsDataModel details = UserDetailsDataModel::fromMap(object);
        // Reading the same object twice must give equal models, which exposes a field left unset
        // or a result that depends on an earlier read.
        BV_FUZZ_CHECK(UserDetailsDataModel::fromMap(object) == details);
        (void)details.resolveSectionKeys(object);
        const UserDetailsSectionsModel sections = UserDetailsSectionsModel::fromMap(object);
        (void)sections.presentSectionKeys();
        (void)sections.triggerSetting(QStringLiteral("auto_square_off"));
        (void)parseBrokerageSettingConstraints(object);
        (void)RentalQuota::fromMap(object);
        // A limit with an exchange id of zero or below must not come out of the list reader.
        for (const UserExchangeWisePositionLimit& limit : UserExchangeWisePositionLimitModel::listFromApiRoot(object))
            BV_FUZZ_CHECK(limit.exchangeId > 0);
        (void)UserExchangeWisePositionLimit::displayLimitValue(
            UserExchangeWisePositionLimitModel::fromApiRecord(object).maxLots);
    }
}
