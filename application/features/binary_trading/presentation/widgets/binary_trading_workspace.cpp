/*
 * Builds the binary trading screen around one shared bloc and carries that bloc's errors and title
 * to the outside. The constructor hands the bloc to the child panels, connects react and only then
 * adds the start event; the destructor closes the bloc. react compares each new state with the
 * last error and title it handled, and shows a toast or calls onTitle when one of them differs.
 */
#include "features/binary_trading/presentation/widgets/binary_trading_workspace.h"

#include "core/widgets/desktop/common/app_toast.h"
#include "features/binary_trading/presentation/widgets/binary_colors.h"
#include "features/binary_trading/presentation/widgets/binary_trade_views.h"
#include "features/binary_trading/presentation/widgets/binary_trade_window_overlay.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brakenvale::binary {

BinaryTradingWorkspace::BinaryTradingWorkspace(std::shared_ptr<BinaryTradingBloc> bloc, const QString& startSymbol,
                                               Context context, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_context(std::move(context)) {
    setObjectName(QStringLiteral("binary-trading-workspace"));
    // context was moved into m_context by the initializer list, so everything below has to read
    // the member.
    const bool dark = m_context.ticket.dark;
    const BinaryColors c = BinaryColors::forTheme(dark);
    // Without this a child widget would not paint the Window colour set below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, c.surface);
    setPalette(palette);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The chart side: the host's chart (when it has one) with the session counts over its top
    // and the window overlay in its bottom-left corner.
    auto* chartSide = new QWidget(this);
    chartSide->setObjectName(QStringLiteral("binary-chart-pane"));
    auto* chartColumn = new QVBoxLayout(chartSide);
    chartColumn->setContentsMargins(12, 8, 12, 12);
    chartColumn->addWidget(new BinarySessionTradeCountsChip(*m_bloc, dark, chartSide), 0, Qt::AlignRight);
    // Either branch takes the free height, which keeps the overlay host at the bottom edge.
    if (m_context.chartPane)
        chartColumn->addWidget(m_context.chartPane(*m_bloc, chartSide), 1);
    else
        chartColumn->addStretch(1);
    chartColumn->addWidget(new BinaryTradeWindowOverlayHost(*m_bloc, m_context.isAdminSession, dark, chartSide), 0,
                           Qt::AlignLeft | Qt::AlignBottom);
    row->addWidget(chartSide, 1);
    auto* side = new QWidget(this);
    side->setFixedWidth(320);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_ticket = new BinaryTicketPanel(*m_bloc, m_context.ticket, side);
    column->addWidget(m_ticket);
    auto* divider = new QWidget(side);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, c.border);
    divider->setPalette(dp);
    column->addWidget(divider);
    m_wallet = new BinaryWalletStatsBar(*m_bloc, dark, side);
    column->addWidget(m_wallet);
    m_trades = new BinaryTradesList(*m_bloc, dark, side);
    column->addWidget(m_trades, 1);
    row->addWidget(side);
    // Connected before the start event is added, so react misses no state change that the event
    // causes.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &BinaryTradingWorkspace::react);
    m_bloc->add(BinaryTradingStarted{startSymbol});
}

// Dropping the shared pointer would not close the bloc while another owner still holds it, so it
// is closed explicitly.
BinaryTradingWorkspace::~BinaryTradingWorkspace() {
    if (m_bloc)
        m_bloc->close();
}

void BinaryTradingWorkspace::react() {
    const BinaryTradingState& s = m_bloc->state();
    const std::optional<BinarySymbol> symbol = s.selectedSymbol();
    const std::optional<QString> title = symbol ? std::optional<QString>(symbol->displayTitle()) : std::nullopt;
    if (s.errorMessage == m_lastError && title == m_lastTitle)
        return;
    // Stored before the effects below, because add may lead to another state change and a nested
    // call that must find this message already recorded. A state without the message empties
    // m_lastError, so the same text can be shown again later.
    m_lastError = s.errorMessage;
    m_lastTitle = title;
    if (s.errorMessage && !s.errorMessage->isEmpty()) {
        ToastOptions toast;
        toast.message = *s.errorMessage;
        toast.tone = SnackBarTone::error;
        AppToast::show(this, toast);
        m_bloc->add(BinaryMessageCleared{});
    }
    const QString shown = title.value_or(QString()).trimmed();
    // A change of the error alone also gets here, so onTitle can receive the same title more than
    // once.
    if (!shown.isEmpty() && m_context.onTitle)
        m_context.onTitle(shown);
}

} // namespace brakenvale::binary
