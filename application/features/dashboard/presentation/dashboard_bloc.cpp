/*
 * Drives the dashboard page: a load fetches the exchanges, then the user tree, then all three
 * cards together, while a filter event fetches one card again. A filter change runs through
 * prepared, which copies the loaded state and marks the card as loading, then runCard, which emits
 * it, then fetchCard and dashTakeCardReply, which put the reply in. Four request generations, one
 * for loads and one per card, decide whether a late reply still counts. m_exchanges is kept
 * outside the state and must be filled before a card is fetched, since selected names become ids
 * through it.
 */
#include "features/dashboard/presentation/dashboard_bloc.h"

#include "features/dashboard/domain/dashboard_mapper.h"

#include "core/utils/let_go_off_thread.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <iterator>

namespace brakenvale {

namespace {

// The fields of the loaded page that are one card's: its chosen exchanges and client, whether it
// loads, and its list.
struct DashCardFields {
    // Pointers to members let the same code serve all three cards. Clearing the list needs a
    // function instead, because the lists have different element types.
    QStringList DashboardState::*selection;
    std::optional<QString> DashboardState::*client;
    bool DashboardState::*loading;
    void (*clearList)(DashboardState&);
};

const DashCardFields& dashFieldsOf(DashboardCard card) {
    // Rows are looked up by the enum's numeric value, so they must stand in the enum's order. The
    // assertion below checks only their number; two swapped rows would pass it and mix up two
    // cards.
    static const DashCardFields fields[] = {
        {&DashboardState::tradeReportSelectedExchanges, &DashboardState::tradeReportClientId,
         &DashboardState::tradeReportsLoading, [](DashboardState& s) { s.tradeReports.clear(); }},
        {&DashboardState::symbolReportSelectedExchanges, &DashboardState::symbolReportClientId,
         &DashboardState::symbolReportsLoading, [](DashboardState& s) { s.symbolReports.clear(); }},
        {&DashboardState::weeklyProgressSelectedExchanges, &DashboardState::weeklyProgressClientId,
         &DashboardState::weeklyProgressLoading, [](DashboardState& s) { s.weeklyProgress.clear(); }},
    };
    static_assert(std::size(fields) == std::size_t(DashboardCard::weeklyProgress) + 1, "a row per card, in order");
    return fields[std::size_t(card)];
}

// The card's list emptied and its loading ended, with `error` as the card message (none clears it).
DashboardState dashCardEmptied(DashboardState state, DashboardCard card, std::optional<QString> error) {
    // Outside a loaded page there is no card to empty, so the state goes back unchanged.
    if (state.status != LoadStatus::loaded)
        return state;
    const DashCardFields& fields = dashFieldsOf(card);
    fields.clearList(state);
    state.*fields.loading = false;
    state.cardErrorMessage = std::move(error);
    return state;
}

// Walks the tree depth first, each user before their children, with `seen` and `taken` shared by
// the whole recursion. The signed-in user and users with a blank name are left out, but their
// children are still visited. Names are compared trimmed and in lower case, so "Bob" and " bob"
// are one user and the first one met is kept.
void dashFlatten(const QList<UserHierarchyNode>& nodes, const std::function<bool(const User&)>& isSignedInUser,
                 QSet<QString>& seen, QList<User>& taken) {
    for (const UserHierarchyNode& node : nodes) {
        const bool self = isSignedInUser && isSignedInUser(node.user);
        if (!self) {
            const QString key = node.user.userName.trimmed().toLower();
            if (!key.isEmpty() && !seen.contains(key)) {
                seen.insert(key);
                taken.append(node.user);
            }
        }
        dashFlatten(node.children, isSignedInUser, seen, taken);
    }
}

// A card's reply: dropped when its load was superseded or the holder closed; a failure empties
// the card with its message; a value goes into the loaded page through `apply` (which ends the
// card's loading), and the card message is cleared.
template <class T, class Apply>
QCoro::Task<> dashTakeCardReply(QCoro::Task<Result<T>> pending, RequestTicket ticket, DashboardCard card,
                                Emitter<DashboardState> emit, Apply apply) {
    const Result<T> reply = co_await pending;
    // Tested only after the await, since a newer request may have started meanwhile; without this
    // an older reply could overwrite the rows of the newer filter.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (reply.isFailure()) {
        const QString message = reply.failure().message();
        emit.update([card, message](DashboardState s) { return dashCardEmptied(std::move(s), card, message); });
        co_return;
    }
    // Works on the state handed to the function, not on the one the request started from, so what
    // other cards changed during the wait is kept.
    emit.update([&](DashboardState s) {
        if (s.status == LoadStatus::loaded) {
            apply(s, reply.value());
            s.cardErrorMessage.reset();
        }
        return s;
    });
}

} // namespace

