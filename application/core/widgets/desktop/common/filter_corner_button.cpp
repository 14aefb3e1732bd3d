/*
 * Draws a small button that toggles the window's header filters and mirrors their state. The state
 * lives in WindowContext: a click only asks it to toggle, and the new look arrives through its
 * change signal, so the button also follows changes made elsewhere. Each show connects the button
 * afresh to the context of the window it is then in.
 */
#include "core/widgets/desktop/common/filter_corner_button.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

FilterCornerButton::FilterCornerButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("FilterCornerButton"));
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    // A starting text only; attach replaces it with the real state at the first show.
    setToolTip(QStringLiteral("Hide filters"));
    connect(this, &QAbstractButton::clicked, this, [this] { WindowContext::of(this)->toggleHeaderFilters(); });
}

bool FilterCornerButton::filtersShown() const { return WindowContext::of(this)->headerFiltersVisible(); }

bool FilterCornerButton::event(QEvent* e) {
    if (e->type() == QEvent::Show) // the window is known once the button is on screen
        attach();
    return QAbstractButton::event(e);
}

void FilterCornerButton::attach() {
    // Without this, every hide and show would add another connection, and a button moved to
    // another window would still follow the old one.
    disconnect(m_connection);
    m_connection = connect(WindowContext::of(this), &WindowContext::headerFiltersVisibleChanged, this, [this] {
        setToolTip(filtersShown() ? QStringLiteral("Hide filters") : QStringLiteral("Show filters"));
        update();
    });
    // The signal reports changes only, so the state as it stands at the time of showing has to be
    // read here.
    setToolTip(filtersShown() ? QStringLiteral("Hide filters") : QStringLiteral("Show filters"));
}

void FilterCornerButton::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const QColor accent = palette.role(VisualRole::accent);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline wholly inside the widget: a stroke centred on
    // 0.5 covers 0 to 1.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    const bool shown = filtersShown();
    if (shown) {
        g.setColorAt(0, palette.role(VisualRole::accentFill));
        g.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        p.setPen(Qt::NoPen);
    } else {
        g.setColorAt(0, withOpacity(accent, 0.18));
        g.setColorAt(1, withOpacity(accent, 0.08));
        p.setPen(QPen(withOpacity(accent, 0.45), 1));
    }
    p.setBrush(g);
    p.drawRoundedRect(box, 10, 10);
    SvgIcon::paintGlyph(p, box, QStringLiteral("filter_alt"), 16,
                        shown ? wt::white() : accent);
    if (widget_tokens::showsFocusRing(this))
        wt::paintFocusRing(p, QRectF(rect()), 10, palette);
}

} // namespace brakenvale
