/*
 * Shows two patch sheets: one restarts the application after a countdown, the other reports
 * success. Each `show` builds a body with a callback that closes the sheet, then hands it to a
 * shared helper that opens the sheet and keeps the process-wide flag of that kind. In the restart
 * body, the seconds left and the busy mark decide the label and which buttons are enabled, and
 * refresh() must follow each change to them. The restart is a coroutine that can outlive its
 * sheet, so it works on copies and checks after its waits that the body still exists.
 */
#include "features/app_version/presentation/desktop/patch_sheets.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/app_version/domain/app_version_logging.h"
#include "features/app_version/presentation/desktop/app_bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace brakenvale {
namespace {

bool g_restartShowing = false; // one per process, like the patch engine itself
bool g_successShowing = false;

// The colour is looked up at each paint, unlike the colours the constructors set once.
void paintSheetCard(QWidget* widget) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemePalette::of(widget).role(VisualRole::surface));
    painter.drawRoundedRect(QRectF(widget->rect()), 16, 16);
}

// Takes over `body` even when it refuses to open, in which case it deletes it. `flag` must outlive
// the sheet, because the destroyed handler keeps a reference to it; both callers pass a namespace
// variable.
AppBottomSheet* openWithFlag(bool& flag, QWidget* context, QWidget* body, const char* route,
                             std::function<void()> onClosed) {
    if (flag || !context || !context->window()) {
        delete body;
        return nullptr;
    }
    // Raised before opening, so a nested call for the same kind is refused.
    flag = true;
    AppBottomSheet* sheet = AppBottomSheet::open(context, body, true, QString::fromLatin1(route));
    if (!sheet) {
        flag = false;
        return nullptr;
    }
    // The flag goes down before the callback, so `onClosed` finds this kind free and may open it
    // again.
    QObject::connect(sheet, &QObject::destroyed, [&flag, onClosed] {
        flag = false;
        if (onClosed)
            onClosed();
    });
    return sheet;
}

} // namespace

// The seconds are read from `m_options` because the parameter has been moved from by then. This
// relies on `m_options` being declared before `m_secondsLeft` in the class.
PatchRestartSheetBody::PatchRestartSheetBody(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_secondsLeft(m_options.countdownSeconds) {
    setObjectName(QStringLiteral("patch_restart_sheet_body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(makePlainLabel(QStringLiteral("Update Available"),
                                     {.color = ThemePalette::of(parent).role(VisualRole::title),
                                      .pixelSize = 16,
                                      .weight = QFont::Bold,
                                      .wordWrap = true},
                                     this),
                      1);
    auto* close = new QPushButton(this);
    AppFonts::showIcon(close, IconGlyph::close, 18);
    applySemantics(close, QStringLiteral("patch_restart_close"), QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_options.close)
            m_options.close();
    });
    m_close = close;
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(
        makePlainLabel(QStringLiteral("A quick update is ready. The app will close completely — open it again "
                                      "from your device (home screen, desktop, or Start menu) to apply the update."),
                       {.color = ThemePalette::of(parent).role(VisualRole::title),
                        .pixelSize = 13,
                        .weight = QFont::Normal,
                        .wordWrap = true},
                       this));
    // A plain button: its label follows the countdown.
    auto* restartButton = new QPushButton(this);
    applySemantics(restartButton, QString::fromLatin1(kRestartButtonId), QStringLiteral("Restart to Update!"));
    restartButton->setFixedHeight(40);
    const ThemePalette palette = ThemePalette::of(parent);
    restartButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; font-weight: 600; }"
                       "QPushButton:disabled { background: %3; color: %4; }")
            .arg(palette.color(ColorRole::accent).name(QColor::HexArgb),
                 palette.color(ColorRole::onAccent).name(QColor::HexArgb),
                 palette.color(ColorRole::hoverFill).name(QColor::HexArgb),
                 palette.color(ColorRole::mutedText).name(QColor::HexArgb)));
    // The same condition as the enabled state in refresh(), kept here too so that a restart cannot
    // begin before the countdown ends or while another is running.
    connect(restartButton, &QAbstractButton::clicked, this, [this] {
        if (m_secondsLeft == 0 && !m_busy)
            restart();
    });
    m_restart = restartButton;
    column->addWidget(restartButton);

    auto* timer = new QTimer(this);
    timer->setInterval(m_options.tick);
    // From the default of 3 the ticks give 2, 1 and 0: the third finds 1, stops the timer and sets
    // 0, which enables the button. At 1000 ms a tick that takes about three seconds.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        if (m_secondsLeft > 1) {
            --m_secondsLeft;
        } else {
            timer->stop();
            m_secondsLeft = 0;
        }
        refresh();
    });
    // A countdown of 0 starts no timer, and the refresh below enables the button at once. That
    // call also sets the first label, so it must come after both buttons are created.
    if (m_secondsLeft > 0)
        timer->start();
    refresh();
}

// Busy outranks the countdown. With 3 seconds left the text ends in "(3s)"; at 0 the number is
// dropped.
QString PatchRestartSheetBody::buttonText() const {
    if (m_busy)
        return QStringLiteral("Closing…");
    if (m_secondsLeft > 0)
        return QStringLiteral("Restart to Update! (%1s)").arg(m_secondsLeft);
    return QStringLiteral("Restart to Update!");
}

void PatchRestartSheetBody::refresh() {
    m_restart->setText(buttonText());
    m_restart->setEnabled(m_secondsLeft == 0 && !m_busy);
    m_close->setEnabled(!m_busy);
}

// Waits for the preparation, then for the exit. A std::exception from either is logged, and if the
// sheet is still there its button becomes usable again for another try.
QCoro::Task<> PatchRestartSheetBody::restart() {
    // Set before the first wait, so a second click during the preparation is ignored.
    m_busy = true;
    refresh();
    // The sheet can be destroyed during a wait, so the callbacks and the info are copied into the
    // coroutine, and members are touched again only after `self` has been tested.
    QPointer<PatchRestartSheetBody> self(this);
    const auto prepare = m_options.prepareRestart;
    const auto exit = m_options.exitApplication;
    const AppVersionInfo info = m_options.info;
    try {
        if (prepare)
            co_await prepare(info);
        // If the sheet went away during the preparation, the application is not asked to exit.
        if (!self)
            co_return;
        if (exit)
            co_await exit();
    } catch (const std::exception& error) {
        appVersionLog(QStringLiteral("Patch restart failed: ") + QString::fromUtf8(error.what()));
    }
    // Reached after a failure, and also when the exit step returns while the application is still
    // running.
    if (!self)
        co_return;
    m_busy = false;
    refresh();
}

void PatchRestartSheetBody::paintEvent(QPaintEvent*) { paintSheetCard(this); }

PatchSuccessSheetBody::PatchSuccessSheetBody(std::function<void()> close, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patch_success_sheet_body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    auto* badge = makePlainLabel(AppFonts::iconText(IconGlyph::check),
                                 {.color = ThemePalette::of(parent).role(VisualRole::title),
                                  .pixelSize = 26,
                                  .weight = QFont::Bold,
                                  .wordWrap = true},
                                 this);
    badge->setAlignment(Qt::AlignCenter);
    // Set after the label is made, since the check mark is a glyph of the icon font and needs that
    // font to be drawn.
    badge->setFont(AppFonts::iconFont(32));
    column->addWidget(badge);
    auto* title = makePlainLabel(QStringLiteral("Updated Successfully"),
                                 {.color = ThemePalette::of(parent).role(VisualRole::title),
                                  .pixelSize = 16,
                                  .weight = QFont::Bold,
                                  .wordWrap = true},
                                 this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = makePlainLabel(QStringLiteral("Your app is running the latest update."),
                                {.color = ThemePalette::of(parent).role(VisualRole::title),
                                 .pixelSize = 13,
                                 .weight = QFont::Normal,
                                 .wordWrap = true},
                                this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* done = new CustomActionButton(
        {.text = QStringLiteral("Done"), .height = 40, .fontSize = 13, .semanticsId = QString::fromLatin1(kDoneButtonId)},
        this);
    connect(done, &QAbstractButton::clicked, this, [close] {
        if (close)
            close();
    });
    column->addWidget(done);
}

void PatchSuccessSheetBody::paintEvent(QPaintEvent*) { paintSheetCard(this); }

AppBottomSheet* PatchRestartBottomSheet::show(QWidget* context, PatchRestartSheetBody::Options options,
                                             std::function<void()> onClosed) {
    // Tested before a body is built for nothing; the helper tests the same again before it raises
    // the flag.
    if (g_restartShowing || !context || !context->window())
        return nullptr;
    auto sheet = std::make_shared<QPointer<AppBottomSheet>>();
    // Replaces any `close` the caller put in the options. The slot is empty until openWithFlag
    // returns, and its QPointer is null again once the sheet is destroyed, so a late call does
    // nothing.
    options.close = [sheet] {
        if (*sheet)
            (*sheet)->close();
    };
    *sheet = openWithFlag(g_restartShowing, context, new PatchRestartSheetBody(std::move(options), context->window()),
                          kRouteName, std::move(onClosed));
    return *sheet;
}

bool PatchRestartBottomSheet::isShowing() { return g_restartShowing; }

AppBottomSheet* PatchSuccessBottomSheet::show(QWidget* context, std::function<void()> onClosed) {
    if (g_successShowing || !context || !context->window())
        return nullptr;
    auto sheet = std::make_shared<QPointer<AppBottomSheet>>();
    // Looks the sheet up when called, because the body that receives this callback is built before
    // the sheet.
    auto close = [sheet] {
        if (*sheet)
            (*sheet)->close();
    };
    *sheet = openWithFlag(g_successShowing, context, new PatchSuccessSheetBody(close, context->window()), kRouteName,
                          std::move(onClosed));
    return *sheet;
}

bool PatchSuccessBottomSheet::isShowing() { return g_successShowing; }

} // namespace brakenvale