DashboardBloc::DashboardBloc(Dependencies dependencies, QObject* parent)
    : Bloc(DashboardState{}, parent), m_deps(std::move(dependencies)), m_loads(this), m_tradeRequests(this),
      m_symbolRequests(this), m_weeklyRequests(this) {
    // The date source can be supplied from outside; the default makes sure that fetchCard can call
    // it without a check.
    if (!m_deps.today)
        m_deps.today = [] { return QDate::currentDate(); };
    on<LoadDashboardEvent>([this](LoadDashboardEvent, Emitter<DashboardState> emit) { return onLoad(emit); });
    // A refresh only queues a load event, so it follows the same path as the first load and
    // outdates one still running.
    on<RefreshDashboardEvent>([this](RefreshDashboardEvent, Emitter<DashboardState>) { add(LoadDashboardEvent{}); });

    // The three client events differ only in the card they name; changeClient does the shared
    // work.
    on<FilterTradeReportsByClientEvent>([this](FilterTradeReportsByClientEvent e, Emitter<DashboardState> emit) {
        return changeClient(DashboardCard::tradeReports, e.clientId, e.profileId, emit);
    });
    on<FilterSymbolReportsByClientEvent>([this](FilterSymbolReportsByClientEvent e, Emitter<DashboardState> emit) {
        return changeClient(DashboardCard::symbolReports, e.clientId, e.profileId, emit);
    });
    on<FilterWeeklyProgressByClientEvent>([this](FilterWeeklyProgressByClientEvent e, Emitter<DashboardState> emit) {
        return changeClient(DashboardCard::weeklyProgress, e.clientId, e.profileId, emit);
    });

    // The lambda refers to `e`, which is sound because prepared runs it at once and returns a
    // finished state; the coroutine started by runCard receives that state and not the event. The
    // other events handled this way rely on the same order.
    on<FilterTradeReportsByPeriodEvent>([this](FilterTradeReportsByPeriodEvent e, Emitter<DashboardState> emit) {
        return runCard(
            DashboardCard::tradeReports,
            prepared([&](DashboardState& s) { s.tradeReportPeriod = e.period; }, DashboardCard::tradeReports), emit);
    });
    on<FilterSymbolReportsByPeriodEvent>([this](FilterSymbolReportsByPeriodEvent e, Emitter<DashboardState> emit) {
        return runCard(
            DashboardCard::symbolReports,
            prepared([&](DashboardState& s) { s.symbolReportPeriod = e.period; }, DashboardCard::symbolReports), emit);
    });
    on<FilterWeeklyProgressByPeriodEvent>([this](FilterWeeklyProgressByPeriodEvent e, Emitter<DashboardState> emit) {
        return runCard(
            DashboardCard::weeklyProgress,
            prepared([&](DashboardState& s) { s.weeklyProgressPeriod = e.period; }, DashboardCard::weeklyProgress),
            emit);
    });

    // Exchange toggles likewise differ only in the card.
    on<ToggleTradeReportExchangeEvent>([this](ToggleTradeReportExchangeEvent e, Emitter<DashboardState> emit) {
        return toggleExchange(DashboardCard::tradeReports, e.exchange, emit);
    });
    on<ToggleSymbolReportExchangeEvent>([this](ToggleSymbolReportExchangeEvent e, Emitter<DashboardState> emit) {
        return toggleExchange(DashboardCard::symbolReports, e.exchange, emit);
    });
    on<ToggleWeeklyProgressExchangeEvent>([this](ToggleWeeklyProgressExchangeEvent e, Emitter<DashboardState> emit) {
        return toggleExchange(DashboardCard::weeklyProgress, e.exchange, emit);
    });

    // The count is part of the request, so a change fetches the card again instead of cutting the
    // rows already there.
    on<ChangeSymbolReportTopCountEvent>([this](ChangeSymbolReportTopCountEvent e, Emitter<DashboardState> emit) {
        return runCard(
            DashboardCard::symbolReports,
            prepared([&](DashboardState& s) { s.symbolReportTopCount = e.topCount; }, DashboardCard::symbolReports),
            emit);
    });
}

// Each card has its own generation, so a new filter on one card leaves the replies of the other
// two valid.
RequestGeneration& DashboardBloc::generationOf(DashboardCard card) {
    switch (card) {
    case DashboardCard::tradeReports:
        return m_tradeRequests;
    case DashboardCard::symbolReports:
        return m_symbolRequests;
    case DashboardCard::weeklyProgress:
        break;
    }
    // Reached for the weekly card; returning after the switch gives the function a result on every
    // path.
    return m_weeklyRequests;
}

// Builds the next state without emitting it: a copy of the current one with `change` applied, the
// card marked as loading and the card message cleared. Gives nothing unless the page is loaded,
// and runCard then ends without a request.
std::optional<DashboardState> DashboardBloc::prepared(const std::function<void(DashboardState&)>& change,
                                                      DashboardCard card) const {
    if (state().status != LoadStatus::loaded)
        return std::nullopt;
    DashboardState next = state();
    change(next);
    next.*dashFieldsOf(card).loading = true;
    next.cardErrorMessage.reset();
    return next;
}

QCoro::Task<> DashboardBloc::changeClient(DashboardCard card, std::optional<QString> clientId,
                                          std::optional<qint64> profileId, Emitter<DashboardState> emit) {
    // An absent or empty client id removes the filter.
    const bool clear = !clientId || clientId->isEmpty();
    return runCard(card,
                   prepared(
                       [&](DashboardState& s) {
                           const QString trimmed = clientId ? clientId->trimmed() : QString();
                           // The profile id that came with the event is stored so that fetchCard
                           // can find it even if the user tree did not supply it. Client "Bob"
                           // with profile 17 is stored under both "Bob" and "bob", the two
                           // spellings profileIdFromClientSelection tries. Ids below 1 are not
                           // stored.
                           if (!trimmed.isEmpty() && profileId && *profileId >= 1) {
                               s.profileIdByUserName.insert(trimmed, *profileId);
                               s.profileIdByUserName.insert(trimmed.toLower(), *profileId);
                           }
                           s.*dashFieldsOf(card).client = clear ? std::nullopt : clientId;
                       },
                       card),
                   emit);
}

QCoro::Task<> DashboardBloc::toggleExchange(DashboardCard card, QString exchange, Emitter<DashboardState> emit) {
    return runCard(card,
                   prepared(
                       [&](DashboardState& s) {
                           // A reference into the copied state, so the current state's selection
                           // is untouched. Removing the last exchange leaves an empty selection,
                           // which fetchCard answers by emptying the card without a request.
                           QStringList& selection = s.*dashFieldsOf(card).selection;
                           if (selection.contains(exchange))
                               selection.removeAll(exchange);
                           else
                               selection.append(exchange);
                       },
                       card),
                   emit);
}

QCoro::Task<> DashboardBloc::runCard(DashboardCard card, std::optional<DashboardState> next,
                                     Emitter<DashboardState> emit) {
    if (!next)
        co_return;
    // Emitted before the fetch so that the loading mark and the new filter show at once. The fetch
    // then works from the same snapshot.
    emit(*next);
    auto fetching = fetchCard(card, *next, emit);
    co_await fetching;
}

// Works on its arguments alone, with no access to the bloc's members, because onLoad runs it on a
// worker thread. It appends to the two outputs and does not clear them first.
void DashboardBloc::clientsFromHierarchy(const QList<UserHierarchyNode>& roots,
                                         const std::function<bool(const User&)>& isSignedInUser,
                                         QStringList& clientOptions, QHash<QString, qint64>& profileIdByUserName) {
    QSet<QString> seen;
    QList<User> taken;
    dashFlatten(roots, isSignedInUser, seen, taken);
    // Clients are listed by name without regard to case; names that compare equal keep their tree
    // order.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const User& a, const User& b) { return a.userName.toLower() < b.userName.toLower(); });
    for (const User& user : std::as_const(taken)) {
        // The option keeps the name as it came, while the lookup keys are trimmed. They still
        // meet, because profileIdFromClientSelection trims the selected client before looking it
        // up.
        if (!user.userName.isEmpty())
            clientOptions.append(user.userName);
        const QString name = user.userName.trimmed();
        bool ok = false;
        const qint64 id = user.id.trimmed().toLongLong(&ok);
        // Ids arrive as text: " 12 " gives 12, while "abc" or "0" gives no entry. Such a user
        // stays among the options but has no profile id in the lookup.
        if (!name.isEmpty() && ok && id >= 1) {
            profileIdByUserName.insert(name, id);
            profileIdByUserName.insert(name.toLower(), id);
        }
    }
}

