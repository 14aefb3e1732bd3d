/*
 * Builds the page around an AppBarSection, whose body builder turns the section's own tabs into a
 * HomeLauncher, and then queues the move to "/market-watch". The session is read twice: here for
 * the role, and when the body is built for the name.
 */
#include "features/home/presentation/desktop/desktop_home_page.h"

#include "config/shell/shell_session.h"
#include "core/router/navigator.h"
#include "features/home/presentation/home_launcher.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

DesktopHomePage::DesktopHomePage(ShellServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("desktop_home_page"));
    const ShellSessionView view = m_services.session ? m_services.session->view() : ShellSessionView{};
    AppBarSectionInputs inputs;
    inputs.selectedIndex = -1;
    if (view.signedIn)
        inputs.userRole = view.role.value_or(QString());
    inputs.onTabSelected = [](int) {};
    // Guarded because the builder may run after the session is gone; the launcher then greets
    // without a name.
    QPointer<ShellSession> session = m_services.session;
    inputs.bodyBuilder = [session](QWidget* parent, const QList<AppBarTab>& tabs, std::function<void(int)> choose) {
        std::optional<QString> name;
        if (session)
            name = session->view().userName;
        return static_cast<QWidget*>(new HomeLauncher(tabs, std::move(choose), name, parent));
    };
    m_section = new AppBarSection(m_services, std::move(inputs), nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
    // A zero timer fires from the event loop, after this constructor has returned, and having the
    // page as its context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, &DesktopHomePage::leaveForMarketWatch);
}

void DesktopHomePage::leaveForMarketWatch() {
    Navigator* navigator = m_services.navigator;
    if (!navigator || navigator->topPage() == nullptr)
        return;
    // Only while this page is the one shown.
    const QWidget* top = navigator->topPage();
    if (top != this && !top->isAncestorOf(this))
        return;
    navigator->pushReplacementNamed(QStringLiteral("/market-watch"));
}

} // namespace brakenvale
