#pragma once

#include "core/router/market_watch_tools_dialog.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace brakenvale {

class Navigator;

// What a page factory receives: the route it builds for, with its argument already read for
// the routes that take one.
struct PageRequest {
    Navigator* navigator = nullptr;
    QString routeName;
    QString title;          // the route's title, for pages that show one
    QVariant argument{};    // the raw route argument
    QWidget* parent = nullptr;
    // "/market-watch": the tool to open after the first frame.
    std::optional<MarketWatchToolsDialog> toolsDialog{};
    // "/calyxo-chart": the symbol to show; none lets the page use its default.
    std::optional<QString> chartSymbol{};
    // "/operations-message" (0) and "/operations/rules-regulations" (1).
    int initialTabIndex = 0;
};

using PageFactory = std::function<QWidget*(const PageRequest& request)>;

// The pages features provide for the named routes. A route without a registered page shows
// the plain "not available" page until its feature registers one.
class PageRegistry {
public:
    // One factory per route name; a second registration for a name is a programmer error.
    void registerPage(const QString& routeName, PageFactory factory);
    const PageFactory* find(const QString& routeName) const;

private:
    QHash<QString, PageFactory> m_factories;
};

} // namespace brakenvale
