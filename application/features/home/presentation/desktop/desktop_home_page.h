#pragma once

#include "config/shell/app_bar_section.h"

#include <QWidget>

namespace brakenvale {

// The page behind "/home" ("desktop_home_page"): the page frame with no tab selected and the
// home launcher as its body, greeting the signed-in user. Right after its first frame it
// replaces itself with "/market-watch" when it is still the page on top.
class DesktopHomePage : public QWidget {
    Q_OBJECT

public:
    DesktopHomePage(ShellServices services, QWidget* parent = nullptr);

    AppBarSection* section() const { return m_section; }

private:
    void leaveForMarketWatch();

    ShellServices m_services;
    AppBarSection* m_section;
};

} // namespace brakenvale
