#include "core/widgets/desktop/common/common_dialog.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/common_dialog_internal.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace brakenvale {

namespace wt = widget_tokens;

CommonDialog::CommonDialog(QWidget* window, CommonDialogOptions options)
    : QFrame(window), m_options(std::move(options)) {
    setObjectName(QStringLiteral("common_dialog"));
    setAttribute(Qt::WA_StyledBackground, false);
    setMouseTracking(true);
    m_resizable = m_options.resizable.value_or(m_options.height.has_value());
    build();
    const DialogGeometry rules = geometryRules();
    QRectF first = rules.firstLayout();
    if (!m_resizable) {
        first.setWidth(rules.fixedWidth());
        if (followsContent())
            first.setHeight(std::min(contentHeight(), rules.maxHeight()));
        first.moveLeft((rules.window.width() - first.width()) / 2);
        first.moveTop(rules.centredTop(first.height()));
    }
    applyRect(first);
    // The window's size is read on every change: the drawn place is clamped again.
    if (window)
        window->installEventFilter(this);
    startEntrance();
    auto* ctx = WindowContext::of(window);
    connect(ctx->overlay(), &OverlayHost::entryRemoved, this, [this](QWidget* entry) {
        if (entry == this && !m_removedSent) {
            m_removedSent = true;
            Q_EMIT removed();
            if (m_options.onRemoved)
                m_options.onRemoved();
        }
    });
}

CommonDialog::~CommonDialog() {
    // A dialog deleted with its window (never removed through the overlay) still reports.
    if (!m_removedSent && m_options.onRemoved) {
        m_removedSent = true;
        m_options.onRemoved();
    }
}

ThemePalette CommonDialog::themePalette() const {
    return m_options.forceDark ? ThemePalette(true) : ThemePalette::of(this);
}

DialogGeometry CommonDialog::geometryRules() const {
    const QSizeF win = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(1280, 800);
    return {.width = m_options.width,
            .height = m_options.height,
            .minWidth = m_options.minWidth,
            .minHeight = m_options.minHeight,
            .resizable = m_resizable,
            .window = win,
            .scale = ResponsiveSize(win)};
}

void CommonDialog::build() {
    auto* column = new QVBoxLayout(this);
    const int room = m_resizable ? kHandleRoom : 0;
    column->setContentsMargins(1 + room, 1 + room, 1 + room, 1 + room);
    column->setSpacing(0);
    if (m_options.showHeader) {
        m_header = new DialogHeaderWidget(this, m_options);
        column->addWidget(m_header);
    }
    QWidget* content = m_options.content;
    if (!content && m_options.contentBuilder) {
        QPointer<CommonDialog> self(this);
        content = m_options.contentBuilder([self] {
            if (!self)
                return;
            auto* ctx = WindowContext::of(self);
            forgetOpenDialog(*ctx, self);
            ctx->overlay()->remove(self);
        });
    }
    if (!content)
        content = new QWidget;
    auto* padded = new QWidget;
    padded->setObjectName(QStringLiteral("dialog_body"));
    auto* padLayout = new QVBoxLayout(padded);
    padLayout->setContentsMargins(m_options.contentPadding.value_or(QMargins(20, 20, 20, 20)));
    // Content that grows (a list, a scroll area, a stretch of its own) takes the height of a dialog
    // that does not scroll; any other content sits at the top.
    const bool grows = content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag ||
                       (content->layout() && content->layout()->expandingDirections() & Qt::Vertical);
    if (m_options.fillsWindow || (!m_options.scrollable && grows)) {
        padLayout->addWidget(content, 1);
    } else {
        padLayout->addWidget(content);
        padLayout->addStretch(1);
    }
    m_body = content;
    m_padded = padded;
    recolourTexts();
    padded->installEventFilter(this);
    content->installEventFilter(this);
    if (m_options.scrollable) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Not a Tab stop of its own: Tab goes from the header to the first control of the content,
        // and the area scrolls to whichever control takes the focus.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidget(padded);
        scroll->viewport()->setAutoFillBackground(false);
        padded->setAutoFillBackground(false);
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(padded, 1);
    }
    if (m_options.showButtons) {
        auto* bar = new QFrame(this);
        bar->setObjectName(QStringLiteral("dialog_button_bar"));
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, themePalette().role(VisualRole::surfaceRaised));
        bar->setPalette(pal);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 12, 16, 12);
        const double bw = std::max(m_options.buttonWidth.value_or(0), 118.0);
        const double bh = m_options.buttonHeight.value_or(38);
        auto* cancel = new CustomOutlinedActionButton({.text = m_options.cancelText,
                                                       .width = bw,
                                                       .height = bh,
                                                       .borderRadius = 10,
                                                       .fontSize = 13,
                                                       .semanticsId = QStringLiteral("dialog_cancel"),
                                                       .semanticsLabel = m_options.cancelText},
                                                      bar);
        auto* save = new CustomActionButton({.text = m_options.saveText,
                                             .width = bw,
                                             .height = bh,
                                             .borderRadius = 10,
                                             .fontSize = 13,
                                             .semanticsId = QStringLiteral("dialog_save"),
                                             .semanticsLabel = m_options.saveText},
                                            bar);
        if (!m_options.spreadButtons)
            row->addStretch(1);
        row->addWidget(cancel);
        if (m_options.spreadButtons)
            row->addStretch(1);
        else
            row->addSpacing(10);
        row->addWidget(save);
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            QPointer<CommonDialog> self(this);
            if (m_options.onCancel)
                m_options.onCancel();
            if (self && m_options.autoPop)
                closeFromFrame();
        });
        connect(save, &QAbstractButton::clicked, this, [this] {
            QPointer<CommonDialog> self(this);
            if (m_options.onSave)
                m_options.onSave();
            if (self && m_options.autoPop)
                closeFromFrame();
        });
        column->addWidget(bar);
        m_bar = bar;
    }
    if (m_resizable) {
        for (ResizeEdge edge :
             {ResizeEdge::left, ResizeEdge::right, ResizeEdge::top, ResizeEdge::bottom, ResizeEdge::topLeft,
              ResizeEdge::topRight, ResizeEdge::bottomLeft, ResizeEdge::bottomRight})
            m_handles << new DialogResizeHandle(this, edge);
    }
}

