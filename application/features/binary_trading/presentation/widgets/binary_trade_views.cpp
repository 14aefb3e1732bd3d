/*
 * Builds the trading screen's panels: the trade history, the wallet figures, the payout grid, the
 * session counts and the live price with its candle countdown. A widget that is given a bloc keeps
 * it in a QPointer, connects stateChanged to its own update method and runs that method once at
 * the end of its constructor, so it has content before the first signal. History rows go from the
 * bloc's state through the list model to a delegate that paints them, and scrolling sends a load
 * request back to the bloc. The payout grid has no bloc and shows what its caller pushes in.
 */
#include "features/binary_trading/presentation/widgets/binary_trade_views.h"

#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "features/binary_trading/presentation/widgets/binary_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale::binary {

namespace {

// The colour goes into the palette's WindowText role, which QLabel uses for its text, so setColour
// can change it later without touching size or weight.
QLabel* label(const QString& text, int size, QFont::Weight weight, const QColor& colour, QWidget* parent,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    PlainLabelOptions options;
    options.pixelSize = size;
    options.weight = weight;
    options.alignment = alignment;
    QLabel* out = makePlainLabel(text, options, parent);
    QPalette palette = out->palette();
    palette.setColor(QPalette::WindowText, colour);
    out->setPalette(palette);
    return out;
}

void setColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The switch has no default, so a compiler that checks enum switches can report a tone added
// later. Neutral breaks out to the last return, which also catches a value outside the enum.
QColor toneColour(BinaryRowTone tone, const BinaryColors& c) {
    switch (tone) {
    case BinaryRowTone::win:
        return c.win;
    case BinaryRowTone::loss:
        return c.loss;
    case BinaryRowTone::neutral:
        break;
    }
    return c.neutral;
}

// Paints one line of the trade history from its entry; each row is its own repaint.
class TradeRowDelegate final : public QStyledItemDelegate {
public:
    explicit TradeRowDelegate(bool dark, QObject* parent)
        : QStyledItemDelegate(parent), m_colors(BinaryColors::forTheme(dark)) {}

    // The two heights have to suit paint: a day header is a single line, while other rows are
    // split into two halves.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto entry = index.data(BinaryTradesListModel::EntryRole).value<BinaryTradeListEntry>();
        return QSize(option.rect.width(), entry.kind == BinaryTradeListEntry::Kind::dayHeader ? 24 : 48);
    }

