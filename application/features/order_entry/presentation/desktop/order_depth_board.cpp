/*
 * Paints a foldable market depth board with five bid and five ask levels and a bar showing how the
 * quantities divide. The board keeps no depth of its own: each paint reads the session, and a
 * change signal from the session leads to a repaint. Unfolding opens the session for the current
 * symbol and folding closes it, so data is asked for only while it can be seen. The first opening
 * waits until the board has been shown. Heights used by the painting, the size hint and the
 * clickable header must agree, which is why they share constants.
 */
#include "features/order_entry/presentation/desktop/order_depth_board.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/svg_icon.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

constexpr int kDepthHeaderHeight = 34;
constexpr int kDepthLevelHeight = 30;
constexpr int kDepthLevels = 5;

// Returns exactly five rows. Missing levels are filled with default rows and deeper ones cut off,
// so the painting can index without checking.
QList<OrderDepthRow> depthFiveLevels(const std::optional<OrderDepthData>& data, bool bids) {
    QList<OrderDepthRow> rows = data ? (bids ? data->bidRows : data->askRows) : QList<OrderDepthRow>{};
    while (rows.size() < kDepthLevels)
        rows.append(OrderDepthRow{});
    return rows.mid(0, kDepthLevels);
}

QColor depthWithAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

} // namespace

QString orderDepthPriceText(double price) {
    if (price == 0)
        return QStringLiteral("—");
    if (std::abs(price) >= 1) {
        if (std::abs(price - std::round(price)) < 1e-9)
            return QString::number(std::llround(price));
        return realToFixed(price);
    }
    return NumberFormatter::formatMarketWatchPrice(price);
}

QString orderDepthQuantityText(qint64 quantity) {
    const QString digits = QString::number(quantity < 0 ? -quantity : quantity);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is with six and with three left, giving "1,234,567". The sign is put on at the end,
        // so it never counts as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u',');
        out.append(digits.at(i));
    }
    return quantity < 0 ? QStringLiteral("-") + out : out;
}

// The bids' share of the total quantity as a whole percentage: 300 bid against 100 ask gives 75.
// With no quantity on either side it is 50, an even split, which also avoids dividing by zero.
int orderDepthBidPercent(const std::optional<OrderDepthData>& data) {
    const qint64 bid = data ? data->rowsBidQty() : 0;
    const qint64 ask = data ? data->rowsAskQty() : 0;
    const double share = bid + ask > 0 ? double(bid) / double(bid + ask) : 0.5;
    return std::clamp(int(std::lround(share * 100)), 0, 100);
}

// Takes the first row of each side as its best level. A side without rows counts as 0 and so shows
// a dash.
QString orderDepthBestLevelsText(const std::optional<OrderDepthData>& data) {
    const double bid = data && !data->bidRows.isEmpty() ? data->bidRows.first().price : 0;
    const double ask = data && !data->askRows.isEmpty() ? data->askRows.first().price : 0;
    return QStringLiteral("Bid %1 / Ask %2").arg(orderDepthPriceText(bid), orderDepthPriceText(ask));
}

