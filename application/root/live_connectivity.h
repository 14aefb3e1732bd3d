#pragma once

#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/desktop/common/dialog_connectivity.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>

class QWidget;

namespace brakenvale {

class ConnectivityRepository;

// The machine's connectivity as the shell shows it (the rail's dot, the no-internet notice, the
// connection keeper that restarts the live sockets when it comes back): whether there is a
// network and an internet name look-up succeeds. Unknown until the first answer; then online or
// offline, asked once it follows the repository and the platform's network information is in
// (after a window's first frame), again on every change of the
// platform's network state (the repository's answers, in their order) and on a recheck, during
// which the status stays and the checking flag is on. A failed check counts as offline.
class LiveConnectivity : public ConnectivityStateSource {
    Q_OBJECT

public:
    explicit LiveConnectivity(QObject* parent = nullptr);

    // Follows `repository` from now on: a first check (once the platform's network information
    // is loaded), then its change answers. A later call replaces the earlier subscription.
    void follow(std::shared_ptr<ConnectivityRepository> repository);

    ConnectivityState state() const override { return m_state; }
    void requestRecheck() override;

private:
    static QCoro::Task<> check(QPointer<LiveConnectivity> self, std::shared_ptr<ConnectivityRepository> repository,
                               quint64 answer, bool recheck);
    // An answer: the status when no later one was applied, and the end of the recheck it closes.
    void answered(quint64 answer, bool online, bool endsRecheck);
    void publish(ConnectivityState next);

    std::shared_ptr<ConnectivityRepository> m_repository;
    QMetaObject::Connection m_changes;
    ConnectivityState m_state;
    // Every answer asked for or received takes the next number; an answer older than the last
    // applied one is dropped, so a slow first check never undoes a later change.
    quint64 m_nextAnswer = 0;
    quint64 m_appliedAnswer = 0;
    quint64 m_recheckAnswer = 0;
};

// The no-internet dialog's view of the same connectivity.
class LiveDialogConnectivity : public DialogConnectivity {
    Q_OBJECT

public:
    explicit LiveDialogConnectivity(LiveConnectivity& source, QObject* parent = nullptr);
    bool isChecking() const override;
    void requestRecheck() override;

private:
    QPointer<LiveConnectivity> m_source;
};

// The centred no-internet dialog as the connectivity listener's notice.
class DesktopNoInternetNotice : public NoInternetNotice {
public:
    explicit DesktopNoInternetNotice(DialogConnectivity* connectivity) : m_connectivity(connectivity) {}
    bool isShowing() const override;
    bool show(QWidget* context) override;
    void dismiss() override;

private:
    QPointer<DialogConnectivity> m_connectivity;
    QPointer<QWidget> m_window;
};

} // namespace brakenvale
