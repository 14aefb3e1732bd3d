/*
 * Turns rising flags in the version bloc's state into sheets. Each state is compared with the one
 * before it, and a newly raised flag queues open(), which reads the state afresh and picks one
 * sheet. Closing that sheet sends an event that lets the bloc lower the flag, so a later check can
 * raise it again.
 */
#include "features/app_version/presentation/desktop/patch_update_listener.h"

#include "features/app_version/presentation/desktop/app_update_prompt.h"
#include "features/app_version/presentation/desktop/patch_sheets.h"

#include <QGuiApplication>
#include <QTimer>

namespace brakenvale {

PatchUpdateListener::PatchUpdateListener(QWidget* screen, VersionBloc* bloc, Options options)
    : QObject(screen), m_screen(screen), m_bloc(bloc), m_options(std::move(options)) {
    if (!m_bloc)
        return;
    // The starting point for onState(): a flag already up in a loaded state here does not count as
    // newly raised.
    m_previous = m_bloc->state();
    connect(m_bloc, &StateHolder::stateChanged, this, &PatchUpdateListener::onState);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_bloc && m_screen && m_screen->isVisible())
            m_bloc->add(CheckPatchAvailability{});
    });
}

void PatchUpdateListener::onState() {
    // Copied because the next line overwrites the member, which `now` then points to.
    const VersionState previous = m_previous;
    m_previous = m_bloc->state();
    const VersionState* now = m_previous.status == LoadStatus::loaded ? &m_previous : nullptr;
    if (!now)
        return;
    const VersionState* before = previous.status == LoadStatus::loaded ? &previous : nullptr;
    // A flag that stays up queues nothing. After a state that was not loaded there is nothing to
    // compare with, so a raised flag counts as new.
    const bool react = (!before && (now->showPatchSuccessSheet || now->showPatchRestartSheet)) ||
                       (before && !before->showPatchSuccessSheet && now->showPatchSuccessSheet) ||
                       (before && !before->showPatchRestartSheet && now->showPatchRestartSheet);
    if (react)
        QTimer::singleShot(0, this, &PatchUpdateListener::open);
}

void PatchUpdateListener::open() {
    if (!m_screen || !m_bloc || AppUpdateBottomSheet::isShowing())
        return;
    const VersionState state = m_bloc->state();
    if (state.status != LoadStatus::loaded)
        return;
    // The callbacks hold this guarded pointer and not the listener, so they do not need the
    // listener to exist when the sheet goes.
    QPointer<VersionBloc> bloc = m_bloc;
    if (state.showPatchSuccessSheet) {
        PatchSuccessBottomSheet::show(m_screen, [bloc] {
            if (bloc && !bloc->isClosed())
                bloc->add(PatchSuccessPromptHandled{});
        });
    } else if (state.showPatchRestartSheet) {
        PatchRestartSheetBody::Options options;
        options.info = state.info;
        options.prepareRestart = m_options.prepareRestart;
        options.exitApplication = m_options.exitApplication;
        options.tick = m_options.countdownTick;
        PatchRestartBottomSheet::show(m_screen, std::move(options), [bloc] {
            if (bloc && !bloc->isClosed())
                bloc->add(PatchRestartPromptHandled{});
        });
    }
}

} // namespace brakenvale
