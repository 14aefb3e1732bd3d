#pragma once

#include "features/user_wizard/presentation/desktop/user_form_wizard.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QTimer;

namespace brakenvale {

class CreateUserDraftSession;

// The minimised wizard: a ring of the time left with "MM:SS" in it, the title over "Tap to
// continue", and a Cancel cross. A tap brings the wizard back, Cancel and the end of the time
// discard it. It ticks once a second while shown.
class CreateUserDraftCountdownChip final : public QWidget {
    Q_OBJECT

public:
    CreateUserDraftCountdownChip(std::function<QDateTime()> now, QWidget* parent = nullptr);

    void setDraft(const QString& title, const QDateTime& expiry);
    QString remainingText() const;
    double fraction() const;
    QAbstractButton* cancelButton() const { return m_cancel; }
    void tick();

Q_SIGNALS:
    void tapped();
    void cancelled();
    void expired();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<QDateTime()> m_now;
    QDateTime m_expiry;
    QLabel* m_title = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
};

// Draws the session's wizard over the window's content: a barrier of black at 54 % under the
// wizard, built again only for a new wizard, so it keeps its state while minimised (hidden, out
// of the focus chain) and shown again. While minimised the chip sits 20 from the right edge and
// 100 from the bottom.
class CreateUserDraftHost final : public QWidget {
    Q_OBJECT

public:
    CreateUserDraftHost(CreateUserDraftSession& session, QWidget* window);

    UserFormWizard* wizard() const { return m_wizard; }
    // Made when the wizard is first minimised; none before.
    CreateUserDraftCountdownChip* chip() const { return m_chip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void place();
    CreateUserDraftCountdownChip* madeChip();

    CreateUserDraftSession& m_session;
    QPointer<UserFormWizard> m_wizard;
    int m_wizardKey = 0;
    bool m_wide = false;
    CreateUserDraftCountdownChip* m_chip = nullptr;
};

} // namespace brakenvale
