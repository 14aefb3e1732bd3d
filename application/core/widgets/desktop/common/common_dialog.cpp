#include "core/widgets/desktop/common/common_dialog.h"

#include "core/themes/app_colors.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

const QStringList& exclusiveKeys() {
    static const QStringList keys{QStringLiteral("Change Password"), QStringLiteral("Intraday Square off"),
                                  QStringLiteral("Exchange Wise Position Limit")};
    return keys;
}

bool isThemeHeader(const QColor& c) {
    return c == widget_tokens::navy() || c == widget_tokens::accent(false) || c == widget_tokens::accent(true);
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
    void enterEvent(QEnterEvent* e) override { m_hover = true; update(); QAbstractButton::enterEvent(e); }
    void leaveEvent(QEvent* e) override { m_hover = false; update(); QAbstractButton::leaveEvent(e); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_hover ? wt::negative(AppColors::isDarkMode(this)) : withOpacity(wt::white(), 0.18));
        p.drawRoundedRect(QRectF(rect()), 9, 9);
        SvgIcon::paintGlyph(p, QRectF(rect()), QStringLiteral("close"), 17, wt::white());
    }

private:
    bool m_hover = false;
};

// The dimmed cover beneath a modal dialog: every press, wheel turn and hover over the page
// ends here.
class DialogBarrier : public QWidget {
public:
    explicit DialogBarrier(QWidget* window, bool dark) : QWidget(window), m_dark(dark) {
        setObjectName(QStringLiteral("dialog_barrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), withOpacity(wt::black(), m_dark ? 0.55 : 0.35));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

private:
    bool m_dark;
};

// While a modal dialog is open, keys, shortcuts and focus of its window stay inside it (or
// inside what is stacked above it, such as a picker it opened).
class ModalInputGuard : public QObject {
public:
    ModalInputGuard(CommonDialog* dialog, std::function<bool(const QObject*)> inside)
        : QObject(dialog), m_dialog(dialog), m_inside(std::move(inside)) {
        qApp->installEventFilter(this);
    }
    ~ModalInputGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::FocusIn:
            break;
        default:
            return false;
        }
        if (!m_dialog || !m_dialog->isVisible())
            return false;
        const QWidget* widget = qobject_cast<const QWidget*>(watched);
        if (!widget) {
            if (const auto* shortcut = qobject_cast<const QShortcut*>(watched))
                widget = qobject_cast<const QWidget*>(shortcut->parent());
        }
        if (!widget || widget->window() != m_dialog->window() || m_inside(widget))
            return false;
        if (event->type() == QEvent::FocusIn) {
            QPointer<CommonDialog> dialog = m_dialog;
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog)
                    dialog->focusFirstField();
            });
            return false;
        }
        return true;
    }

private:
    QPointer<CommonDialog> m_dialog;
    std::function<bool(const QObject*)> m_inside;
};

} // namespace

// The coloured header: grip, title, actions, close button; panning it moves the dialog.
class DialogHeaderWidget : public QWidget {
public:
    DialogHeaderWidget(CommonDialog* dialog, const CommonDialogOptions& o) : QWidget(dialog), m_dialog(dialog) {
        setObjectName(QStringLiteral("dialog_header"));
        setFixedHeight(qRound(48 * dialog->geometryRules().scale.heightFactor()));
        setCursor(Qt::SizeAllCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 10, 0);
        row->setSpacing(0);
        auto* grip = new QLabel(this);
        grip->setFixedSize(28, 28);
        row->addWidget(grip);
        row->addSpacing(10);
        auto* title = new QLabel(o.title, this);
        title->setObjectName(QStringLiteral("dialog_title"));
        title->setTextFormat(Qt::PlainText);
        const auto style = wt::openSans({.color = wt::white(), .fontSize = 14.5, .fontWeight = 700});
        title->setFont(style.font);
        QPalette pal = title->palette();
        pal.setColor(QPalette::WindowText, style.color);
        title->setPalette(pal);
        title->setMinimumWidth(0);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, 1);
        for (QWidget* action : o.titleActions) {
            action->setParent(this);
            row->addWidget(action);
        }
        if (!o.titleActions.isEmpty())
            row->addSpacing(12);
        if (o.allowClose) {
            auto* close = new DialogCloseButton(this);
            row->addWidget(close);
            QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] {
                if (dialog->m_options.onCancel)
                    dialog->m_options.onCancel();
                dialog->closeFromFrame();
            });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = m_dialog->dark();
        const QColor given = m_dialog->m_options.headerColor.value_or(wt::accent(dark));
        QLinearGradient g(QRectF(rect()).topLeft(), QRectF(rect()).bottomRight());
        if (isThemeHeader(given)) {
            g.setColorAt(0, wt::accent(dark));
            g.setColorAt(1, wt::accentDeep(dark));
        } else {
            g.setColorAt(0, given);
            g.setColorAt(1, wt::mix(given, wt::black(), 0.18));
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), g);
        const QRectF grip(12, (height() - 28) / 2.0, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(wt::white(), 0.16));
        p.drawRoundedRect(grip, 8, 8);
        SvgIcon::paintGlyph(p, grip, QStringLiteral("drag_indicator"), 15, wt::white());
    }
    void mousePressEvent(QMouseEvent* e) override { m_last = e->globalPosition(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        m_dialog->moveBy(e->globalPosition() - m_last);
        m_last = e->globalPosition();
    }

private:
    CommonDialog* m_dialog;
    QPointF m_last;
};

