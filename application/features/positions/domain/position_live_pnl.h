#pragma once

#include "features/positions/domain/position_records.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// One live quote of a symbol as the positions price it, with the symbol's spread settings.
struct PositionQuote {
    double bid = 0;
    double ask = 0;
    double last = 0;
    double spreadPct = 0;
    bool spreadActive = false;
    bool useFloorCeiling = false;
    bool spreadIncluded = false; // the prices already carry the sell spread
    double feedAsk = 0;          // the ask as the feed sent it, before any spread (0: not known)

    bool hasPrice() const { return bid > 0 || ask > 0 || last > 0; }
    bool isUsable() const { return hasPrice() || spreadActive || spreadPct != 0 || spreadIncluded; }
    bool operator==(const PositionQuote&) const = default;
};

// The live quotes the positions read, by normalised symbol. A screen holds one and replaces it
// on every market watch change. A book over the market watch answers through `lookup` (the
// market watch's own rule: its live quote with the symbol's spread, else its first priced row,
// else the symbol's spread alone), asked once per symbol for the life of the book; a book
// without one answers from `quotes`, a quote with a price or an active spread.
struct PositionQuoteBook {
    QHash<QString, PositionQuote> quotes{};
    std::function<std::optional<PositionQuote>(const QString& normalizedSymbol)> lookup{};
    // `lookup` made again to be asked on another thread, over values of its own; none: `lookup`
    // serves there as it is. (The market watch writes its quotes in place on the UI thread.)
    std::function<std::function<std::optional<PositionQuote>(const QString& normalizedSymbol)>()> lookupElsewhere{};
    std::optional<PositionQuote> quoteForSymbol(const QString& symbol) const;
    // Trimmed, upper-cased, every blank removed ("nifty 50" gives "NIFTY50").
    static QString normalizeSymbol(const QString& symbol);
    // A copy with answers of its own from here on (those known now included) and the look-up
    // made for another thread, to be read there: the copies of one book share what `lookup`
    // answered as they ask.
    PositionQuoteBook detached() const;

private:
    // What `lookup` answered, shared by the copies of one book.
    std::shared_ptr<QHash<QString, std::optional<PositionQuote>>> m_answers =
        std::make_shared<QHash<QString, std::optional<PositionQuote>>>();
};

// A sum of money amounts kept in whole millionths, so that adding many amounts gathers no
// binary error (0.1 + 0.2 is 0.3, as a person adds). An amount too large for that (beyond
// 9 x 10^12) or not finite makes the sum a plain floating one.
class PositionAmountSum {
public:
    PositionAmountSum& add(double amount);
    PositionAmountSum& subtract(double amount) { return add(-amount); }
    double value() const;

private:
    qint64 m_millionths = 0;
    double m_plain = 0;
    bool m_exact = true;
};

// A price with a spread, as the market watch applies it and the fill takes it: when active and
// above 0, `markedUpAsk` (times 1 + percent / 100, then rounded once: to a whole number with the
// floor/ceiling flag, else to the tick).
double applyPositionSpread(double price, bool active, double percent, bool rounding);

// The quote's ask without the spread it carries: the feed's own where the quote knows it (exact),
// else the ask divided by 1 + percent / 100 (which whole-rupee rounding leaves up to a rupee off).
double positionRawAsk(const PositionQuote& quote);

class PositionCmpWithSpread {
public:
    // Short: the ask (spread applied, or only rounded when included), else the last with the
    // spread; long: the bid, else the last.
    static std::optional<double> fromQuote(const PositionQuote& quote, bool isShort);
    static double fromLiveWithPositionSpread(bool isShort, const std::optional<PositionQuote>& quote,
                                             bool useFloorCeiling, double fallback, double positionSpreadPct);
};

// Open legs priced with their own spread (administrator sessions).
class OpenPositionSpreadPnl {
public:
    static bool shouldApply(const QList<ProfitAndLossOpenPosition>& legs, std::optional<bool> flag);
    static double markPrice(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book,
                            const std::optional<PositionQuote>& quote = std::nullopt);
    static double m2m(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book,
                      const std::optional<PositionQuote>& quote = std::nullopt);
    static double sumM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                         const std::optional<PositionQuote>& quote = std::nullopt);
    static double weightedCmp(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                              const std::optional<PositionQuote>& quote, double fallback);
};

