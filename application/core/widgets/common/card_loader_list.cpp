/*
 * Draws a pulsing placeholder for content still loading, either as a stack of cards or as a table
 * with a header and rows. The static functions work out boxes and bars as plain geometry, and
 * LoaderCanvas turns them into one cached picture that it paints at the opacity of the list's
 * animation. The canvas asks the list for count, padding, height factor and palette, while the
 * list reads the canvas's height to learn how many cards fit. Showing the list starts the pulse
 * and hiding it stops it.
 */
#include "core/widgets/common/card_loader_list.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/theme_palette.h"
#include "core/utils/responsive_size.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace brakenvale {

namespace {

constexpr double kHeaderHeight = 38;
constexpr double kRowHeight = 36;
constexpr double kCardHeight = 78;
constexpr double kCardGap = 6;
constexpr double kTopAllowance = 16;
constexpr double kTableMarginTop = 4;
constexpr double kTableMarginBottom = 10;
constexpr double kTableRadius = 12;
constexpr int kPulseMs = 1200;

// Centres the bar vertically in a box of the given height whose top is 0: a 14 high bar in the 38
// high header starts at y = 12. The caller moves it to its place.
LoaderBar bar(double x, double boxHeight, double width, double height, double radius, const QColor& color) {
    return {QRectF(x, (boxHeight - height) / 2, width, height), radius, color};
}

void paintBars(QPainter& painter, const QList<LoaderBar>& bars, QPointF origin) {
    painter.setPen(Qt::NoPen);
    for (const LoaderBar& b : bars) {
        painter.setBrush(b.color);
        painter.drawRoundedRect(b.rect.translated(origin), b.radius, b.radius);
    }
}

void paintCardBox(QPainter& painter, const QRectF& box, double radius, const LoaderColors& colors) {
    paintShadow(painter, box, radius, colors.shadow);
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.surface);
    // The half-unit inset puts the middle of the 1-wide pen inside the box, so the border does not
    // spill over its edge.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Draws the skeleton; its opacity is the owner's pulse, so the whole skeleton fades as one.
class LoaderCanvas : public QWidget {
public:
    explicit LoaderCanvas(CardLoaderList* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("card_loader_canvas"));
    }

    // The height of the whole skeleton for `cards` cards or rows.
    double contentHeight() const {
        const double hf = m_owner->heightFactor();
        const QMarginsF pad = m_owner->effectivePadding();
        // Uses the full item count, not cardCount(), which depends on the canvas's present height
        // and would make the size hint follow it. At factor 1 without padding, five rows need 4 +
        // 38 + 180 + 10 = 232.
        const int n = m_owner->itemCount();
        if (m_owner->options().style == CardLoaderStyle::table)
            return pad.top() + hf * (kTableMarginTop + kHeaderHeight + n * kRowHeight + kTableMarginBottom) +
                   pad.bottom();
        return pad.top() + hf * (n * kCardHeight + (n - 1) * kCardGap) + pad.bottom();
    }

    QSize sizeHint() const override { return {320, qCeil(contentHeight())}; }

    // How many times the skeleton was drawn afresh.
    int layerDraws() const { return m_layerDraws; }

protected:
    // The skeleton (its shadows, cards and bars) is drawn once into a picture at full opacity and
    // drawn again only when the size, the theme, the window's height factor, the card count or the
    // pixel ratio change; each frame of the pulse paints that picture at the pulse's opacity.
    void paintEvent(QPaintEvent*) override {
        const Layer key{size(),
                        LoaderColors::forTheme(m_owner->themePalette()),
                        m_owner->heightFactor(),
                        m_owner->effectivePadding(),
                        m_owner->cardCount(),
                        devicePixelRatioF()};
        if (m_picture.isNull() || !(key == m_layer)) {
            m_layer = key;
            m_picture = drawLayer(key);
            ++m_layerDraws;
        }
        QPainter painter(this);
        painter.setOpacity(m_owner->pulseOpacity());
        painter.drawPixmap(QPoint(0, 0), m_picture);
    }

private:
    // Holds what the cached picture depends on. A new changeable input to drawLayer belongs here
    // too, or a change to it would leave the old picture on screen.
    struct Layer {
        QSize size;
        LoaderColors colors;
        double hf = 1;
        QMarginsF pad;
        int cards = 0;
        qreal ratio = 1;
        bool operator==(const Layer&) const = default;
    };

