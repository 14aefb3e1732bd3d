#pragma once

#include "core/navigation/app_bar_tab.h"
#include "core/router/market_watch_tools_dialog.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace brakenvale {

class Navigator;

// Opens a tool or an in-place dialog over the page that `context` belongs to.
using ToolOpener = std::function<void(QWidget* context)>;

// The tools of the top bar's menus, as feature modules register them: the tools that open over
// the market watch, and the dialogs that open in place. A tool without an opener says that it
// is not available yet.
class ToolRegistry {
public:
    // One opener per tool; a second registration is a programmer error.
    void registerTool(MarketWatchToolsDialog kind, ToolOpener opener);
    void registerInPlaceDialog(InPlaceDialog which, ToolOpener opener);

    // The routes whose pages tools open over at once (the market watch and the home page);
    // the first is the route brought back, with the tool as its argument, from anywhere else.
    void setToolHostRoutes(QStringList routes);
    const QStringList& toolHostRoutes() const { return m_hostRoutes; }

    bool has(MarketWatchToolsDialog kind) const { return m_tools.contains(int(kind)); }
    // Opens the tool over `context` (nothing without a context).
    void open(MarketWatchToolsDialog kind, QWidget* context) const;
    void open(InPlaceDialog which, QWidget* context) const;

    // Runs a menu entry that is not a page: a tool opens at once over a host page; from any
    // other page the first host route is brought back and opens it (the tool travels as the
    // route's argument). An in-place dialog opens over `context`.
    void runMenuAction(Navigator* navigator, QWidget* context, const MenuItemData& entry) const;

private:
    QHash<int, ToolOpener> m_tools;
    QHash<int, ToolOpener> m_dialogs;
    QStringList m_hostRoutes;
};

} // namespace brakenvale
