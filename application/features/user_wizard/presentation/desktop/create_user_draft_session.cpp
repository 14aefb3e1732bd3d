#include "features/user_wizard/presentation/desktop/create_user_draft_session.h"

#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QTimer>

namespace brakenvale {

QString formatCreateUserDraftRemaining(qint64 remainingMs) {
    const qint64 seconds = std::max<qint64>(0, remainingMs) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double createUserDraftRemainingFraction(const QDateTime& expiry, const QDateTime& now) {
    const double ms = double(now.msecsTo(expiry));
    return std::clamp(ms / (CreateUserDraftSession::kLifetimeSeconds * 1000.0), 0.0, 1.0);
}

CreateUserDraftSession::CreateUserDraftSession(CreateUserDraftSessionDeps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)) {
    m_persistTimer = m_deps.persistTimer ? m_deps.persistTimer() : makeQtDebounceTimer();
}

CreateUserDraftSession::~CreateUserDraftSession() {
    ++m_generation;
    disconnect(m_subscription);
    if (m_bloc)
        m_bloc->close();
}

void CreateUserDraftSession::open(std::shared_ptr<UserFormBloc> bloc, QString title, std::optional<QDateTime> expiresAt,
                                  bool minimized, std::function<void()> onComplete) {
    if (!bloc)
        return;
    if (m_bloc) {
        bloc->close();
        restore();
        return;
    }
    m_bloc = std::move(bloc);
    m_title = std::move(title);
    m_onComplete = std::move(onComplete);
    m_minimized = expiresAt.has_value() && minimized;
    m_expiry = m_minimized ? expiresAt : std::nullopt;
    ++m_wizardKey;
    bindPersistence();
    Q_EMIT changed();
}

void CreateUserDraftSession::bindPersistence() {
    disconnect(m_subscription);
    schedulePersist(false);
    m_subscription = connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] {
        const UserFormState state = m_bloc->state();
        if (!state.isSuccess && !state.isEditMode)
            schedulePersist(false);
    });
}

void CreateUserDraftSession::schedulePersist(bool immediate) {
    m_persistTimer->stop();
    m_scheduledGeneration = m_generation;
    if (immediate) {
        auto writing = writeOffline(m_generation);
        return;
    }
    m_persistTimer->start(std::chrono::milliseconds(m_deps.debounceMs),
                          [this] { auto writing = writeOffline(m_scheduledGeneration); });
}

bool CreateUserDraftSession::worthStoring(const UserFormState& s) {
    if (s.draftId && !s.draftId->isEmpty())
        return true;
    if (s.currentStep > 0 || !s.selectedExchanges.isEmpty() || !s.password.isEmpty())
        return true;
    for (const QString* text : {&s.name, &s.username, &s.mobile, &s.credit, &s.remark}) {
        if (!text->trimmed().isEmpty())
            return true;
    }
    return false;
}

QCoro::Task<> CreateUserDraftSession::writeOffline(int generation) {
    if (!m_bloc || m_releasing || m_bloc->isClosed() || generation != m_generation || !m_deps.store)
        co_return;
    const UserFormState state = m_bloc->state();
    if (state.isSuccess || state.isEditMode || m_title.isEmpty() || !worthStoring(state))
        co_return;
    QPointer<CreateUserDraftSession> self(this);
    std::shared_ptr<CreateUserDraftRepository> store = m_deps.store;
    const CreateUserDraftOfflineOwner owner = m_deps.owner ? m_deps.owner() : CreateUserDraftOfflineOwner{};
    auto writing = store->save(state, m_expiry, m_minimized, m_title, owner);
    co_await writing;
    // Persistence stopped while the write ran: the record it left must go too. A session that
    // ended meanwhile (its engine closing) stopped nothing: a minimised wizard outlives it.
    if (self && generation != self->m_generation) {
        auto removing = store->remove();
        co_await removing;
    }
}

