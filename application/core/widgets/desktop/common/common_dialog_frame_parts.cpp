/*
 * Builds and drives the pieces of a dialog's card: its entrance animation, the handles along its
 * edges and its header. The handles and the header keep a pointer to their CommonDialog and turn
 * left-button drags into resizeBy and moveBy calls on it, so they change no geometry themselves.
 * The entrance effect paints from a cached picture of the card. Its event filter and sourceChanged
 * only mark that picture stale, and draw takes a new one when the next frame needs it.
 */
#include "core/widgets/desktop/common/common_dialog_internal.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

// Matches by exact colour, against the accents for both values of the theme flag, so a header
// colour picked under one theme still counts as a theme colour under the other.
bool isThemeHeader(const QColor& c) {
    return c == widget_tokens::navy() || c == widget_tokens::accent(false) || c == widget_tokens::accent(true) ||
           c == ThemePalette(false).role(VisualRole::accentFill) ||
           c == ThemePalette(true).role(VisualRole::accentFill);
}

// The header close button: translucent white, red when hovered.
class DialogCloseButton : public QAbstractButton {
public:
    explicit DialogCloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        applySemantics(this, QStringLiteral("dialog_close"), QStringLiteral("Close"));
    }

protected:
    void enterEvent(QEnterEvent* e) override {
        m_hover = true;
        // paintEvent chooses the fill from m_hover, so the new state shows only after a repaint is
        // requested.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        m_hover = false;
        update();
        QAbstractButton::leaveEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_hover ? ThemePalette::of(this).role(VisualRole::negative) : withOpacity(wt::white(), 0.18));
        p.drawRoundedRect(QRectF(rect()), 9, 9);
        SvgIcon::paintGlyph(p, QRectF(rect()), QStringLiteral("close"), 17, wt::white());
        // Painted last, so that the ring lies over the fill and the glyph.
        if (widget_tokens::showsFocusRing(this))
            wt::paintFocusRing(p, QRectF(rect()), 9, ThemePalette::of(this));
    }

private:
    bool m_hover = false;
};

Qt::CursorShape resizeCursorFor(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::left:
    case ResizeEdge::right:
        return Qt::SizeHorCursor;
    case ResizeEdge::top:
    case ResizeEdge::bottom:
        return Qt::SizeVerCursor;
    case ResizeEdge::topLeft:
    case ResizeEdge::bottomRight:
        return Qt::SizeFDiagCursor;
    case ResizeEdge::topRight:
    case ResizeEdge::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    // Reached only by a value outside the listed edges.
    return Qt::ArrowCursor;
}

// The table is indexed by the enum's integer value, so its order has to follow ResizeEdge, and a
// new edge needs a name here. The result ends up in the handle's object name, for example
// "dialog_resize_topLeft".
QString resizeEdgeName(ResizeEdge edge) {
    static const char* const names[] = {"left",    "right",    "top",        "bottom",
                                        "topLeft", "topRight", "bottomLeft", "bottomRight"};
    return QLatin1String(names[int(edge)]);
}

} // namespace

// The card becomes the effect's QObject parent, which does not install the effect on it: that
// takes a separate setGraphicsEffect call.
DialogEntranceEffect::DialogEntranceEffect(QWidget* card) : QGraphicsEffect(card) {
    watch(card);
}

// Covers the object and its widgets at any depth; layouts, timers and other plain objects are
// passed over. Watching an object twice is harmless, since Qt keeps one entry per filter.
void DialogEntranceEffect::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->findChildren<QObject*>())
        if (child->isWidgetType())
            child->installEventFilter(this);
}

bool DialogEntranceEffect::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The whole subtree is watched, because a widget filled before it was given its parent
        // brings children whose own ChildAdded events never came through here.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watch(child);
        m_stale = true;
        break;
    case QEvent::ChildRemoved:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ZOrderChange:
        m_stale = true;
        break;
    default:
        break;
    }
    // The base returns false, so the watched widgets still receive their events.
    return QGraphicsEffect::eventFilter(watched, event);
}

void DialogEntranceEffect::sourceChanged(ChangeFlags) {
    m_stale = true;
}

// Only a repaint is requested; the picture stays valid, so a frame costs one scaled pixmap. The
// value is not clamped: 1 means full size and full opacity.
void DialogEntranceEffect::setProgress(double t) {
    m_progress = t;
    update();
}

