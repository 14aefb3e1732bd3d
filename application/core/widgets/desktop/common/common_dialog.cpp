#include "core/widgets/desktop/common/common_dialog.h"

#include "core/themes/app_colors.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include "core/widgets/desktop/common/widgets_logging.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

const QStringList& exclusiveKeys() {
    // "change-password" is the change-password dialog's own key; "Change Password" its title.
    static const QStringList keys{QStringLiteral("change-password"), QStringLiteral("Change Password"),
                                  QStringLiteral("Intraday Square off"),
                                  QStringLiteral("Exchange Wise Position Limit")};
    return keys;
}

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
        if (widget_tokens::showsFocusRing(this))
            wt::paintFocusRing(p, QRectF(rect()), 9, AppColors::isDarkMode(this));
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
        p.fillRect(rect(), ThemePalette(m_dark).role(VisualRole::overlay));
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
            if (const auto* shortcut = qobject_cast<const QShortcut*>(watched)) {
                if (shortcut->property(CommonDialog::kReachesModalDialogs).toBool())
                    return false;
                widget = qobject_cast<const QWidget*>(shortcut->parent());
            }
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
    return Qt::ArrowCursor;
}

QString resizeEdgeName(ResizeEdge edge) {
    static const char* const names[] = {"left",    "right",    "top",        "bottom",
                                        "topLeft", "topRight", "bottomLeft", "bottomRight"};
    return QLatin1String(names[int(edge)]);
}

// The full-window entry that pickers open their pop-ups in, above every dialog. Only its
// children take pointer input: its mask follows them.
class PickerOnTopHost : public QWidget {
public:
    explicit PickerOnTopHost(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("picker_on_top_host"));
        setAttribute(Qt::WA_NoSystemBackground);
        followChildren();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
            if (e->type() == QEvent::ChildAdded)
                static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
            QTimer::singleShot(0, this, [this] { followChildren(); });
        }
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            followChildren();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, e);
    }

private:
    void followChildren() {
        QRegion region;
        for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden())
                region += child->geometry();
        }
        // An empty mask would mean no mask at all: keep one pixel outside the host instead.
        setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
};

} // namespace

// Fades the whole card in and grows it from 0.96 about its centre.
class DialogEntranceEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    double progress() const { return m_progress; }
    void setProgress(double t) {
        m_progress = t;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const double scale = 0.96 + 0.04 * m_progress;
        const QPointF centre = QRectF(QPointF(offset), pixmap.deviceIndependentSize()).center();
        painter->save();
        painter->setOpacity(m_progress);
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_progress = 0;
};

// One resize handle: a transparent bar or corner square with its own cursor.
class DialogResizeHandle : public QWidget {
public:
    DialogResizeHandle(CommonDialog* dialog, ResizeEdge edge) : QWidget(dialog), m_dialog(dialog), m_edge(edge) {
        setObjectName(QStringLiteral("dialog_resize_") + resizeEdgeName(edge));
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(resizeCursorFor(edge));
    }
    ResizeEdge edge() const { return m_edge; }

protected:
    void mousePressEvent(QMouseEvent* e) override { m_last = e->globalPosition(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        const QPointF delta = e->globalPosition() - m_last;
        m_last = e->globalPosition();
        m_dialog->resizeBy(m_edge, delta);
    }

private:
    CommonDialog* m_dialog;
    ResizeEdge m_edge;
    QPointF m_last;
};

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
        // The header carries white text: the theme's header is the accent fill made for it.
        const ThemePalette palette(m_dialog->dark());
        const QColor given = m_dialog->m_options.headerColor.value_or(palette.role(VisualRole::accentFill));
        QLinearGradient g(QRectF(rect()).topLeft(), QRectF(rect()).bottomRight());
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

namespace {

// The content a caller made for a dialog that is not made (no window, or a copy already open):
// nobody else holds it, so it goes here.
void dropUntakenDialogContent(CommonDialogOptions& options) {
    if (options.content && !options.content->parent())
        delete options.content;
    options.content = nullptr;
}

} // namespace

CommonDialog* CommonDialog::show(QWidget* context, CommonDialogOptions options) {
    auto* ctx = WindowContext::of(context);
    if (!ctx) {
        dropUntakenDialogContent(options);
        return nullptr;
    }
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
                dropUntakenDialogContent(options);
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
    // With nothing to type in, the keyboard starts on the dialog's default answer (its save or
    // Yes button), never on the close cross of its header.
    if (!target) {
        auto* answer = findChild<QWidget*>(QStringLiteral("dialog_save"));
        if (answer && answer->isVisibleTo(this) && answer->isEnabled() && answer->focusPolicy() != Qt::NoFocus)
            target = answer;
    }
    if (!target) {
        for (QWidget* child : findChildren<QWidget*>()) {
            if (child->objectName() == u"dialog_close")
                continue;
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
        if (followsContent())
            first.setHeight(std::min(contentHeight(), rules.maxHeight()));
        first.moveLeft((rules.window.width() - first.width()) / 2);
        first.moveTop(std::max(rules.scale.h(28), (rules.window.height() - first.height()) / 2));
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

bool CommonDialog::dark() const {
    return m_options.isDarkMode || AppColors::isDarkMode(this);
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
    const bool isDark = dark();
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
        pal.setColor(QPalette::Window, wt::fieldFill(isDark));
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
    m_drawn = QRectF(rules.clampPosition(m_rect.topLeft(), w), QSizeF(w, h));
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

QWidget* CommonDialog::openPickerHost(QWidget* context) {
    if (!context)
        return nullptr;
    auto* ctx = WindowContext::of(context);
    if (!ctx)
        return nullptr;
    auto* host = new PickerOnTopHost(context->window());
    ctx->overlay()->insert(host, true);
    return host;
}

QCoro::Task<bool> CommonDialog::afterNextFrame(QPointer<QWidget> host) {
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(0);
    co_await frame;
    if (!host)
        co_return false;
    auto* ctx = WindowContext::of(host.data());
    co_return ctx && ctx->overlay()->isMounted(host.data());
}

void CommonDialog::closePickerHost(QWidget* host) {
    if (!host)
        return;
    if (auto* ctx = WindowContext::of(host))
        ctx->overlay()->remove(host);
}

void CommonDialog::pickerFailed(const char* what) {
    qCWarning(lcWidgets, "[widgets] a picker shown on top failed: %s", what);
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
    for (auto it = ctx->openByDuplicateKey.begin(); it != ctx->openByDuplicateKey.end();)
        it = it->dialog == this ? ctx->openByDuplicateKey.erase(it) : std::next(it);
    ctx->activeDialogs.removeAll(this);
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
    m_textsDark = dark();
    const QColor text = ThemePalette(*m_textsDark).role(VisualRole::text);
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
    if (m_textsDark != dark())
        QTimer::singleShot(0, this, [this] { recolourTexts(); });
    const ThemePalette palette(dark());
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
