#include "features/account_stream/presentation/book_filter_options_feed.h"

#include "core/di/session_scope.h"
#include "core/utils/hand_back.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/failure_words.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QPair>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace brakenvale {
namespace {

QString bookOptionsFieldValue(const ScreenFilterBar* bar, const char* id) {
    return bar ? bar->filters().value(QString::fromLatin1(id)) : QString();
}

QStringList bookOptionsSymbolItems(const QList<SymbolFilterOption>& options, const QString& exchange) {
    // The rows filter by symbol, so the list offers each symbol once, in the display order of
    // the symbol filter (NSE index families first).
    QSet<QString> seen;
    QStringList symbols;
    for (const SymbolFilterOption& option : options) {
        const QString symbol = option.symbol.trimmed();
        if (!symbol.isEmpty() && !seen.contains(symbol)) {
            seen.insert(symbol);
            symbols.append(symbol);
        }
    }
    SymbolLabelMap identity;
    for (const QString& symbol : symbols)
        identity.append({symbol, symbol});
    return SymbolFilterDisplay::nseAwareSortedLabels(identity, exchange.isEmpty() ? std::nullopt
                                                                                  : std::optional<QString>(exchange));
}

QList<BookFilterUser> bookOptionsUsersOf(const QStringList& names, const QHash<QString, qint64>& profiles) {
    QList<BookFilterUser> out;
    for (const QString& name : names) {
        const qint64 profile = profiles.value(name, 0);
        if (profile > 0)
            out.append({name, profile});
    }
    return out;
}

} // namespace

BookFilterOptionSources bookFilterOptionSources(ViewUserFilterCubit* users,
                                                std::shared_ptr<ScopedExchangeSymbolFilterService> service,
                                                std::shared_ptr<ExchangeSymbolFilterSession> scope,
                                                SessionScopeSource* session) {
    BookFilterOptionSources sources;
    sources.users = users;
    sources.session = session;
    if (service) {
        sources.exchanges = [service, scope] {
            return service->getExchanges(scope ? scope->filterContext : ScriptQuantityFilterContext());
        };
        sources.symbols = [service](QString exchange) { return service->getSymbols(std::move(exchange)); };
    }
    return sources;
}

BookFilterFeed* SourcedBookFilterOptions::attach(ScreenFilterBar* bar, BookFilterUsers users) {
    if (!bar)
        return nullptr;
    BookFilterOptionSources sources = m_sources;
    if (users == BookFilterUsers::own)
        sources.users = nullptr;
    auto* feed = new BookFilterOptionsFeed(bar, std::move(sources));
    feed->start();
    return feed;
}

namespace {

// A list's users and their profiles by name and by case-folded name, the first user of each kept.
struct BookFilterUserLookUps {
    QList<BookFilterUser> users;
    QHash<QString, qint64> byName;
    QHash<QString, qint64> byFoldedName;
};

BookFilterUserLookUps bookFilterUserLookUps(const QStringList& names, const QHash<QString, qint64>& profiles) {
    BookFilterUserLookUps out;
    out.users = bookOptionsUsersOf(names, profiles);
    out.byName.reserve(out.users.size());
    out.byFoldedName.reserve(out.users.size());
    // From the last, so that the first user of a name is the one kept.
    for (auto it = out.users.crbegin(); it != out.users.crend(); ++it) {
        out.byName.insert(it->name, it->profileId);
        out.byFoldedName.insert(it->name.toCaseFolded(), it->profileId);
    }
    return out;
}

} // namespace

// The users of one list of the filter and their look-ups. `names` and `profiles` are the
// filter's own copies they were built from, so a list it no longer holds is told by their data.
// A long list's users and look-ups are made on a worker (100,000 names cost the UI thread more
// than a frame's budget); until they are in, a look-up reads the names, and the users are made
// here once if asked for first.
struct SourcedBookFilterOptions::UserIndex {
    bool built = false;
    QStringList names;
    QHash<QString, qint64> profiles;
    std::optional<QList<BookFilterUser>> users;
    std::shared_ptr<const BookFilterUserLookUps> lookUps;
    quint64 generation = 0;
    // Watchers of a long list told when the worker's users are in (their receivers still live).
    QList<QPair<QPointer<QObject>, std::function<void(const QList<BookFilterUser>&)>>> waiting;
    // The worker's look-ups are taken in here, on the UI thread, while the index lives.
    QObject receiver;

