/*
 * Turns the dashboard's state into four headline figures and paints them as animated tiles on a
 * banner with a title, a pulsing badge and a greeting. The figures are built first as plain
 * values, and the hero then hands each one to the tile at the same index, creating tiles as they
 * are needed. A tile keeps the target figure apart from the figure now shown; its animations move
 * only the shown values and ask for a repaint, and painting reads them back. The hero's height and
 * its tile positions come from two separate calculations that share the same constants and have to
 * agree.
 */
#include "features/dashboard/presentation/desktop/dashboard_hero.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "features/dashboard/presentation/desktop/dashboard_chart_geometry.h"
#include "features/dashboard/presentation/desktop/dashboard_motion.h"

#include <QEasingCurve>
#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brakenvale {

namespace {

// Pixel sizes shared by the height calculation, the tile placement and the painting, so a change
// here moves all three together. The gaps between tiles (10 across, 8 down) are written out where
// they are used.
constexpr int kHeroTitleHeight = 76;
constexpr int kHeroPadding = 18;
constexpr int kKpiWidth = 168;
constexpr int kKpiHeight = 78;

} // namespace

// The order of the returned list matters: the hero matches figures to tiles by index, and a tile's
// index also sets how long its bar takes to grow. In each entry the last two values are the number
// of decimals and whether the figure is signed.
QList<DashboardKpi> dashboardKpis(const DashboardState& s, const ThemePalette& palette) {
    double success = 0;
    double stopped = 0;
    for (const TradeReportData& r : s.tradeReports) {
        success += r.success;
        stopped += r.cancelled + r.deleted;
    }
    // The symbols' totals are money: summed exactly, so that many rows of amounts binary cannot
    // hold (0.1, 0.045) add up to the paisa the person would reckon.
    DecimalAmount total;
    // A value that yields no decimal amount counts as zero, so the other rows still add up.
    for (const SymbolReportData& r : s.symbolReports)
        total += DecimalAmount::fromReal(r.value).value_or(DecimalAmount());
    const double pnl = total.toDouble();
    double progress = 0;
    for (const WeeklyProgressData& r : s.weeklyProgress)
        progress += r.value;
    const DashboardColors colors = DashboardColors::forTheme(palette);
    QColor accentSoft = colors.accent;
    accentSoft.setAlphaF(0.8);
    QColor negativeSoft = colors.negative;
    negativeSoft.setAlphaF(0.8);
    // The sign is taken from the exact sum, not from the rounded double. A total of exactly zero
    // is not a loss and gets the upward icon and the accent colours.
    const bool loss = total.isNegative();
    return {
        DashboardKpi{QStringLiteral("Success Trades"),
                     success,
                     QStringLiteral("task_alt"),
                     {accentSoft, colors.accent},
                     0,
                     false},
        DashboardKpi{QStringLiteral("Cancelled / Deleted"),
                     stopped,
                     QStringLiteral("block"),
                     {QColor(0xFFB547), QColor(0xE88A00)},
                     0,
                     false},
        DashboardKpi{QStringLiteral("Symbol P&L"), pnl,
                     loss ? QStringLiteral("trending_down") : QStringLiteral("trending_up"),
                     loss ? QPair<QColor, QColor>{negativeSoft, colors.negative}
                          : QPair<QColor, QColor>{accentSoft, colors.accent},
                     2, true},
        DashboardKpi{QStringLiteral("Progress Total"),
                     progress,
                     QStringLiteral("insights"),
                     {QColor(0x8B7BFF), QColor(0x6E5BFF)},
                     1,
                     false},
    };
}

// The animations are children of the tile and are deleted with it. The count gets its start and
// end values only in setKpi, while the bar runs from 0 to 1 whatever the figure is.
DashboardKpiTile::DashboardKpiTile(int position, QWidget* parent)
    : QWidget(parent), m_position(position), m_count(new QVariantAnimation(this)), m_grow(new QVariantAnimation(this)),
      m_lift(new DashboardTween(
          220, [this] { update(); }, this)) {
    setObjectName(QStringLiteral("dashboard_kpi_tile"));
    // Makes Qt send the HoverEnter and HoverLeave events that event() relies on.
    setAttribute(Qt::WA_Hover);
    setFixedSize(kKpiWidth, kKpiHeight);
    m_count->setDuration(1100);
    m_count->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_count, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
    // Later tiles fill their bars more slowly, so the row finishes from left to right: 900 ms at
    // position 0, 1350 ms at position 3.
    m_grow->setDuration(900 + 150 * position);
    m_grow->setEasingCurve(QEasingCurve::OutCubic);
    m_grow->setStartValue(0.0);
    m_grow->setEndValue(1.0);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_bar = v.toDouble();
        update();
    });
}