    QPixmap drawLayer(const Layer& key) {
        // Allocated in device pixels, while the ratio set next lets the painting code go on in
        // widget units: 320 x 200 at ratio 1.5 gives a 480 x 300 picture.
        QPixmap picture(key.size * key.ratio);
        picture.setDevicePixelRatio(key.ratio);
        // A new pixmap's content is undefined, so it is cleared before anything translucent is
        // drawn on it.
        picture.fill(Qt::transparent);
        if (key.size.isEmpty())
            return picture;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = qMax(0.0, key.size.width() - key.pad.left() - key.pad.right());
        if (m_owner->options().style == CardLoaderStyle::table)
            paintTable(painter, key.colors, key.hf, key.pad, width);
        else
            paintCards(painter, key.colors, key.hf, key.pad, width);
        return picture;
    }

    void paintTable(QPainter& painter, const LoaderColors& colors, double hf, const QMarginsF& pad, double width) {
        const int n = m_owner->itemCount();
        const QRectF card(pad.left(), pad.top() + hf * kTableMarginTop, width,
                          hf * (kHeaderHeight + n * kRowHeight));
        paintCardBox(painter, card, kTableRadius, colors);
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(card, kTableRadius, kTableRadius);
        // The header and row fills are square, so the clip keeps them inside the card's rounded
        // corners; restore() lifts it again.
        painter.setClipPath(clip);
        const QRectF header(card.left(), card.top(), width, hf * kHeaderHeight);
        // Inset by one on the left, top and right so that the card's border, already painted,
        // stays visible.
        painter.fillRect(header.adjusted(1, 1, -1, 0), colors.headerFill);
        painter.fillRect(QRectF(header.left(), header.bottom() - 1, width, 1), colors.border);
        paintBars(painter, CardLoaderList::headerBars(width, colors, hf), header.topLeft());
        for (const LoaderRow& row : CardLoaderList::tableRows(n, width, colors, hf)) {
            // Row boxes count from the bottom of the header, and the bars in them from the row's
            // own corner, hence the two translations.
            const QRectF box = row.box.translated(card.left(), header.bottom());
            if (row.bottomBorder)
                painter.fillRect(QRectF(box.left(), box.bottom() - 1, width, 1), colors.border);
            paintBars(painter, row.bars, box.topLeft());
        }
        painter.restore();
    }

    void paintCards(QPainter& painter, const LoaderColors& colors, double hf, const QMarginsF& pad, double width) {
        const int n = m_owner->cardCount();
        const QRectF tile = CardLoaderList::cardTile(width, hf);
        const QList<LoaderBar> bars = CardLoaderList::cardBars(width, colors, hf);
        for (int i = 0; i < n; ++i) {
            // Slots repeat every 84 units at factor 1 (78 for the card, 6 for the gap), so with a
            // top padding of 8 the third one starts at 8 + 2 * 84 = 176.
            const QPointF slot(pad.left(), pad.top() + i * hf * (kCardHeight + kCardGap));
            paintCardBox(painter, tile.translated(slot), kTableRadius, colors);
            paintBars(painter, bars, slot);
        }
    }

    CardLoaderList* m_owner;
    Layer m_layer;
    QPixmap m_picture;
    int m_layerDraws = 0;
};

} // namespace

LoaderColors LoaderColors::forTheme(bool dark) {
    return forTheme(ThemePalette(dark));
}

LoaderColors LoaderColors::forTheme(const ThemePalette& palette) {
    // The colours are given by position, so their order must match the members of LoaderColors.
    return {palette.role(VisualRole::surface),    palette.role(VisualRole::surface),
            palette.role(VisualRole::border),     palette.role(VisualRole::surfaceRaised),
            palette.role(VisualRole::loaderBone), DesktopChrome::cardShadow(palette)};
}

