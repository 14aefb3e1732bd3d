#include "features/auth/presentation/desktop/login_adaptive.h"

#include "features/app_version/presentation/version_bloc.h"

#include <QVBoxLayout>

namespace brakenvale {

LoginAdaptive::LoginAdaptive(LoginDesktopDependencies dependencies, VersionBloc* versionBloc,
                             PatchUpdateListener::Options patchPrompts, QWidget* parent)
    : QWidget(parent), m_versionBloc(versionBloc) {
    setObjectName(QStringLiteral("login_adaptive"));
    if (m_versionBloc)
        m_versionBloc->setParent(this);
    dependencies.versionBloc = m_versionBloc;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new LoginDesktop(std::move(dependencies), this);
    layout->addWidget(m_page);
    // Everything that follows the holder is connected before the load starts: a load that
    // finishes at once would otherwise be missed (no patch prompt at start).
    new PatchUpdateListener(this, m_versionBloc, std::move(patchPrompts));
    if (m_versionBloc)
        m_versionBloc->add(LoadVersionInfo{});
}

LoginAdaptive::~LoginAdaptive() {
    if (m_versionBloc)
        m_versionBloc->close();
}

} // namespace brakenvale