// The comparison with the old figure has to come before m_kpi is replaced, and the accessible name
// after it, because valueText() reads m_kpi. The name therefore holds the final figure at once,
// even while the painted one is still counting.
void DashboardKpiTile::setKpi(const DashboardKpi& kpi) {
    const bool first = !m_hasKpi;
    const bool changed = first || kpi.value != m_kpi.value;
    m_kpi = kpi;
    m_hasKpi = true;
    // The figure is painted: assistive tools read it from the name.
    setAccessibleName(kpi.title + QStringLiteral(" ") + valueText());
    if (first)
        m_grow->start();
    // A new figure counts on from what is on screen, so there is no jump: if 20 is replaced by 30
    // while 16 is shown, the count runs from 16 to 30. An unchanged figure leaves a running count
    // alone.
    if (changed) {
        m_count->stop();
        m_count->setStartValue(first ? 0.0 : m_shown);
        m_count->setEndValue(kpi.value);
        m_count->start();
    }
    update();
}

QString DashboardKpiTile::valueText() const {
    return formatKpiValue(m_kpi.value, m_kpi.decimals, m_kpi.signedFigure);
}

QColor DashboardKpiTile::valueColor() const {
    // A signed figure in the text tone of its sign, in the theme shown now (the icon's gradient
    // is too light for text on the tile).
    const ThemePalette palette = ThemePalette::of(this);
    // The sign comes from the target figure, not the one being counted, so the colour is right
    // from the first frame. Zero takes the accent tone.
    if (m_kpi.signedFigure)
        return palette.role(m_kpi.value < 0 ? VisualRole::negative : VisualRole::accentText);
    return DashboardColors::forTheme(palette).text;
}

// The animations are stopped before the end values are written, so that no later tick can
// overwrite them.
void DashboardKpiTile::finishAnimations() {
    m_count->stop();
    m_grow->stop();
    m_lift->finish();
    finishDashboardEntrance(this);
    m_shown = m_kpi.value;
    m_bar = 1;
    update();
}

double DashboardKpiTile::lift() const {
    return m_lift->value();
}

// Only the lift reacts here; the event still goes on to QWidget. Leaving sets the target back to
// 0.
bool DashboardKpiTile::event(QEvent* e) {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) {
        m_hovered = e->type() == QEvent::HoverEnter;
        m_lift->setTarget(m_hovered ? 1 : 0);
    }
    return QWidget::event(e);
}

void DashboardKpiTile::paintEvent(QPaintEvent*) {
    const DashboardColors colors = DashboardColors::forTheme(ThemePalette::of(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hovering raises the tile by 3 and strengthens its border and shadow.
    const double lift = m_lift->value();
    // The widget itself stays put and the box moves inside it: in a tile 78 high it spans 4 to 78
    // at rest and 1 to 75 when fully lifted. The height stays 74, and the offsets below are taken
    // from the box, so the contents rise with it.
    const QRectF box = QRectF(rect()).adjusted(1, 4 - 3 * lift, -1, -3 * lift);
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(colors.tileShadow + colors.tileShadowLift * lift);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(box.translated(0, 1 + 2 * lift), 14, 14);
    QColor fill = colors.cardFill;
    fill.setAlphaF(colors.tileFill);
    const QColor& from = colors.cardBorder;
    const QColor& to = m_kpi.gradient.second;
    // Blends each channel from the card's border colour at lift 0 to the gradient's second colour
    // at lift 1.
    const QColor border = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * lift),
                                           float(from.greenF() + (to.greenF() - from.greenF()) * lift),
                                           float(from.blueF() + (to.blueF() - from.blueF()) * lift));
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 14, 14);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colors.muted);
    // The title spans the tile (the icon sits beside the value), so the longest one reads whole.
    const QRectF titleBox(box.left() + 12, box.top() + 10, box.width() - 24, 14);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(m_kpi.title.toUpper(), Qt::ElideRight, titleBox.width()));
    // The value shrinks to fit the tile rather than being cut.
    const QString value = formatKpiValue(m_shown, m_kpi.decimals, m_kpi.signedFigure);
    // The 54 taken off the width keeps the text clear of the icon: with a box 166 wide the value
    // ends 124 from its left edge and the icon starts at 126.
    const QRectF valueBox(box.left() + 12, box.top() + 28, box.width() - 54, 26);
    int size = 18;
    font.setPixelSize(size);
    // Tries sizes from 18 down to 11 pixels. The width is measured on the figure now shown, so the
    // size can change while it counts.
    while (size > 11 && QFontMetricsF(font).horizontalAdvance(value) > valueBox.width())
        font.setPixelSize(--size);
    p.setFont(font);
    p.setPen(valueColor());
    p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter, value);
    const QRectF icon(box.right() - 40, box.top() + 28, 26, 26);
    QLinearGradient g(icon.topLeft(), icon.bottomRight());
    g.setColorAt(0, m_kpi.gradient.first);
    g.setColorAt(1, m_kpi.gradient.second);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(icon, icon.width() * 0.32, icon.width() * 0.32);
    SvgIcon::paintGlyph(p, icon, m_kpi.icon, 16, Qt::white);
    QLinearGradient bar(box.left(), 0, box.right(), 0);
    bar.setColorAt(0, m_kpi.gradient.first);
    bar.setColorAt(1, m_kpi.gradient.second);
    p.setBrush(bar);
    // The full bar is 142 wide in a box of 166; m_bar scales it as the growth runs.
    p.drawRoundedRect(QRectF(box.left() + 12, box.bottom() - 8, (box.width() - 24) * m_bar, 3), 1.5, 1.5);
}