// One open position record priced live.
class PositionLivePnl {
public:
    static std::optional<double> markPrice(const PositionRecord& record, const std::optional<PositionQuote>& quote,
                                           const PositionQuoteBook& book);
    static std::optional<double> liveUnrealizedPnl(const PositionRecord& record,
                                                   const std::optional<PositionQuote>& quote,
                                                   const PositionQuoteBook& book);
    static double computeUnrealizedPnl(const PositionRecord& record, double mark);
};

// Net-position rows, the header and the margin footer priced live.
class NetPositionLivePnl {
public:
    static PositionRecord asRecord(const NetPosition& row);
    static std::optional<PositionQuote> quoteFor(const PositionQuoteBook& book, const NetPosition& row);
    static QStringList liveQuoteSymbols(const QList<NetPosition>& rows);
    static double liveM2m(const NetPosition& row, const std::optional<PositionQuote>& quote,
                          const PositionQuoteBook& book, std::optional<bool> spreadFlag);
    static std::optional<double> markPrice(const NetPosition& row, const std::optional<PositionQuote>& quote,
                                           const PositionQuoteBook& book, std::optional<bool> spreadFlag);
    // The rows' live M2M, each taken to the paisa as its cell shows it.
    static double sumLiveM2m(const QList<NetPosition>& rows, const PositionQuoteBook& book,
                             std::optional<bool> spreadFlag);
    static double liveRealisedHeader(const QList<NetPosition>& rows, std::optional<double> realised);
    static double headerBrokerage(const QList<NetPosition>& rows, std::optional<double> brokerage);
    static double totalPnl(const QList<NetPosition>& rows, const PositionQuoteBook& book,
                           std::optional<double> brokerage, std::optional<double> realised,
                           double apiEquityInterest = 0, std::optional<bool> useOpenPositionSpread = false);
    static std::optional<double> liveTotalEquity(std::optional<double> brokerage, std::optional<double> realised,
                                                 const PositionQuoteBook& book, const QList<NetPosition>& rows,
                                                 const std::optional<PositionSummary>& summary,
                                                 double apiEquityInterest = 0);
    static std::optional<double> liveFreeMargin(std::optional<double> brokerage, std::optional<double> realised,
                                                const PositionQuoteBook& book, const QList<NetPosition>& rows,
                                                const std::optional<PositionSummary>& summary,
                                                double apiEquityInterest = 0);
    // The house's share of a row: its stored share without open legs; else minus the realised
    // P&L times the sharing percent (the first leg's non-zero one) over 100 (the own P&L when that
    // percent is 0), minus each leg's live M2M times its own percent (else the sharing one) over
    // 100, plus the absolute own brokerage.
    static double displayOurShare(const NetPosition& row, const PositionQuoteBook& book,
                                  std::optional<bool> spreadFlag);
    static double sumOurShare(const QList<NetPosition>& rows, const PositionQuoteBook& book);
    static QList<NetPosition> positionsForHeaderPnl(const QList<NetPosition>& all, const QList<NetPosition>& shown,
                                                    bool fallbackToAllWhenEmpty = true);
};

// The live merges of position events.
QList<NetPosition> mergeNetPositionWsUpdate(const QList<NetPosition>& rows, const NetPosition& update, bool closed);
// The merged row alone: the update over the known row of its id (none when unknown).
NetPosition mergeNetPositionRow(const NetPosition& known, const NetPosition& update);
QList<PositionRecord> mergePositionRecordWsUpdate(const QList<PositionRecord>& records, const PositionRecord& update,
                                                  bool closed);
double sumNetPositionM2m(const QList<NetPosition>& rows);
std::optional<qint64> parseSessionProfileId(const std::optional<QString>& text);
bool canOpenDrillFromSummary(const NetPosition& row);

} // namespace brakenvale