double CommonDialog::contentHeight() const {
    double h = 2; // the border inside the layout's margins
    if (m_header)
        h += m_header->height();
    if (m_padded)
        h += m_padded->sizeHint().height();
    if (m_bar)
        h += m_bar->sizeHint().height();
    return h;
}

void CommonDialog::placeInWindow() {
    if (m_placing)
        return;
    m_placing = true;
    if (m_options.fillsWindow && parentWidget()) {
        m_drawn = QRectF(QPointF(0, 0), QSizeF(parentWidget()->size()));
        setGeometry(m_drawn.toRect());
        m_placing = false;
        return;
    }
    const DialogGeometry rules = geometryRules();
    const double w = m_resizable ? m_rect.width() : rules.fixedWidth();
    const double h = followsContent() ? std::min(contentHeight(), rules.maxHeight()) : m_rect.height();
    QPointF at = rules.clampPosition(m_rect.topLeft(), w);
    // A card that follows its content stays centred on the window's height until the person
    // moves it: content that grows after the card opened (a form replacing its loader) would
    // otherwise run past the window's bottom edge, out of reach of the mouse.
    if (followsContent() && !m_movedByPerson)
        at.setY(rules.centredTop(h));
    m_drawn = QRectF(at, QSizeF(w, h));
    const int room = m_resizable ? kHandleRoom : 0;
    setGeometry(m_drawn.toRect().adjusted(-room, -room, room, room));
    placeHandles();
    m_placing = false;
}

