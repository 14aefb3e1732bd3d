#pragma once

#include "core/state/load_states.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The tab strip's named watchlists. `selectedIndex` -1 is the fixed "All" tab.
struct WatchlistState {
    LoadStatus status = LoadStatus::initial;
    QStringList watchlists{};   // tab names
    QStringList watchlistIds{}; // the id of each tab, same order and length
    int selectedIndex = -1;
    std::optional<QString> selectedWatchlistId{};
    // A create, rename or remove the server refused, to show once; the tabs are those after its
    // rollback and screens keep rendering them.
    std::optional<QString> changeError{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    // The tabs are loaded and no refused change waits to be shown: the state a change starts from.
    bool tabsLoaded() const { return status == LoadStatus::loaded && !changeError; }

    // Arguments left out keep their values; `clearSelectedWatchlistId` sets the id to none.
    WatchlistState copyWith(std::optional<QStringList> names = std::nullopt,
                            std::optional<QStringList> ids = std::nullopt, std::optional<int> index = std::nullopt,
                            std::optional<QString> selectedId = std::nullopt,
                            bool clearSelectedWatchlistId = false) const {
        WatchlistState next = *this;
        if (names)
            next.watchlists = std::move(*names);
        if (ids)
            next.watchlistIds = std::move(*ids);
        if (index)
            next.selectedIndex = *index;
        if (selectedId)
            next.selectedWatchlistId = std::move(selectedId);
        if (clearSelectedWatchlistId)
            next.selectedWatchlistId.reset();
        return next;
    }

    bool operator==(const WatchlistState&) const = default;
};

// One server watchlist while a load builds the loaded state.
struct MobileWatchlistCatalogEntry {
    QString id{};
    QString name{};
    bool operator==(const MobileWatchlistCatalogEntry&) const = default;
};

struct LoadWatchlistsEvent {
    bool operator==(const LoadWatchlistsEvent&) const = default;
};
struct ResetWatchlistsSessionEvent {
    bool operator==(const ResetWatchlistsSessionEvent&) const = default;
};
struct AddWatchlistEvent {
    bool operator==(const AddWatchlistEvent&) const = default;
};
struct EnsureNamedWatchlistEvent {
    QString name{};
    bool select = false;
    bool operator==(const EnsureNamedWatchlistEvent&) const = default;
};
struct RemoveWatchlistEvent {
    int index = 0;
    bool operator==(const RemoveWatchlistEvent&) const = default;
};
struct SelectWatchlistEvent {
    int index = -1;
    bool operator==(const SelectWatchlistEvent&) const = default;
};
struct RenameWatchlistEvent {
    int index = 0;
    QString name{};
    bool operator==(const RenameWatchlistEvent&) const = default;
};

} // namespace brakenvale
