#pragma once

#include "core/utils/search_debouncer.h"
#include "features/user_wizard/domain/create_user_draft_repository.h"
#include "features/users/domain/user_form_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class UserFormBloc;

// The whole seconds left as "MM:SS" (a negative time counts as none): "29:59", "00:00".
QString formatCreateUserDraftRemaining(qint64 remainingMs);
// The share of the 30 minutes left, 0 to 1.
double createUserDraftRemainingFraction(const QDateTime& expiry, const QDateTime& now);

struct CreateUserDraftSessionDeps {
    std::shared_ptr<CreateUserDraftRepository> store{}; // none: nothing is stored
    std::function<CreateUserDraftOfflineOwner()> owner{};
    std::function<QDateTime()> now = &QDateTime::currentDateTime;
    int debounceMs = 350;
    // The timer the burst's write waits on (tests: one they fire by hand); none: the default.
    std::function<std::unique_ptr<DebounceTimer>()> persistTimer{};
    // A new holder that starts from a stored wizard's state.
    std::function<std::shared_ptr<UserFormBloc>(const UserFormState&)> restoredBloc{};
    // Shows the success dialog of a created user; `closed` runs when it is closed.
    std::function<void(const UserFormState& state, std::function<void()> closed)> showSuccess{};
};

// The one create-user wizard of a main engine: its holder and title, whether it is minimised to
// the countdown chip (for up to 30 minutes), and its offline record. Every state of the wizard
// is written 350 ms after the last of a burst; minimising and restoring write at once; every
// release deletes the record, and a write that races a release leaves none behind. Edits never
// come here.
class CreateUserDraftSession final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kLifetimeSeconds = 1800;

    explicit CreateUserDraftSession(CreateUserDraftSessionDeps deps, QObject* parent = nullptr);
    ~CreateUserDraftSession() override;

    bool isOpen() const { return m_bloc != nullptr; }
    bool isMinimized() const { return m_minimized; }
    std::optional<QDateTime> expiry() const { return m_expiry; }
    QString title() const { return m_title; }
    std::shared_ptr<UserFormBloc> bloc() const { return m_bloc; }
    // A new key on every open: the host builds the wizard again only for a new key.
    int wizardKey() const { return m_wizardKey; }
    QDateTime now() const { return m_deps.now(); }

    // Holds the wizard; while one is held the new holder is closed and the held one comes back.
    void open(std::shared_ptr<UserFormBloc> bloc, QString title, std::optional<QDateTime> expiresAt = std::nullopt,
              bool minimized = false, std::function<void()> onComplete = {});
    void restore();
    void minimize();
    // Closes the wizard and deletes its record.
    void discard() { release(); }
    void release();
    // The window's Escape once no dialog took it: closes the wizard (not while minimised).
    bool handleEscape();
    // True when a held wizard came back: the caller opens no new one.
    bool reopenExisting();
    // Reopens the stored wizard of this owner; false when there is none (an invalid one is
    // deleted, one of a kind without a wizard too).
    QCoro::Task<bool> restorePersisted();
    // What pressing Create User brings back: the held wizard, else this owner's stored one, shown
    // (not minimised) either way; false when there is neither and a new wizard may start.
    QCoro::Task<bool> reopenHeldOrStored();
    // After a successful creation: the wizard goes, then the success dialog, whose closing runs
    // the completion of the wizard's opener. A release in between drops the dialog.
    void completeSuccessfully(const UserFormState& state);

Q_SIGNALS:
    void changed();

private:
    void bindPersistence();
    void schedulePersist(bool immediate);
    QCoro::Task<> writeOffline(int generation);
    void stopPersistence();
    static bool worthStoring(const UserFormState& state);

    CreateUserDraftSessionDeps m_deps;
    std::shared_ptr<UserFormBloc> m_bloc;
    QMetaObject::Connection m_subscription;
    std::unique_ptr<DebounceTimer> m_persistTimer;
    std::function<void()> m_onComplete;
    std::optional<QDateTime> m_expiry;
    bool m_minimized = false;
    bool m_releasing = false;
    int m_epoch = 0;
    int m_generation = 0;
    int m_scheduledGeneration = 0;
    int m_wizardKey = 0;
    QString m_title;
};

} // namespace brakenvale
