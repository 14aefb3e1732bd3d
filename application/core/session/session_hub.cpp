#include "core/session/session_hub.h"

#include "core/utils/logging.h"
#include "core/utils/with_timeout.h"

#include <QCoroSignal>

#include <algorithm>
#include <utility>

namespace brakenvale {

// One sign-out run in flight; a second sign-out of the same range waits for its end.
class SessionHubRun : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    void finish() {
        finished = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

namespace {

template <class List>
void dropReleasedOwners(List& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& entry) { return entry.owner.isNull(); }),
               list.end());
}

void logHubStepTimedOut(int place) {
    qCWarning(lcState).noquote() << "A sign-out step timed out; the sign-out goes on. Place:" << place;
}

void logHubStepFailed(int place) {
    qCWarning(lcState).noquote() << "A sign-out step failed; the sign-out goes on. Place:" << place;
}

} // namespace

SessionHub::SessionHub(QObject* parent) : QObject(parent) {}

SessionHub::~SessionHub() {
    // Whoever waits for a run in flight resumes; the steps left do not run.
    const auto running = m_running;
    m_running.clear();
    for (const auto& run : running)
        run->finish();
}

void SessionHub::onSignedIn(QObject* owner, std::function<void(const SignedInSession&)> listener) {
    m_signedIn.append({owner, std::move(listener)});
}

void SessionHub::onChanged(QObject* owner, std::function<void()> listener) {
    m_changed.append({owner, std::move(listener)});
}

void SessionHub::onSignedOut(QObject* owner, std::function<void()> listener) {
    m_signedOut.append({owner, std::move(listener)});
}

void SessionHub::onTransition(QObject* owner,
                              std::function<void(const SessionSnapshot&, const SessionSnapshot&)> listener) {
    m_transitions.append({owner, std::move(listener)});
}

void SessionHub::onSignOutRequested(QObject* owner,
                                    std::function<bool(SignOutRequest, const QString& reason)> listener) {
    m_signOutRequests.append({owner, std::move(listener)});
}

void SessionHub::onSigningOut(QObject* owner, SignOutStep place, Step step, std::chrono::milliseconds limit) {
    m_steps.append({owner, place, std::move(step), limit, m_nextOrder++});
}

namespace {
QCoro::Task<> runHubStepAtOnce(std::function<void()> step) {
    step();
    co_return;
}
} // namespace

void SessionHub::onSigningOut(QObject* owner, SignOutStep place, std::function<void()> step) {
    onSigningOut(
        owner, place, [step = std::move(step)] { return runHubStepAtOnce(step); }, kDefaultStepLimit);
}

void SessionHub::onAccountSwitched(QObject* owner, Step step, std::chrono::milliseconds limit) {
    m_switchSteps.append({owner, SignOutStep::streams, std::move(step), limit, m_nextOrder++});
}

QCoro::Task<> SessionHub::runAccountSwitched() {
    dropReleased();
    QList<StepEntry> steps = m_switchSteps;
    QCoro::Task<> running = runSteps(std::move(steps));
    co_await running;
}

int SessionHub::subscribedSteps() const {
    return int(
        std::count_if(m_steps.begin(), m_steps.end(), [](const StepEntry& entry) { return !entry.owner.isNull(); }));
}

void SessionHub::dropReleased() {
    dropReleasedOwners(m_steps);
    dropReleasedOwners(m_switchSteps);
    dropReleasedOwners(m_signedIn);
    dropReleasedOwners(m_changed);
    dropReleasedOwners(m_signedOut);
    dropReleasedOwners(m_transitions);
    dropReleasedOwners(m_signOutRequests);
}

void SessionHub::runBeforeSignIn(std::function<void()> step) {
    m_beforeSignIn = std::move(step);
}

void SessionHub::runPendingBeforeSignIn() {
    if (std::function<void()> step = std::exchange(m_beforeSignIn, {}))
        step();
}