    ~UserIndex() { letGoOff(); }

    void letGoOff() {
        if (std::size_t(names.size()) >= kLetGoOffThreadFrom)
            letGoOffThread(std::make_tuple(std::exchange(names, {}), std::exchange(profiles, {}),
                                           std::exchange(users, {}), std::exchange(lookUps, {})));
    }

    void follow(const ViewUserFilterState& state) {
        if (built && state.usernames.isSharedWith(names) && state.profileIdsByUsername.isSharedWith(profiles))
            return;
        letGoOff();
        built = true;
        names = state.usernames;
        profiles = state.profileIdsByUsername;
        users.reset();
        lookUps.reset();
        waiting.clear(); // told of the list after this one, each by its own watch
        const quint64 building = ++generation;
        if (std::size_t(names.size()) < kLetGoOffThreadFrom) {
            lookUps = std::make_shared<const BookFilterUserLookUps>(bookFilterUserLookUps(names, profiles));
            users = lookUps->users;
            return;
        }
        runThenHandBack(
            &receiver,
            [names = names, profiles = profiles] {
                return std::make_shared<const BookFilterUserLookUps>(bookFilterUserLookUps(names, profiles));
            },
            [this, building](std::shared_ptr<const BookFilterUserLookUps> made) {
                if (building != generation) {
                    letGoOffThread(std::move(made));
                    return;
                }
                lookUps = std::move(made);
                if (!users)
                    users = lookUps->users;
                const auto told = std::exchange(waiting, {});
                for (const auto& [watcher, changed] : told)
                    if (watcher)
                        changed(*users);
            });
    }

    // Tells `changed` of the list now when its users are made, else when the worker's come in.
    void tell(QObject* watcher, const std::function<void(const QList<BookFilterUser>&)>& changed) {
        if (users)
            changed(*users);
        else
            waiting.append({QPointer<QObject>(watcher), changed});
    }

    const QList<BookFilterUser>& listed() {
        if (!users)
            users = bookOptionsUsersOf(names, profiles);
        return *users;
    }

    std::optional<qint64> profileIdOf(const QString& name, Qt::CaseSensitivity cs) const {
        if (lookUps) {
            const QHash<QString, qint64>& by = cs == Qt::CaseSensitive ? lookUps->byName : lookUps->byFoldedName;
            const auto it = by.constFind(cs == Qt::CaseSensitive ? name : name.toCaseFolded());
            return it == by.cend() ? std::nullopt : std::optional<qint64>(it.value());
        }
        for (const QString& each : names) {
            if (cs == Qt::CaseSensitive ? each != name : each.compare(name, cs) != 0)
                continue;
            if (const qint64 profile = profiles.value(each, 0); profile > 0)
                return profile;
        }
        return std::nullopt;
    }
};

SourcedBookFilterOptions::SourcedBookFilterOptions(BookFilterOptionSources sources)
    : m_sources(std::move(sources)), m_index(std::make_shared<UserIndex>()) {}

SourcedBookFilterOptions::~SourcedBookFilterOptions() = default;

SourcedBookFilterOptions::UserIndex& SourcedBookFilterOptions::userIndex() const {
    if (m_sources.users)
        m_index->follow(m_sources.users->state());
    return *m_index;
}

QList<BookFilterUser> SourcedBookFilterOptions::users() const {
    return userIndex().listed();
}

std::optional<qint64> SourcedBookFilterOptions::profileIdOf(const QString& name, Qt::CaseSensitivity cs) const {
    return userIndex().profileIdOf(name, cs);
}

void SourcedBookFilterOptions::whenUsersMade(QObject* receiver,
                                             std::function<void(const QList<BookFilterUser>&)> made) {
    if (receiver && made)
        userIndex().tell(receiver, made);
}

QMetaObject::Connection
SourcedBookFilterOptions::watchUsers(QObject* receiver, std::function<void(const QList<BookFilterUser>&)> changed) {
    ViewUserFilterCubit* cubit = m_sources.users;
    if (!cubit || !receiver || !changed)
        return {};
    // The filter's state changes with its selection and loading too: only another list is
    // reported (a broker's holds 100,000 users, and the held copies share the state's), made
    // once for every watcher: a long one on a worker, reported when it is in.
    return QObject::connect(
        cubit, &StateHolder::stateChanged, receiver,
        [index = m_index, cubit, receiver, changed = std::move(changed), names = cubit->state().usernames,
         profiles = cubit->state().profileIdsByUsername]() mutable {
            const ViewUserFilterState& state = cubit->state();
            if (state.usernames.isSharedWith(names) && state.profileIdsByUsername.isSharedWith(profiles))
                return;
            names = state.usernames;
            profiles = state.profileIdsByUsername;
            index->follow(state);
            index->tell(receiver, changed);
        });
}

void SourcedBookFilterOptions::resetUsers() {
    if (m_sources.users)
        m_sources.users->reset();
}

BookFilterOptionsFeed::BookFilterOptionsFeed(ScreenFilterBar* bar, BookFilterOptionSources sources)
    : BookFilterFeed(bar), m_bar(bar), m_sources(std::move(sources)) {
    if (!bar)
        return;
    m_exchange = bookOptionsFieldValue(bar, book_filter::kExchange);
    m_user = bookOptionsFieldValue(bar, book_filter::kUser);
    m_userType = bookOptionsFieldValue(bar, book_filter::kUserType);
    m_userStatus = bookOptionsFieldValue(bar, book_filter::kUserStatus);
    connect(bar, &ScreenFilterBar::edited, this, [this] { edited(true); });
    // Kept filters restored as a page opens again (and a preset) are set after the bar was
    // built: the lists follow them as they follow a choice.
    connect(bar, &ScreenFilterBar::filtersSet, this, [this] { edited(); });
    connect(bar, &ScreenFilterBar::resetRequested, this, [this] { edited(); });
    connect(bar, &ScreenFilterBar::viewRequested, this, &BookFilterOptionsFeed::holdChosenUser);
    connect(bar, &ScreenFilterBar::applying, this, [this] {
        m_user = bookOptionsFieldValue(m_bar, book_filter::kUser);
        holdChosenUser();
    });
    if (m_sources.users) {
        connect(m_sources.users, &StateHolder::stateChanged, this, &BookFilterOptionsFeed::showUsers);
        connect(m_sources.users, &StateHolder::stateChanged, this, [this] { keepTreeUsers(false); });
        showUsers();
    }
}

void BookFilterOptionsFeed::start() {
    if (m_sources.exchanges) [[maybe_unused]]
        auto reading = readExchanges(QPointer<BookFilterOptionsFeed>(this));
    loadSymbols(m_exchange);
    // A bar that restricts its users by status lists them for the status it starts with.
    if (hasUserStatusField())
        userTypeChosen();
    else
        retryFailedUsers();
    keepTreeUsers(true);
}

bool BookFilterOptionsFeed::listsTheTree() const {
    return m_sources.users && m_bar && m_bar->field(QString::fromLatin1(book_filter::kUser)) && !hasUserTypeField() &&
           !hasUserStatusField();
}

void BookFilterOptionsFeed::keepTreeUsers(bool starting) {
    if (!listsTheTree())
        return;
    ViewUserFilterCubit* users = m_sources.users;
    if (users->state().isLoading || users->loadFailure() || sessionCall().ended())
        return;
    const std::optional<QString>& listed = users->lastLoadKey();
    const bool otherUsers = starting && listed && *listed != users->cacheKey(ViewUserFilterCubit::LoadRequest{});
    if (!otherUsers && !users->emptiedByReset())
        return;
    [[maybe_unused]] auto reading = readTreeUsers(QPointer<BookFilterOptionsFeed>(this));
}

QCoro::Task<> BookFilterOptionsFeed::readTreeUsers(QPointer<BookFilterOptionsFeed> self) {
    const SessionCallTicket call = self->sessionCall();
    auto loading = self->m_sources.users->loadUsers(ViewUserFilterCubit::LoadRequest{});
    const std::optional<Failure> failed = co_await loading;
    if (!self || call.ended())
        co_return;
    if (failed)
        self->tellFailure(*failed);
}

