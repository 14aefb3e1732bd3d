/*
 * Holds the state of the login history view and carries out the logouts, of one session or of all.
 * Both follow one path: check, mark the logout in the state, await the service, clear the mark,
 * then emit the outcome as a signal. The mark also serves as the guard against a second request
 * while one is under way. Rows are not removed here; the signals carry the ids for whoever holds
 * the lists.
 */
#include "features/histories/presentation/login_history_bloc.h"

#include "core/network/acting_form.h"

#include <QPointer>

namespace brakenvale {
namespace {

// Fills just the id, device id and current flag; other fields of the record keep their defaults.
AuthSessionRecord recordOf(const ActiveSessionEntry& session) {
    AuthSessionRecord record;
    record.id = session.id;
    record.deviceId = session.deviceId;
    record.isCurrent = session.current;
    return record;
}

} // namespace

// Spaces around the number are accepted: " 17 " gives 17. An empty text, "12a" or a number too
// large for 64 bits gives none.
std::optional<qint64> loginSessionNumber(const QString& id) {
    bool ok = false;
    const qint64 number = id.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

LoginHistoryBloc::LoginHistoryBloc(LoginHistoryServices services, QObject* parent)
    : Cubit<LoginHistoryState>(LoginHistoryState{}, parent), m_services(std::move(services)) {}

void LoginHistoryBloc::switchTab(SessionTab tab) {
    updateState([tab](LoginHistoryState s) {
        s.selectedTab = tab;
        return s;
    });
}

void LoginHistoryBloc::setActiveSessionsTotal(int total) {
    updateState([total](LoginHistoryState s) {
        s.activeSessionsTotal = std::max(0, total);
        return s;
    });
}

QCoro::Task<void> LoginHistoryBloc::logoutSession(QString id, QList<ActiveSessionEntry> sessions) {
    const std::optional<qint64> number = loginSessionNumber(id);
    if (!number) {
        Q_EMIT failed(QStringLiteral("Invalid session id."));
        co_return;
    }
    if (state().loggingOutSessionId || !m_services.logoutSession)
        co_return; // one logout of a row at a time; a repeated press sends nothing
    std::optional<AuthSessionRecord> record;
    for (const ActiveSessionEntry& session : sessions) {
        if (session.id.trimmed() == id.trimmed()) {
            record = recordOf(session);
            break;
        }
    }
    // Worked out before the request and kept for the signal. The record is empty if the id is not
    // in `sessions`, so `isCurrent` may have to judge by the id alone.
    const bool current = m_services.isCurrent && m_services.isCurrent(id, record);
    updateState([id](LoginHistoryState s) {
        s.loggingOutSessionId = id;
        return s;
    });
    QPointer<LoginHistoryBloc> self(this);
    // The form pressed in, while the request begins: a press again after an outcome not known is
    // answered with what the first press did.
    const ActingForm::Weak form = ActingForm::current();
    auto request = m_services.logoutSession(*number);
    const Result<bool> reply = co_await request;
    // The bloc may be destroyed during the await, so the guarded pointer is tested before any
    // member is touched, `isClosed` included.
    if (!self || isClosed())
        co_return;
    // Cleared on success and failure alike, and before the signals, so a handler can start the
    // next logout at once.
    updateState([](LoginHistoryState s) {
        s.loggingOutSessionId.reset();
        return s;
    });
    if (reply.isFailure()) {
        Q_EMIT failed(reply.failure().message());
        co_return;
    }
    Q_EMIT sessionLoggedOut(id, current, ActingForm::answeredEarlierPress(form));
}

QCoro::Task<void> LoginHistoryBloc::logoutAll(QList<ActiveSessionEntry> sessions) {
    if (state().loggingOutAll || !m_services.logoutSessions)
        co_return;
    QList<qint64> numbers;
    QStringList ids;
    bool current = false;
    for (const ActiveSessionEntry& session : sessions) {
        const std::optional<qint64> number = loginSessionNumber(session.id);
        // An id that is not a number is passed over and the rest are still logged out, whereas a
        // single logout reports it.
        if (!number)
            continue;
        numbers.append(*number);
        ids.append(session.id.trimmed());
        if (m_services.isCurrent && m_services.isCurrent(session.id, recordOf(session)))
            current = true;
    }
    // With no usable id nothing is sent, the state stays as it was and no signal follows.
    if (numbers.isEmpty())
        co_return;
    updateState([](LoginHistoryState s) {
        s.loggingOutAll = true;
        return s;
    });
    QPointer<LoginHistoryBloc> self(this);
    const ActingForm::Weak form = ActingForm::current();
    auto request = m_services.logoutSessions(numbers);
    const Result<bool> reply = co_await request;
    if (!self || isClosed())
        co_return;
    const bool ok = !reply.isFailure();
    updateState([ok](LoginHistoryState s) {
        s.loggingOutAll = false;
        // A failed request leaves the count as it was.
        if (ok)
            s.activeSessionsTotal = 0;
        return s;
    });
    if (!ok) {
        Q_EMIT failed(reply.failure().message());
        co_return;
    }
    Q_EMIT allSessionsLoggedOut(ids, current, ActingForm::answeredEarlierPress(form));
}

} // namespace brakenvale
