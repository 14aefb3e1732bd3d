/*
 * Draws the two buttons of a filter bar and moves them between idle, hovered and loading. Pointer,
 * enabled, theme and load changes end in ChromeButton::refresh, which publishes the state as
 * properties and starts the hover animations from wherever the last ones stopped. ViewResetButtons
 * passes clicks to the screen's callbacks and, in setLoading, moves the keyboard focus before it
 * disables anything. Both buttons share one ThemeFollower, which has to exist before they are
 * built because the primary one reads its palette while being constructed.
 */
#include "core/widgets/desktop/table/view_reset_buttons.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/widgets/common/repeat_press_guard.h"
#include "core/widgets/desktop/table/view_table_cell_styles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <optional>

namespace brakenvale {

namespace {

constexpr double kHeight = 38;
constexpr double kRadius = 10;
constexpr double kResetPadX = 10;
constexpr double kIconSize = 15;
constexpr double kSpinnerSize = 13;
constexpr double kIconGap = 5;
constexpr double kHoverScale = 1.02;
constexpr int kGrowMs = 140;
constexpr int kBoxMs = 160;
constexpr int kGap = 8;
// Room around the box for the hover growth, so that it is not clipped.
constexpr int kSlack = 1;

enum class ChromeIcon { refresh, play };

void paintIcon(QPainter& p, ChromeIcon icon, const QRectF& box, const QColor& color) {
    p.save();
    if (icon == ChromeIcon::play) {
        QPainterPath path;
        path.moveTo(box.left() + box.width() * 0.3, box.top() + box.height() * 0.2);
        path.lineTo(box.left() + box.width() * 0.8, box.center().y());
        path.lineTo(box.left() + box.width() * 0.3, box.top() + box.height() * 0.8);
        path.closeSubpath();
        p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        p.drawPath(path);
    } else {
        const QRectF ring = box.adjusted(box.width() * 0.18, box.height() * 0.18, -box.width() * 0.18,
                                         -box.height() * 0.18);
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: the ring
        // starts at 60 degrees, sweeps 290 and stops at 350, which leaves a gap of 70.
        p.drawArc(ring, 60 * 16, 290 * 16);
        // The arrow head at the open end of the ring.
        const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.07);
        // The tip lies on the ring at its 60-degree start: half a radius right of the centre (cos
        // 60 is 0.5) and about 0.07 of the height below the top. Another start angle above needs
        // another tip.
        QPainterPath head;
        head.moveTo(tip + QPointF(2.6, -1.8));
        head.lineTo(tip + QPointF(2.4, 2.6));
        head.lineTo(tip + QPointF(-1.8, 1.4));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(head);
    }
    p.restore();
}

// One button of the pair. Visual states are readable as properties: "hovered", "grown"
// (hovered and enabled, so drawn at 1.02), "spinning" and "castsShadow".
class ChromeButton : public QAbstractButton {
public:
    ChromeButton(const QString& label, double width, bool primary, ChromeIcon icon, ThemeFollower* theme,
                 QWidget* parent)
        : QAbstractButton(parent), m_width(width), m_primary(primary), m_icon(icon), m_theme(theme) {
        setText(label);
        // A width of 96 gives a widget of 98 by 40. Grown by 1.02 the box is 97.92 wide, 0.96 more
        // on each side, which still fits the slack of 1; the growth reaches that limit at a width
        // of 100.
        setFixedSize(int(std::ceil(width)) + 2 * kSlack, int(kHeight) + 2 * kSlack);
        setAttribute(Qt::WA_Hover);
        m_grow.setDuration(kGrowMs);
        m_grow.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_scale = v.toDouble();
            update();
        });
        m_box.setDuration(kBoxMs);
        connect(&m_box, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_hoverShadow = v.toDouble();
            applyShadow();
        });
        // One clockwise turn in 900 ms, repeated until setLoading stops it.
        m_spin.setStartValue(0.0);
        m_spin.setEndValue(360.0);
        m_spin.setDuration(900);
        m_spin.setLoopCount(-1);
        connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_angle = v.toDouble();
            update();
        });
        // Only the primary button gets the effect, which the widget then owns; for the other one
        // m_shadow stays null and applyShadow returns at once.
        if (m_primary) {
            m_shadow = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(m_shadow);
        }
        // Runs after the effect is in place, so that the first shadow, the cursor and the
        // properties are right before any event arrives.
        refresh();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // A refused press is accepted but not passed on: the button does not go down, so its
        // release gives no click, and the parent does not see the press either.
        if (!m_presses.isNewPress(*e)) {
            e->accept();
            return;
        }
        QAbstractButton::mousePressEvent(e);
    }
    // Qt delivers the second press of a quick pair as a double-click event; sent through here, it
    // meets the same guard.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