DashboardHero::DashboardHero(std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), m_now(std::move(now)), m_pulse(new QTimer(this)) {
    setObjectName(QStringLiteral("dashboard_hero"));
    // greetingLine() calls m_now without checking it, and calling an empty std::function throws,
    // so the system clock stands in when no clock is given.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    // The badge's dot pulses with a period of 1400 ms while the hero lives.
    m_pulse->setInterval(70);
    connect(m_pulse, &QTimer::timeout, this, [this] {
        // Each tick adds 0.05, so 20 ticks make one period, and fmod keeps the phase from growing
        // without end. Only the top left band is repainted, not the whole hero with its glows and
        // dots.
        m_pulsePhase = std::fmod(m_pulsePhase + 70.0 / 1400.0, 1.0);
        update(QRect(0, 0, 360, kHeroTitleHeight));
    });
    m_pulse->start();
}

// No list means no tiles: they are deleted here, and a later list builds new ones that count up
// from zero and play their entrance again. With a list, existing tiles are reused, so their
// figures run on from the shown values.
void DashboardHero::setKpis(std::optional<QList<DashboardKpi>> kpis) {
    if (!kpis) {
        qDeleteAll(m_tiles);
        m_tiles.clear();
        updateGeometry();
        return;
    }
    while (m_tiles.size() < kpis->size()) {
        // The tile's position is the list's size before the append, so it equals the tile's index.
        auto* tile = new DashboardKpiTile(int(m_tiles.size()), this);
        tile->show();
        playDashboardEntrance(tile, int(m_tiles.size()) + 1);
        m_tiles.append(tile);
    }
    for (qsizetype i = 0; i < kpis->size(); ++i)
        m_tiles.at(i)->setKpi(kpis->at(i));
    // New tiles arrive without a resize, so they have to be placed here too.
    placeTiles();
}

QString DashboardHero::greetingLine() const {
    const QDateTime now = m_now();
    return dashboardGreeting(now.time()) + QStringLiteral(" · ") +
           QLocale(QLocale::English).toString(now.date(), QStringLiteral("dddd, dd MMM yyyy"));
}

// Has to agree with placeTiles(), including the limit of 900. For four tiles at width 600, three
// fit in a row, which makes two rows and a height of 76 + 36 + 156 + 8 + 8 = 284.
int DashboardHero::heightFor(int width) const {
    if (m_tiles.isEmpty())
        return kHeroTitleHeight + 2 * kHeroPadding;
    if (width > 900)
        return std::max(kHeroTitleHeight, kKpiHeight) + 2 * kHeroPadding;
    const int inner = width - 2 * kHeroPadding;
    // Adding one gap to the inner width makes up for the last tile having none after it. The
    // minimum of 1 avoids a division by zero when not even one tile fits.
    const int perRow = std::max(1, (inner + 10) / (kKpiWidth + 10));
    const int rows = int((m_tiles.size() + perRow - 1) / perRow);
    return kHeroTitleHeight + 2 * kHeroPadding + rows * kKpiHeight + (rows - 1) * 8 + 8;
}

