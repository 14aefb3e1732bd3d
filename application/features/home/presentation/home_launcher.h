#pragma once

#include "core/navigation/app_bar_tab.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace brakenvale {

// The launcher body of "/home": a greeting with the number of pages, a page search, one quick
// tile per tab without a menu ("home_quick_tile_" + sanitized title) and one card per tab with
// a menu ("home_section_" + sanitized title) listing its entries as page tiles
// ("home_page_tile_" + sanitized label). It holds no lists of its own: it shows the tabs the
// top bar section built, and a tile does what the same tab or entry does in the top bar.
class HomeLauncher : public QWidget {
    Q_OBJECT

public:
    HomeLauncher(QList<AppBarTab> tabs, std::function<void(int)> onTabChosen, std::optional<QString> userName,
                 QWidget* parent = nullptr);

    // Pure rules of the launcher, exposed for tests.
    static QString greeting(const std::optional<QString>& userName);
    static int pageCount(const QList<AppBarTab>& tabs);
    static QString quickTileSubtitle(const QString& title);
    static QString sectionIcon(const QString& title);
    static QString pageIcon(const QString& label, const QString& sectionIcon);
    static int columnsFor(double innerWidth);
    // The entries a section shows for `query` (trimmed, lower-cased): all when the title
    // matches, else those whose labels match.
    static QList<MenuItemData> visibleEntries(const AppBarTab& tab, const QString& query);
    static QString sanitized(const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    int currentColumns() const;


    QList<AppBarTab> m_tabs;
    std::function<void(int)> m_onTabChosen;
    QLineEdit* m_search;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    int m_columns = 0;
};

} // namespace brakenvale