OrderPlaceDepthBoard::OrderPlaceDepthBoard(OrderDepthSession* session, QString exchange, QString symbol,
                                           QWidget* parent)
    : QWidget(parent), m_session(session), m_exchange(std::move(exchange)), m_symbol(std::move(symbol)) {
    setObjectName(QStringLiteral("order_depth_board"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The header band, which folds and unfolds the board: a Tab stop that Space or Enter presses
    // as a click does, ringed while the keyboard is on it. It takes no click itself, so a click
    // on the band reaches the board as before.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("order_depth_header"));
    m_header->setAttribute(Qt::WA_NoSystemBackground);
    m_header->setAccessibleName(QStringLiteral("Market Depth"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setGeometry(0, 0, width(), kDepthHeaderHeight);
    // Keyboard presses go through setExpanded, the same path as the mouse, so the session is
    // opened and closed alike for both.
    PressedByKeys::install(
        m_header, [this] { setExpanded(!m_expanded); }, 6);
    if (m_session)
        connect(m_session, &OrderDepthSession::changed, this, &OrderPlaceDepthBoard::onDepthChanged);
    // Called once by hand, because the session may already hold data and will not signal that
    // again.
    onDepthChanged();
}

void OrderPlaceDepthBoard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The header is placed by hand, not by a layout, so it has to follow the width here.
    m_header->setGeometry(0, 0, width(), kDepthHeaderHeight);
}

void OrderPlaceDepthBoard::onDepthChanged() {
    // The board is painted, not built from labels, so the best prices are given to assistive tools
    // as its name.
    setAccessibleName(orderDepthBestLevelsText(m_session ? m_session->data() : std::nullopt));
    update();
}

OrderPlaceDepthBoard::~OrderPlaceDepthBoard() {
    unsubscribe();
}

// Folded the height is 34. Unfolded it is 34 + 44 + 5 × 30 + 30 = 258, where 44 is the two title
// lines of 20 and 24 and the last 30 holds the split bar. A change of these heights in paintEvent
// must be made here too.
QSize OrderPlaceDepthBoard::sizeHint() const {
    return {360, kDepthHeaderHeight + (m_expanded ? 44 + kDepthLevels * kDepthLevelHeight + 30 : 0)};
}

void OrderPlaceDepthBoard::showEvent(QShowEvent*) {
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Waits one turn, and by then the board may be hidden or folded, in which case no session is
    // opened.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_expanded)
            subscribe();
    });
}

void OrderPlaceDepthBoard::subscribe() {
    const QString symbol = m_symbol.trimmed();
    if (symbol.isEmpty() || !m_session)
        return;
    // Also used to move an open board to another symbol: the session is opened again without a
    // close in between.
    m_session->open(m_exchange, symbol);
    m_subscribed = true;
}

void OrderPlaceDepthBoard::unsubscribe() {
    // Closes the session only if this board opened it, so a board that never subscribed does not
    // end a session it merely displays.
    if (m_subscribed && m_session)
        m_session->close();
    m_subscribed = false;
}

void OrderPlaceDepthBoard::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (m_expanded)
        subscribe();
    else
        unsubscribe();
    // The height hint depends on the fold and the vertical policy is fixed, so the layout must be
    // told to ask again.
    updateGeometry();
    update();
}

void OrderPlaceDepthBoard::setTarget(const QString& exchange, const QString& symbol) {
    if (exchange == m_exchange && symbol == m_symbol)
        return;
    m_exchange = exchange;
    m_symbol = symbol;
    // Before the first show, or while folded, the target is only stored. The timer in showEvent or
    // the next unfolding then subscribes with it.
    if (m_expanded && m_shownOnce)
        subscribe();
}

void OrderPlaceDepthBoard::mouseReleaseEvent(QMouseEvent* event) {
    // The header lets clicks through, so the fold is decided here by position.
    if (event->position().y() <= kDepthHeaderHeight)
        setExpanded(!m_expanded);
}