public:
    void setLoading(bool loading) {
        // A load never spins the secondary button, whatever the caller passes.
        m_loading = loading && m_primary;
        if (m_loading)
            m_spin.start();
        else
            m_spin.stop();
        refresh();
    }

    // Enabled state, cursor, shadow and growth after any change of the inputs or the theme.
    void refresh() {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setProperty("hovered", m_hovered);
        setProperty("grown", grown());
        setProperty("spinning", m_loading);
        setProperty("castsShadow", m_primary && isEnabled());
        const double target = grown() ? kHoverScale : 1.0;
        // Both animations start from the value drawn now, so a pointer that leaves halfway through
        // the growth shrinks the box from there without a jump.
        animateTo(m_grow, m_scale, target);
        animateTo(m_box, m_hoverShadow, grown() ? 1.0 : 0.0);
        // Needed beside the animation: a change of theme or enabled state can leave the hover
        // strength as it is, and then no tick would update the shadow.
        applyShadow();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = m_theme->palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF base(kSlack, kSlack, m_width, kHeight);
        const QPointF c = base.center();
        // Scaled about the centre, so the box grows evenly into the slack on all sides.
        const QRectF box(c.x() - base.width() * m_scale / 2, c.y() - base.height() * m_scale / 2,
                         base.width() * m_scale, base.height() * m_scale);
        if (m_primary) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, palette.color(ColorRole::headerGradientStart));
            g.setColorAt(1, palette.color(ColorRole::headerGradientEnd));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(box, kRadius, kRadius);
        } else {
            p.setPen(QPen(palette.color(ColorRole::divider), 1));
            p.setBrush(palette.color(ColorRole::hoverFill));
            // Half a pixel inwards, so that the one-pixel outline stays within the box.
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        }
        const QColor fg = m_primary ? palette.color(ColorRole::onAccent) : palette.color(ColorRole::cellText);
        OpenSansArgs args;
        args.fontSize = 12;
        args.fontWeight = 700;
        const QFont font = tableTextStyle(args).font;
        const QFontMetricsF fm(font);
        const double glyph = m_loading ? kSpinnerSize : kIconSize;
        // At width 96 and scale 1 the label has 96 - 20 - 15 - 5 = 56 pixels beside the icon, or
        // 58 beside the smaller spinner; a longer one is elided. Glyph and label are then centred
        // as one group.
        const double room = box.width() - 2 * kResetPadX - glyph - kIconGap;
        const QString label = fm.elidedText(text(), Qt::ElideRight, std::max(0.0, room));
        const double contentW = glyph + kIconGap + fm.horizontalAdvance(label);
        const double x0 = box.center().x() - contentW / 2;
        const QRectF glyphBox(x0, box.center().y() - glyph / 2, glyph, glyph);
        if (m_loading) {
            p.setPen(QPen(fg, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Positive angles run anticlockwise in Qt, so the minus sign turns the spinner
            // clockwise. The inset of 0.8 is half the pen, which keeps the stroke inside the glyph
            // box.
            p.drawArc(glyphBox.adjusted(0.8, 0.8, -0.8, -0.8), int(-m_angle * 16), 270 * 16);
        } else {
            paintIcon(p, m_icon, glyphBox, fg);
        }
        p.setFont(font);
        p.setPen(fg);
        // The extra pixel of width keeps rounding from clipping the last letter.
        p.drawText(QRectF(x0 + glyph + kIconGap, box.top(), contentW - glyph - kIconGap + 1, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
        // The theme's focus ring round the button, as the table's header shows it: while the
        // keyboard came here by Tab.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            // Taken from the widget's rectangle, not the scaled box, so the ring keeps its size
            // during the hover growth. The outer stroke covers pixels 0 to 2 from the edge and the
            // inner one 2 to 3, so they touch without overlapping.
            const QRectF ring(rect());
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette.role(VisualRole::focus), 2));
            p.drawRoundedRect(ring.adjusted(1, 1, -1, -1), 8, 8);
            p.setPen(QPen(palette.role(VisualRole::focusInner), 1));
            p.drawRoundedRect(ring.adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
        }
    }

    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        m_hovered = true;
        refresh();
    }

    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        m_hovered = false;
        refresh();
    }

    // Also reached when a parent is enabled or disabled, since Qt passes that change on to its
    // children.
    void changeEvent(QEvent* e) override {
        QAbstractButton::changeEvent(e);
        if (e->type() == QEvent::EnabledChange)
            refresh();
    }

