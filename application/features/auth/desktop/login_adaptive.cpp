/*
 * Fills itself with the sign-in page and shares one version bloc between that page and the update
 * listener.
 */
#include "features/auth/desktop/login_adaptive.h"

#include "features/app_version/version_bloc.h"

#include <QVBoxLayout>

namespace brakenvale {

LoginAdaptive::LoginAdaptive(LoginDesktopDependencies dependencies, VersionBloc* versionBloc,
                             PatchUpdateListener::Options patchPrompts, QWidget* parent)
    : QWidget(parent), m_versionBloc(versionBloc) {
    setObjectName(QStringLiteral("login_adaptive"));
    if (m_versionBloc) {
        // The widget becomes the bloc's owner, so the caller must not delete it.
        m_versionBloc->setParent(this);
        m_versionBloc->add(LoadVersionInfo{});
    }
    dependencies.versionBloc = m_versionBloc;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new LoginDesktop(std::move(dependencies), this);
    layout->addWidget(m_page);
    new PatchUpdateListener(this, m_versionBloc, std::move(patchPrompts));
}

LoginAdaptive::~LoginAdaptive() {
    // The destructor body runs before QObject deletes the children, so the bloc still exists here.
    if (m_versionBloc)
        m_versionBloc->close();
}

} // namespace brakenvale
