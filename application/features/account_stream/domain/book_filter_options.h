#pragma once

#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class ScreenFilterBar;

// Keeps one book filter bar's "Username", "Exchange" and "Symbol" lists filled from the
// engine's filter services; a child of the bar, gone with it.
class BookFilterFeed : public QObject {
public:
    using QObject::QObject;

    // The symbols of the chosen exchange (or of all exchanges) as last read.
    virtual const QList<SymbolFilterOption>& symbolOptions() const = 0;
    // The id of the first option whose symbol is `symbol` (trimmed) with an id above 0.
    virtual std::optional<qint64> symbolIdFor(const QString& symbol) const = 0;
};

// Whether a bar's "Username" list follows the shared user filter (the user names it lists,
// and a chosen name becoming its selection; on a list screen's bar once the screen applies it),
// or is left to the book.
enum class BookFilterUsers { shared, own };

// A user of the shared user filter's list: the name and its profile.
struct BookFilterUser {
    QString name{};
    qint64 profileId = 0;
    bool operator==(const BookFilterUser&) const = default;
};

// The option lists of the books' filter bars, one per engine (the account stream's module
// registers it): the user names of the shared user filter, the exchanges the signed-in user
// may filter by and the symbols of the chosen exchange.
class BookFilterOptions {
public:
    virtual ~BookFilterOptions();

    // Starts a feed of `bar`'s lists: the user names follow the shared user filter, the
    // exchanges are read once, the symbols whenever the chosen exchange changes (a reply for an
    // exchange no longer chosen is dropped); a failed read keeps the list shown and is told in an
    // error toast, unless a newer read of that list was asked for or the session has ended.
    virtual BookFilterFeed* attach(ScreenFilterBar* bar, BookFilterUsers users = BookFilterUsers::shared) = 0;
    // The users the shared user filter lists now that have a profile above 0, in its order.
    virtual QList<BookFilterUser> users() const = 0;
    // The profile of the first of `users` named `name` (with Qt::CaseInsensitive: whose name
    // equals it ignoring case); none when no such user is listed. Screens resolve a chosen name
    // with it at every read, so options over a broker's list answer it without a scan.
    virtual std::optional<qint64> profileIdOf(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // Calls `changed` with the users (as `users` gives them) each time the shared user filter
    // lists others, while `receiver` lives: a list taken while they load (just after sign-in) or
    // reload fills when they come. Options whose users never change report nothing. A long list
    // may be reported a moment later, once its users are made off the UI thread.
    virtual QMetaObject::Connection watchUsers(QObject* receiver,
                                               std::function<void(const QList<BookFilterUser>&)> changed);
    // Calls `made` once with the users (as `users` gives them), while `receiver` lives: at once
    // when they are made, else once a long list's users come in from off the UI thread, so that a
    // screen opening over a broker's list does not make them itself.
    virtual void whenUsersMade(QObject* receiver, std::function<void(const QList<BookFilterUser>&)> made);
    // Empties the shared user filter: its users, the chosen name and profile and the last load
    // (a read running then is dropped). A screen that narrows the list for itself calls it when
    // it opens and when it closes, so that no other screen inherits its list or its choice.
    virtual void resetUsers() = 0;
};

} // namespace brakenvale