CommonDialog* CommonDialog::show(QWidget* context, CommonDialogOptions options) {
    auto* ctx = WindowContext::of(context);
    if (!ctx)
        return nullptr;
    std::optional<QString> key;
    if (options.preventDuplicate != false)
        key = options.duplicateKey.value_or(options.title);
    if (key) {
        const auto it = ctx->openByDuplicateKey.constFind(*key);
        if (it != ctx->openByDuplicateKey.constEnd()) {
            const auto tracked = *it;
            if (!tracked.dialog || !ctx->overlay()->isMounted(tracked.dialog)) {
                ctx->openByDuplicateKey.remove(*key);
            } else if (options.preventDuplicate == true) {
                CommonDialog* existing = tracked.dialog;
                if (!ctx->activeDialogs.isEmpty() && ctx->activeDialogs.last() == existing)
                    return existing;
                ctx->activeDialogs.removeAll(existing);
                ctx->activeDialogs.append(existing);
                ctx->overlay()->bringToFront(existing);
                return existing;
            } else {
                ctx->openByDuplicateKey.remove(*key);
                ctx->activeDialogs.removeAll(tracked.dialog);
                ctx->overlay()->remove(tracked.dialog);
                if (tracked.onClose)
                    tracked.onClose();
            }
        }
    }
    auto* dialog = new CommonDialog(context->window(), std::move(options));
    if (key)
        ctx->openByDuplicateKey.insert(*key, {dialog, dialog->m_options.onClose});
    ctx->activeDialogs.append(dialog);
    if (dialog->m_options.modal)
        dialog->mountBarrier();
    ctx->overlay()->insert(dialog);
    dialog->focusFirstField();
    return dialog;
}

void CommonDialog::mountBarrier() {
    auto* ctx = WindowContext::of(this);
    auto* barrier = new DialogBarrier(parentWidget(), dark());
    m_barrier = barrier;
    ctx->overlay()->insert(barrier, true);
    QPointer<QWidget> guardBarrier(barrier);
    connect(ctx->overlay(), &OverlayHost::entryRemoved, barrier, [this, guardBarrier](QWidget* entry) {
        if (entry == this && guardBarrier)
            WindowContext::of(guardBarrier)->overlay()->remove(guardBarrier);
    });
    connect(this, &QObject::destroyed, barrier, [guardBarrier] {
        if (guardBarrier)
            guardBarrier->deleteLater();
    });
    new ModalInputGuard(this, [this](const QObject* object) { return isInside(object); });
}

bool CommonDialog::isInside(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return false;
    if (widget == this || isAncestorOf(widget))
        return true;
    // Entries stacked above this dialog (pickers, dropdown cards, toasts) keep their input.
    const QList<QWidget*> entries = WindowContext::of(this)->overlay()->entries();
    const qsizetype own = entries.indexOf(const_cast<CommonDialog*>(this));
    for (qsizetype i = own + 1; own >= 0 && i < entries.size(); ++i) {
        if (entries[i] == widget || entries[i]->isAncestorOf(widget))
            return true;
    }
    return false;
}