    // Painter state is saved first and must be restored on both ways out, the early return for day
    // headers and the end, because the view goes on to paint other rows with the same painter.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto e = index.data(BinaryTradesListModel::EntryRole).value<BinaryTradeListEntry>();
        p->save();
        // The inset shapes the text area: a 48 high row keeps 44, which gives two halves of 22.
        // The border line further down uses the full option.rect instead.
        const QRect r = option.rect.adjusted(12, 2, -12, -2);
        QFont font = option.font;
        if (e.kind == BinaryTradeListEntry::Kind::dayHeader) {
            font.setPixelSize(10);
            font.setBold(true);
            p->setFont(font);
            p->setPen(m_colors.neutral);
            p->drawText(r, Qt::AlignLeft | Qt::AlignBottom, e.title);
            p->restore();
            return;
        }
        const QColor tone = toneColour(e.tone, m_colors);
        const QRect top(r.left(), r.top(), r.width(), r.height() / 2);
        const QRect bottom(r.left(), r.top() + r.height() / 2, r.width(), r.height() / 2);
        font.setPixelSize(12);
        font.setBold(true);
        p->setFont(font);
        // Measured from the bold 12 pixel font that is drawn with, so it has to be created after
        // the size and weight are set; other metrics would put the elision and offsets out of step
        // with the text.
        const QFontMetrics metrics(font);
        if (e.kind == BinaryTradeListEntry::Kind::openTrade) {
            p->setPen(m_colors.text);
            p->drawText(top, Qt::AlignRight | Qt::AlignVCenter, e.rightTop);
            // The right-hand text is drawn whole and the left one gives way to it. With a width of
            // 300 and a right text of 60, 68 is reserved including the gap, and the left text is
            // elided to 232.
            const int right = metrics.horizontalAdvance(e.rightTop) + 8;
            p->drawText(top.adjusted(0, 0, -right, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        metrics.elidedText(e.leftTop, Qt::ElideRight, top.width() - right));
            const QColor side = e.isUp ? m_colors.win : m_colors.loss;
            // The 16 wide glyph starts 3 left of the text edge and so ends at 13, just before the
            // text that starts at 14.
            const QRectF mark(bottom.left() - 3, bottom.center().y() - 8, 16, 16);
            SvgIcon::paintGlyph(*p, mark, e.isUp ? QStringLiteral("arrow_drop_up") : QStringLiteral("arrow_drop_down"),
                                16, side);
            p->setPen(side);
            p->drawText(bottom.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, e.leftBottom);
            p->setPen(tone);
            p->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, e.rightBottom);
            // Drawn last in this branch because it switches the painter to a smaller font, which
            // would otherwise carry over to the other texts.
            if (!e.middleBottom.isEmpty()) {
                QFont small = font;
                small.setPixelSize(10);
                small.setBold(false);
                p->setFont(small);
                p->setPen(m_colors.neutral);
                p->drawText(bottom, Qt::AlignHCenter | Qt::AlignVCenter, e.middleBottom);
            }
        } else {
            p->setPen(tone);
            // The top line is one sentence in two colours: the title in the tone, then the rest of
            // leftTop in the text colour. leftTop is expected to begin with the title, as its
            // first head.size() characters are dropped without being compared. With title "WIN"
            // and leftTop "WIN ABC", the second call draws " ABC" right after the title.
            const QString head = e.title;
            p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter, head);
            p->setPen(m_colors.text);
            const int used = metrics.horizontalAdvance(head);
            p->drawText(top.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        metrics.elidedText(e.leftTop.mid(head.size()), Qt::ElideRight, top.width() - used));
            p->setPen(tone);
            p->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, e.rightBottom);
            QFont plain = font;
            plain.setBold(false);
            p->setFont(plain);
            p->setPen(m_colors.neutral);
            p->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, e.leftBottom);
        }
        // Day headers have returned by now, so the line closes trade rows and leaves headers
        // without one.
        p->setPen(m_colors.border);
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        p->restore();
    }

private:
    BinaryColors m_colors;
};

} // namespace