void CommonDialog::placeHandles() {
    if (m_handles.isEmpty())
        return;
    const ResponsiveSize scale = geometryRules().scale;
    const int room = kHandleRoom;
    const QRect card(room, room, int(std::round(m_drawn.width())), int(std::round(m_drawn.height())));
    const int bar = int(std::round(scale.w(8)));
    const int barH = int(std::round(scale.h(8)));
    const int insetV = int(std::round(scale.h(16)));
    const int insetH = int(std::round(scale.w(16)));
    const int corner = int(std::round(scale.w(14)));
    QRegion region(card);
    for (QWidget* w : m_handles) {
        QRect r;
        switch (static_cast<DialogResizeHandle*>(w)->edge()) {
        case ResizeEdge::left:
            r = QRect(card.left() - bar / 2, card.top() + insetV, bar, card.height() - 2 * insetV);
            break;
        case ResizeEdge::right:
            r = QRect(card.left() + card.width() - bar / 2, card.top() + insetV, bar, card.height() - 2 * insetV);
            break;
        case ResizeEdge::top:
            r = QRect(card.left() + insetH, card.top() - barH / 2, card.width() - 2 * insetH, barH);
            break;
        case ResizeEdge::bottom:
            r = QRect(card.left() + insetH, card.top() + card.height() - barH / 2, card.width() - 2 * insetH, barH);
            break;
        case ResizeEdge::topLeft:
            r = QRect(card.left() - corner / 2, card.top() - corner / 2, corner, corner);
            break;
        case ResizeEdge::topRight:
            r = QRect(card.left() + card.width() - corner / 2, card.top() - corner / 2, corner, corner);
            break;
        case ResizeEdge::bottomLeft:
            r = QRect(card.left() - corner / 2, card.top() + card.height() - corner / 2, corner, corner);
            break;
        case ResizeEdge::bottomRight:
            r = QRect(card.left() + card.width() - corner / 2, card.top() + card.height() - corner / 2, corner, corner);
            break;
        }
        w->setGeometry(r);
        w->raise();
        region += r;
    }
    // The room around the card takes pointer input only where a handle lies.
    setMask(region);
}

void CommonDialog::startEntrance() {
    m_entrance = new DialogEntranceEffect(this);
    setGraphicsEffect(m_entrance);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kEntranceMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_entrance)
            m_entrance->setProgress(v.toDouble());
    });
    connect(animation, &QVariantAnimation::finished, this, &CommonDialog::finishEntrance);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double CommonDialog::entranceProgress() const {
    return m_entrance ? m_entrance->progress() : 1.0;
}

void CommonDialog::finishEntrance() {
    if (!m_entrance)
        return;
    m_entrance = nullptr;
    setGraphicsEffect(nullptr); // deletes the effect
    for (auto* animation : findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        animation->stop();
}

void CommonDialog::applyRect(const QRectF& rect) {
    const DialogGeometry rules = geometryRules();
    const double w = m_resizable ? rect.width() : rules.fixedWidth();
    m_rect = QRectF(rules.clampPosition(rect.topLeft(), w), QSizeF(w, rect.height()));
    placeInWindow();
}

// Moves and resizes start from where the card is drawn, which a smaller window may have
// pulled in from the stored place.
void CommonDialog::moveBy(QPointF delta) {
    m_movedByPerson = true;
    applyRect(QRectF(m_drawn.topLeft() + delta, m_rect.size()));
}

void CommonDialog::resizeBy(ResizeEdge edge, QPointF delta) {
    if (!m_resizable)
        return;
    applyRect(geometryRules().resize(edge, QRectF(m_drawn.topLeft(), m_rect.size()), delta));
}

void CommonDialog::requestPreferredWidth(double width) {
    if (const auto next = geometryRules().preferredWidth(QRectF(m_drawn.topLeft(), m_rect.size()), width))
        applyRect(*next);
}

void CommonDialog::closeFromFrame() {
    if (!m_options.allowClose)
        return;
    auto* ctx = WindowContext::of(this);
    forgetOpenDialog(*ctx, this);
    const auto onClose = m_options.onClose;
    ctx->overlay()->remove(this);
    if (onClose)
        onClose();
}

void CommonDialog::mousePressEvent(QMouseEvent* e) {
    m_lastPos = e->globalPosition();
}

void CommonDialog::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = e->globalPosition() - m_lastPos;
    m_lastPos = e->globalPosition();
    if (!m_resizable && m_options.dragFromBody)
        moveBy(delta);
}

void CommonDialog::mouseReleaseEvent(QMouseEvent*) {}

bool CommonDialog::event(QEvent* e) {
    const bool handled = QFrame::event(e);
    if (e->type() == QEvent::LayoutRequest && followsContent())
        placeInWindow();
    return handled;
}

