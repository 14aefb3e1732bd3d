#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/exchange_symbol_filter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class ExchangeSymbolFilterSession;
class ScopedExchangeSymbolFilterService;
class SessionCallTicket;
class SessionScopeSource;
class ScreenFilterBar;
class ViewUserFilterCubit;

// Where a book's filter bar takes its option lists from.
struct BookFilterOptionSources {
    // The shared user filter: its user names fill "Username" and a chosen name becomes the
    // selection the clients send as the profile. None: the list stays as given.
    ViewUserFilterCubit* users = nullptr;
    // The exchanges the signed-in user may filter by; none: the list stays as given.
    std::function<QCoro::Task<Result<QStringList>>()> exchanges{};
    // The symbols of an exchange; none: the list stays as given.
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString)> symbols{};
    // The session the reads are made in: a failure that lands after it ended is told to no one.
    // None: every failure is told.
    SessionScopeSource* session = nullptr;
};

// The sources over the engine's filter services: the exchanges in the signed-in user's scope
// (read from `scope` at each read), the symbols of an exchange, in `session`. Any of them may be
// null.
BookFilterOptionSources bookFilterOptionSources(ViewUserFilterCubit* users,
                                                std::shared_ptr<ScopedExchangeSymbolFilterService> service,
                                                std::shared_ptr<ExchangeSymbolFilterSession> scope,
                                                SessionScopeSource* session = nullptr);

// A bar's feed over the sources (the contract is BookFilterOptions::attach's). A read that fails
// while it is still the latest of its list in a session that goes on is told in an error toast
// with the failure's words; the list shown stays. A bar that shows the shared user filter's
// list empty after its latest load failed (the sign-in's load tells no one) tells that failure
// and loads the list again. A bar whose users are not listed by a type or a status offers the
// signed-in user's tree: a page before it that listed one type's users in the shared filter, or
// emptied it as it closed, leaves the tree to be read again.
class BookFilterOptionsFeed : public BookFilterFeed {
    Q_OBJECT
public:
    BookFilterOptionsFeed(ScreenFilterBar* bar, BookFilterOptionSources sources);

    // Reads the exchanges and the symbols of the chosen exchange (or of all exchanges).
    void start();

    const QList<SymbolFilterOption>& symbolOptions() const override { return m_symbols; }
    std::optional<qint64> symbolIdFor(const QString& symbol) const override;

private:
    void showUsers();
    // The bar's values changed: by a person (`byPerson`), or given whole.
    void edited(bool byPerson = false);
    // A new "User Type": the shared user filter lists that type's users (the latest choice
    // wins); the chosen user stays only while that list still holds it.
    void userTypeChosen();
    void clearChosenUser();
    // Puts this bar's user (none for "All") into the filter its requests read.
    void holdChosenUser();
    void enableUserField();
    bool hasUserTypeField() const;
    bool hasUserStatusField() const;
    static QCoro::Task<> reloadUsers(QPointer<BookFilterOptionsFeed> self, QString userType, QString userStatus,
                                     quint64 generation);
    void retryFailedUsers();
    // A bar with a "Username" but no "User Type" or status: it lists the signed-in user's tree.
    bool listsTheTree() const;
    // Reads the tree again when the shared filter lists other users (at the bar's start) or was
    // emptied (at any time); a failed load is left to `retryFailedUsers`.
    void keepTreeUsers(bool starting);
    static QCoro::Task<> readTreeUsers(QPointer<BookFilterOptionsFeed> self);
    static QCoro::Task<> readUsersAgain(QPointer<BookFilterOptionsFeed> self);
    void loadSymbols(QString exchange);
    // A hold on the session for one read (none without a session source).
    SessionCallTicket sessionCall() const;
    void tellFailure(const Failure& failure);
    static QCoro::Task<> readExchanges(QPointer<BookFilterOptionsFeed> self);
    static QCoro::Task<> readSymbols(QPointer<BookFilterOptionsFeed> self, QString exchange, quint64 generation);

    QPointer<ScreenFilterBar> m_bar;
    BookFilterOptionSources m_sources;
    QString m_exchange;
    QString m_user;
    QString m_userType;
    QString m_userStatus;
    quint64 m_userTypeGeneration = 0;
    quint64 m_symbolGeneration = 0;
    QList<SymbolFilterOption> m_symbols;
};

// The engine's book filter options over one set of sources. The users and their look-ups are
// built once per list of the shared user filter (a broker's holds 100,000 users) and again only
// when it lists others: a reset, a reload, another session's filter.
class SourcedBookFilterOptions final : public BookFilterOptions {
public:
    explicit SourcedBookFilterOptions(BookFilterOptionSources sources);
    ~SourcedBookFilterOptions() override;

    BookFilterFeed* attach(ScreenFilterBar* bar, BookFilterUsers users = BookFilterUsers::shared) override;
    QList<BookFilterUser> users() const override;
    std::optional<qint64> profileIdOf(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const override;
    void whenUsersMade(QObject* receiver, std::function<void(const QList<BookFilterUser>&)> made) override;
    QMetaObject::Connection watchUsers(QObject* receiver,
                                       std::function<void(const QList<BookFilterUser>&)> changed) override;
    void resetUsers() override;

private:
    struct UserIndex;
    UserIndex& userIndex() const;

    BookFilterOptionSources m_sources;
    // Shared with the watchers, which read the users from it as the filter lists others.
    std::shared_ptr<UserIndex> m_index;
};

} // namespace brakenvale