void BookFilterOptionsFeed::retryFailedUsers() {
    ViewUserFilterCubit* users = m_sources.users;
    // A bar with a user type lists its users when a type is chosen.
    if (!users || !m_bar || !m_bar->field(QString::fromLatin1(book_filter::kUser)) || hasUserTypeField())
        return;
    const std::optional<Failure> failed = users->loadFailure();
    if (!failed || users->state().isLoading || !users->state().usernames.isEmpty())
        return;
    if (sessionCall().ended())
        return;
    tellFailure(*failed);
    [[maybe_unused]] auto reading = readUsersAgain(QPointer<BookFilterOptionsFeed>(this));
}

QCoro::Task<> BookFilterOptionsFeed::readUsersAgain(QPointer<BookFilterOptionsFeed> self) {
    // Its failure is kept by the filter for the next bar that shows the list: this bar has told
    // the one before.
    auto loading = self->m_sources.users->retryFailedLoad();
    co_await loading;
}

std::optional<qint64> BookFilterOptionsFeed::symbolIdFor(const QString& symbol) const {
    const QString wanted = symbol.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const SymbolFilterOption& option : m_symbols)
        if (option.symbol == wanted && option.id && *option.id > 0)
            return option.id;
    return std::nullopt;
}

void BookFilterOptionsFeed::showUsers() {
    if (!m_bar || !m_sources.users || !m_bar->field(QString::fromLatin1(book_filter::kUser)))
        return;
    m_bar->setItems(QString::fromLatin1(book_filter::kUser), m_sources.users->state().usernames);
    enableUserField();
}

bool BookFilterOptionsFeed::hasUserTypeField() const {
    return m_bar && m_bar->field(QString::fromLatin1(book_filter::kUserType)) &&
           m_bar->field(QString::fromLatin1(book_filter::kUser));
}

bool BookFilterOptionsFeed::hasUserStatusField() const {
    return m_bar && m_bar->field(QString::fromLatin1(book_filter::kUserStatus)) &&
           m_bar->field(QString::fromLatin1(book_filter::kUser));
}

void BookFilterOptionsFeed::enableUserField() {
    if (!hasUserTypeField() || !m_sources.users)
        return;
    // Users are listed per type (or per status, when the bar restricts them by one): none to
    // choose from before a type, nor while they load.
    m_bar->field(QString::fromLatin1(book_filter::kUser))
        ->setEnabled((!m_userType.isEmpty() || hasUserStatusField()) && !m_sources.users->state().isLoading);
}

void BookFilterOptionsFeed::userTypeChosen() {
    const quint64 generation = ++m_userTypeGeneration;
    ViewUserFilterCubit* users = m_sources.users;
    if (!users)
        return;
    // A new type starts without a user: the earlier choice belonged to another list.
    clearChosenUser();
    if (m_userType.isEmpty() && !hasUserStatusField()) {
        users->reset();
        enableUserField();
        return;
    }
    enableUserField();
    [[maybe_unused]] auto reading = reloadUsers(QPointer<BookFilterOptionsFeed>(this), m_userType,
                                                hasUserStatusField() ? m_userStatus : QString(), generation);
}

QCoro::Task<> BookFilterOptionsFeed::reloadUsers(QPointer<BookFilterOptionsFeed> self, QString userType,
                                                 QString userStatus, quint64 generation) {
    ViewUserFilterCubit::LoadRequest request;
    if (!userType.isEmpty())
        request.userType = userType;
    if (!userStatus.isEmpty())
        request.userStatus = userStatus;
    request.force = true;
    const SessionCallTicket call = self->sessionCall();
    auto loading = self->m_sources.users->loadUsers(request);
    const std::optional<Failure> failed = co_await loading;
    if (!self || generation != self->m_userTypeGeneration || call.ended())
        co_return; // a newer type was chosen meanwhile, or the session is over
    self->enableUserField();
    if (failed)
        self->tellFailure(*failed);
}

