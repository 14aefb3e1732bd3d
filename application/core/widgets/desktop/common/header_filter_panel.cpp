/*
 * Folds and unfolds a filter area in step with the window's shared header filter value.
 * HeaderFilterPanel holds the child in a HeaderFilterCard beside an empty strip of zero height and
 * shows one of the two. On each show it looks for a HeaderFilterScope among its ancestors; inside
 * one it follows WindowContext, and outside one the card stays open.
 */
#include "core/widgets/desktop/common/header_filter_panel.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

constexpr int kSide = 12;
constexpr int kBelow = 8;
constexpr int kShadowRoom = 4;
constexpr double kRadius = 18;

QVBoxLayout* bareColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

HeaderFilterScope::HeaderFilterScope(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HeaderFilterScope"));
    bareColumn(this)->addWidget(child);
}

bool HeaderFilterScope::of(const QWidget* widget) {
    // The search starts at the parent, so a scope does not count as being inside itself; a null
    // widget gives false.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (qobject_cast<const HeaderFilterScope*>(w))
            return true;
    }
    return false;
}

HeaderFilterCard::HeaderFilterCard(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("filters_open"));
    auto* column = bareColumn(this);
    // The margins keep the child on the painted card and leave space around it for the shadow. The
    // top has none, so the card meets whatever lies above it.
    column->setContentsMargins(kSide, 0, kSide, kBelow + kShadowRoom);
    column->addWidget(child);
}

void HeaderFilterCard::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Must repeat the layout margins set in the constructor, or the child would no longer line up
    // with the painted card.
    const QRectF box = QRectF(rect()).adjusted(kSide, 0, -kSide, -(kBelow + kShadowRoom));
    paintShadow(p, box, kRadius, DesktopChrome::cardShadow(palette));
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.right(), box.bottom() - kRadius);
    // Angles start at three o'clock and negative sweeps run clockwise, so this arc goes from the
    // right side to the bottom and the next one, from -90 to -180, from the bottom to the left
    // side. The top corners stay square.
    path.arcTo(box.right() - 2 * kRadius, box.bottom() - 2 * kRadius, 2 * kRadius, 2 * kRadius, 0, -90);
    path.lineTo(box.left() + kRadius, box.bottom());
    path.arcTo(box.left(), box.bottom() - 2 * kRadius, 2 * kRadius, 2 * kRadius, -90, -90);
    path.closeSubpath();
    // Top right to bottom left through three stops.
    QLinearGradient g(box.topRight(), box.bottomLeft());
    g.setColorAt(0, palette.role(VisualRole::filterCardStart));
    g.setColorAt(0.5, palette.role(VisualRole::filterCardMiddle));
    g.setColorAt(1, palette.role(VisualRole::filterCardEnd));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

HeaderFilterPanel::HeaderFilterPanel(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_card(nullptr), m_closed(new QWidget) {
    setObjectName(QStringLiteral("HeaderFilterPanel"));
    auto* column = bareColumn(this);
    m_card = new HeaderFilterCard(child);
    m_closed->setObjectName(QStringLiteral("filters_closed"));
    m_closed->setFixedHeight(0);
    // Adding the card and the strip to the layout makes this panel their parent, which then owns
    // them.
    column->addWidget(m_card);
    column->addWidget(m_closed);
    m_closed->hide();
}

// Asks isHidden rather than isVisible, so the answer is about the card's own setting and stays
// true while the panel itself is off screen.
bool HeaderFilterPanel::cardShown() const { return !m_card->isHidden(); }

bool HeaderFilterPanel::event(QEvent* e) {
    if (e->type() == QEvent::Show)
        attach();
    return QWidget::event(e);
}

// The scope and the window are known only once the panel is on screen in its final place; every
// showing re-reads both (a page moved into or out of the report frame).
void HeaderFilterPanel::attach() {
    // Drops the link from an earlier show first, so a panel that has left its scope stops reacting
    // to the window's value.
    disconnect(m_connection);
    m_inScope = HeaderFilterScope::of(this);
    if (!m_inScope) {
        follow(true);
        return;
    }
    WindowContext* context = WindowContext::of(this);
    m_connection = connect(context, &WindowContext::headerFiltersVisibleChanged, this, &HeaderFilterPanel::follow);
    // The signal only reports later changes, so the current value is applied at once.
    follow(context->headerFiltersVisible());
}

void HeaderFilterPanel::follow(bool visible) {
    m_card->setVisible(visible);
    m_closed->setVisible(!visible);
}

} // namespace brakenvale