CardLoaderList::CardLoaderList(const CardLoaderOptions& options, QWidget* parent)
    : QWidget(parent), m_options(options) {
    // At least one item, so that the gap count n - 1 in contentHeight() cannot go negative.
    m_options.itemCount = qMax(1, m_options.itemCount);
    // A table does not drop rows to fit; it takes the scrolling branch below and shows the full
    // count.
    if (m_options.style == CardLoaderStyle::table)
        m_options.fitToHeight = false;
    setObjectName(QStringLiteral("card_loader_list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new LoaderCanvas(this);
    m_canvas = canvas;
    if (m_options.fitToHeight) {
        layout->addWidget(canvas);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("card_loader_scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        // The scroll area stretches the canvas to its viewport; this minimum is what keeps it
        // taller than a short viewport, so that there is something to scroll.
        canvas->setMinimumHeight(qCeil(canvas->contentHeight()));
        // The scroll area takes the canvas over as its child, which is why the canvas reaches the
        // list through m_owner and not through its parent.
        scroll->setWidget(canvas);
        layout->addWidget(scroll);
    }

    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.55);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(kPulseMs);
    m_pulse->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        m_canvas->update();
    });
    // Back and forth for as long as the placeholder is on screen.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        // Turned round before the restart, so the next run begins at the opacity this one reached:
        // 0.55 up to 1.0, then back down, 2400 ms for the round trip.
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                   : QAbstractAnimation::Forward);
        m_pulse->start();
    });
}

// Counts the whole cards that fit in a height, from 1 up to itemCount. An absent or non-finite
// height sets no limit and gives itemCount.
int CardLoaderList::itemCountForHeight(std::optional<double> available, int itemCount, double hf) {
    // Also keeps the upper bound of std::clamp below from dropping under its lower bound of 1,
    // which would be undefined.
    itemCount = qMax(1, itemCount);
    if (!available || !std::isfinite(*available))
        return itemCount;
    const double top = kTopAllowance * hf;
    const double gap = kCardGap * hf;
    const double card = kCardHeight * hf;
    // The last card needs no gap after it, so one gap is added before dividing. At factor 1, a
    // height of 262 gives (246 + 6) / 84 = 3 cards, and 261 gives 2.
    if (*available - top > card)
        return std::clamp(int(std::floor((*available - top + gap) / (card + gap))), 1, itemCount);
    return 1;
}

QList<LoaderBar> CardLoaderList::headerBars(double width, const LoaderColors& colors, double hf) {
    const double h = kHeaderHeight * hf;
    QList<LoaderBar> bars{bar(16, h, 14, 14 * hf, 4, colors.headerBar)};
    // Only heights follow the height factor; horizontal positions stay fixed. The four column bars
    // start at 50, 138, 218 and 322, whatever the width.
    double x = 16 + 14 + 20;
    const double widths[] = {60, 52, 76, 58};
    for (double w : widths) {
        bars.append(bar(x, h, w, 8 * hf, 5, colors.headerBar));
        x += w + 28;
    }
    // Placed from the right edge, independent of x: at width 600 it spans 500 to 584.
    bars.append(bar(width - 16 - 84, h, 84, 8 * hf, 5, colors.headerBar));
    return bars;
}

QList<LoaderBar> CardLoaderList::rowBars(int index, double width, const LoaderColors& colors, double hf) {
    const double h = kRowHeight * hf;
    // Varies the bar lengths in a cycle of three rows, with j = 0, 10, 20, so that the rows do not
    // look identical.
    const double j = (qAbs(index) % 3) * 10.0;
    const QColor c = colors.rowBar;
    QList<LoaderBar> bars{bar(16, h, 14, 14, 4, c)};
    double x = 16 + 14 + 20;
    // What the first bar gains the third loses, so the widths add up to 194 in every row and the
    // taller bar after them always starts at 50 + 194 + 3 * 28 = 328.
    for (double w : {48 + j, 56.0, 90 - j}) {
        bars.append(bar(x, h, w, 9 * hf, 5, c));
        x += w + 28;
    }
    bars.append(bar(x, h, 64, 16 * hf, 7, c));
    bars.append(bar(width - 16 - (70 + j), h, 70 + j, 9 * hf, 5, c));
    return bars;
}

