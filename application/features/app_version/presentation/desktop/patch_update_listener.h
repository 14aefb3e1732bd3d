#pragma once

#include "features/app_version/presentation/version_bloc.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {

// Offers pending patches on the sign-in screen: on each return to the application it asks the
// version holder to check, and when the holder's flags call for it opens the success sheet or
// the restart sheet (never while an app update sheet is open), reporting each sheet's close.
// Lives as a child of the watched screen.
class PatchUpdateListener : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::function<QCoro::Task<>(AppVersionInfo)> prepareRestart{};
        std::function<QCoro::Task<>()> exitApplication{};
        std::chrono::milliseconds countdownTick{1000};
    };

    PatchUpdateListener(QWidget* screen, VersionBloc* bloc, Options options);

private:
    void onState();
    void open();

    QPointer<QWidget> m_screen;
    QPointer<VersionBloc> m_bloc;
    Options m_options;
    VersionState m_previous;
};

} // namespace brakenvale
