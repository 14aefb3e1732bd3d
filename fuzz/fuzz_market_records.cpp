// The market watch's readers: a market row, the price stream's ticks with their depth and
// times (and a depth panel's tick frames), the spot indices and notifications, the exchanges and their rules and pages,
// the watchlists and their symbol pages, the administrator's symbol pages and the catalogue's stored symbols, over any
// JSON body or a reply's text.
#include "core/ws_service/ws_frame.h"
#include "features/market_watch/data/add_symbol_catalog_cache.h"
#include "features/market_watch/data/add_symbol_catalog_reader.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/data/watchlist_replies.h"
#include "features/market_watch/domain/depth_frame_reader.h"
#include "features/market_watch/domain/exchange_page_reader.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_item_json.h"
#include "features/market_watch/domain/market_json_text.h"
#include "features/market_watch/domain/market_rows_page_reader.h"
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
                 "sequence records items seq order symbol_id symbol_title exchange_name segment image_url "
                 "watchlist_symbol_id is_deleted is_banned banned ban_by expiry_date strike_price hasNextPage "
                 "totalPageCount totalRecordCount total_record_count spread_pct use_floor_ceiling is_active "
                 "exchange_id margin_pct trade_attribute");
    const QDateTime now = fuzzNow();
    const QJsonValue body = fuzzBody(data, kKeys);
    const int status = fuzzStatus(data);
    const int page = fuzzIntegralOr<uint8_t>(data, 1) % 30 + 1;
    const QString fallback = QStringLiteral("Failed.");

    for (const QJsonValue& value : fuzzBodies(body)) {
        (void)marketJsonText(value);
        (void)tickValueText(value);
        bool unreadable = false;
        (void)readTickTimestamp(value, &unreadable);
        (void)readMarketKind(value);
        (void)spotIndexEntriesFromBody(value);
        const Result<QList<SpotIndexEntry>> spot = spotIndexSelectionFromReply(status, value);
        BV_FUZZ_CHECK(!spot.isFailure() || !spot.failure().message().isEmpty());
        (void)watchlist_replies::wlsReadWatchlists(value);
        (void)marketWatchNotificationsPageFromBody(value, now);
        (void)isOpenSymbolStatus(value);
        (void)marketItemsPageFromReply(status, value, page, now);
        (void)watchlist_replies::wlsReadReply(value, fallback);
        (void)watchlist_replies::wlsReadWatchlist(value, fallback, fallback);
        (void)watchlist_replies::wlsReadConfirmation(value, fallback);
        (void)watchlist_replies::wlsReadSymbolPage(value, page);
        // The catalogue's stored texts: the value as a list, as an object and as a bare text.
        for (const QString& text :
             {QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)),
              QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)), value.toString()}) {
            QString error;
            const auto symbols = add_symbol_catalog_reader::readStoredSymbols(text, &error);
            BV_FUZZ_CHECK(symbols || text.trimmed().isEmpty() || !error.isEmpty());
            error.clear();
            const auto index = add_symbol_catalog_reader::readStoredLogoIndex(text, &error);
            BV_FUZZ_CHECK(index || text.trimmed().isEmpty() || !error.isEmpty());
        }
        // A depth panel's frame of any text: a tick object is read from it, or none.
        if (const std::optional<DepthTickObject> tick = readDepthTickObject(WsFrame::fromText(value.toString())))
            (void)WsTickModel::fromJson(tick->tick);
        BV_FUZZ_CHECK(!readDepthTickObject(WsFrame::fromList(value.toArray())));
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)market_item_json::fromJson(object);
        (void)DepthEntry::fromJson(object);
        (void)WsTickData::fromJson(object);
        (void)isTickWebSocketMessage(object);
        const std::optional<WsTickModel> tick = WsTickModel::fromJson(object);
        BV_FUZZ_CHECK(WsTickModel::fromJson(object).has_value() == tick.has_value());
        // A depth panel's frame: the object as it came, and as its text, name the same tick.
        const std::optional<DepthTickObject> depth = readDepthTickObject(WsFrame::fromObject(object));
        BV_FUZZ_CHECK(!depth || depth->tick == object);
        const std::optional<DepthTickObject> depthText = readDepthTickObject(
            WsFrame::fromText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
        BV_FUZZ_CHECK(depth.has_value() == depthText.has_value());
        (void)SpotIndexEntry::fromJson(object);
        (void)MarketWatchNotification::fromJson(object, now);
        (void)ExchangeModel::fromJson(object);
        (void)exchangePageFromJson(object);
        (void)marketItemFromAdminSymbol(object, page, now);
        (void)watchlist_replies::wlsDataObject(object);
        (void)WatchlistRemoteDataSourceImpl::watchlistFromJson(object);
        (void)WatchlistRemoteDataSourceImpl::watchlistSymbolFromJson(object, page);
        const SymbolSetting stored = AddSymbolCatalogCache::symbolFromRecord(object);
        BV_FUZZ_CHECK(AddSymbolCatalogCache::symbolFromRecord(AddSymbolCatalogCache::symbolRecord(stored)).symbolId ==
                      stored.symbolId);
    }
}
