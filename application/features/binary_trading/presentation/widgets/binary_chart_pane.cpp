/*
 * Shows either a centred message or the chart of the selected symbol, with trades converted to the
 * chart's own marks. Each state change reaches render(), which compares the new state with the
 * copy in m_shown and stops when no chart field differs. Another symbol gets a new cubit and
 * chart, while the same symbol only gets new inputs. The chart works on a raw pointer to the cubit
 * that the pane owns, and a replaced cubit is handed to a coroutine that keeps it until its close
 * has finished. User actions go back to the bloc as events.
 */
#include "features/binary_trading/presentation/widgets/binary_chart_pane.h"

#include "core/widgets/common/plain_label.h"
#include "features/binary_trading/presentation/widgets/binary_colors.h"
#include "features/trading_chart/domain/trading_chart_cubit.h"
#include "features/trading_chart/domain/trading_chart_services.h"
#include "features/trading_chart/domain/trading_chart_views.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTimer>

namespace brakenvale::binary {

namespace {

// A field that render() starts to use has to be added here, or its changes will not reach the
// chart. The clock is left out on purpose of this list, so a tick alone redraws nothing.
bool chartFieldsDiffer(const BinaryTradingState& a, const BinaryTradingState& b) {
    return a.selectedSymbolId != b.selectedSymbolId || a.symbols != b.symbols || a.trades != b.trades ||
           a.resultOverlays != b.resultOverlays || a.liveByTradeId != b.liveByTradeId ||
           a.catalogLoading != b.catalogLoading || a.payoutPercent() != b.payoutPercent();
}

QCoro::Task<> loadChart(QPointer<TradingChartCubit> cubit) {
    if (!cubit)
        co_return;
    // The task is held in a local so that it lives across the await.
    auto loading = cubit->load();
    co_await loading;
}

// The chart's holder lives until its close has finished.
QCoro::Task<> closeChart(std::unique_ptr<TradingChartCubit> cubit) {
    // Null arrives when no chart has been made yet, both from the first render with a symbol and
    // from the destructor.
    if (!cubit)
        co_return;
    auto closing = cubit->close();
    co_await closing;
}

} // namespace

std::optional<ChartBinaryTradeSpan> binaryTradeToChartSpan(const BinaryTrade& trade) {
    const std::optional<qint64> start = trade.chartStartEpochMs();
    const std::optional<qint64> end = trade.chartEndEpochMs();
    // An empty interval is refused as well: a start and an end both at 1000 give no span.
    if (!trade.entryPrice || *trade.entryPrice <= 0 || !start || !end || *start >= *end)
        return std::nullopt;
    ChartBinaryTradeSpan span;
    span.tradeId = QString::number(trade.id);
    span.isUp = trade.isUp();
    span.entryPrice = *trade.entryPrice;
    span.amount = trade.amount;
    span.payoutPercent = trade.payoutPercent;
    span.openEpochMs = *start;
    span.expiryEpochMs = *end;
    return span;
}

std::optional<ChartBinaryTradeResult> binaryTradeToChartResult(const BinaryTrade& trade) {
    // The settled time is dereferenced below without a check of its own, so this test has to imply
    // that it is present.
    if (!trade.hasChartResultAnchor())
        return std::nullopt;
    ChartBinaryTradeResult result;
    result.tradeId = QString::number(trade.id);
    result.isUp = trade.isUp();
    result.won = trade.isWin();
    result.entryPrice = trade.entryPrice.value_or(0);
    // Without an exit price the marker sits at the entry price, and at 0 when that is missing too.
    result.exitPrice = trade.exitPrice ? *trade.exitPrice : trade.entryPrice.value_or(0);
    result.amount = trade.amount;
    result.pnl = trade.chartResultAmount();
    result.settledEpochMs = *trade.chartResultEpochMs();
    return result;
}

BinaryChartPane::BinaryChartPane(BinaryTradingBloc& bloc, TradingChartServices* charts, bool dark, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_charts(charts), m_dark(dark) {
    m_stack = new QStackedLayout(this);
    PlainLabelOptions options;
    options.pixelSize = 13;
    options.alignment = Qt::AlignCenter;
    m_message = makePlainLabel(QString(), options, this);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, BinaryColors::forTheme(dark).neutral);
    m_message->setPalette(palette);
    m_stack->addWidget(m_message);
    connect(&bloc, &StateHolder::stateChanged, this, &BinaryChartPane::render);
    // The chart starts at one-minute candles; the state follows it from the first frame.
    QPointer<BinaryTradingBloc> guard = m_bloc;
    // Waits for the event loop, so the event is sent after the constructor has returned. The pane
    // is the timer's context, so nothing is sent if it is destroyed first, and the guard covers a
    // bloc that went away.
    QTimer::singleShot(0, this, [guard] {
        if (guard)
            guard->add(BinaryChartTimeframeChanged{std::chrono::seconds(60)});
    });
    render();
}

BinaryChartPane::~BinaryChartPane() {
    // The chart goes before the cubit it points to. Left to the QWidget destructor, it would be
    // deleted only after m_cubit had been given away.
    delete m_chart;
    m_chart = nullptr;
    // Dropping the returned task does not cancel it: QCoro lets a started coroutine run to its
    // end.
    [[maybe_unused]] auto closing = closeChart(std::move(m_cubit));
}

void BinaryChartPane::render() {
    if (!m_bloc)
        return;
    const BinaryTradingState& s = m_bloc->state();
    // m_shown is empty before the first render, which therefore always goes through.
    if (m_shown && !chartFieldsDiffer(*m_shown, s))
        return;
    m_shown = s;
    const std::optional<BinarySymbol> selected = s.selectedSymbol();
    const QString symbol = selected ? selected->symbol.trimmed() : QString();
    // An earlier chart stays in the stack behind the message, so it is reused if the same symbol
    // comes back.
    if (symbol.isEmpty() || !m_charts) {
        m_message->setText(s.catalogLoading ? QStringLiteral("Loading…")
                                            : QStringLiteral("No binary symbols available."));
        m_stack->setCurrentWidget(m_message);
        return;
    }
    TradingChartInputs inputs;
    inputs.palette = ThemePalette(m_dark);
    inputs.showZoomControls = false;
    inputs.showCrosshairTarget = false;
    inputs.showMovingAverage = false;
    for (const BinaryTrade& trade : s.openTradesForSelectedSymbol()) {
        if (std::optional<ChartBinaryTradeSpan> span = binaryTradeToChartSpan(trade))
            inputs.binaryTradeSpans.append(*span);
    }
    for (const BinaryTrade& trade : s.resultOverlaysForSelectedSymbol()) {
        if (std::optional<ChartBinaryTradeResult> result = binaryTradeToChartResult(trade))
            inputs.binaryTradeResults.append(*result);
    }
    QPointer<BinaryTradingBloc> guard = m_bloc;
    // The id is the text that QString::number made from the trade's id, turned back into a number
    // here. Text that is not a number is ignored. The callback may run after the bloc is gone,
    // hence the guard.
    inputs.onBinaryResultDismissed = [guard](const QString& tradeId) {
        bool ok = false;
        const qint64 id = tradeId.toLongLong(&ok);
        if (ok && guard)
            guard->add(BinaryTradeResultDismissed{id});
    };
    if (symbol != m_symbol || !m_chart) {
        if (m_chart) {
            m_stack->removeWidget(m_chart);
            m_chart->deleteLater();
            m_chart = nullptr;
        }
        [[maybe_unused]] auto closing = closeChart(std::move(m_cubit));
        m_symbol = symbol;
        // The period is in milliseconds: 60,000 is the same minute that the constructor announced
        // to the bloc.
        m_cubit = m_charts->createCubit(symbol, 60'000);
        m_chart = createTradingChart(m_cubit.get(), std::move(inputs), this);
        m_chart->setObjectName(QStringLiteral("binary_chart_") + symbol);
        m_stack->addWidget(m_chart);
        [[maybe_unused]] auto loading = loadChart(m_cubit.get());
    } else {
        // The cubit and its loaded candles are kept; only the marks and options are replaced.
        m_chart->setInputs(std::move(inputs));
    }
    // Counts new charts as well as updates of an existing one.
    ++m_inputsSet;
    m_stack->setCurrentWidget(m_chart);
}

} // namespace brakenvale::binary
