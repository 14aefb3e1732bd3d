#pragma once

#include "features/binary_trading/presentation/binary_trading_bloc.h"
#include "features/binary_trading/presentation/widgets/binary_trades_list_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QStackedLayout;

namespace brakenvale::binary {

// The trade history: the summary ("Trade history", "Wins", "Losses"), then the day groups of
// every loaded trade; scrolling to within 48 of the end asks for the next page.
class BinaryTradesList : public QWidget {
    Q_OBJECT
public:
    explicit BinaryTradesList(BinaryTradingBloc& bloc, bool dark, QWidget* parent = nullptr);
    BinaryTradesListModel& model() { return *m_model; }
    QListView* view() const { return m_view; }

private:
    void render();
    QPointer<BinaryTradingBloc> m_bloc;
    BinaryTradesListModel* m_model = nullptr;
    QListView* m_view = nullptr;
    QStackedLayout* m_body = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_wins = nullptr;
    QLabel* m_losses = nullptr;
    QLabel* m_placeholder = nullptr;
};

// The wallet card: "P&L" (signed) and "Balance", "—" while unknown.
class BinaryWalletStatsBar : public QWidget {
    Q_OBJECT
public:
    explicit BinaryWalletStatsBar(BinaryTradingBloc& bloc, bool dark, QWidget* parent = nullptr);
    QString pnlText() const;
    QString balanceText() const;

private:
    void render();
    QPointer<BinaryTradingBloc> m_bloc;
    bool m_dark = true;
    std::optional<double> m_equity;
    std::optional<double> m_pnl;
    bool m_rendered = false;
    QLabel* m_pnlValue = nullptr;
    QLabel* m_balanceValue = nullptr;
};

// The ticket's payout grid: "Bid / Stake", "Payout rate", "Profit if WIN", "Total payout if WIN".
class BinaryWinPayoutDetails : public QWidget {
    Q_OBJECT
public:
    explicit BinaryWinPayoutDetails(bool dark, QWidget* parent = nullptr);
    void setFigures(double stake, double payoutPercent, double profitIfWin, double totalIfWin);
    QStringList texts() const;

private:
    QLabel* m_stake = nullptr;
    QLabel* m_rate = nullptr;
    QLabel* m_profit = nullptr;
    QLabel* m_total = nullptr;
};

// "Pending n | Executed n" of this session's trades on the selected symbol.
class BinarySessionTradeCountsChip : public QWidget {
    Q_OBJECT
public:
    explicit BinarySessionTradeCountsChip(BinaryTradingBloc& bloc, bool dark, QWidget* parent = nullptr);
    QString text() const;

private:
    QPointer<BinaryTradingBloc> m_bloc;
    QLabel* m_label = nullptr;
};

// The selected symbol's live price and the time left in the chart's current candle, counted
// down by a one-second timer of its own.
class BinaryLivePriceCard : public QWidget {
    Q_OBJECT
public:
    // Renewed by the state holder, by every change of the prices and once a second; without
    // prices the card shows "—".
    BinaryLivePriceCard(BinaryTradingBloc& bloc, BinaryLivePrices* prices, std::function<QDateTime()> nowUtc, bool dark,
                        QWidget* parent = nullptr);
    void refresh();
    QString priceText() const;
    QString remainingText() const;

private:
    QPointer<BinaryTradingBloc> m_bloc;
    QPointer<BinaryLivePrices> m_prices;
    std::function<QDateTime()> m_nowUtc;
    QLabel* m_price = nullptr;
    QLabel* m_remaining = nullptr;
};

// The time left in a candle aligned to the epoch; a whole period at a boundary, zero without one.
std::chrono::milliseconds binaryCandleRemaining(std::chrono::seconds timeframe, const QDateTime& nowUtc);
// "45s", "1m", "1m 5s", "1h", "1h 5m"; "0s" below a second.
QString formatBinaryCandleRemaining(std::chrono::milliseconds remaining);

} // namespace brakenvale::binary
