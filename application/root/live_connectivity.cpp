/*
 * Turns the repository's connectivity answers into one published state and passes it to the
 * no-internet dialog. Answers come from change signals, the first check and rechecks, and may
 * finish out of order, so each carries a number from one counter. They all meet in `answered`,
 * which decides what an answer may change, and `publish` emits only real changes.
 */
#include "root/live_connectivity.h"

#include "core/socket/qt_live_session_sources.h"
#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"
#include "features/market_watch/domain/connectivity_repository.h"

#include <QWidget>

namespace brakenvale {

LiveConnectivity::LiveConnectivity(QObject* parent) : ConnectivityStateSource(parent) {}

void LiveConnectivity::follow(std::shared_ptr<ConnectivityRepository> repository) {
    // Ends the earlier subscription first, so a second call never leaves two repositories
    // reporting. A null repository stops here and keeps the last state.
    QObject::disconnect(m_changes);
    m_repository = std::move(repository);
    if (!m_repository)
        return;
    m_changes = connect(m_repository.get(), &ConnectivityRepository::connectivityChanged, this,
                        [this](bool connected) { answered(++m_nextAnswer, connected, false); });
    // The first check waits for the platform's network information, which is loaded once a
    // window has drawn its first frame: its name look-ups start a thread and read the system's
    // resolver set-up, which that frame does not wait for. Its answer keeps its place before any
    // change reported meanwhile.
    const quint64 first = ++m_nextAnswer;
    // The load can finish after this object is gone, so the callback holds it weakly, but holds
    // the repository strongly for the check.
    QPointer<LiveConnectivity> self(this);
    whenNetworkInformationLoaded(this, [self, repository = m_repository, first] {
        auto checking = check(self, repository, first, false);
        Q_UNUSED(checking);
    });
}

void LiveConnectivity::requestRecheck() {
    // One recheck at a time: further requests are ignored until `answered` clears the flag.
    if (m_state.checking || !m_repository)
        return;
    ConnectivityState next = m_state;
    next.checking = true;
    publish(next);
    m_recheckAnswer = ++m_nextAnswer;
    auto checking = check(QPointer<LiveConnectivity>(this), m_repository, m_recheckAnswer, true);
    Q_UNUSED(checking);
}

// Static, with everything passed by value, because the coroutine may outlive the object that
// started it.
QCoro::Task<> LiveConnectivity::check(QPointer<LiveConnectivity> self,
                                      std::shared_ptr<ConnectivityRepository> repository, quint64 answer,
                                      bool recheck) {
    auto asking = repository->isConnected();
    const bool online = co_await asking;
    if (self)
        self->answered(answer, online, recheck && self->m_recheckAnswer == answer);
}

void LiveConnectivity::answered(quint64 answer, bool online, bool endsRecheck) {
    ConnectivityState next = m_state;
    if (endsRecheck) {
        m_recheckAnswer = 0;
        next.checking = false;
    }
    // A late answer loses its status but can still end its recheck. Say a recheck takes number 3
    // and a change arrives as 4: the change sets the status, then answer 3 only turns checking
    // off, since 3 is below 4.
    if (answer >= m_appliedAnswer) {
        m_appliedAnswer = answer;
        next.status = online ? ConnectivityStatus::online : ConnectivityStatus::offline;
    }
    publish(next);
}

void LiveConnectivity::publish(ConnectivityState next) {
    if (next == m_state)
        return;
    m_state = next;
    Q_EMIT stateChanged(m_state);
}

LiveDialogConnectivity::LiveDialogConnectivity(LiveConnectivity& source, QObject* parent)
    : DialogConnectivity(parent), m_source(&source) {
    // Relays every state change, including one that alters only the status, so listeners should
    // read `isChecking` again.
    connect(&source, &ConnectivityStateSource::stateChanged, this, &DialogConnectivity::checkingChanged);
}

bool LiveDialogConnectivity::isChecking() const { return m_source && m_source->state().checking; }

void LiveDialogConnectivity::requestRecheck() {
    if (m_source)
        m_source->requestRecheck();
}

bool DesktopNoInternetNotice::isShowing() const { return m_window && NoInternetDesktopDialog::isShowing(m_window); }

bool DesktopNoInternetNotice::show(QWidget* context) {
    if (!context || isShowing())
        return false;
    // Remembered because the dialog is looked up by its top-level window, and `dismiss` gets no
    // context of its own.
    m_window = context->window();
    auto shown = NoInternetDesktopDialog::show(context, m_connectivity.data());
    return NoInternetDesktopDialog::isShowing(m_window);
}

void DesktopNoInternetNotice::dismiss() {
    if (m_window)
        NoInternetDesktopDialog::dismiss(m_window);
}

} // namespace brakenvale
