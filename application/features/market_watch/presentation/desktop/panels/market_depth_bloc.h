#pragma once

#include "core/state/bloc.h"
#include "core/ws_service/ws_frame.h"
#include "features/market_watch/domain/market_watch_types.h"
#include "features/order_entry/domain/order_depth.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class MarketPriceConnection;
class MarketWatchBloc;
struct WsTickModel;

// The latest depth snapshot of the watched symbol is the record the order ticket reads through
// OrderDepthSession, so the session hands it over as it is held. The lists keep the feed's order
// (the first row of each side is its best price); nothing here sorts or trims them. The lot size
// comes from the symbol's records, never from frames.
using MarketDepthRow = OrderDepthRow;
using MarketDepthData = OrderDepthData;

// The one depth session of the application: open from an open event until a close event.
struct MarketDepthState {
    bool isOpen = false;
    QString exchange{}; // as the opener gave it
    QString symbol{};   // as the opener gave it
    std::optional<MarketDepthData> marketDepthData{};
    bool operator==(const MarketDepthState&) const = default;
};

struct OpenMarketDepthEvent {
    QString exchange{};
    QString symbol{};
    bool operator==(const OpenMarketDepthEvent&) const = default;
};
struct CloseMarketDepthEvent {
    bool operator==(const CloseMarketDepthEvent&) const = default;
};
// Relabels the session; the book, listener and subscription stay.
struct DepthUpdateExchangeEvent {
    QString exchange{};
    bool operator==(const DepthUpdateExchangeEvent&) const = default;
};
// Switches the watched symbol: the book empties and the new symbol is subscribed (also when
// it is the same symbol).
struct DepthUpdateSymbolEvent {
    QString symbol{};
    bool operator==(const DepthUpdateSymbolEvent&) const = default;
};
// Each value replaces the held one only when given and above 0 (the lot size: 1 or more).
struct SyncSymbolMetadataEvent {
    std::optional<qint64> lotSize{};
    std::optional<double> open{};
    std::optional<double> close{};
    std::optional<double> lowerCkt{};
    std::optional<double> upperCkt{};
    bool operator==(const SyncSymbolMetadataEvent&) const = default;
};
// One frame of the watched symbol, as read (sent by the holder's own frame listener).
struct WsDepthUpdateEvent {
    QList<MarketDepthRow> bidRows{};
    QList<MarketDepthRow> askRows{};
    double ltp = 0;
    double volume = 0;
    double avgPrice = 0;
    qint64 tbq = 0;
    qint64 tsq = 0;
    double open = 0;
    double close = 0;
    double high = 0;
    double low = 0;
    double lowerCkt = 0;
    double upperCkt = 0;

    static WsDepthUpdateEvent fromTickModel(const WsTickModel& model);
    static WsDepthUpdateEvent fromWsTick(const WsTick& tick);
    bool operator==(const WsDepthUpdateEvent&) const = default;
};

// Merges a frame: last price and volume always; the other quote fields only above 0 (tbq and
// tsq from 1); both books replaced; the lot size kept.
MarketDepthData mergeDepthFrame(const MarketDepthData& current, const WsDepthUpdateEvent& frame);
MarketDepthData mergeDepthMetadata(const MarketDepthData& current, const SyncSymbolMetadataEvent& metadata);
// A frame priced as the market watch prices the symbol's quote: the ask rows with the sell spread,
// the bid rows and the day's prices by the whole-number rule (applyMarketWatchSellSpread and
// maybeRoundMarketPrice), so that the depth, the ticket and the modify dialog quote what the
// market watch shows and the server fills at. Quantities, volume and circuit limits stay.
WsDepthUpdateEvent displayedDepthFrame(WsDepthUpdateEvent frame, const SpreadParams& spread);
// Trimmed, upper-cased, blanks removed.
QString normalizeDepthSymbol(const QString& symbol);

// The application's one market depth session. It subscribes its symbol on the price
// connection (never releasing it) and reads that connection's frames itself, unthrottled: the
// ticks the stream's worker read (with their depth levels) and "event":"tick" objects. Frames
// of other symbols are rejected by their symbol before anything else is read. Events are
// handled in arrival order.
class MarketDepthBloc final
    : public Bloc<MarketDepthState, OpenMarketDepthEvent, CloseMarketDepthEvent, DepthUpdateExchangeEvent,
                  DepthUpdateSymbolEvent, SyncSymbolMetadataEvent, WsDepthUpdateEvent> {
    Q_OBJECT
public:
    // The spread parameters the market watch prices a symbol with (none: frames stay as sent).
    using SpreadLookup = std::function<SpreadParams(const QString& symbol)>;

    explicit MarketDepthBloc(MarketPriceConnection& connection, SpreadLookup spread = {}, QObject* parent = nullptr);
    ~MarketDepthBloc() override;

    // Whether the frame listener is attached (tests).
    bool isListening() const { return bool(m_listener); }
    // Frames priced under `spread` in place of the market watch's (a staff ticket's client's),
    // until none; the frame shown is priced again at once from the frame as it came.
    void setSpreadOverride(std::optional<SpreadParams> spread);

private:
    void startListener();
    void stopListener();
    void ensureSubscribed(const QString& symbol);
    void onFrame(const WsFrame& frame);

    MarketPriceConnection& m_connection;
    SpreadLookup m_spread;
    std::optional<SpreadParams> m_spreadOverride;
    std::optional<WsDepthUpdateEvent> m_lastFrame; // the last frame as it came, of the symbol shown
    QMetaObject::Connection m_listener;
    QString m_watchedKey; // the normalised symbol frames are matched against
};

// The spread the market watch's quote table prices a symbol with (MarketWatchBloc::spreadFor), for
// the depth session; nothing once the market watch is gone.
MarketDepthBloc::SpreadLookup marketWatchDepthSpread(std::weak_ptr<MarketWatchBloc> marketWatch);

} // namespace brakenvale
