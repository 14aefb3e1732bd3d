#pragma once

#include "features/market_watch/presentation/watchlist_state.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace brakenvale {

class WatchlistBloc;

// A name counts as the favourites list when, trimmed and lower-cased, it is "favorites".
bool isFavoritesWatchlistName(const QString& name);
// The first favourites name's index, -1 when none.
int favoritesWatchlistIndex(const WatchlistState& state);
// Whether a move from `previous` to `next` is reported to the page (an error is, as a toast).
bool watchlistSelectionReported(const WatchlistState& previous, const WatchlistState& next);

// The market watch's two tabs, "All" and "Favorites", over the application's WatchlistBloc. It
// loads the tabs once from the holder's initial state, falls back to "All" when another named
// watchlist is selected, creates the favourites list on its first tap, and tells the page of
// every change of the selected tab. Error states show as error toasts.
class WatchlistWidget : public QWidget {
    Q_OBJECT
public:
    explicit WatchlistWidget(WatchlistBloc& bloc, QWidget* parent = nullptr);
    ~WatchlistWidget() override;

    // The tab buttons ("All" first), empty while the placeholder shows (tests).
    QList<QWidget*> tabs() const;
    bool showsPlaceholder() const;

Q_SIGNALS:
    // index -1 for "All"; a null id for "All" or an index out of range.
    void watchlistSelected(int index, const QString& watchlistId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale
