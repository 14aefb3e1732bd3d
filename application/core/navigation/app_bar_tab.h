#pragma once

#include "core/router/market_watch_tools_dialog.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// The dialogs a menu entry opens in place, without navigation.
enum class InPlaceDialog { userSearch, inactivityManagement, indianTokenUpdate };

// What picking a menu entry does: open a page (`route`), open a tool over the market watch
// (`tool`), or open a dialog in place (`dialog`).
struct MenuAction {
    enum class Kind { page, toolsDialog, dialogInPlace };
    Kind kind = Kind::page;
    QString route{};
    MarketWatchToolsDialog tool = MarketWatchToolsDialog::about;
    InPlaceDialog dialog = InPlaceDialog::userSearch;

    static MenuAction page(QString route) { return {Kind::page, std::move(route)}; }
    static MenuAction tools(MarketWatchToolsDialog kind) { return {Kind::toolsDialog, {}, kind}; }
    static MenuAction inPlace(InPlaceDialog which) {
        return {Kind::dialogInPlace, {}, MarketWatchToolsDialog::about, which};
    }
    bool operator==(const MenuAction&) const = default;
};

// One menu entry. The label is also the title of its page's chip and the entry marked as
// chosen. `onTap` is bound by the top bar section when it builds the tabs.
struct MenuItemData {
    QString label{};
    MenuAction action{};
    std::function<void()> onTap{};
};

// A top-level tab: a page (no items) or a pop-out menu.
struct AppBarTab {
    QString label{};
    std::optional<QList<MenuItemData>> items{};

    bool hasDropdown() const { return items && !items->isEmpty(); }
};

} // namespace brakenvale
