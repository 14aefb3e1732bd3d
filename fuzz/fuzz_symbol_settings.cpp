// The symbol settings' readers: pages of an administrator's symbols and of rollover mappings, an
// administrator's symbol record and the ban, split and edit rows and bodies made of it, rollover
// mappings, date settings and the Indian market session, over structured JSON built from the fuzz
// bytes or over a reply's text.
#include "features/symbol_settings/data/symbol_settings_replies.h"
#include "features/symbol_settings/domain/date_setting.h"
#include "features/symbol_settings/domain/indian_market_session.h"
#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "fuzz/fuzz_support.h"

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;
using namespace brakenvale::symbol_settings;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message records id symbol_id symbolId symbol symbol_title title exchange_id "
                 "exchange_name lot_size lotSize tick_size auto_tick_size allow_trade status is_banned ban_by "
                 "close_date cut_date cut_time expiry_date launch_date spread_pct spread_is_active show_in_watchlist "
                 "updated_at updated_by updated_by_username from_symbol_id to_symbol_id from_symbol to_symbol "
                 "is_active effective_from effective_to notes current history has_access_token last_error margin_pct "
                 "cf_margin_amt first_name username totalRecordCount total_record_count hasNextPage");
    const QJsonObject root = fuzzObjectOrText(data, kKeys);
    // A reply's text leaves no bytes: it is read as a 200.
    const int status = fuzzStatus(data);
    for (const QJsonValue& body : {QJsonValue(root), root.value(QLatin1String("data"))}) {
        const Result<SymbolAdminPage> page = readAdminSymbolPageReply(body, status);
        if (page.isOk())
            BV_FUZZ_CHECK(page.value().symbols.size() <= page.value().pageRecordCount);
        else
            BV_FUZZ_CHECK(!page.failure().message().isEmpty());
        (void)readRolloverMappingsPageReply(body, status, 1, 50);
    }
    for (const QJsonObject& record : fuzzRecordObjects(root)) {
        const SymbolSetting setting = SymbolSettingReader::fromAdminApiRecord(record);
        (void)SymbolSettingReader::displaySymbol(setting);
        BV_FUZZ_CHECK(SymbolSettingReader::lotSizeInt(setting) >= 0);
        (void)SymbolSettingReader::tickSizeDouble(setting);
        const ScriptSetting ban = ScriptSetting::fromSymbolSettingForBan(setting);
        (void)ban.displayBanBy();
        (void)ban.toJson();
        (void)ScriptSetting::fromSymbolSetting(setting).toJson();
        // What an edit of the symbol sends back: a lot size the server can read.
        const QJsonValue lot = SymbolWriteBodies::symbolEdit(setting).value(QLatin1String("lot_size"));
        BV_FUZZ_CHECK(lot.isDouble() && std::isfinite(lot.toDouble()));
        (void)RolloverMapping::fromJson(record);
        (void)DateSetting::fromJson(record);
        (void)IndianMarketSessionCurrent::fromJson(record);
        (void)IndianMarketSessionHistoryItem::fromJson(record);
        (void)IndianMarketSessionStatus::fromJson(record);
        for (auto it = record.begin(); it != record.end(); ++it) {
            (void)SymbolSettingReader::displayDate(it.value());
            (void)SymbolSettingReader::displayCutTime(it.value());
            (void)SymbolSettingReader::userLabel(it.value());
            (void)SymbolSettingReader::wholeNumber(it.value());
            (void)SymbolSettingReader::refusalMessage(it.value());
            (void)SymbolSettingReader::updateTimeText(it.value().toString());
            (void)SymbolWriteBodies::apiDate(it.value().toString());
        }
    }
}