void CreateUserDraftSession::stopPersistence() {
    ++m_generation;
    m_persistTimer->stop();
    disconnect(m_subscription);
    if (m_deps.store) {
        std::shared_ptr<CreateUserDraftRepository> store = m_deps.store;
        [[maybe_unused]] auto removing = store->remove();
    }
}

void CreateUserDraftSession::restore() {
    if (!m_bloc || m_releasing || !m_minimized)
        return;
    m_minimized = false;
    m_expiry.reset();
    schedulePersist(true);
    Q_EMIT changed();
}

void CreateUserDraftSession::minimize() {
    if (!m_bloc || m_releasing || m_minimized)
        return;
    m_minimized = true;
    m_expiry = m_deps.now().addSecs(kLifetimeSeconds);
    schedulePersist(true);
    Q_EMIT changed();
}

void CreateUserDraftSession::release() {
    if (m_releasing)
        return;
    m_releasing = true;
    stopPersistence();
    ++m_epoch;
    m_minimized = false;
    m_expiry.reset();
    m_onComplete = {};
    m_title.clear();
    std::shared_ptr<UserFormBloc> bloc = std::exchange(m_bloc, nullptr);
    m_releasing = false;
    if (bloc) {
        Q_EMIT changed();
        // The wizard leaves the screen before its holder closes.
        QTimer::singleShot(0, bloc.get(), [bloc] { bloc->close(); });
    }
}

bool CreateUserDraftSession::handleEscape() {
    if (!m_bloc || m_releasing || m_minimized)
        return false;
    release();
    return true;
}

bool CreateUserDraftSession::reopenExisting() {
    if (!m_bloc)
        return false;
    restore();
    return true;
}

QCoro::Task<bool> CreateUserDraftSession::restorePersisted() {
    if (m_bloc || m_releasing || !m_deps.store || !m_deps.restoredBloc)
        co_return false;
    QPointer<CreateUserDraftSession> self(this);
    std::shared_ptr<CreateUserDraftRepository> store = m_deps.store;
    const CreateUserDraftOfflineOwner owner = m_deps.owner ? m_deps.owner() : CreateUserDraftOfflineOwner{};
    auto reading = store->readValidDraft(owner);
    const std::optional<CreateUserDraftOfflineDraft> draft = co_await reading;
    if (!self || !draft || self->m_bloc)
        co_return false;
    const UserFormState& state = draft->state;
    static const QStringList kinds{QStringLiteral("Master"), QStringLiteral("Client"), QStringLiteral("Admin"),
                                   QStringLiteral("Master's Client")};
    if (!kinds.contains(state.userType)) {
        auto removing = store->remove();
        co_await removing;
        co_return false;
    }
    std::shared_ptr<UserFormBloc> bloc = self->m_deps.restoredBloc(state);
    if (!bloc)
        co_return false;
    bloc->add(RestoreOfflineCreateUserDraftEvent{state});
    self->open(std::move(bloc), draft->title, draft->expiresAt, draft->minimized);
    co_return true;
}

QCoro::Task<bool> CreateUserDraftSession::reopenHeldOrStored() {
    if (reopenExisting())
        co_return true;
    QPointer<CreateUserDraftSession> self(this);
    auto restoring = restorePersisted();
    const bool restored = co_await restoring;
    if (!self)
        co_return false;
    // Restored now, or by the sign-in's own restore while this read ran: shown either way.
    if (!restored && !self->m_bloc)
        co_return false;
    self->restore();
    co_return true;
}

void CreateUserDraftSession::completeSuccessfully(const UserFormState& state) {
    const int epoch = m_epoch + 1; // the release below
    std::function<void()> onComplete = m_onComplete;
    release();
    QPointer<CreateUserDraftSession> self(this);
    QTimer::singleShot(0, this, [self, epoch, state, onComplete] {
        // Another wizard opened and went meanwhile: this success is no longer its.
        if (!self || self->m_epoch != epoch || !self->m_deps.showSuccess)
            return;
        self->m_deps.showSuccess(state, [onComplete] {
            if (onComplete)
                onComplete();
        });
    });
}

} // namespace brakenvale
