#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The rules of watchlist ids and tab names. Ids are texts of three kinds: a server id (a
// decimal integer above 0), a temporary id ("temp_", microseconds, "_", a counter) of a tab
// whose creation is unanswered, and a local storage key ("desktop_..." or "mobile_...") that
// never reaches the server.
namespace watchlist_id_utils {

bool isTempWatchlistId(const QString& id);
// Empty, temporary, or a local storage key.
bool isClientOnlyWatchlistId(const QString& id);
// Present, not empty, not temporary and a decimal integer above 0. Only such ids are sent.
bool isServerWatchlistId(const std::optional<QString>& id);
// The id as a number when it is a server id.
std::optional<qint64> serverWatchlistNumber(const std::optional<QString>& id);

// Trimmed and lower-cased, not empty and none of "all", "favorites", "indices".
bool countsAsCustomWatchlist(const std::optional<QString>& name);
int customWatchlistCount(const QStringList& names);
// A user has at most two custom watchlists.
bool canCreateCustomWatchlist(const QStringList& names);
inline constexpr int kMaxCustomWatchlists = 2;
// "watchlist" and the smallest number from 1 that no name "watchlist <n>" (any case, blanks
// allowed before the number) takes.
QString nextWatchlistName(const QStringList& names);

} // namespace watchlist_id_utils

} // namespace brakenvale