void OrderPlaceDepthBoard::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    // The side tones colour the bars; their text tones colour the side's texts, and the split
    // bar takes the fills deep enough for white text.
    const QColor buy = palette.role(VisualRole::accent);
    const QColor sell = palette.role(VisualRole::negative);
    const QColor buyText = palette.role(VisualRole::accentText);
    const QColor sellText = palette.role(VisualRole::negative);
    const QColor text = palette.role(VisualRole::text);
    const QColor muted = palette.role(VisualRole::mutedText);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette.role(VisualRole::surface));

    QFont font = p.font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette.role(VisualRole::title));
    p.drawText(QRect(12, 0, width() - 24, kDepthHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Market Depth"));
    SvgIcon::paintGlyph(p, QRectF(width() - 12 - 20, (kDepthHeaderHeight - 20) / 2.0, 20, 20),
                        m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
                        palette.role(VisualRole::title));
    // A folded board has nothing below its header, so the session is not even read.
    if (!m_expanded)
        return;

    const std::optional<OrderDepthData> data = m_session ? m_session->data() : std::nullopt;
    const QList<OrderDepthRow> bids = depthFiveLevels(data, true);
    const QList<OrderDepthRow> asks = depthFiveLevels(data, false);
    // One maximum for both sides, so the bars of bids and asks can be compared. It stays 0 without
    // quantities, and no bars are drawn then.
    qint64 largest = 0;
    for (const OrderDepthRow& r : bids + asks)
        largest = std::max(largest, r.quantity);

    // Two equal columns between margins of 12. At a width of 360 each is 168 wide and the asks
    // start at 180.
    const int half = (width() - 24) / 2;
    const int left = 12;
    const int middle = left + half;
    int y = kDepthHeaderHeight;
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(buyText);
    p.drawText(QRect(left, y, half, 20), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Bid (Buy)"));
    p.setPen(sellText);
    p.drawText(QRect(middle, y, half, 20), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Ask (Sell)"));
    y += 20;
    font.setWeight(QFont::Normal);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(muted);
    p.drawText(QRect(left + 6, y, half - 12, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Qty"));
    p.drawText(QRect(left + 6, y, half - 12, 24), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Price"));
    p.drawText(QRect(middle + 6, y, half - 12, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Price"));
    p.drawText(QRect(middle + 6, y, half - 12, 24), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Qty"));
    y += 24;
    font.setPixelSize(12);
    p.setFont(font);
    for (int i = 0; i < kDepthLevels; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool bid = side == 0;
            const OrderDepthRow& level = bid ? bids.at(i) : asks.at(i);
            const QRect cell(bid ? left : middle, y, half, kDepthLevelHeight);
            const double fill = largest > 0 ? std::clamp(double(level.quantity) / double(largest), 0.0, 1.0) : 0.0;
            const QColor colour = bid ? buy : sell;
            if (fill > 0) {
                // The bar's length is the level's share of the largest quantity: 50 out of 200 in
                // a cell 168 wide gives 42.
                const int barWidth = int(std::round(cell.width() * fill));
                const int barHeight = int(cell.height() * 0.72);
                // Bid bars grow from the left edge and ask bars from the right. QRect::right() is
                // the last pixel inside the cell, hence the + 1 that makes the bar end exactly
                // there.
                const QRect bar(bid ? cell.left() : cell.right() - barWidth + 1,
                                cell.top() + (cell.height() - barHeight) / 2, barWidth, barHeight);
                // The gradient starts at the outer edge on both sides, so the two halves mirror
                // each other.
                QLinearGradient shade(bid ? bar.topLeft() : bar.topRight(), bid ? bar.topRight() : bar.topLeft());
                shade.setColorAt(0, depthWithAlpha(colour, palette.amount(VisualAmount::depthBarBase)));
                shade.setColorAt(1, depthWithAlpha(colour, palette.amount(VisualAmount::depthBarTip)));
                p.fillRect(bar, shade);
            }
            const QRect inner = cell.adjusted(6, 0, -6, 0);
            const QString price = orderDepthPriceText(level.price);
            const QString quantity = orderDepthQuantityText(level.quantity);
            const QColor sideText = bid ? buyText : sellText;
            p.setPen(bid ? text : sideText);
            // Quantities stand at the outer edges and prices towards the middle, so the bid and
            // ask prices of a level are next to each other. Only the price takes the side's
            // colour.
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, bid ? quantity : price);
            p.setPen(bid ? sideText : text);
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, bid ? price : quantity);
        }
        y += kDepthLevelHeight;
    }
    const int percent = orderDepthBidPercent(data);
    const int total = width() - 24;
    // Each side gets at least one part, so neither vanishes. At 100 percent a total of 336 is
    // split 100 to 1, giving 332 and 4. The text still shows the true percentages.
    const int leftParts = std::max(percent, 1);
    const int rightParts = std::max(100 - percent, 1);
    const int leftWidth = total * leftParts / (leftParts + rightParts);
    const QRect split(left, y + 6, total, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.role(VisualRole::accentFill));
    p.drawRoundedRect(QRect(split.left(), split.top(), leftWidth, split.height()), 4, 4);
    p.setBrush(palette.role(VisualRole::negativeFill));
    // Takes the width left over instead of computing its own, so rounding cannot leave a gap or
    // run past the edge.
    p.drawRoundedRect(QRect(split.left() + leftWidth, split.top(), total - leftWidth, split.height()), 4, 4);
    p.setPen(QColor(Qt::white)); // white on both side colours, in both themes
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics metrics(font);
    // The text is shortened to its part of the bar. The width is held at 0 or more, since a part
    // only 4 wide would give −8 after the padding.
    p.drawText(QRect(split.left() + 6, split.top(), leftWidth - 12, split.height()), Qt::AlignVCenter | Qt::AlignLeft,
               metrics.elidedText(QStringLiteral("B %1%").arg(percent), Qt::ElideRight, std::max(0, leftWidth - 12)));
    p.drawText(QRect(split.left() + leftWidth + 6, split.top(), total - leftWidth - 12, split.height()),
               Qt::AlignVCenter | Qt::AlignRight,
               metrics.elidedText(QStringLiteral("%1% S").arg(100 - percent), Qt::ElideRight,
                                  std::max(0, total - leftWidth - 12)));
}

} // namespace brakenvale