void DashboardHero::placeTiles() {
    const int count = int(m_tiles.size());
    if (width() > 900) {
        // Aligns the row to the right edge: four tiles take 702, so at width 1000 the first one
        // starts at 280.
        int x = width() - kHeroPadding - count * kKpiWidth - (count - 1) * 10;
        for (DashboardKpiTile* tile : std::as_const(m_tiles)) {
            tile->move(x, kHeroPadding + (std::max(kHeroTitleHeight, kKpiHeight) - kKpiHeight) / 2);
            x += kKpiWidth + 10;
        }
        return;
    }
    int x = kHeroPadding;
    int y = kHeroPadding + kHeroTitleHeight + 8;
    for (DashboardKpiTile* tile : std::as_const(m_tiles)) {
        // The first test keeps at least one tile in every row, however narrow the hero is, which
        // matches the minimum of 1 in heightFor().
        if (x > kHeroPadding && x + kKpiWidth > width() - kHeroPadding) {
            x = kHeroPadding;
            y += kKpiHeight + 8;
        }
        tile->move(x, y);
        x += kKpiWidth + 10;
    }
}

void DashboardHero::resizeEvent(QResizeEvent* event) {
    placeTiles();
    QWidget::resizeEvent(event);
}

void DashboardHero::paintEvent(QPaintEvent*) {
    const DashboardColors colors = DashboardColors::forTheme(ThemePalette::of(this));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(colors.cardBorder, 1));
    p.setBrush(colors.cardFill);
    p.drawRoundedRect(box, 22, 22);
    // The rounded clip keeps the glows and dots inside the card's corners; the matching restore
    // lifts it before the title is drawn.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, 22, 22);
    p.setClipPath(clip);
    // Soft glows and a dot grid, decoration only.
    const QColor glows[3] = {colors.accent, QColor(0x8B7BFF), QColor(0x12B886)};
    const QPointF centres[3] = {{box.width() * 0.15, 0}, {box.width() * 0.75, box.height()}, {box.width(), 0}};
    for (int i = 0; i < 3; ++i) {
        QRadialGradient glow(centres[i], 220);
        QColor c = glows[i];
        c.setAlphaF(colors.heroGlow);
        QColor clear = c;
        clear.setAlphaF(0);
        glow.setColorAt(0, c);
        glow.setColorAt(1, clear);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRect(box);
    }
    QColor dot = colors.heroDots;
    dot.setAlphaF(0.05);
    p.setBrush(dot);
    for (double y = 8; y < height(); y += 16)
        for (double x = 8; x < width(); x += 16)
            p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    p.restore();

    const QRectF tile(kHeroPadding, kHeroPadding + 6, 44, 44);
    QLinearGradient g(tile.topLeft(), tile.bottomRight());
    g.setColorAt(0, colors.accent);
    g.setColorAt(1, QColor(0x6E5BFF));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, 44 * 0.32, 44 * 0.32);
    SvgIcon::paintGlyph(p, tile, QStringLiteral("dashboard"), 24, Qt::white);
    QFont font = this->font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    const double titleWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Dashboard"));
    const QRectF title(tile.right() + 12, kHeroPadding, titleWidth + 4, 34);
    QLinearGradient ink(title.topLeft(), title.topRight());
    ink.setColorAt(0, colors.text);
    ink.setColorAt(1, colors.accent);
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dashboard"));
    // "LIVE" in green with a pulsing dot.
    const QRectF badge(title.right() + 10, title.top() + 8, 58, 20);
    const QColor green = ThemePalette::of(this).color(ColorRole::statusActive);
    QColor greenFill = green;
    greenFill.setAlphaF(0.14);
    p.setPen(QPen(green, 1));
    p.setBrush(greenFill);
    p.drawRoundedRect(badge, 10, 10);
    QColor pulse = green;
    // The opacity runs from 1 at phase 0 down to 0.35 at phase 0.5 and back, so there is no jump
    // when the phase wraps.
    pulse.setAlphaF(0.35 + 0.65 * (0.5 + 0.5 * std::cos(m_pulsePhase * 2 * std::numbers::pi)));
    p.setPen(Qt::NoPen);
    p.setBrush(pulse);
    p.drawEllipse(QPointF(badge.left() + 11, badge.center().y()), 3.5, 3.5);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(green);
    p.drawText(badge.adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LIVE"));
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.setPen(colors.muted);
    p.drawText(QRectF(tile.right() + 12, title.bottom() + 2, std::max(200.0, width() * 0.5), 20),
               Qt::AlignLeft | Qt::AlignVCenter, greetingLine());
}

} // namespace brakenvale