QCoro::Task<> DashboardBloc::onLoad(Emitter<DashboardState> emit) {
    // Starting a load outdates the previous one. The ticket is tested after every await before
    // anything is stored or emitted, so of two overlapping loads only the newer one fills the
    // page.
    const RequestTicket load = m_loads.begin();
    // Replies of the cards' earlier requests belong to the dashboard being replaced.
    m_tradeRequests.begin();
    m_symbolRequests.begin();
    m_weeklyRequests.begin();
    // A fresh state and not a copy: lists, filters and messages of the earlier page are gone from
    // here on.
    emit(DashboardState{.status = LoadStatus::loading});
    auto exchangesTask = (*m_deps.getExchanges)(NoParams{});
    Result<QList<DashboardExchange>> exchanges = co_await exchangesTask;
    if (!load.isCurrent() || !emit.isActive())
        co_return;
    // Without exchanges no card can be asked for, so this failure fails the whole page.
    if (exchanges.isFailure()) {
        emit(DashboardState{.status = LoadStatus::failure, .errorMessage = exchanges.failure().message()});
        co_return;
    }
    // Stored only after the ticket check, so an outdated load cannot replace the list a newer one
    // relies on.
    m_exchanges = exchanges.value();
    auto treeTask = (*m_deps.getUserHierarchy)(GetUserHierarchyParams{});
    Result<UserHierarchyTreeResult> tree = co_await treeTask;
    if (!load.isCurrent() || !emit.isActive())
        co_return;
    DashboardState loaded;
    loaded.status = LoadStatus::loaded;
    // A failed user tree does not fail the page: the cards still load, with no client options.
    if (tree.isOk()) {
        // A broker's tree holds 100,000 users: they are flattened, sorted and their lookups made
        // on a worker, and the tree is let go of there.
        const std::function<bool(const User&)> isSelf =
            m_deps.signedInUserSnapshot ? m_deps.signedInUserSnapshot() : m_deps.isSignedInUser;
        struct Clients {
            QStringList options;
            QHash<QString, qint64> profileIds;
        };
        // The lambda owns its copies of the roots and the predicate, so the worker does not reach
        // into this object or into `tree`. Copying a QList shares its data, so the users
        // themselves are not duplicated here.
        auto gathering = QtConcurrent::run(workerPool(), [roots = tree.value().roots, isSelf] {
            Clients clients;
            clientsFromHierarchy(roots, isSelf, clients.options, clients.profileIds);
            return clients;
        });
        // Must come after the lambda has copied the roots; moving the tree away first would leave
        // the worker without its input.
        letGoOffThread(std::move(tree));
        Clients clients = co_await gathering;
        // Taken out of the future, so that its last watcher does not free the lists here later.
        (void)gathering.takeResult();
        // The page may have been reloaded or closed while the worker ran; the unused lists are
        // then also let go of away from this thread.
        if (!load.isCurrent() || !emit.isActive()) {
            letGoOffThread(std::move(clients));
            co_return;
        }
        loaded.clientOptions = std::move(clients.options);
        loaded.profileIdByUserName = std::move(clients.profileIds);
    }
    // Every card starts with all exchanges selected, each name once. The options below instead get
    // one entry per exchange.
    const QStringList all = defaultAllExchangeSelection(m_exchanges);
    loaded.tradeReportSelectedExchanges = all;
    loaded.symbolReportSelectedExchanges = all;
    loaded.weeklyProgressSelectedExchanges = all;
    for (const DashboardExchange& e : std::as_const(m_exchanges))
        loaded.exchangeOptions.append(e.name);
    // The loaded page must be emitted before the cards are fetched, because a card's reply is
    // applied only to a loaded state.
    emit(loaded);
    auto fetching = fetchAll(loaded, emit);
    co_await fetching;
}