QList<LoaderRow> CardLoaderList::tableRows(int count, double width, const LoaderColors& colors, double hf) {
    QList<LoaderRow> rows;
    // The last row gets no bottom line, since the card's own border closes the table there.
    for (int i = 0; i < count; ++i)
        rows.append({QRectF(0, i * kRowHeight * hf, width, kRowHeight * hf), i != count - 1,
                     rowBars(i, width, colors, hf)});
    return rows;
}

QRectF CardLoaderList::cardTile(double width, double hf) {
    // Leaves 4 units at each side and 3 scaled units above and below within the 78 high slot.
    // Together with the slot gap, neighbouring tiles stand 3 + 6 + 3 = 12 apart at factor 1.
    return QRectF(4, 3 * hf, qMax(0.0, width - 8), (kCardHeight - 6) * hf);
}

QList<LoaderBar> CardLoaderList::cardBars(double width, const LoaderColors& colors, double hf) {
    const QRectF tile = cardTile(width, hf);
    const double left = tile.left() + 12;
    const double right = tile.right() - 12;
    double y = tile.top() + 10 * hf;
    // Captures y by reference, so each step of y below moves the bars added after it. At factor 1
    // the lines start at 13, 37 and 63, and the last ends at 73, inside the tile's bottom at 75.
    auto at = [&](double x, double w, double lineHeight, double height, double radius, const QColor& c) {
        LoaderBar b = bar(x, lineHeight, w, height, radius, c);
        b.rect.translate(0, y);
        return b;
    };
    QList<LoaderBar> bars;
    const double line1 = 16 * hf;
    // Takes the room left of the 56 wide bar less a gap of 12: at width 320 that is 304 - 16 - 68
    // = 220. A tile too narrow gives a width of 0.
    bars.append(at(left, qMax(0.0, right - left - 12 - 56), line1, 12 * hf, 5, colors.headerBar));
    bars.append(at(right - 56, 56, line1, 16 * hf, 7, colors.rowBar));
    y += line1 + 8 * hf;
    bars.append(at(left, 96, 18 * hf, 18 * hf, 5, colors.headerBar));
    y += 18 * hf + 8 * hf;
    bars.append(at(left, 72, 10 * hf, 10 * hf, 5, colors.rowBar));
    bars.append(at(right - 88, 88, 10 * hf, 10 * hf, 5, colors.rowBar));
    return bars;
}

ThemePalette CardLoaderList::themePalette() const {
    return m_options.forceDark ? ThemePalette(true) : ThemePalette::of(this);
}

int CardLoaderList::cardCount() const {
    if (m_options.style == CardLoaderStyle::table || !m_options.fitToHeight)
        return m_options.itemCount;
    const QMarginsF pad = effectivePadding();
    // Worked out from the canvas's current height on each call, so a resize changes the count, and
    // with it the layer key, at the next paint.
    return itemCountForHeight(m_canvas->height() - pad.top() - pad.bottom(), m_options.itemCount, heightFactor());
}

double CardLoaderList::heightFactor() const {
    const QWidget* win = window();
    // Scales by the top-level window's size, not the list's own; a list without a parent is its
    // own window.
    return ResponsiveSize(win ? QSizeF(win->size()) : QSizeF()).heightFactor();
}

QMarginsF CardLoaderList::effectivePadding() const {
    // Padding given in the options is used as it stands. The card default scales only top and
    // bottom: at factor 1.25 they become 10 while the sides stay 8.
    if (m_options.padding)
        return *m_options.padding;
    if (m_options.style == CardLoaderStyle::table)
        return {};
    const double v = 8 * heightFactor();
    return {8, v, 8, v};
}

int CardLoaderList::layerDraws() const {
    // The cast holds because the constructor assigns m_canvas from a LoaderCanvas.
    return static_cast<const LoaderCanvas*>(m_canvas)->layerDraws();
}

QSize CardLoaderList::sizeHint() const {
    return m_canvas->sizeHint();
}

void CardLoaderList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Starting from a stop rewinds to the beginning of the current direction, so a list hidden
    // while fading down starts again from full opacity.
    if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
}

void CardLoaderList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stopping part-way does not emit finished, so the handler that reverses and restarts the
    // pulse does not set it going again while hidden.
    m_pulse->stop();
}

} // namespace brakenvale