BinaryTradesList::BinaryTradesList(BinaryTradingBloc& bloc, bool dark, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_model(new BinaryTradesListModel(this)) {
    const BinaryColors c = BinaryColors::forTheme(dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* summary = new QGridLayout;
    summary->setContentsMargins(12, 8, 12, 8);
    summary->addWidget(label(QStringLiteral("Trade history"), 13, QFont::Bold, c.text, this), 0, 0);
    m_total = label(QStringLiteral("0"), 15, QFont::Bold, c.text, this, Qt::AlignRight | Qt::AlignVCenter);
    summary->addWidget(m_total, 0, 1);
    summary->addWidget(label(QStringLiteral("Wins"), 11, QFont::DemiBold, c.neutral, this), 1, 0);
    m_wins = label(QStringLiteral("0"), 11, QFont::Bold, c.win, this, Qt::AlignRight | Qt::AlignVCenter);
    summary->addWidget(m_wins, 1, 1);
    summary->addWidget(label(QStringLiteral("Losses"), 11, QFont::DemiBold, c.neutral, this), 2, 0);
    m_losses = label(QStringLiteral("0"), 11, QFont::Bold, c.loss, this, Qt::AlignRight | Qt::AlignVCenter);
    summary->addWidget(m_losses, 2, 1);
    column->addLayout(summary);
    auto* separator = new QWidget(this);
    separator->setFixedHeight(1);
    // A plain child QWidget does not fill its own background, so without this the palette colour
    // set below would not show and the line would be invisible.
    separator->setAutoFillBackground(true);
    QPalette sp = separator->palette();
    sp.setColor(QPalette::Window, c.border);
    separator->setPalette(sp);
    column->addWidget(separator);
    // The stacked layout shows one page at a time, the placeholder or the list, and render picks
    // which.
    m_body = new QStackedLayout;
    m_placeholder = label(QString(), 12, QFont::DemiBold, c.neutral, this, Qt::AlignCenter);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("binary-trades-list"));
    m_view->setModel(m_model);
    // A view does not take ownership of its delegate, so the delegate is made a child of the view
    // to be deleted with it.
    m_view->setItemDelegate(new TradeRowDelegate(dark, m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    QPalette vp = m_view->palette();
    vp.setColor(QPalette::Base, c.surface);
    vp.setColor(QPalette::Text, c.text);
    m_view->setPalette(vp);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // Scrolling per pixel makes the scroll bar count pixels, which the 48 in the handler below
    // relies on; per item, the same number would mean rows.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Headers and trades differ in height, so the view must ask for the size of its items instead
    // of reusing one size for all of them.
    m_view->setUniformItemSizes(false);
    m_body->addWidget(m_placeholder);
    m_body->addWidget(m_view);
    column->addLayout(m_body, 1);
    QPointer<BinaryTradingBloc> guard = m_bloc;
    // With a maximum of 1000, values from 952 up ask for more. When the maximum is 48 or less, any
    // change of value qualifies. Further movement inside that zone adds further events, since
    // nothing is remembered here between calls.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, guard](int value) {
        if (guard && value >= m_view->verticalScrollBar()->maximum() - 48)
            guard->add(BinaryTradesLoadMore{});
    });
    connect(&bloc, &StateHolder::stateChanged, this, &BinaryTradesList::render);
    render();
}

// The totals and the rows come from the same state in one pass, so they agree with each other. The
// model is updated before the page is chosen, so the list is already filled when it comes to the
// front.
void BinaryTradesList::render() {
    if (!m_bloc)
        return;
    const BinaryTradingState& s = m_bloc->state();
    const BinaryTradeHistorySummary summary = binaryTradeHistorySummary(s.trades);
    m_total->setText(QString::number(summary.total));
    m_wins->setText(QString::number(summary.wins));
    m_losses->setText(QString::number(summary.losses));
    m_model->apply(s);
    // An empty history has two meanings, and catalogLoading tells them apart: still loading, or no
    // trades to show.
    if (s.trades.isEmpty()) {
        m_placeholder->setText(s.catalogLoading ? QStringLiteral("Loading…") : QStringLiteral("No binary trades yet."));
        m_body->setCurrentWidget(m_placeholder);
    } else {
        m_body->setCurrentWidget(m_view);
    }
}

BinaryWalletStatsBar::BinaryWalletStatsBar(BinaryTradingBloc& bloc, bool dark, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_dark(dark) {
    setObjectName(QStringLiteral("binary-wallet-stats-card"));
    const BinaryColors c = BinaryColors::forTheme(dark);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->addWidget(label(QStringLiteral("P&L"), 11, QFont::DemiBold, c.neutral, this), 0, 0);
    m_pnlValue = label(QStringLiteral("—"), 13, QFont::Bold, c.neutral, this, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_pnlValue, 0, 1);
    grid->addWidget(label(QStringLiteral("Balance"), 11, QFont::DemiBold, c.neutral, this), 1, 0);
    m_balanceValue = label(QStringLiteral("—"), 13, QFont::Bold, c.text, this, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_balanceValue, 1, 1);
    connect(&bloc, &StateHolder::stateChanged, this, &BinaryWalletStatsBar::render);
    render();
}

// Runs on every state change but touches the labels only when equity or P&L differs from the
// values last shown.
void BinaryWalletStatsBar::render() {
    if (!m_bloc)
        return;
    const BinaryTradingState& s = m_bloc->state();
    // Both remembered values start empty, so a first state with both unknown would compare as
    // unchanged; m_rendered lets that first pass through.
    if (m_rendered && s.equity == m_equity && s.binaryPnl == m_pnl)
        return;
    m_rendered = true;
    m_equity = s.equity;
    m_pnl = s.binaryPnl;
    const BinaryColors c = BinaryColors::forTheme(m_dark);
    m_pnlValue->setText(m_pnl ? formatBinaryMoney(*m_pnl, true) : QStringLiteral("—"));
    // Four cases: unknown is neutral, above zero takes the win colour, below zero the loss colour,
    // and exactly zero the ordinary text colour. So 12.5 shows as a win and 0 as plain text.
    setColour(m_pnlValue, !m_pnl ? c.neutral : *m_pnl > 0 ? c.win : *m_pnl < 0 ? c.loss : c.text);
    m_balanceValue->setText(m_equity ? formatBinaryMoney(*m_equity) : QStringLiteral("—"));
}

QString BinaryWalletStatsBar::pnlText() const {
    return m_pnlValue->text();
}
QString BinaryWalletStatsBar::balanceText() const {
    return m_balanceValue->text();
}

BinaryWinPayoutDetails::BinaryWinPayoutDetails(bool dark, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("binary-win-payout-details"));
    const BinaryColors c = BinaryColors::forTheme(dark);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setVerticalSpacing(2);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(label(QStringLiteral("Bid / Stake"), 10, QFont::DemiBold, c.neutral, this), 0, 0);
    grid->addWidget(label(QStringLiteral("Payout rate"), 10, QFont::DemiBold, c.neutral, this, right), 0, 1);
    m_stake = label(QString(), 13, QFont::DemiBold, c.text, this);
    m_rate = label(QString(), 13, QFont::DemiBold, c.text, this, right);
    grid->addWidget(m_stake, 1, 0);
    grid->addWidget(m_rate, 1, 1);
    grid->addWidget(label(QStringLiteral("Profit if WIN"), 10, QFont::DemiBold, c.neutral, this), 2, 0);
    grid->addWidget(label(QStringLiteral("Total payout if WIN"), 10, QFont::DemiBold, c.neutral, this, right), 2, 1);
    m_profit = label(QString(), 13, QFont::DemiBold, c.win, this);
    m_total = label(QString(), 14, QFont::Bold, c.text, this, right);
    grid->addWidget(m_profit, 3, 0);
    grid->addWidget(m_total, 3, 1);
    // The value labels are created empty, so this fills them with formatted zeros until the caller
    // supplies figures.
    setFigures(0, 0, 0, 0);
}

// The four numbers are shown as given; profit and total are not derived from stake and rate here,
// so the caller has to keep them consistent.
void BinaryWinPayoutDetails::setFigures(double stake, double payoutPercent, double profitIfWin, double totalIfWin) {
    m_stake->setText(formatBinaryMoney(stake));
    m_rate->setText(formatBinaryPayoutPercent(payoutPercent));
    m_profit->setText(formatBinaryMoney(profitIfWin));
    m_total->setText(formatBinaryMoney(totalIfWin));
}

// The order is fixed: stake, rate, profit, total.
QStringList BinaryWinPayoutDetails::texts() const {
    return {m_stake->text(), m_rate->text(), m_profit->text(), m_total->text()};
}

BinarySessionTradeCountsChip::BinarySessionTradeCountsChip(BinaryTradingBloc& bloc, bool dark, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc) {
    setObjectName(QStringLiteral("binary-session-trade-counts"));
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_label = label(QString(), 11, QFont::Bold, BinaryColors::forTheme(dark).text, this);
    row->addWidget(m_label);
    // The connection keeps its own copy of this lambda, so the local one can still be called
    // directly below for the first text.
    auto update = [this] {
        if (!m_bloc)
            return;
        const QString text = QStringLiteral("Pending %1  |  Executed %2")
                                 .arg(m_bloc->state().sessionPendingForSelectedSymbol())
                                 .arg(m_bloc->state().sessionExecutedForSelectedSymbol());
        if (text != m_label->text())
            m_label->setText(text);
    };
    connect(&bloc, &StateHolder::stateChanged, this, update);
    update();
}

QString BinarySessionTradeCountsChip::text() const {
    return m_label->text();
}

// Candles start at multiples of the period since the epoch, so the remainder is the time already
// spent. For 60 s and a clock of 125000 ms, 5000 are spent and 55000 are left.
std::chrono::milliseconds binaryCandleRemaining(std::chrono::seconds timeframe, const QDateTime& nowUtc) {
    const qint64 period = qint64(timeframe.count()) * 1000;
    // A zero or negative timeframe has no candle, and a zero period would make the modulo below
    // divide by zero.
    if (period < 1)
        return std::chrono::milliseconds(0);
    qint64 r = nowUtc.toMSecsSinceEpoch() % period;
    // The C++ remainder takes the sign of the dividend, so times before 1970 need shifting into
    // range: -5000 with a period of 60000 becomes 55000, leaving 5000.
    if (r < 0)
        r += period;
    return std::chrono::milliseconds(period - r);
}

// Fractions of a second are cut off, not rounded, so 59999 ms reads "59s". The order of the tests
// matters, as each one relies on the shorter ranges having returned already.
QString formatBinaryCandleRemaining(std::chrono::milliseconds remaining) {
    const qint64 s = remaining.count() / 1000;
    if (s < 1)
        return QStringLiteral("0s");
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    // From an hour up the seconds are dropped: 3665 s gives "1h 1m", and 3630 s gives "1h" because
    // its minutes come to zero.
    if (s >= 3600) {
        const qint64 minutes = (s % 3600) / 60;
        return minutes == 0 ? QStringLiteral("%1h").arg(s / 3600)
                            : QStringLiteral("%1h %2m").arg(s / 3600).arg(minutes);
    }
    return s % 60 == 0 ? QStringLiteral("%1m").arg(s / 60) : QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
}

// prices may be null, but nowUtc must hold a callable, because the refresh at the end of this
// constructor already invokes it.
BinaryLivePriceCard::BinaryLivePriceCard(BinaryTradingBloc& bloc, BinaryLivePrices* prices,
                                         std::function<QDateTime()> nowUtc, bool dark, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_prices(prices), m_nowUtc(std::move(nowUtc)) {
    setObjectName(QStringLiteral("binary-live-price-card"));
    const BinaryColors c = BinaryColors::forTheme(dark);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(QStringLiteral("Live price"), 11, QFont::Bold, c.neutral, this), 0, 0);
    m_price = label(QStringLiteral("—"), 18, QFont::ExtraBold, c.text, this, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_price, 0, 1);
    grid->addWidget(label(QStringLiteral("Candle closes in"), 11, QFont::DemiBold, c.neutral, this), 1, 0);
    m_remaining = label(QStringLiteral("0s"), 12, QFont::Bold, c.text, this, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_remaining, 1, 1);
    // Without the timer the countdown would move only when the state or a price happened to
    // change. As a child of the card it stops when the card is destroyed.
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &BinaryLivePriceCard::refresh);
    timer->start();
    connect(&bloc, &StateHolder::stateChanged, this, &BinaryLivePriceCard::refresh);
    if (prices)
        connect(prices, &BinaryLivePrices::changed, this, &BinaryLivePriceCard::refresh);
    refresh();
}

// Reads the state, the price and the clock afresh on every call and keeps nothing between calls,
// so its several triggers may arrive in any order.
void BinaryLivePriceCard::refresh() {
    if (!m_bloc)
        return;
    const BinaryTradingState& s = m_bloc->state();
    const std::optional<BinarySymbol> symbol = s.selectedSymbol();
    // The symbol is trimmed and put in upper case to form the lookup key. With no symbol selected
    // the key is empty and the price lookup is skipped.
    const QString key = symbol ? symbol->symbol.trimmed().toUpper() : QString();
    const std::optional<double> price = key.isEmpty() || !m_prices ? std::nullopt : m_prices->priceOf(key);
    // A price of zero or less is treated like a missing one and shows the dash.
    m_price->setText(price && *price > 0 ? formatBinaryTradePrice(*price) : QStringLiteral("—"));
    m_remaining->setText(formatBinaryCandleRemaining(binaryCandleRemaining(s.chartTimeframe, m_nowUtc())));
}

QString BinaryLivePriceCard::priceText() const {
    return m_price->text();
}
QString BinaryLivePriceCard::remainingText() const {
    return m_remaining->text();
}

} // namespace brakenvale::binary
