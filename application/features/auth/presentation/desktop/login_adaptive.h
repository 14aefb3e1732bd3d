#pragma once

#include "features/app_version/presentation/desktop/patch_update_listener.h"
#include "features/auth/presentation/desktop/login_desktop.h"

#include <QWidget>

namespace brakenvale {

class VersionBloc;

// The content of the route "/": the desktop sign-in page at every window size, with its own
// version holder (asked for the version at once, closed with the page) and the patch prompts.
class LoginAdaptive : public QWidget {
    Q_OBJECT
public:
    // Takes over `versionBloc`; `dependencies.versionBloc` is set to it.
    LoginAdaptive(LoginDesktopDependencies dependencies, VersionBloc* versionBloc,
                  PatchUpdateListener::Options patchPrompts, QWidget* parent = nullptr);
    ~LoginAdaptive() override;

    LoginDesktop* page() const { return m_page; }

private:
    QPointer<VersionBloc> m_versionBloc;
    LoginDesktop* m_page = nullptr;
};

} // namespace brakenvale