private:
    // Hover is kept apart from the enabled state, so a button enabled again under a resting
    // pointer grows without a new enter event.
    bool grown() const { return m_hovered && isEnabled(); }

    // Starts a run only for a new target. While running it compares the end value, so a refresh in
    // mid-growth does not restart it; at rest it compares the current value. A pointer leaving at
    // scale 1.01 starts a full-length run from 1.01 to 1.
    static void animateTo(QVariantAnimation& animation, double current, double target) {
        const bool running = animation.state() == QAbstractAnimation::Running;
        if (running ? animation.endValue().toDouble() == target : current == target)
            return;
        animation.stop();
        animation.setStartValue(current);
        animation.setEndValue(target);
        animation.start();
    }

    // Blends between the resting and hovered shadow: at a strength of 0.5 the opacity is 0.25 and
    // the blur radius 11. A disabled button casts none.
    void applyShadow() {
        if (!m_shadow)
            return;
        m_shadow->setEnabled(isEnabled());
        const QColor accent = m_theme->palette().color(ColorRole::accent);
        m_shadow->setColor(withOpacity(accent, 0.18 + (0.32 - 0.18) * m_hoverShadow));
        m_shadow->setBlurRadius(8 + (14 - 8) * m_hoverShadow);
        m_shadow->setOffset(0, 4);
    }

    double m_width;
    bool m_primary;
    ChromeIcon m_icon;
    ThemeFollower* m_theme;
    RepeatPressGuard m_presses;
    bool m_hovered = false;
    bool m_loading = false;
    // The next three hold the last animation ticks.
    double m_scale = 1;
    double m_hoverShadow = 0;
    double m_angle = 0;
    QVariantAnimation m_grow;
    QVariantAnimation m_box;
    QVariantAnimation m_spin;
    QGraphicsDropShadowEffect* m_shadow = nullptr;
};

} // namespace

ViewResetButtons::ViewResetButtons(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("resetButtons"));
    // The callback uses both buttons, so it counts on m_reset and m_view being set before the
    // first theme change. The casts hold because this constructor alone assigns the two pointers,
    // to ChromeButton objects.
    m_theme = new ThemeFollower(this, [this] {
        static_cast<ChromeButton*>(m_reset)->refresh();
        static_cast<ChromeButton*>(m_view)->refresh();
    });
    auto* reset = new ChromeButton(QStringLiteral("Reset"), m_options.resetWidth, false, ChromeIcon::refresh,
                                   m_theme, this);
    auto* view = new ChromeButton(m_options.viewLabel, m_options.viewWidth, true, ChromeIcon::play, m_theme, this);
    reset->setObjectName(QStringLiteral("resetButton"));
    view->setObjectName(QStringLiteral("viewButton"));
    m_reset = reset;
    m_view = view;
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // An empty callback is allowed: the click then does nothing.
        if (m_options.onReset)
            m_options.onReset();
    });
    connect(view, &QAbstractButton::clicked, this, [this] {
        if (m_options.onView)
            m_options.onView();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button carries a pixel of slack at its side, so a spacing of 6 leaves the drawn boxes 8
    // apart.
    row->setSpacing(kGap - 2 * kSlack);
    row->addWidget(reset);
    row->addWidget(view);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLoading(m_options.isLoading);
}

// Without `viewLabel` the present label stays, also when the load ends: a screen that renamed the
// button passes the old label again. A repeated call with true keeps the remembered button,
// because the focus is by then on the pair.
void ViewResetButtons::setLoading(bool isLoading, std::optional<QString> viewLabel) {
    m_options.isLoading = isLoading;
    if (viewLabel) {
        m_options.viewLabel = *viewLabel;
        m_view->setText(*viewLabel);
    }
    // A button pressed from the keyboard is disabled while its load runs, which would send the
    // keyboard on down the window's focus chain (to the rail): the pair holds it meanwhile and gives
    // it back to that button when the load ends, so that what the load opens (a dialog of its rows)
    // gives it back there in turn.
    if (QWidget* focused = QApplication::focusWidget(); isLoading && (focused == m_view || focused == m_reset)) {
        m_keyboardBack = focused;
        setFocus(Qt::OtherFocusReason);
    }
    // Has to follow the focus step above, since Qt moves the focus on as soon as its widget is
    // disabled, and precede the one below, since a disabled button cannot take it back.
    m_reset->setEnabled(!isLoading);
    m_view->setEnabled(!isLoading);
    static_cast<ChromeButton*>(m_view)->setLoading(isLoading);
    static_cast<ChromeButton*>(m_reset)->refresh();
    if (!isLoading && m_keyboardBack) {
        // If the user has moved the focus elsewhere during the load, it stays there; the
        // remembered button is forgotten either way.
        if (QApplication::focusWidget() == this && m_keyboardBack->isVisible())
            m_keyboardBack->setFocus(Qt::OtherFocusReason);
        m_keyboardBack.clear();
    }
}

} // namespace brakenvale
