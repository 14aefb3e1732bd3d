#pragma once

#include "features/market_watch/domain/market_watch_side_services.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace brakenvale {

class MarketWatchBloc;
class SpotIndexTickerBloc;

// One tile of a ticker strip; a price of 0 means unknown.
struct MarketTickerQuote {
    QString label{};
    double last = 0;
    double bid = 0;
    double ask = 0;
    double changePercent = 0;

    // "--" at or below 0; from 1000 "#,##0.00"; from 1 "#,##0.##"; below 1 the market watch price.
    static QString formatPrice(double value);
    QString formattedBid() const;
    QString formattedAsk() const;
    // "+" above 0, then the magnitude with two decimals and "%".
    QString formattedPercent() const;
    bool operator==(const MarketTickerQuote&) const = default;
};

// The spot indices' quotes from the market watch state (its loaded state, or the one a success or
// error carries): the live quote with a price that liveQuoteForSymbol finds for the normalised
// symbol, else the market watch row that findMarketWatchItem finds (the program's one symbol
// matcher: GOLD never shows GOLDM's quote). Entries keep their order; tiles without a label are
// dropped.
QList<MarketTickerQuote> mapSpotIndexQuotes(const QList<SpotIndexEntry>& entries, const MarketWatchState& state);

// The scroll period of a segment: width / speed in ms, at least 10 s.
int tickerPeriodMs(double segmentWidth, double speed);
// Segments drawn side by side for a visible width: at least 2.
int tickerSegmentCount(double visibleWidth, double segmentWidth);

// An endless ticker of quote tiles scrolling from right to left. The scroll keeps running (and
// its progress) while the quotes change but the labels stay, so live prices never restart it.
class MarketWatchTickerStrip : public QWidget {
    Q_OBJECT
public:
    explicit MarketWatchTickerStrip(QWidget* parent = nullptr);
    ~MarketWatchTickerStrip() override;

    void setQuotes(const QList<MarketTickerQuote>& quotes);
    const QList<MarketTickerQuote>& quotes() const;
    void setSpeed(double pixelsPerSecond);

    double segmentWidth() const;
    int periodMs() const;
    double progress() const;
    // Moves the scroll by `ms` (the strip's own timer calls it; tests call it directly).
    void advance(int ms);
    // Whether the strip shows the placeholder bars in place of tiles.
    void setPlaceholder(bool placeholder);
    bool isPlaceholder() const;
    // The scroll's frame interval, and whether it is running (only while shown, with quotes).
    int frameIntervalMs() const;
    bool isScrolling() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void frame(); // a frame of the beat: advance by the time since the last one
    class Impl;
    std::unique_ptr<Impl> d;
};

// The top bar's spot index strip: loads the administrator's selection with its own holder,
// subscribes those symbols for live quotes (never releasing them) and shows their tiles, a
// placeholder while the selection loads, and nothing for an empty or failed selection.
class SpotIndexTickerSection : public QWidget {
    Q_OBJECT
public:
    SpotIndexTickerSection(std::shared_ptr<SpotIndexTickerBloc> spotIndex, MarketWatchBloc& marketWatch,
                           QWidget* parent = nullptr);
    ~SpotIndexTickerSection() override;

    MarketWatchTickerStrip* strip() const;
    // The last value reported by takesSpaceChanged (none before the first).
    std::optional<bool> takesSpace() const;

Q_SIGNALS:
    // Whether the strip takes space; reported after the frame, only when it changes.
    void takesSpaceChanged(bool takesSpace);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale
