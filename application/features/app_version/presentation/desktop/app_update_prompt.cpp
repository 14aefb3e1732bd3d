/*
 * Takes a newer release from the bloc's state to a bottom sheet with the notes and a download
 * button. The listener asks for a check, and a state that carries a release queues the offer. The
 * first check and the offer both wait for the event loop, so each looks at the screen again when
 * it runs. A process-wide flag allows one sheet at a time: it is raised before the sheet is built
 * and lowered when the sheet is destroyed. A mandatory release gets no close callback and a sheet
 * that cannot be dismissed.
 */
#include "features/app_version/presentation/desktop/app_update_prompt.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/app_version/domain/app_version_logging.h"
#include "features/app_version/presentation/app_update_bloc.h"
#include "features/app_version/presentation/desktop/app_bottom_sheet.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

bool g_updateSheetShowing = false; // one per process: only the main window offers updates

} // namespace

// Parses strictly, so QUrl refuses a malformed link instead of repairing it. The host test drops a
// link that is only a scheme. An ftp or file link fails the last test, while HTTPS in capitals
// passes.
bool AppUpdateSheetBody::isOpenableDownloadUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

AppUpdateSheetBody::AppUpdateSheetBody(LatestAppVersion latest, UpdateLinkOpener openLink, std::function<void()> close,
                                       QWidget* parent)
    : QWidget(parent), m_latest(std::move(latest)), m_openLink(std::move(openLink)) {
    setObjectName(QStringLiteral("app_update_sheet_body"));
    const ThemePalette palette = ThemePalette::of(parent);
    // An empty `close` stands for a mandatory release, so the handle and the close button are both
    // left out.
    const bool dismissible = static_cast<bool>(close);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    if (dismissible) {
        auto* handle = new QWidget(this);
        handle->setObjectName(QStringLiteral("sheet_drag_handle"));
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                                  .arg(palette.color(ColorRole::divider).name(QColor::HexArgb)));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto* header = new QHBoxLayout;
    header->addWidget(
        makePlainLabel(
            QStringLiteral("New Update Available!"),
            {.color = palette.role(VisualRole::title), .pixelSize = 16, .weight = QFont::Bold, .wordWrap = true}, this),
        1);
    if (dismissible) {
        auto* closeButton = new QPushButton(this);
        AppFonts::showIcon(closeButton, IconGlyph::close, 18);
        applySemantics(closeButton, QStringLiteral("app_update_close"), QStringLiteral("Close"));
        closeButton->setToolTip(QStringLiteral("Close"));
        closeButton->setFlat(true);
        connect(closeButton, &QPushButton::clicked, this, [close] { close(); });
        header->addWidget(closeButton);
    }
    column->addLayout(header);
    column->addWidget(makePlainLabel(
        QStringLiteral("What's New"),
        {.color = palette.role(VisualRole::title), .pixelSize = 13, .weight = QFont::Bold, .wordWrap = true}, this));

    const QString notes = m_latest.releaseNotes.trimmed();
    auto* notesLabel = makePlainLabel(
        notes.isEmpty() ? QStringLiteral("—") : notes,
        {.color = palette.role(VisualRole::title), .pixelSize = 13, .weight = QFont::Normal, .wordWrap = true}, this);
    notesLabel->setObjectName(QStringLiteral("app_update_notes"));
    notesLabel->setContentsMargins(10, 8, 10, 8);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(notesLabel);
    // The label takes the width of the viewport, so the notes wrap; past 160 pixels of height they
    // scroll instead of stretching the sheet.
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(160);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: 1px solid %1; border-radius: 8px; }")
                              .arg(palette.color(ColorRole::divider).name(QColor::HexArgb)));
    column->addWidget(scroll);

    auto* update = new CustomActionButton({.text = QStringLiteral("Update Now"),
                                           .height = 40,
                                           .fontSize = 13,
                                           .semanticsId = QStringLiteral("app_update_now")},
                                          this);
    // Only a blank link disables the button. An ftp link, for example, leaves it enabled, and the
    // click then ends in the log line below.
    update->setEnabled(!m_latest.downloadUrl.trimmed().isEmpty());
    update->setDisabledLook(m_latest.downloadUrl.trimmed().isEmpty());
    connect(update, &QAbstractButton::clicked, this, [this] {
        const QString url = m_latest.downloadUrl.trimmed();
        // The order matters: the opener sees only a link that passed the check, and it is tested
        // first because calling an empty std::function throws.
        if (!isOpenableDownloadUrl(url) || !m_openLink || !m_openLink(QUrl(url)))
            appVersionLog(QStringLiteral("Update link not opened"));
    });
    column->addWidget(update);
}

void AppUpdateSheetBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemePalette::of(this).role(VisualRole::surface));
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

AppBottomSheet* AppUpdateBottomSheet::show(QWidget* context, const LatestAppVersion& latest, UpdateLinkOpener openLink,
                                           std::function<void()> onClosed) {
    if (g_updateSheetShowing || !context || !context->window())
        return nullptr;
    // Raised before the body and the sheet exist, so a nested call gets null. It has to come down
    // again when opening fails, or no update sheet could open for the rest of the process.
    g_updateSheetShowing = true;
    // The body needs its close callback before there is a sheet, so the callback shares a slot
    // that is filled once open() returns. The QPointer in it turns null with the sheet, and a late
    // close does nothing.
    auto sheet = std::make_shared<QPointer<AppBottomSheet>>();
    std::function<void()> close;
    if (!latest.mandatory)
        close = [sheet] {
            if (*sheet)
                (*sheet)->close();
        };
    auto* body = new AppUpdateSheetBody(latest, std::move(openLink), close, context->window());
    const char* route = latest.mandatory ? kMandatoryRouteName : kRouteName;
    *sheet = AppBottomSheet::open(context, body, !latest.mandatory, QString::fromLatin1(route));
    if (!*sheet) {
        g_updateSheetShowing = false;
        return nullptr;
    }
    // Tied to destruction and not to `close`, so a sheet deleted by its owner lowers the flag too.
    // The flag goes down before `onClosed` runs, which lets that callback open another sheet.
    QObject::connect(sheet->data(), &QObject::destroyed, [onClosed] {
        g_updateSheetShowing = false;
        if (onClosed)
            onClosed();
    });
    return *sheet;
}

bool AppUpdateBottomSheet::isShowing() {
    return g_updateSheetShowing;
}

AppUpdateCheckListener::AppUpdateCheckListener(QWidget* screen, AppUpdateBloc* bloc, UpdateLinkOpener openLink)
    : QObject(screen), m_screen(screen), m_bloc(bloc), m_openLink(std::move(openLink)) {
    screen->installEventFilter(this);
    if (m_bloc)
        connect(m_bloc, &StateHolder::stateChanged, this, &AppUpdateCheckListener::onState);
    // With `this` as context, Qt drops the connection when the listener is destroyed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_screen && m_screen->isVisible())
            check();
    });
}

// Returns false for every event, so the screen still receives it. `m_started` limits this path to
// the first show; later checks come from the application becoming active.
bool AppUpdateCheckListener::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_screen && event->type() == QEvent::Show && !m_started) {
        m_started = true;
        // Runs after the show event has been handled; the screen may be hidden or gone by then,
        // hence the second test.
        QTimer::singleShot(0, this, [this] {
            if (m_screen && m_screen->isVisible())
                check();
        });
    }
    return false;
}

void AppUpdateCheckListener::check() {
    if (m_bloc)
        m_bloc->add(CheckLatestAppVersion{});
}

void AppUpdateCheckListener::onState() {
    if (m_bloc && m_bloc->state().latest)
        QTimer::singleShot(0, this, &AppUpdateCheckListener::offer); // once the screen has drawn
}

// Reads the state afresh, as the release or the screen may have gone since the call was queued. On
// an early return the bloc is not told that the release was handled.
void AppUpdateCheckListener::offer() {
    if (!m_bloc || !m_screen || !m_screen->isVisible())
        return;
    const std::optional<LatestAppVersion> latest = m_bloc->state().latest;
    if (!latest)
        return;
    // The sheet is not waited for: the holder goes back to idle at once, whether the sheet
    // opened or not (another one may be open).
    AppUpdateBottomSheet::show(m_screen, *latest, m_openLink);
    m_bloc->add(AppUpdatePromptHandled{});
}

} // namespace brakenvale
