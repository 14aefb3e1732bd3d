/*
 * Paints a one-line file field and drives the file dialog behind it. A click or a key goes through
 * startPicking into the coroutine pickFile, which awaits the dialog, checks the outcome and stores
 * an accepted file in m_picked. The handlers and painting share m_picking: while it is set, input
 * starts nothing, the clear button has no area and the field is drawn dimmed. Painting and hit
 * testing both ask clearButtonRect, so the glyph and its clickable area stay together.
 */
#include "core/widgets/desktop/common/app_file_picker.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/widgets_logging.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace brakenvale {

namespace wt = widget_tokens;

namespace {
constexpr double kPadding = 12;
constexpr double kClose = 16;
} // namespace

// The dialog is held by reference, so it must outlive this widget.
AppFilePicker::AppFilePicker(FilePickerDialog& dialog, Options options, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_options(std::move(options)) {
    setObjectName(QStringLiteral("AppFilePicker"));
    setFixedHeight(qCeil(m_options.height));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void AppFilePicker::setPicking(bool picking) {
    if (m_picking == picking)
        return;
    // Stored before the signal goes out, so a slot that calls isPicking already sees the new
    // state.
    m_picking = picking;
    update();
    Q_EMIT pickingChanged(picking);
}

QCoro::Task<Result<bool>> AppFilePicker::pickFile() {
    if (m_picking)
        co_return false;
    setPicking(true);
    // The widget can be destroyed while the dialog is up. The guarded pointer is then null, and no
    // member may be touched after the await until it has been checked.
    QPointer<AppFilePicker> self(this);
    auto pending = m_dialog.pickOne(window(), m_options.extensions, m_options.readBytes, m_options.lockWindow);
    auto outcome = co_await std::move(pending);
    if (!self)
        co_return false;
    // Ends picking before the outcome is looked at, so failure, cancelling and refusal all leave
    // the field usable again.
    setPicking(false);
    if (!outcome.isOk()) {
        qCWarning(lcWidgets) << "file picker failed:" << outcome.failure().message();
        AppToast::showNow(this, {.message = outcome.failure().message(), .tone = SnackBarTone::error});
        co_return outcome.failure();
    }
    std::optional<PickedFile> file = std::move(outcome.value());
    if (!file)
        co_return false; // cancelled: an earlier file stays
    // Checks both the reported size and the bytes actually read, when there are any, as the two
    // can differ. A file of exactly kMaxFileBytes passes. A refusal returns before m_picked is
    // assigned, so an earlier file stays.
    if (file->size > FilePickerDialog::kMaxFileBytes ||
        (file->bytes && file->bytes->size() > FilePickerDialog::kMaxFileBytes)) {
        const QString message = fileTooLargeMessage(file->name);
        AppToast::showNow(this, {.message = message, .tone = SnackBarTone::error});
        co_return Failure(FailureKind::validation, message);
    }
    m_picked = std::move(file);
    update();
    Q_EMIT filePicked(m_picked);
    co_return true;
}

void AppFilePicker::clear() {
    m_picked.reset();
    update();
    Q_EMIT filePicked(std::nullopt);
}

QString AppFilePicker::displayText() const {
    if (m_picking)
        return QStringLiteral("Reading file...");
    return m_picked ? m_picked->name : m_options.placeholder;
}

QRectF AppFilePicker::clearButtonRect() const {
    // An empty rectangle contains no point, so without a file every click in the field falls
    // through to picking.
    if (m_picking || !m_picked)
        return {};
    // At 250 x 38 the button is the 16 x 16 square at x 222, y 11.
    return {width() - kPadding - kClose, (height() - kClose) / 2, kClose, kClose};
}

QSize AppFilePicker::sizeHint() const { return {250, qCeil(m_options.height)}; }

void AppFilePicker::mouseReleaseEvent(QMouseEvent* event) {
    // The press grabs the mouse, so the release may arrive from outside the field; dragging off it
    // cancels the click.
    if (event->button() != Qt::LeftButton || m_picking || !rect().contains(event->position().toPoint()))
        return;
    if (clearButtonRect().contains(event->position())) {
        clear();
        return;
    }
    startPicking();
}

void AppFilePicker::startPicking() {
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine's frame,
    // while captures would die with the temporary lambda at the end of this statement. The result
    // of pickFile is dropped, as its toast and signals already tell the outcome.
    [](QPointer<AppFilePicker> self) -> QCoro::Task<> {
        if (self)
            co_await self->pickFile();
    }(this);
}

void AppFilePicker::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool pick = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool remove = key == Qt::Key_Delete || key == Qt::Key_Backspace;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Ctrl, Shift or
    // Alt held the key goes to the base class.
    if ((!pick && !remove) || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Comes after accept, so a held key or one pressed while picking is swallowed and does not
    // reach the parent.
    if (event->isAutoRepeat() || m_picking)
        return;
    if (pick)
        startPicking();
    else if (m_picked)
        clear();
}

void AppFilePicker::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void AppFilePicker::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void AppFilePicker::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_picking ? 0.7 : 1.0);
    p.setPen(QPen(wt::navy(), 1.4));
    p.setBrush(Qt::NoBrush);
    // The inset is half the 1.4 pen, which keeps the whole stroke inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 8, 8);
    const QColor quiet = palette.role(VisualRole::brandInk);
    const auto text = wt::openSans({.color = m_picked && !m_picking ? palette.role(VisualRole::pickedText) : quiet,
                                    .fontSize = 12,
                                    .fontWeight = 500});
    // The right edge left for the name; each branch below moves it past what it draws. With a file
    // at width 250 it goes from 238 to 214, leaving the name 202 from x 12 before it is elided.
    double right = width() - kPadding;
    if (m_picking) {
        const auto loading = wt::openSans({.color = quiet, .fontSize = 11, .fontWeight = 500});
        const double w = QFontMetricsF(loading.font).horizontalAdvance(QStringLiteral("Loading..."));
        p.setFont(loading.font);
        p.setPen(loading.color);
        p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Loading..."));
        right -= w + 8;
    } else if (m_picked) {
        SvgIcon::paintGlyph(p, clearButtonRect(), QStringLiteral("close"), kClose, withOpacity(quiet, 0.6));
        right -= kClose + 8;
    }
    p.setFont(text.font);
    p.setPen(text.color);
    const QRectF area(kPadding, 0, right - kPadding, height());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(text.font).elidedText(displayText(), Qt::ElideRight, area.width()));
    if (wt::showsFocusRing(this))
        wt::paintFocusRing(p, QRectF(rect()), 8, palette);
}

} // namespace brakenvale