bool CommonDialog::focusNextPrevChild(bool next) {
    QWidget* current = QApplication::focusWidget();
    if (!current || !isAncestorOf(current))
        return QFrame::focusNextPrevChild(next);
    // The focused control is being hidden (a loading state giving way to what it loaded): the
    // keyboard goes where the dialog starts, not to the next stop of the ring, which from the end
    // of the body is the header's close cross.
    if (!current->isVisibleTo(this)) {
        focusFirstField();
        // What replaces it may show a moment later: the keyboard goes to it once it does.
        if (QApplication::focusWidget() == this)
            QTimer::singleShot(0, this, [this] {
                if (QApplication::focusWidget() == this)
                    focusFirstField();
            });
        return true;
    }
    // The window's focus chain is a ring: walking it from the focused control comes back into
    // the dialog at its next (or previous) Tab stop, wrapping round at its ends.
    QWidget* candidate = current;
    int steps = 0;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate && candidate != current && isAncestorOf(candidate) && candidate->isVisibleTo(this) &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate && candidate != current && ++steps < 100000);
    return true;
}

void CommonDialog::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    // Only a dialog that is closing: one hidden for a while (minimised) is still mounted.
    const WindowContext* ctx = WindowContext::of(this);
    if (ctx && ctx->overlay()->isMounted(this))
        return;
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        return;
    for (const QPointer<QWidget>& before : std::as_const(m_focusTrail)) {
        if (before && before != this && !isAncestorOf(before) && before->isVisible() && before->isEnabled() &&
            before->window() == window()) {
            before->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
}

void CommonDialog::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    placeHandles();
}

bool CommonDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            placeInWindow();
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::LayoutRequest) {
        // The content changed its size: a dialog without a height follows it.
        if (followsContent())
            QTimer::singleShot(0, this, [this] { placeInWindow(); });
        // Content that shows once it has loaded takes the keyboard from the frame, which held it
        // while there was nothing to focus (and would hand the first Tab to the header's ✕).
        if (QApplication::focusWidget() == this)
            QTimer::singleShot(0, this, [this] {
                if (QApplication::focusWidget() == this)
                    focusFirstField();
            });
        return QFrame::eventFilter(watched, event);
    }
    if (watched != m_padded || m_resizable || !m_options.dragFromBody)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragging = true;
        m_lastPos = static_cast<QMouseEvent*>(event)->globalPosition();
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        auto* me = static_cast<QMouseEvent*>(event);
        moveBy(me->globalPosition() - m_lastPos);
        m_lastPos = me->globalPosition();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragging = false;
    }
    return QFrame::eventFilter(watched, event);
}

void CommonDialog::recolourTexts() {
    // Plain texts of the content (labels without a colour of their own) read in the theme's text
    // colour of the card they lie on, whatever palette the window carries.
    m_textsPalette = themePalette();
    const QColor text = m_textsPalette->role(VisualRole::text);
    for (QWidget* host : {static_cast<QWidget*>(this), m_body}) {
        if (!host)
            continue;
        QPalette shown = host->palette();
        shown.setColor(QPalette::WindowText, text);
        host->setPalette(shown);
    }
}

void CommonDialog::paintEvent(QPaintEvent*) {
    // The theme flipped since the texts were coloured: colour them again after this frame.
    const ThemePalette palette = themePalette();
    if (m_textsPalette != palette)
        QTimer::singleShot(0, this, [this] { recolourTexts(); });
    const QColor card = m_options.backgroundColor.value_or(palette.role(VisualRole::surface));
    const QColor accent = palette.role(VisualRole::accent);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double room = m_resizable ? kHandleRoom : 0;
    const QRectF box = QRectF(rect()).adjusted(room + 0.5, room + 0.5, -room - 0.5, -room - 0.5);
    QLinearGradient wash(box.topLeft(), box.bottomLeft());
    wash.setColorAt(0, wt::mix(card, accent, palette.amount(VisualAmount::dialogWash)));
    wash.setColorAt(0.35, card);
    wash.setColorAt(1, card);
    p.setBrush(wash);
    p.setPen(QPen(wt::mix(palette.role(VisualRole::border), accent, 0.22), 1));
    p.drawRoundedRect(box, 16, 16);
    if (m_resizable)
        SvgIcon::paintGlyph(p, QRectF(width() - room - 16, height() - room - 16, 14, 14),
                            QStringLiteral("open_in_full"), 12, withOpacity(wt::navy(), 0.45));
}

void CommonDialog::removeSelf() {
    WindowContext::of(this)->overlay()->remove(this);
}

} // namespace brakenvale