void CommonDialog::focusFirstField() {
    QWidget* target = nullptr;
    if (m_body) {
        for (QLineEdit* edit : m_body->findChildren<QLineEdit*>()) {
            if (edit->isVisibleTo(this) && edit->isEnabled() && edit->focusPolicy() != Qt::NoFocus) {
                target = edit;
                break;
            }
        }
    }
    if (!target) {
        for (QWidget* child : findChildren<QWidget*>()) {
            if (child->isVisibleTo(this) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                target = child;
                break;
            }
        }
    }
    if (target)
        target->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void CommonDialog::closeDialogs(const QList<QPointer<CommonDialog>>& dialogs) {
    for (const QPointer<CommonDialog>& dialog : dialogs) {
        if (!dialog)
            continue;
        auto* ctx = WindowContext::of(dialog);
        if (!ctx->overlay()->isMounted(dialog))
            continue;
        for (auto it = ctx->openByDuplicateKey.begin(); it != ctx->openByDuplicateKey.end();)
            it = it->dialog == dialog ? ctx->openByDuplicateKey.erase(it) : std::next(it);
        ctx->activeDialogs.removeAll(dialog);
        ctx->overlay()->remove(dialog);
    }
}

bool CommonDialog::closeRecent(QWidget* context) {
    auto* ctx = WindowContext::of(context);
    ctx->activeDialogs.removeAll(nullptr);
    if (ctx->activeDialogs.isEmpty())
        return false;
    QPointer<CommonDialog> last = ctx->activeDialogs.takeLast();
    for (auto it = ctx->openByDuplicateKey.begin(); it != ctx->openByDuplicateKey.end();) {
        it = it->dialog == last ? ctx->openByDuplicateKey.erase(it) : std::next(it);
    }
    ctx->overlay()->remove(last);
    return true;
}

void CommonDialog::closeAll(QWidget* context) {
    auto* ctx = WindowContext::of(context);
    while (!ctx->activeDialogs.isEmpty())
        ctx->overlay()->remove(ctx->activeDialogs.takeLast());
    ctx->openByDuplicateKey.clear();
}

void CommonDialog::closeByDuplicateKeysExcept(QWidget* context, const QString& key) {
    auto* ctx = WindowContext::of(context);
    for (const QString& k : exclusiveKeys()) {
        if (k == key)
            continue;
        const auto tracked = ctx->openByDuplicateKey.take(k);
        if (tracked.dialog) {
            ctx->activeDialogs.removeAll(tracked.dialog);
            ctx->overlay()->remove(tracked.dialog);
        }
    }
}

QList<CommonDialog*> CommonDialog::openDialogs(QWidget* context) {
    QList<CommonDialog*> out;
    auto* ctx = WindowContext::of(context);
    for (const auto& d : ctx->activeDialogs) {
        if (d && ctx->overlay()->isMounted(d))
            out.append(d);
    }
    return out;
}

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
        if (!m_options.height) {
            const int contentHeight = sizeHint().height();
            first.setHeight(std::min<double>(contentHeight, rules.maxHeight()));
        }
        first.moveLeft((rules.window.width() - first.width()) / 2);
        first.moveTop(std::max(rules.scale.h(28), (rules.window.height() - first.height()) / 2));
    }
    applyRect(first);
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

bool CommonDialog::dark() const { return m_options.isDarkMode || AppColors::isDarkMode(this); }

DialogGeometry CommonDialog::geometryRules() const {
    const QSizeF win = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(1280, 800);
    return {.width = m_options.width, .height = m_options.height, .minWidth = m_options.minWidth,
            .minHeight = m_options.minHeight, .resizable = m_resizable, .window = win,
            .scale = ResponsiveSize(win)};
}

void CommonDialog::build() {
    const bool isDark = dark();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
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
            for (auto it = ctx->openByDuplicateKey.begin(); it != ctx->openByDuplicateKey.end();)
                it = it->dialog == self ? ctx->openByDuplicateKey.erase(it) : std::next(it);
            ctx->activeDialogs.removeAll(self);
            ctx->overlay()->remove(self);
        });
    }
    if (!content)
        content = new QWidget;
    auto* padded = new QWidget;
    padded->setObjectName(QStringLiteral("dialog_body"));
    auto* padLayout = new QVBoxLayout(padded);
    padLayout->setContentsMargins(m_options.contentPadding.value_or(QMargins(20, 20, 20, 20)));
    padLayout->addWidget(content);
    padLayout->addStretch(1);
    m_body = content;
    if (m_options.scrollable) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
        pal.setColor(QPalette::Window, wt::fieldFill(isDark));
        bar->setPalette(pal);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 12, 16, 12);
        const double bw = std::max(m_options.buttonWidth.value_or(0), 118.0);
        const double bh = m_options.buttonHeight.value_or(38);
        auto* cancel = new CustomOutlinedActionButton({.text = m_options.cancelText, .width = bw, .height = bh,
                                                       .borderRadius = 10, .fontSize = 13,
                                                       .semanticsId = QStringLiteral("dialog_cancel"),
                                                       .semanticsLabel = m_options.cancelText}, bar);
        auto* save = new CustomActionButton({.text = m_options.saveText, .width = bw, .height = bh,
                                             .borderRadius = 10, .fontSize = 13,
                                             .semanticsId = QStringLiteral("dialog_save"),
                                             .semanticsLabel = m_options.saveText}, bar);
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
    }
    if (!m_resizable && m_options.dragFromBody)
        padded->installEventFilter(this);
}