void BookFilterOptionsFeed::clearChosenUser() {
    ViewUserFilterCubit* users = m_sources.users;
    if (!m_bar || !users)
        return;
    m_user.clear();
    m_bar->setValue(QString::fromLatin1(book_filter::kUser), QString());
    users->selectUser(std::nullopt, std::nullopt, true);
}

void BookFilterOptionsFeed::holdChosenUser() {
    ViewUserFilterCubit* users = m_sources.users;
    if (!m_bar || !users || !m_bar->field(QString::fromLatin1(book_filter::kUser)))
        return;
    // The clients read the chosen profile from the shared filter when they build a request; what
    // this bar shows is what its requests are for, whatever another page chose since.
    const ViewUserFilterState& shared = users->state();
    if (m_user.isEmpty()) {
        if (shared.selectedProfileId || shared.selectedUserName)
            users->selectUser(std::nullopt, std::nullopt, true);
    } else if (shared.selectedUserName != m_user || !shared.selectedProfileId) {
        users->selectUser(m_user);
    }
}

void BookFilterOptionsFeed::edited(bool byPerson) {
    if (!m_bar)
        return;
    const QString userType = bookOptionsFieldValue(m_bar, book_filter::kUserType);
    const QString userStatus = bookOptionsFieldValue(m_bar, book_filter::kUserStatus);
    const bool typeChanged =
        (hasUserTypeField() && userType != m_userType) || (hasUserStatusField() && userStatus != m_userStatus);
    m_userType = userType;
    m_userStatus = userStatus;
    m_user = bookOptionsFieldValue(m_bar, book_filter::kUser);
    // A list screen's rows stay those of the user it applied until it applies the one chosen
    // now: its live rows and next pages follow the shared filter's choice.
    if (!byPerson || !m_bar->appliedByScreen())
        holdChosenUser();
    if (typeChanged)
        userTypeChosen();
    const QString exchange = bookOptionsFieldValue(m_bar, book_filter::kExchange);
    if (exchange != m_exchange) {
        m_exchange = exchange;
        loadSymbols(exchange);
    }
}

void BookFilterOptionsFeed::loadSymbols(QString exchange) {
    if (!m_sources.symbols)
        return;
    const quint64 generation = ++m_symbolGeneration;
    [[maybe_unused]] auto reading = readSymbols(QPointer<BookFilterOptionsFeed>(this), std::move(exchange), generation);
}

SessionCallTicket BookFilterOptionsFeed::sessionCall() const {
    return m_sources.session ? m_sources.session->beginCall() : SessionCallTicket();
}

void BookFilterOptionsFeed::tellFailure(const Failure& failure) {
    if (m_bar)
        AppToast::show(m_bar, {.message = withPlainFailureWords(failure.message()), .tone = SnackBarTone::error});
}

QCoro::Task<> BookFilterOptionsFeed::readExchanges(QPointer<BookFilterOptionsFeed> self) {
    auto read = self->m_sources.exchanges;
    const SessionCallTicket call = self->sessionCall();
    QCoro::Task<Result<QStringList>> request = read();
    Result<QStringList> exchanges = co_await request;
    if (!self || !self->m_bar || call.ended())
        co_return;
    if (exchanges.isFailure()) {
        self->tellFailure(exchanges.failure());
        co_return;
    }
    self->m_bar->setItems(QString::fromLatin1(book_filter::kExchange), exchanges.value());
}

QCoro::Task<> BookFilterOptionsFeed::readSymbols(QPointer<BookFilterOptionsFeed> self, QString exchange,
                                                 quint64 generation) {
    auto read = self->m_sources.symbols;
    const SessionCallTicket call = self->sessionCall();
    QCoro::Task<Result<QList<SymbolFilterOption>>> request = read(exchange);
    Result<QList<SymbolFilterOption>> symbols = co_await request;
    if (!self || !self->m_bar || generation != self->m_symbolGeneration || call.ended())
        co_return;
    if (symbols.isFailure()) {
        self->tellFailure(symbols.failure());
        co_return;
    }
    self->m_symbols = symbols.value();
    self->m_bar->setItems(QString::fromLatin1(book_filter::kSymbol), bookOptionsSymbolItems(self->m_symbols, exchange));
}

} // namespace brakenvale
