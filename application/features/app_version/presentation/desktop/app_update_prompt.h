#pragma once

#include "features/app_version/domain/app_version_types.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brakenvale {

class AppBottomSheet;
class AppUpdateBloc;

// Opens an http or https link; false when it was not opened.
using UpdateLinkOpener = std::function<bool(const QUrl&)>;

// What the update sheet shows: the release notes and "Update Now", with a close button and a
// drag handle only when the release is optional.
class AppUpdateSheetBody : public QWidget {
    Q_OBJECT
public:
    AppUpdateSheetBody(LatestAppVersion latest, UpdateLinkOpener openLink, std::function<void()> close,
                       QWidget* parent = nullptr);

    // Only http and https download links are opened.
    static bool isOpenableDownloadUrl(const QString& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LatestAppVersion m_latest;
    UpdateLinkOpener m_openLink;
};

// The one app update sheet of the process (one flag for the whole process, as only the main
// window offers updates).
class AppUpdateBottomSheet {
public:
    // The sheet of an optional release, and of a mandatory one (by which the open mandatory
    // sheet is recognised).
    static constexpr auto kRouteName = "app_update_bottom_sheet";
    static constexpr auto kMandatoryRouteName = "app_update_bottom_sheet_mandatory";

    // Null when a sheet is already open or the context has no window; `onClosed` runs when
    // the sheet goes, by any path.
    static AppBottomSheet* show(QWidget* context, const LatestAppVersion& latest, UpdateLinkOpener openLink,
                                std::function<void()> onClosed = {});
    static bool isShowing();
};

// Asks the update state holder to check after the watched screen first shows and each time the
// application becomes active again, and opens the sheet for a newer release. The holder is told
// the release was handled as soon as the sheet is opened (or could not be), so a dismissed
// optional release is offered again at the next check. Lives as a child of the watched screen.
class AppUpdateCheckListener : public QObject {
    Q_OBJECT
public:
    AppUpdateCheckListener(QWidget* screen, AppUpdateBloc* bloc, UpdateLinkOpener openLink);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    void onState();
    void offer();

    QPointer<QWidget> m_screen;
    QPointer<AppUpdateBloc> m_bloc;
    UpdateLinkOpener m_openLink;
    bool m_started = false;
};

} // namespace brakenvale
