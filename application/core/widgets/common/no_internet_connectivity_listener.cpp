/*
 * Hosts the application content and turns changes of connection status into showing or dismissing
 * one notice. Every path, the first one at start-up and those that follow a signal, goes through a
 * zero timer into the same synchronising step. That step checks whether the notice is already up,
 * so running it twice for one status does no harm.
 */
#include "core/widgets/common/no_internet_connectivity_listener.h"

#include "core/utils/soft_assert.h"

#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

NoInternetConnectivityListener::NoInternetConnectivityListener(QWidget* child, NoInternetPromptStyle style,
                                                               ConnectivityStateSource& connectivity,
                                                               NoInternetNotice* centeredDialog,
                                                               NoInternetNotice* bottomSheet, QWidget* parent)
    : QWidget(parent), m_style(style), m_centeredDialog(centeredDialog), m_bottomSheet(bottomSheet),
      m_lastStatus(connectivity.state().status) {
    // The starting status is taken from the source here, so a first signal that merely repeats it
    // is filtered out.
    setObjectName(QStringLiteral("noInternetConnectivityListener"));
    BV_SOFT_ASSERT(notice(), "the no-internet listener needs the notice of its style");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the child to the layout also makes it a child of this widget, which then owns it.
    if (child)
        layout->addWidget(child);

    // The source may be destroyed before the timer fires, hence the guarded pointer; the state is
    // read when the timer runs, not now.
    QPointer<ConnectivityStateSource> source(&connectivity);
    QTimer::singleShot(0, this, [this, source] {
        if (source)
            synchronise(source->state());
    });
    connect(&connectivity, &ConnectivityStateSource::stateChanged, this, [this](const ConnectivityState& state) {
        if (state.status == m_lastStatus)
            return; // the checking flag alone changes nothing here
        m_lastStatus = state.status;
        // The state is captured by value, so offline followed quickly by online queues two steps
        // that run in that order, each with its own status.
        QTimer::singleShot(0, this, [this, state] { synchronise(state); });
    });
}

NoInternetNotice* NoInternetConnectivityListener::notice() const {
    return m_style == NoInternetPromptStyle::centeredDialog ? m_centeredDialog : m_bottomSheet;
}

void NoInternetConnectivityListener::synchronise(const ConnectivityState& state) {
    NoInternetNotice* target = notice();
    if (!target || !isVisible())
        return;
    switch (state.status) {
    // An undecided status neither opens a notice nor closes one that is already up.
    case ConnectivityStatus::unknown:
        return;
    case ConnectivityStatus::offline:
        if (!target->isShowing())
            target->show(this);
        return;
    case ConnectivityStatus::online:
        if (target->isShowing())
            target->dismiss();
        return;
    }
}

} // namespace brakenvale