void DialogEntranceEffect::draw(QPainter* painter) {
    // The first frame, at no opacity, shows nothing: the card is drawn into the picture on the
    // next, not in the turn that built and showed it.
    if (m_progress <= 0)
        return;
    // A card moved to a screen with another pixel ratio gets a new picture instead of a blurred
    // one.
    const double ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (m_stale || m_snapshot.isNull() || m_snapshot.devicePixelRatio() != ratio) {
        // Also fills m_offset, the picture's place in logical coordinates. Picture and offset
        // belong together and must be renewed together. No padding is needed, as progress up to 1
        // never draws beyond the card.
        m_snapshot = sourcePixmap(Qt::LogicalCoordinates, &m_offset, QGraphicsEffect::NoPad);
        m_stale = false;
        ++m_snapshots;
    }
    // Progress 0.5 gives a scale of 0.98 at half opacity.
    const double scale = 0.96 + 0.04 * m_progress;
    // Uses the size in logical units: an 800 pixel wide picture at ratio 2 counts as 400, so at
    // offset 10 its centre is x = 210.
    const QPointF centre = QRectF(QPointF(m_offset), m_snapshot.deviceIndependentSize()).center();
    painter->save();
    painter->setOpacity(m_progress);
    // Moving the centre to the origin, scaling and moving back keeps the centre fixed: at 0.98 a
    // card 400 wide draws in by 4 on each side.
    painter->translate(centre);
    painter->scale(scale, scale);
    painter->translate(-centre);
    painter->drawPixmap(m_offset, m_snapshot);
    painter->restore();
}

DialogResizeHandle::DialogResizeHandle(CommonDialog* dialog, ResizeEdge edge)
    : QWidget(dialog), m_dialog(dialog), m_edge(edge) {
    setObjectName(QStringLiteral("dialog_resize_") + resizeEdgeName(edge));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(resizeCursorFor(edge));
}

void DialogResizeHandle::mousePressEvent(QMouseEvent* e) {
    // Global coordinates are needed, because the handle itself moves with the edge it drags and
    // local ones would shift under the pointer.
    m_last = e->globalPosition();
}

void DialogResizeHandle::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = e->globalPosition() - m_last;
    // Each move reports only the step since the last one: from x = 100 to 104 and then 109,
    // resizeBy gets 4 and then 5.
    m_last = e->globalPosition();
    m_dialog->resizeBy(m_edge, delta);
}

DialogHeaderWidget::DialogHeaderWidget(CommonDialog* dialog, const CommonDialogOptions& o)
    : QWidget(dialog), m_dialog(dialog) {
    setObjectName(QStringLiteral("dialog_header"));
    // A height factor of 1.25 gives 60.
    setFixedHeight(qRound(48 * dialog->geometryRules().scale.heightFactor()));
    setCursor(Qt::SizeAllCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 10, 0);
    row->setSpacing(0);
    // An empty label that only reserves room. paintEvent draws the grip there, so the left margin
    // of 12 and the size of 28 have to match its rectangle.
    auto* grip = new QLabel(this);
    grip->setFixedSize(28, 28);
    row->addWidget(grip);
    row->addSpacing(10);
    auto* title = new QLabel(o.title, this);
    title->setObjectName(QStringLiteral("dialog_title"));
    // Markup in a title is shown as typed, not interpreted.
    title->setTextFormat(Qt::PlainText);
    const auto style = wt::openSans({.color = wt::white(), .fontSize = 14.5, .fontWeight = 700});
    title->setFont(style.font);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, style.color);
    title->setPalette(pal);
    title->setMinimumWidth(0);
    // Ignoring the text's own width lets a long title be cut off in the space left over, instead
    // of widening the header and pushing the buttons out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    for (QWidget* action : o.titleActions) {
        // The header now owns the action widgets and destroys them with itself.
        action->setParent(this);
        row->addWidget(action);
    }
    if (!o.titleActions.isEmpty())
        row->addSpacing(12);
    if (o.allowClose) {
        auto* close = new DialogCloseButton(this);
        row->addWidget(close);
        // The cancel callback runs first, while the dialog is still open.
        QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] {
            if (dialog->m_options.onCancel)
                dialog->m_options.onCancel();
            dialog->closeFromFrame();
        });
    }
}

void DialogHeaderWidget::paintEvent(QPaintEvent*) {
    // The header carries white text: the theme's header is the accent fill made for it.
    const ThemePalette palette = m_dialog->themePalette();
    const QColor given = m_dialog->m_options.headerColor.value_or(palette.role(VisualRole::accentFill));
    QLinearGradient g(QRectF(rect()).topLeft(), QRectF(rect()).bottomRight());
    // A theme colour is replaced by the current palette's accent pair, so a caller passing
    // wt::navy() gets the theme's gradient. Another colour is kept and darkened towards the far
    // corner.
    if (isThemeHeader(given)) {
        g.setColorAt(0, palette.role(VisualRole::accentFill));
        g.setColorAt(1, palette.role(VisualRole::accentFillDeep));
    } else {
        g.setColorAt(0, given);
        g.setColorAt(1, wt::mix(given, wt::black(), 0.18));
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), g);
    // Centred vertically: a header 48 high puts the grip at y = 10.
    const QRectF grip(12, (height() - 28) / 2.0, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(wt::white(), 0.16));
    p.drawRoundedRect(grip, 8, 8);
    SvgIcon::paintGlyph(p, grip, QStringLiteral("drag_indicator"), 15, wt::white());
}

void DialogHeaderWidget::mousePressEvent(QMouseEvent* e) {
    m_last = e->globalPosition();
}

void DialogHeaderWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    m_dialog->moveBy(e->globalPosition() - m_last);
    m_last = e->globalPosition();
}

} // namespace brakenvale
