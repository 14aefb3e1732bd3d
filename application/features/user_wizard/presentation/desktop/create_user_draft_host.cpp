#include "features/user_wizard/presentation/desktop/create_user_draft_host.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/first_show.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/user_wizard/presentation/create_user_wizard_pages.h"
#include "features/user_wizard/presentation/desktop/create_user_draft_session.h"
#include "features/user_wizard/presentation/desktop/user_form_dialogs.h"
#include "features/user_wizard/presentation/desktop/user_form_wizard.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {

CreateUserDraftCountdownChip::CreateUserDraftCountdownChip(std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent), m_now(std::move(now)) {
    setObjectName(QStringLiteral("create_user_draft_chip"));
    setFixedSize(260, 68);
    setCursor(Qt::PointingHandCursor);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("chip_title"));
    // Made when the chip first shows: the session builds it hidden at the start, whose page draws
    // no Open Sans (its registration waits for its first use).
    QLabel* title = m_title;
    whenFirstShown(title,
                   [title] { title->setFont(widget_tokens::openSans({.fontSize = 12, .fontWeight = 700}).font); });
    m_title->setGeometry(76, 12, 140, 20);
    auto* hint = new QLabel(QStringLiteral("Tap to continue"), this);
    hint->setGeometry(76, 34, 140, 18);
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("chip_cancel"));
    cancel->setText(QStringLiteral("\u2715"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setAutoRaise(true);
    cancel->setGeometry(224, 20, 28, 28);
    m_cancel = cancel;
    connect(cancel, &QToolButton::clicked, this, &CreateUserDraftCountdownChip::cancelled);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CreateUserDraftCountdownChip::tick);
    // A Tab stop of its own beside its Cancel: Space or Enter brings the wizard back.
    PressedByKeys::install(
        this, [this] { Q_EMIT tapped(); }, 12);
}

void CreateUserDraftCountdownChip::setDraft(const QString& title, const QDateTime& expiry) {
    m_title->setText(title);
    m_expiry = expiry;
    setAccessibleName(remainingText());
    update();
}

QString CreateUserDraftCountdownChip::remainingText() const {
    return formatCreateUserDraftRemaining(m_now().msecsTo(m_expiry));
}

double CreateUserDraftCountdownChip::fraction() const {
    return createUserDraftRemainingFraction(m_expiry, m_now());
}

void CreateUserDraftCountdownChip::tick() {
    if (!isVisible())
        return;
    if (m_now() < m_expiry) {
        // The time left, also for assistive technology (the ring itself is only painted).
        setAccessibleName(remainingText());
        update();
        return;
    }
    m_timer->stop();
    Q_EMIT expired();
}

void CreateUserDraftCountdownChip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer->start();
}

void CreateUserDraftCountdownChip::hideEvent(QHideEvent* event) {
    m_timer->stop();
    QWidget::hideEvent(event);
}

