// The trade settings' readers: an exchange's or a symbol's trade setting with its number texts
// and change stamps, the groups of an exchange and their symbols, the reply of a bulk update and
// the equity body that restates what the server stored, over structured JSON built from the fuzz
// bytes or over a reply's text.
#include "features/trade_settings/data/group_model.h"
#include "features/trade_settings/data/trade_setting_model.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;
using namespace brakenvale::trade_settings;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records id exchange_id exchange_name exchange symbol_id symbol_name "
                 "symbol_title margin_type margin_pct margin_amt cf_margin_pct cf_margin_amt intraday_margin_pct "
                 "intraday_margin_amt cf_executed_at brokerage_type brokerage_lot brokerage_turnover "
                 "intra_day_brokerage_turnover cf_brokerage_turnover interest_pct_per_annum interest_start_day "
                 "leverage trade_seconds lot_size updated_at updated_on updated_by first_name last_name username "
                 "group_name group_count groups count is_default is_hidden quantity_max lot_max break_quantity "
                 "break_up_lot updated_count updated_exchange_ids updated_symbol_ids market_kind");
    const QJsonObject root = fuzzObjectOrText(data, kKeys);
    const QString name = data.remaining_bytes() > 0 ? fuzzInterestingText(data) : QStringLiteral("NSE");
    const qint64 count = fuzzIntegralOr<qint64>(data, 3);

    const TradeSettingsBulkUpdateResult bulk = TradeSettingsBulkUpdateResponseModel::parse(QJsonValue(root));
    BV_FUZZ_CHECK(bulk.updatedCount >= 0);
    for (const QJsonObject& record : fuzzRecordObjects(root)) {
        TradeSetting setting = TradeSettingModel::fromJson(record);
        EquityExchangeTradeSettingsPayload::keepStoredValues(record, setting);
        (void)EquityExchangeTradeSettingsPayload::build(setting, {});
        if (const std::optional<Group> group = GroupModel::fromOverviewExchangeItem(record))
            (void)GroupModel::toJson(*group);
        if (const std::optional<Group> group = GroupModel::fromExchangeGroupApi(record, name, name))
            (void)GroupModel::toJson(*group);
        (void)GroupSymbolModel::fromApiMap(record, name, name);
        for (auto it = record.begin(); it != record.end(); ++it) {
            (void)TradeSettingModel::numberText(it.value());
            (void)TradeSettingModel::looseInteger(it.value());
            (void)TradeSettingModel::updatedOnText(it.value());
            (void)TradeSettingModel::updatedByText(it.value());
            (void)GroupModel::userName(it.value());
            (void)GroupModel::timeText(it.value());
            (void)GroupSymbolModel::wholeNumber(it.value());
        }
    }
    (void)GroupModel::paddedCount(count);
}
