#pragma once

#include "features/binary_trading/presentation/binary_trading_bloc.h"
#include "features/trading_chart/domain/chart_binary_marks.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace brakenvale {
class TradingChartCubit;
class TradingChartServices;
class TradingChartView;
} // namespace brakenvale

namespace brakenvale::binary {

// An open trade as the chart's span, a settled one as its result marker; none when the trade
// lacks an entry price, a start before its end, or (for a result) a usable anchor.
std::optional<ChartBinaryTradeSpan> binaryTradeToChartSpan(const BinaryTrade& trade);
std::optional<ChartBinaryTradeResult> binaryTradeToChartResult(const BinaryTrade& trade);

// The selected symbol's trading chart at one-minute candles with its open trades as spans and
// its fresh results as markers. The chart is made anew for another symbol and its inputs are
// set again only when the trades, overlays, live progress, symbols, catalogue flag or payout
// change: the state's clock never touches it.
class BinaryChartPane : public QWidget {
    Q_OBJECT
public:
    BinaryChartPane(BinaryTradingBloc& bloc, TradingChartServices* charts, bool dark, QWidget* parent = nullptr);
    ~BinaryChartPane() override;

    TradingChartView* chart() const { return m_chart; }
    int chartInputsSet() const { return m_inputsSet; }

private:
    void render();

    QPointer<BinaryTradingBloc> m_bloc;
    TradingChartServices* m_charts = nullptr;
    bool m_dark = true;
    std::optional<BinaryTradingState> m_shown;
    QString m_symbol;
    std::unique_ptr<TradingChartCubit> m_cubit;
    TradingChartView* m_chart = nullptr;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_message = nullptr;
    int m_inputsSet = 0;
};

} // namespace brakenvale::binary