void CreateUserDraftCountdownChip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void CreateUserDraftCountdownChip::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette.role(VisualRole::border), 1));
    p.setBrush(palette.role(VisualRole::surface));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF ring(8 + 4, 8 + 4, 52 - 8, 52 - 8);
    p.setPen(QPen(palette.role(VisualRole::border), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const double share = fraction();
    if (share > 0) {
        p.setPen(QPen(palette.role(VisualRole::accent), 4, Qt::SolidLine, Qt::RoundCap));
        // From the top, anticlockwise: the arc shrinks toward the top as time runs out.
        p.drawArc(ring, 90 * 16, int(share * 360 * 16));
    }
    p.setPen(palette.role(VisualRole::text));
    p.setFont(widget_tokens::openSans({.fontSize = 10, .fontWeight = 700}).font);
    p.drawText(QRectF(8, 8, 52, 52), Qt::AlignCenter, remainingText());
}

CreateUserDraftHost::CreateUserDraftHost(CreateUserDraftSession& session, QWidget* window)
    : QWidget(window), m_session(session) {
    setObjectName(QStringLiteral("create_user_draft_host"));
    connect(&session, &CreateUserDraftSession::changed, this, &CreateUserDraftHost::sync);
    window->installEventFilter(this);
    hide();
    sync();
}

// The session's host is built at the start, before any page is shown; the chip (a tool button
// among its parts) only once a wizard is minimised.
CreateUserDraftCountdownChip* CreateUserDraftHost::madeChip() {
    if (m_chip)
        return m_chip;
    QWidget* window = parentWidget();
    m_chip = new CreateUserDraftCountdownChip([s = &m_session] { return s->now(); }, window);
    m_chip->hide();
    connect(m_chip, &CreateUserDraftCountdownChip::tapped, &m_session, &CreateUserDraftSession::restore);
    connect(m_chip, &CreateUserDraftCountdownChip::cancelled, &m_session, &CreateUserDraftSession::discard);
    connect(m_chip, &CreateUserDraftCountdownChip::expired, &m_session, &CreateUserDraftSession::discard);
    return m_chip;
}

bool CreateUserDraftHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void CreateUserDraftHost::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.fillRect(rect(), withOpacity(palette.color(ColorRole::shadow), 0.54));
    // The wizard's own card, as a dialog's: its header and its footer lie on the theme's
    // surface, not on the veil.
    if (m_wizard && m_wizard->isVisible()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette.role(VisualRole::border), 1));
        p.setBrush(palette.role(VisualRole::surface));
        p.drawRoundedRect(QRectF(m_wizard->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
}

void CreateUserDraftHost::place() {
    QWidget* window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    if (m_wizard) {
        const UserFormState state = m_session.bloc() ? m_session.bloc()->state() : UserFormState{};
        // Once wide, the wizard stays wide: its size never follows the page on show.
        m_wide = m_wide || CreateUserWizardPages::anyStepNeedsWideLayout(state.stepTitles);
        const QSize size = UserFormDialogs::sizeFor(state.userType, window->size(), m_wide);
        m_wizard->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
    if (m_chip)
        m_chip->move(window->width() - 20 - m_chip->width(), window->height() - 100 - m_chip->height());
}

void CreateUserDraftHost::sync() {
    if (!m_session.isOpen()) {
        delete m_wizard;
        m_wizardKey = 0;
        hide();
        if (m_chip)
            m_chip->hide();
        return;
    }
    if (!m_wizard || m_wizardKey != m_session.wizardKey()) {
        delete m_wizard;
        m_wizardKey = m_session.wizardKey();
        m_wide = false;
        CreateUserDraftSession* session = &m_session;
        UserFormWizardOptions options;
        options.title = m_session.title();
        options.onMinimize = [session] { session->minimize(); };
        options.onClose = [session] { session->discard(); };
        m_wizard = new UserFormWizard(m_session.bloc(), std::move(options), this);
        connect(m_wizard->driver(), &UserFormWizardDriver::succeeded, session,
                [session](const UserFormState& state) { session->completeSuccessfully(state); });
        connect(m_session.bloc().get(), &StateHolder::stateChanged, this, &CreateUserDraftHost::place);
    }
    CreateUserDraftCountdownChip* chip = m_session.isMinimized() ? madeChip() : m_chip;
    place();
    if (m_session.isMinimized()) {
        // Kept alive, but hidden and out of the focus chain.
        hide();
        if (m_session.expiry())
            chip->setDraft(m_session.title(), *m_session.expiry());
        chip->show();
        chip->raise();
        QTimer::singleShot(0, this, [this] {
            if (m_wizard && m_wizard->isAncestorOf(QApplication::focusWidget()))
                QApplication::focusWidget()->clearFocus();
        });
        return;
    }
    if (chip)
        chip->hide();
    show();
    raise();
    m_wizard->show();
}

} // namespace brakenvale