void SessionHub::publish(std::optional<SignedInSession> session) {
    if (session == m_current)
        return;
    // Before the session is taken in: what the step subscribes hears of it.
    if (session)
        runPendingBeforeSignIn();
    dropReleased();
    const std::optional<SignedInSession> previous = m_current;
    m_current = std::move(session);
    QPointer<SessionHub> self(this);
    // Listeners may subscribe or publish again: run over copies, and stop once a newer
    // session has been published meanwhile.
    const std::optional<SignedInSession> now = m_current;
    if (now && (!previous || previous->userId != now->userId)) {
        const auto listeners = m_signedIn;
        for (const auto& entry : listeners) {
            if (!self || m_current != now)
                return;
            if (entry.owner)
                entry.listener(*now);
        }
    }
    if (!now && previous) {
        const auto listeners = m_signedOut;
        for (const auto& entry : listeners) {
            if (!self || m_current != now)
                return;
            if (entry.owner)
                entry.listener();
        }
    }
    const auto listeners = m_changed;
    for (const auto& entry : listeners) {
        if (!self || m_current != now)
            return;
        if (entry.owner)
            entry.listener();
    }
}

void SessionHub::publishTransition(const SessionSnapshot& previous, const SessionSnapshot& next) {
    if (next.status == SessionSnapshot::Status::loggedIn)
        runPendingBeforeSignIn();
    dropReleased();
    const auto listeners = m_transitions;
    QPointer<SessionHub> self(this);
    for (const auto& entry : listeners) {
        if (!self)
            return;
        if (entry.owner)
            entry.listener(previous, next);
    }
}

bool SessionHub::requestSignOut(SignOutRequest request, const QString& reason) {
    dropReleased();
    const auto listeners = m_signOutRequests;
    bool taken = false;
    QPointer<SessionHub> self(this);
    for (const auto& entry : listeners) {
        if (!self)
            return taken;
        if (entry.owner && entry.listener(request, reason))
            taken = true;
    }
    return taken;
}

QCoro::Task<> SessionHub::runSigningOut(SignOutStep first, std::optional<SignOutStep> end) {
    QPointer<SessionHub> self(this);
    const int key = int(first);
    if (auto running = m_running.value(key)) {
        // Joins the run in flight: its steps are not started a second time.
        if (!running->finished) {
            auto ended = qCoro(running.get(), &SessionHubRun::done);
            co_await ended;
        }
        co_return;
    }
    dropReleased();
    QList<StepEntry> steps;
    for (const StepEntry& entry : m_steps) {
        if (entry.place >= first && (!end || entry.place < *end))
            steps.append(entry);
    }
    std::stable_sort(steps.begin(), steps.end(), [](const StepEntry& a, const StepEntry& b) {
        return a.place != b.place ? a.place < b.place : a.order < b.order;
    });
    auto run = std::make_shared<SessionHubRun>();
    m_running.insert(key, run);
    ++m_signingOut;
    co_await runSteps(std::move(steps));
    if (!self) {
        run->finish();
        co_return;
    }
    --m_signingOut;
    if (m_running.value(key) == run)
        m_running.remove(key);
    run->finish();
}

QCoro::Task<> SessionHub::runSteps(QList<StepEntry> steps) {
    QPointer<SessionHub> self(this);
    for (const StepEntry& entry : steps) {
        if (!self)
            co_return;
        if (!entry.owner)
            continue;
        // A step that fails (or throws) fails on its own; the sign-out goes on.
        std::optional<QCoro::Task<>> work;
        try {
            work.emplace(entry.step());
        } catch (...) {
            logHubStepFailed(int(entry.place));
            continue;
        }
        TimedWait<TimedWaitNoValue> outcome = co_await withTimeout(std::move(*work), entry.limit);
        if (outcome.timedOut())
            logHubStepTimedOut(int(entry.place));
        else if (outcome.error)
            logHubStepFailed(int(entry.place));
    }
}

} // namespace brakenvale

#include "session_hub.moc"
