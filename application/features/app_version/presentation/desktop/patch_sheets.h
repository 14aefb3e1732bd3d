#pragma once

#include "features/app_version/domain/app_version_types.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QAbstractButton;

namespace brakenvale {

class AppBottomSheet;

// The restart sheet of a pending patch: after a countdown the person may close the
// application, which first downloads the patch; the next start runs it.
class PatchRestartSheetBody : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kRestartButtonId = "patch_restart_button";

    struct Options {
        AppVersionInfo info{};
        std::function<QCoro::Task<>(AppVersionInfo)> prepareRestart{};
        std::function<QCoro::Task<>()> exitApplication{};
        std::function<void()> close{};
        int countdownSeconds = 3;
        std::chrono::milliseconds tick{1000};
    };

    explicit PatchRestartSheetBody(Options options, QWidget* parent = nullptr);

    QString buttonText() const;
    bool isBusy() const { return m_busy; }
    int secondsLeft() const { return m_secondsLeft; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QCoro::Task<> restart();

    Options m_options;
    int m_secondsLeft;
    bool m_busy = false;
    QAbstractButton* m_restart = nullptr;
    QAbstractButton* m_close = nullptr;
};

// Says once that a newer patch is active.
class PatchSuccessSheetBody : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kDoneButtonId = "patch_success_done";

    explicit PatchSuccessSheetBody(std::function<void()> close, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One sheet of each kind per process; each `show` answers null when its sheet is already open
// or there is no window, and runs `onClosed` when the sheet goes by any path.
class PatchRestartBottomSheet {
public:
    static constexpr auto kRouteName = "patch_restart_bottom_sheet";
    static AppBottomSheet* show(QWidget* context, PatchRestartSheetBody::Options options,
                                std::function<void()> onClosed = {});
    static bool isShowing();
};

class PatchSuccessBottomSheet {
public:
    static constexpr auto kRouteName = "patch_success_bottom_sheet";
    static AppBottomSheet* show(QWidget* context, std::function<void()> onClosed = {});
    static bool isShowing();
};

} // namespace brakenvale
