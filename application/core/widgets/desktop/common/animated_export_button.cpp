/*
 * Draws a square button that unfolds into a pill with two export actions and a close button, and
 * runs the chosen export as a coroutine. Two pieces of state, m_expanded and m_running, decide
 * everything shown; after either changes, rebuild() must run to make the content again and animate
 * the width. Choosing an action sets m_running, which blocks further actions and closing, and the
 * end of the export clears it and folds the button. The sub-buttons only report taps through
 * callbacks and keep no state of the export themselves.
 */
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/themes/theme_palette.h"

#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/export_format_icon.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/rounded_fill.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QVariantAnimation>

#include <exception>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {

constexpr int kSquare = 35;

// A circular spinner: a rotating three-quarter arc.
void paintSpinner(QPainter& p, const QRectF& box, const QColor& color) {
    // The angle comes from the clock, one turn per second: 250 ms into a second gives 90 degrees.
    // Nothing is stored, so a spinner made by a rebuild carries on at the right angle.
    const int angle = static_cast<int>((QTime::currentTime().msecsSinceStartOfDay() % 1000) * 360 / 1000);
    p.save();
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated start angle
    // turns the spinner clockwise. Shrinking the box by 1, half the pen's width, keeps the stroke
    // inside it.
    p.drawArc(box.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
    p.restore();
}

// Repaints its target about 60 times a second, which is what moves the clock-driven spinner. It is
// the target's child and ends with it.
class Spinning : public QTimer {
public:
    explicit Spinning(QWidget* target) : QTimer(target) {
        setInterval(16);
        connect(this, &QTimer::timeout, target, qOverload<>(&QWidget::update));
        start();
    }
};

// One action of the pill: the badge (or a spinner while running) and the label.
class ExportSubButton : public QWidget {
public:
    ExportSubButton(const QString& label, bool running, bool enabled, std::function<void()> onTap)
        : m_label(label), m_running(running), m_enabled(enabled), m_onTap(std::move(onTap)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        if (running) {
            auto* spinner = new QWidget;
            spinner->setFixedSize(18, 18);
            // The spinner is a plain widget without a paint handler of its own; eventFilter below
            // paints it.
            spinner->installEventFilter(this);
            new Spinning(spinner);
            m_spinner = spinner;
            row->addWidget(spinner);
        } else {
            auto* badge = new ExportFormatIcon(label, 20);
            // The mouse passes through the badge, so a release over it reaches mouseReleaseEvent
            // of this button.
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(badge);
        }
        row->addSpacing(0);
        setCursor(enabled && !running ? Qt::PointingHandCursor : Qt::ArrowCursor);
        PressedByKeys::install(this, [this] {
            if (m_enabled && !m_running)
                m_onTap();
        });
    }

    // While one export runs, its own label stays at full strength and the other, disabled but not
    // running, drops to 0.45.
    double opacity() const { return m_enabled || m_running ? 1.0 : 0.45; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_spinner && event->type() == QEvent::Paint) {
            QPainter p(m_spinner);
            p.setRenderHint(QPainter::Antialiasing);
            paintSpinner(p, QRectF(m_spinner->rect()), wt::navy());
            // The paint event is used up here, so the spinner widget does not handle it again.
            return true;
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity());
        const TextStyle style = wt::openSans({.color = wt::navy(), .fontSize = 10, .fontWeight = 700});
        p.setFont(style.font);
        p.setPen(style.color);
        // The label is not in the layout; it is drawn against the right edge, in the room that
        // sizeHint leaves beside the badge or spinner.
        p.drawText(QRect(width() - textWidth(), 0, textWidth(), height()), Qt::AlignVCenter | Qt::AlignRight, m_label);
    }
    QSize sizeHint() const override {
        // A temporary icon is built only to measure the badge. The spinner's lead is 18, so the
        // hint can change when an export starts.
        const int lead = m_running ? 18 : ExportFormatIcon(m_label, 20).sizeHint().width();
        return {lead + 6 + textWidth(), 27};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the button cancels the press.
        if (m_enabled && !m_running && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    int textWidth() const {
        return QFontMetrics(wt::openSans({.fontSize = 10, .fontWeight = 700}).font).horizontalAdvance(m_label) + 1;
    }

    QString m_label;
    bool m_running;
    bool m_enabled;
    std::function<void()> m_onTap;
    QWidget* m_spinner = nullptr;
};

class CloseButton : public RoundedFill {
public:
    explicit CloseButton(std::function<void()> onTap)
        : RoundedFill(wt::exportPillFill(), 20), m_onTap(std::move(onTap)) {
        setFixedSize(kSquare, kSquare);
        setCursor(Qt::PointingHandCursor);
        PressedByKeys::install(
            this, [this] { m_onTap(); }, 10);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        RoundedFill::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SvgIcon::paintGlyph(p, QRectF(rect()), QStringLiteral("close"), 18, wt::navy());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

AnimatedExportButton::AnimatedExportButton(ExportAction onExportPdf, ExportAction onExportExcel, QWidget* parent)
    : QWidget(parent), m_onExportPdf(std::move(onExportPdf)), m_onExportExcel(std::move(onExportExcel)) {
    setObjectName(QStringLiteral("animated_export_button"));
    setFixedSize(kSquare, kSquare);
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(8);
    // Folded, the square is the Tab stop that Space or Enter unfolds; unfolded, its actions and
    // its close are.
    // The square is navy in both themes: its ring is the one the light theme draws over a filled
    // button, which reads on navy.
    PressedByKeys::install(
        this,
        [this] {
            if (!m_expanded && !m_running)
                setExpanded(true);
        },
        10)
        ->setRingTheme(false);
    rebuild();
}

// Rebuilds even when the value is unchanged, which runExport relies on to show that m_running has
// been cleared.
void AnimatedExportButton::setExpanded(bool expanded) {
    m_expanded = expanded;
    rebuild();
}

void AnimatedExportButton::rebuild() {
    // The keyboard on the control (its square or one of its actions) stays on it as it is built
    // again: on its first action as it unfolds, on the square as it folds.
    QWidget* focused = QApplication::focusWidget();
    // This has to be read before the old content is hidden, because hiding a focused widget takes
    // the focus from it.
    const bool holdsKeyboard = focused && (focused == this || isAncestorOf(focused));
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        // A rebuild is often started by a tap on a child of this content, whose handler and
        // callback are still running. Deleting at once would destroy them under the call, so the
        // content is detached now and deleted from the event loop.
        m_content->deleteLater();
        m_content = nullptr;
    }
    // The timer of an earlier running state ends here, before a new one may be made; deleting null
    // does nothing.
    delete findChild<Spinning*>(QString(), Qt::FindDirectChildrenOnly);
    setCursor(m_running ? Qt::ArrowCursor : Qt::PointingHandCursor);
    int target = kSquare;
    if (!m_expanded) {
        if (m_running)
            new Spinning(this);
    } else {
        m_content = new QWidget;
        auto* row = new QHBoxLayout(m_content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* pill = new RoundedFill(wt::exportPillFill(), 20);
        pill->setFixedHeight(kSquare);
        auto* actions = new QHBoxLayout(pill);
        actions->setContentsMargins(10, 4, 10, 4);
        actions->setSpacing(0);
        // Both actions are disabled while either export runs. The comparisons with m_running below
        // are false when nothing runs, so then neither shows a spinner.
        const bool idle = !m_running;
        auto* pdf = new ExportSubButton(QStringLiteral("PDF"), m_running == Format::pdf, idle,
                                        [this] { runExport(Format::pdf); });
        pdf->setObjectName(QStringLiteral("export_pdf"));
        auto* xls = new ExportSubButton(QStringLiteral("XLS"), m_running == Format::excel, idle,
                                        [this] { runExport(Format::excel); });
        xls->setObjectName(QStringLiteral("export_xls"));
        auto* divider = new RoundedFill(wt::navy(), 0);
        divider->setFixedSize(2, 25);
        actions->addWidget(pdf);
        actions->addSpacing(8);
        actions->addWidget(divider);
        actions->addSpacing(8);
        actions->addWidget(xls);
        row->addWidget(pill);
        auto* close = new CloseButton([this] {
            // The pill cannot be folded during an export, which keeps its spinner in view.
            if (!m_running)
                setExpanded(false);
        });
        close->setObjectName(QStringLiteral("export_close"));
        row->addWidget(close);
        layout()->addWidget(m_content);
        target = m_content->sizeHint().width();
    }
    setFocusPolicy(m_expanded ? Qt::NoFocus : Qt::TabFocus);
    if (holdsKeyboard) {
        // The focus falls back to the control itself if no action accepts Tab.
        QWidget* next = this;
        if (m_expanded)
            for (QWidget* action : m_content->findChildren<QWidget*>())
                if (action->focusPolicy() & Qt::TabFocus) {
                    next = action;
                    break;
                }
        next->setFocus(Qt::OtherFocusReason);
    }
    // The animation is made once and reused, so its signal is connected a single time.
    if (!m_resize) {
        m_resize = new QVariantAnimation(this);
        m_resize->setDuration(300);
        m_resize->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_resize, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setFixedWidth(v.toInt()); });
    }
    m_resize->stop();
    // Starting from the present width lets a rebuild interrupt an earlier animation without a
    // jump: unfolding stopped at 90 folds from 90 to 35.
    m_resize->setStartValue(width());
    m_resize->setEndValue(target);
    m_resize->start();
    update();
}

// The tap callbacks drop the returned task; a QCoro task starts at once and goes on without being
// awaited.
QCoro::Task<void> AnimatedExportButton::runExport(Format format) {
    if (m_running)
        co_return;
    // Set before the first suspension, so a second tap finds it and returns.
    m_running = format;
    rebuild();
    // The button may be destroyed while the export is awaited, so after that point members are
    // reached only through this guard.
    QPointer<AnimatedExportButton> self(this);
    // The copy lives in the coroutine's frame, so the callable outlasts the button if the button
    // goes first.
    const ExportAction action = format == Format::pdf ? m_onExportPdf : m_onExportExcel;
    std::exception_ptr failure;
    try {
        // The call itself is inside the try, so an action that throws before returning a task is
        // handled like one that fails later.
        QCoro::Task<void> work = action();
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Cleared before folding, because rebuild() reads it and would otherwise start the
        // square's spinner again.
        self->m_running.reset();
        self->setExpanded(false);
    }
    // The failure is passed on only now, after the button is back in its idle state.
    if (failure)
        std::rethrow_exception(failure);
}

void AnimatedExportButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_expanded && !m_running && rect().contains(event->position().toPoint()))
        setExpanded(true);
}

void AnimatedExportButton::paintEvent(QPaintEvent*) {
    // Unfolded, the child widgets draw everything.
    if (m_expanded)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(wt::navy());
    // The square keeps its fixed size at the left edge even while the folding animation leaves the
    // widget wider.
    p.drawRoundedRect(QRectF(0, 0, kSquare, kSquare), 10, 10);
    // Both pictures are centred in the 35 square: 9.5 + 16 + 9.5 for the spinner and 7.5 + 20 +
    // 7.5 for the icon.
    if (m_running)
        paintSpinner(p, QRectF(9.5, 9.5, 16, 16), wt::white());
    else
        SvgIcon::paint(p, QRectF(7.5, 7.5, 20, 20),
                       {.assetPath = QStringLiteral("assets/desktop/icons/view/file_export.svg"),
                        .size = 20,
                        .color = wt::white()},
                       ThemePalette());
}

} // namespace brakenvale