// A QCoro task starts running when it is created, so all three requests are under way before the
// first await. The awaits only keep this coroutine alive until the slowest has ended; their order
// does not delay the other cards.
QCoro::Task<> DashboardBloc::fetchAll(DashboardState from, Emitter<DashboardState> emit) {
    auto trade = fetchCard(DashboardCard::tradeReports, from, emit);
    auto symbol = fetchCard(DashboardCard::symbolReports, from, emit);
    auto weekly = fetchCard(DashboardCard::weeklyProgress, from, emit);
    co_await trade;
    co_await symbol;
    co_await weekly;
}

QCoro::Task<> DashboardBloc::fetchCard(DashboardCard card, DashboardState from, Emitter<DashboardState> emit) {
    // Taken before the selection is checked, so that clearing the last exchange also outdates a
    // request still running. Otherwise its reply would fill the card again.
    const RequestTicket ticket = generationOf(card).begin();
    // This refers to a static table and `selection` points into `from`, which the coroutine's
    // frame owns, so both stay valid across the awaits.
    const DashCardFields& fields = dashFieldsOf(card);
    const QStringList& selection = from.*fields.selection;
    if (selection.isEmpty()) {
        emit.update([card](DashboardState s) { return dashCardEmptied(std::move(s), card, std::nullopt); });
        co_return;
    }
    // The filters are read from the snapshot `from`, so the request matches the state it was
    // started for even if the page changes during the wait.
    const std::optional<qint64> profile = profileIdFromClientSelection(from.*fields.client, from.profileIdByUserName);
    const std::optional<QString> ids = exchangeIdsFromSelection(m_exchanges, selection);
    switch (card) {
    case DashboardCard::tradeReports: {
        GetOrderStatusSummaryParams params;
        params.period = dashboardPeriodToApi(from.tradeReportPeriod);
        params.exchangeIds = ids;
        params.profileId = profile;
        // The callback has to end the card's loading itself: dashTakeCardReply does that only for
        // failures, and the mark would otherwise stay on after a success.
        auto taking = dashTakeCardReply((*m_deps.getOrderStatusSummary)(params), ticket, card, emit,
                                        [](DashboardState& loaded, const OrderStatusSummary& summary) {
                                            loaded.tradeReports = mapOrderStatusSummary(summary);
                                            loaded.tradeReportsLoading = false;
                                        });
        co_await taking;
        co_return;
    }
    case DashboardCard::symbolReports: {
        GetDashboardSymbolReportParams params;
        params.exchangeIds = ids;
        // The server gets the count from the snapshot. Rows with a total of 0 are dropped on
        // arrival, so the card may show fewer than this.
        params.top = from.symbolReportTopCount;
        params.profileId = profile;
        auto taking = dashTakeCardReply((*m_deps.getSymbolReport)(params), ticket, card, emit,
                                        [](DashboardState& loaded, const QList<DashboardSymbolRecord>& records) {
                                            // Ranked by the top count current on arrival.
                                            loaded.symbolReports = mapSymbolRecords(
                                                topSymbolRecords(records, loaded.symbolReportTopCount));
                                            loaded.symbolReportsLoading = false;
                                        });
        co_await taking;
        co_return;
    }
    case DashboardCard::weeklyProgress: {
        // The date is asked for at each fetch, so a page left open past midnight uses the new day
        // from its next fetch on.
        const QPair<QString, QString> range = weeklyProgressDateRange(from.weeklyProgressPeriod, m_deps.today());
        GetDashboardWeeklyProgressParams params;
        params.from = range.first;
        params.to = range.second;
        params.exchangeIds = ids;
        params.profileId = profile;
        // The buckets go into the chart in the server's order, with no sorting or trimming as for
        // the symbols.
        auto taking = dashTakeCardReply((*m_deps.getWeeklyProgress)(params), ticket, card, emit,
                                        [](DashboardState& loaded, const WeeklyProgressSummary& summary) {
                                            loaded.weeklyProgress = mapWeeklyProgress(summary);
                                            loaded.weeklyProgressLoading = false;
                                        });
        co_await taking;
        co_return;
    }
    }
}

} // namespace brakenvale