void CommonDialog::applyRect(const QRectF& rect) {
    const DialogGeometry rules = geometryRules();
    const double w = m_resizable ? rect.width() : rules.fixedWidth();
    m_rect = QRectF(rules.clampPosition(rect.topLeft(), w), QSizeF(w, rect.height()));
    setGeometry(m_rect.toRect());
}

void CommonDialog::moveBy(QPointF delta) { applyRect(m_rect.translated(delta)); }

void CommonDialog::resizeBy(ResizeEdge edge, QPointF delta) {
    if (!m_resizable)
        return;
    applyRect(geometryRules().resize(edge, m_rect, delta));
}

void CommonDialog::requestPreferredWidth(double width) {
    if (const auto next = geometryRules().preferredWidth(m_rect, width))
        applyRect(*next);
}

void CommonDialog::closeFromFrame() {
    if (!m_options.allowClose)
        return;
    auto* ctx = WindowContext::of(this);
    for (auto it = ctx->openByDuplicateKey.begin(); it != ctx->openByDuplicateKey.end();)
        it = it->dialog == this ? ctx->openByDuplicateKey.erase(it) : std::next(it);
    ctx->activeDialogs.removeAll(this);
    const auto onClose = m_options.onClose;
    ctx->overlay()->remove(this);
    if (onClose)
        onClose();
}

std::optional<ResizeEdge> CommonDialog::edgeAt(QPoint pos) const {
    if (!m_resizable)
        return std::nullopt;
    constexpr int band = 6;
    constexpr int corner = 14;
    const bool l = pos.x() < band, r = pos.x() > width() - band;
    const bool t = pos.y() < band, b = pos.y() > height() - band;
    const bool lc = pos.x() < corner, rc = pos.x() > width() - corner;
    const bool tc = pos.y() < corner, bc = pos.y() > height() - corner;
    if ((t || l) && tc && lc) return ResizeEdge::topLeft;
    if ((t || r) && tc && rc) return ResizeEdge::topRight;
    if ((b || l) && bc && lc) return ResizeEdge::bottomLeft;
    if ((b || r) && bc && rc) return ResizeEdge::bottomRight;
    if (l) return ResizeEdge::left;
    if (r) return ResizeEdge::right;
    if (t) return ResizeEdge::top;
    if (b) return ResizeEdge::bottom;
    return std::nullopt;
}

void CommonDialog::mousePressEvent(QMouseEvent* e) {
    m_lastPos = e->globalPosition();
    m_resizeEdge = edgeAt(e->position().toPoint());
}

void CommonDialog::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) {
        const auto edge = edgeAt(e->position().toPoint());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (edge) {
            switch (*edge) {
            case ResizeEdge::left: case ResizeEdge::right: shape = Qt::SizeHorCursor; break;
            case ResizeEdge::top: case ResizeEdge::bottom: shape = Qt::SizeVerCursor; break;
            case ResizeEdge::topLeft: case ResizeEdge::bottomRight: shape = Qt::SizeFDiagCursor; break;
            case ResizeEdge::topRight: case ResizeEdge::bottomLeft: shape = Qt::SizeBDiagCursor; break;
            }
        }
        setCursor(shape);
        return;
    }
    const QPointF delta = e->globalPosition() - m_lastPos;
    m_lastPos = e->globalPosition();
    if (m_resizeEdge)
        resizeBy(*m_resizeEdge, delta);
    else if (!m_resizable && m_options.dragFromBody)
        moveBy(delta);
}

void CommonDialog::mouseReleaseEvent(QMouseEvent*) { m_resizeEdge.reset(); }

bool CommonDialog::eventFilter(QObject* watched, QEvent* event) {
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

void CommonDialog::paintEvent(QPaintEvent*) {
    const bool isDark = dark();
    const QColor card = m_options.backgroundColor.value_or(wt::surface(isDark));
    const QColor accent = wt::accent(isDark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient wash(box.topLeft(), box.bottomLeft());
    wash.setColorAt(0, wt::mix(card, accent, isDark ? 0.07 : 0.04));
    wash.setColorAt(0.35, card);
    wash.setColorAt(1, card);
    p.setBrush(wash);
    p.setPen(QPen(wt::mix(wt::chromeBorder(isDark), accent, 0.22), 1));
    p.drawRoundedRect(box, 16, 16);
    if (m_resizable)
        SvgIcon::paintGlyph(p, QRectF(width() - 16, height() - 16, 14, 14), QStringLiteral("open_in_full"), 12,
                            withOpacity(wt::navy(), 0.45));
}

void CommonDialog::removeSelf() { WindowContext::of(this)->overlay()->remove(this); }

} // namespace brakenvale
