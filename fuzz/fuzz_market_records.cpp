// The market watch's readers: a market row, the price stream's ticks with their depth and
// times, the spot indices and notifications, the exchanges and their rules, over any JSON body
// or a reply's text.
#include "features/market_watch/data/market_item_json.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_json_text.h"
#include "features/market_watch/domain/market_watch_side_services.h"
#include "features/market_watch/domain/ws_tick_model.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message type event symbol symbol_name token exchange ltp bid ask open high low close "
                 "volume change change_percent timestamp ts time depth buy sell price quantity orders lot_size "
                 "tick_size expiry status id title body created_at read is_read index value name market_kind kind "
                 "sequence records items");
    const QDateTime now = fuzzNow();
    const QJsonValue body = fuzzBody(data, kKeys);

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)marketJsonText(value);
        (void)tickValueText(value);
        bool unreadable = false;
        (void)readTickTimestamp(value, &unreadable);
        (void)readMarketKind(value);
        (void)spotIndexEntriesFromBody(value);
        (void)marketWatchNotificationsPageFromBody(value, now);
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)market_item_json::fromJson(object);
        (void)DepthEntry::fromJson(object);
        (void)WsTickData::fromJson(object);
        (void)isTickWebSocketMessage(object);
        const std::optional<WsTickModel> tick = WsTickModel::fromJson(object);
        BV_FUZZ_CHECK(WsTickModel::fromJson(object).has_value() == tick.has_value());
        (void)SpotIndexEntry::fromJson(object);
        (void)MarketWatchNotification::fromJson(object, now);
        (void)ExchangeModel::fromJson(object);
    }
}
