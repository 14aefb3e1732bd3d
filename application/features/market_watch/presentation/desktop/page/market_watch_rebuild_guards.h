#pragma once

#include "features/market_watch/presentation/market_watch_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace brakenvale {

class MarketWatchBloc;

// The live quote fields of one row, compared by value.
struct MarketWatchPriceSlice {
    double buyPrice = 0;
    double sellPrice = 0;
    double ltp = 0;
    double high = 0;
    double low = 0;
    double open = 0;
    double close = 0;
    double netChange = 0;
    double netChangePercent = 0;
    qint64 buyQty = 0;
    qint64 sellQty = 0;
    qint64 tbq = 0;
    qint64 tsq = 0;
    double lowerCkt = 0;
    double upperCkt = 0;
    std::optional<QDateTime> lut{};

    static MarketWatchPriceSlice fromItem(const MarketItem& row);
    bool operator==(const MarketWatchPriceSlice&) const = default;
};

// Whether a new market watch state concerns a screen. A tick batch changes only the live
// quotes, so the page body and the filters rebuild on changes of structure only, and screens of
// a few symbols on changes of those symbols' quotes. Cheap field tests come first; rows are
// compared (by their structure keys) only when everything else is equal.
class MarketWatchRebuildGuards {
public:
    static bool structureChanged(const MarketWatchState& previous, const MarketWatchState& current);
    static bool filterChromeChanged(const MarketWatchState& previous, const MarketWatchState& current);
    static bool liveQuotesChangedForSymbols(const MarketWatchState& previous, const MarketWatchState& current,
                                            const QStringList& symbols);
    static std::optional<MarketQuoteTick> quoteFor(const MarketWatchData* loaded, const QString& symbol);
    static MarketWatchPriceSlice priceSlice(const MarketWatchState& state, const MarketItem& row);
    static MarketItem applySlice(const MarketItem& row, const MarketWatchPriceSlice& slice);
    // The fields that make a row's structure, joined with "|".
    static QString rowStructureKey(const MarketItem& row);
};

// Keeps a screen's symbols subscribed for live quotes while the screen lives: `setSymbols`
// subscribes what is new and releases what went (a change of order or case alone sends
// nothing); everything held is released when the owner goes.
class LiveQuotesSubscriptionBinder : public QObject {
    Q_OBJECT
public:
    LiveQuotesSubscriptionBinder(MarketWatchBloc& bloc, QObject* owner);
    ~LiveQuotesSubscriptionBinder() override;

    void setSymbols(const QStringList& symbols);
    const QStringList& subscribed() const { return m_subscribed; }

private:
    QPointer<MarketWatchBloc> m_bloc;
    QStringList m_requested;
    QStringList m_subscribed;
};

} // namespace brakenvale
