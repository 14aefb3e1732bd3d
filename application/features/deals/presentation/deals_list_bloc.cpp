/*
 * Keeps a paged list of deals for a date range and an exchange, with live stream messages merged
 * in. load, refresh, applyFilters and clearSession go through readFirstPage, which sees to the
 * exchange names before page 1; resetFilters and loadMore call fetchPage directly. A page 1 read
 * takes a new ticket from m_replacing and an append shares the latest, so replies to an older
 * query are dropped. Requests are built from the state, so filters must be stored before a read
 * begins. Each live message also restarts m_resync, whose syncFromStream reads page 1 again and
 * merges it.
 */
#include "features/deals/presentation/deals_list_bloc.h"

#include "core/state/live_row_place.h"
#include "features/account_stream/domain/view_filter_matcher.h"

#include <QHash>

#include <QPointer>

#include <algorithm>

namespace brakenvale {
namespace {

// Blank text and "all" in any casing are stored as "All", other text is trimmed, and no value is
// passed through.
std::optional<QString> dealsListStored(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"all", Qt::CaseInsensitive) == 0)
        return QStringLiteral("All");
    return trimmed;
}

std::optional<QString> dealsListChosen(const std::optional<QString>& value) {
    if (!value || value->trimmed().isEmpty() || value->trimmed().compare(u"all", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return value;
}

// length is the rows held, expected the rows there would be had none been filtered out or
// replaced. If they differ, the rows held are the total: 90 kept of 100 gives 90. If they agree,
// the larger bound may show: 100, 100 and 250 give 250.
int dealsListTotal(int length, int expected, int boundedTotal) {
    if (length == 0)
        return 0;
    if (length != expected)
        return length;
    return std::max(expected, boundedTotal);
}

// A list about to read page 1 afresh: loading, nothing listed.
DealsListState dealsListEmptied(DealsListState s) {
    s.status = LoadStatus::loading;
    s.deals.clear();
    s.errorMessage.reset();
    s.isLoadingMore = false;
    s.totalRecords = 0;
    return s;
}

// A first page read again over several loaded pages: each deal of the page replaces the loaded
// deal of its id in place; deals new to the list go first, in the page's order.
QList<Deal> dealsMergedOverLoadedPages(QList<Deal> loaded, const QList<Deal>& page) {
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < loaded.size(); ++i)
        at.insert(loaded[i].id.trimmed(), i);
    // New deals are collected apart, so the positions in at stay valid. Loaded A, B, C with a page
    // of X, B gives X, A, the new B, C.
    QList<Deal> fresh;
    for (const Deal& d : page) {
        const auto found = at.constFind(d.id.trimmed());
        if (found != at.constEnd())
            loaded[*found] = d;
        else
            fresh.append(d);
    }
    fresh.append(std::move(loaded));
    return fresh;
}

} // namespace

// A failed exchange read does not stop the page read. The query is built after the exchanges have
// arrived, so it uses the filters as they stand then.
QCoro::Task<> DealsListBloc::readFirstPage(bool withExchanges) {
    QPointer<DealsListBloc> self(this);
    if (withExchanges) {
        auto exchanges = ensureExchanges();
        co_await exchanges;
        if (!self || isClosed())
            co_return;
    }
    auto page = fetchPage(false, 1);
    co_await page;
}

DealsListBloc::DealsListBloc(Deps deps, QObject* parent)
    : Cubit<DealsListState>(DealsListState{}, parent), m_deps(std::move(deps)), m_replacing(this),
      m_resync(
          [this] {
              if (!isClosed()) {
                  auto syncing = syncFromStream();
                  (void)syncing;
              }
          },
          std::move(m_deps.resyncTimer)) {
    // The resync begins a new ticket, which would make a running page read stale, so it waits
    // while one is under way.
    m_resync.setBusyProbe([this] { return state().status == LoadStatus::loading || state().isLoadingMore; });
    // The range is set before any read, since params writes the dates as they stand in the state.
    const QDate today = m_deps.today();
    updateState([&](DealsListState s) {
        s.startDate = today;
        s.endDate = today;
        return s;
    });
}

DealsListBloc::~DealsListBloc() {
    m_resync.cancel();
}

// Checks the chosen exchange again on this side, for pages and also for live deals, which no
// request has filtered.
QList<Deal> DealsListBloc::byExchange(const QList<Deal>& deals) const {
    const std::optional<QString> chosen = dealsListChosen(state().selectedExchange);
    if (!chosen)
        return deals;
    QList<Deal> out;
    for (const Deal& d : deals) {
        if (ViewFilterMatcher::matchesExchange(d.exchange, chosen))
            out.append(d);
    }
    return out;
}

GetDealsPageParams DealsListBloc::params(int page) const {
    GetDealsPageParams p;
    p.pageNumber = page;
    p.pageSize = DealsBookRules::kPageSize;
    p.dateFrom = state().startDate.toString(QStringLiteral("yyyy-MM-dd"));
    p.dateTo = state().endDate.toString(QStringLiteral("yyyy-MM-dd"));
    p.exchange = dealsListChosen(state().selectedExchange).value_or(QString());
    p.isClient = state().isClient;
    return p;
}

QCoro::Task<> DealsListBloc::ensureExchanges() {
    if (!state().exchanges.isEmpty())
        co_return;
    QPointer<DealsListBloc> self(this);
    auto reading = m_deps.deals->getExchanges();
    const Result<QStringList> got = co_await reading;
    if (!self || isClosed() || got.isFailure())
        co_return; // tried again on the next occasion
    // The leading "All" keeps the stored list non-empty even after a reply without names, so a
    // successful read is not repeated.
    QStringList names{QStringLiteral("All")};
    for (const QString& n : got.value()) {
        if (!n.trimmed().isEmpty())
            names << n;
    }
    updateState([&](DealsListState s) {
        s.exchanges = names;
        return s;
    });
}

QCoro::Task<> DealsListBloc::fetchPage(bool append, int page) {
    if (isClosed())
        co_return;
    // Replies of a superseded replacing request are dropped (the newest query wins).
    const RequestTicket ticket = append ? m_replacing.latest() : m_replacing.begin();
    QPointer<DealsListBloc> self(this);
    auto reading = m_deps.deals->getDealsPage(params(page));
    const Result<DealsPage> got = co_await reading;
    if (!self || isClosed() || !ticket.isCurrent())
        co_return;
    if (got.isFailure()) {
        updateState([&](DealsListState s) {
            s.status = LoadStatus::failure;
            s.errorMessage = got.failure().message();
            s.isLoadingMore = false;
            s.isRefreshing = false;
            return s;
        });
    } else {
        const DealsPage& reply = got.value();
        const QList<Deal> passing = byExchange(reply.deals);
        updateState([&](DealsListState s) {
            QList<Deal> result = passing;
            if (append) {
                // A deal already listed is replaced where it stands, so rows that moved between
                // two reads are not listed twice.
                result = s.deals;
                for (const Deal& d : passing) {
                    auto it = std::find_if(result.begin(), result.end(), [&](const Deal& k) { return k.id == d.id; });
                    if (it != result.end())
                        *it = d;
                    else
                        result.append(d);
                }
            }
            const int n = int(reply.deals.size());
            // With a server total, page 2 with 100 deals out of 250 has a next page, as 200 is
            // below 250, and page 3 with 50 has none, as 250 is reached. Without a total, a full
            // page is taken to mean that more may follow.
            const bool hasNext = reply.totalRecords > 0
                                     ? (page - 1) * DealsBookRules::kPageSize + n < reply.totalRecords
                                     : n >= DealsBookRules::kPageSize;
            const int reference = reply.totalRecords > 0 ? reply.totalRecords : append ? s.totalRecords : 0;
            const int length = int(result.size());
            const int expected = append ? int(s.deals.size()) + n : n;
            const bool partial = n > 0 && n < DealsBookRules::kPageSize;
            // The server's total is used only while more pages are due and this one was not short;
            // a short page makes the rows held the count.
            const int bounded = hasNext && !partial && reference > length ? reference : length;
            s.status = LoadStatus::loaded;
            s.deals = result;
            s.pageNumber = page;
            s.hasNextPage = hasNext;
            s.isRefreshing = false;
            s.isLoadingMore = false;
            s.totalRecords = dealsListTotal(length, expected, bounded);
            return s;
        });
    }
    if (!append)
        m_resync.loadSettled();
}

QCoro::Task<> DealsListBloc::load(bool isClient) {
    if (isClosed())
        co_return;
    // Rows already listed stay while this loads; applyFilters, resetFilters and clearSession clear
    // them first.
    updateState([&](DealsListState s) {
        s.status = LoadStatus::loading;
        s.errorMessage.reset();
        s.isLoadingMore = false;
        s.isClient = isClient;
        return s;
    });
    auto reading = readFirstPage(true);
    co_await reading;
}

QCoro::Task<> DealsListBloc::refresh() {
    if (isClosed() || state().isRefreshing)
        co_return;
    updateState([](DealsListState s) {
        s.isRefreshing = true;
        s.errorMessage.reset();
        return s;
    });
    QPointer<DealsListBloc> self(this);
    auto reading = readFirstPage(true);
    co_await reading;
    // fetchPage leaves the state alone when its reply is stale, so the flag is cleared here too;
    // otherwise later refreshes would return at once.
    if (self && !isClosed() && state().isRefreshing)
        updateState([](DealsListState s) {
            s.isRefreshing = false;
            return s;
        });
}

QCoro::Task<> DealsListBloc::loadMore() {
    const DealsListState& s = state();
    if (isClosed() || s.isLoadingMore || s.status == LoadStatus::loading || !s.hasNextPage)
        co_return;
    const int next = s.pageNumber + 1;
    updateState([](DealsListState st) {
        st.isLoadingMore = true;
        return st;
    });
    auto page = fetchPage(true, next);
    co_await page;
}

QCoro::Task<> DealsListBloc::applyFilters(std::optional<QDate> start, std::optional<QDate> end,
                                          std::optional<QString> exchange) {
    if (isClosed())
        co_return;
    const QDate today = m_deps.today();
    // One given date serves for both ends and none means today: an end of 5 May alone gives 5 May
    // to 5 May.
    const QDate from = start && start->isValid() ? *start : end && end->isValid() ? *end : today;
    const QDate to = end && end->isValid() ? *end : from;
    updateState([&](DealsListState s) {
        s = dealsListEmptied(std::move(s));
        s.startDate = start || end ? from : today;
        s.endDate = start || end ? to : today;
        // No value keeps the exchange chosen before; "All" is what lifts it.
        s.selectedExchange = dealsListStored(exchange ? exchange : s.selectedExchange);
        return s;
    });
    auto reading = readFirstPage(true);
    co_await reading;
}

QCoro::Task<> DealsListBloc::resetFilters() {
    if (isClosed())
        co_return;
    const QDate today = m_deps.today();
    updateState([&](DealsListState s) {
        s = dealsListEmptied(std::move(s));
        s.startDate = today;
        s.endDate = today;
        s.selectedExchange.reset();
        return s;
    });
    auto page = fetchPage(false, 1);
    co_await page;
}

QCoro::Task<> DealsListBloc::clearSession(bool isClient) {
    if (isClosed())
        co_return;
    // The pending resync and the record of admitted messages belong to the former session; a kept
    // record could reject the new session's messages as repeats.
    m_resync.cancel();
    m_seen.clear();
    const QDate today = m_deps.today();
    updateState([&](DealsListState s) {
        s = dealsListEmptied(std::move(s));
        s.isRefreshing = false;
        s.pageNumber = 1;
        s.hasNextPage = false;
        s.startDate = today;
        s.endDate = today;
        s.selectedExchange.reset();
        s.isClient = isClient;
        return s;
    });
    auto reading = readFirstPage(true);
    co_await reading;
}

void DealsListBloc::handleDealMessage(const DealStreamMessage& message) {
    // Before the first load and after a failure messages are ignored; while a page loads they are
    // still applied.
    const LoadStatus status = state().status;
    if (isClosed() || status == LoadStatus::initial || status == LoadStatus::failure)
        return;
    const QString id = message.deal.id.trimmed();
    if (id.isEmpty() || !m_seen.admit(message))
        return;
    // Lets a resync read in flight know that this deal changed after its request went out.
    m_reads.note(id, message.kind == DealStreamEventKind::deleted);
    const QDate today = m_deps.today();
    const Deal deal = DealReader::fromStream(message.deal);
    updateState([&](DealsListState s) {
        QList<Deal> next = s.deals;
        int believed = s.totalRecords;
        if (message.kind == DealStreamEventKind::deleted) {
            next.removeIf([&](const Deal& d) { return d.id == id; });
            // The deal may be on a page not loaded, so the total falls even when no row goes, but
            // not below 0.
            believed = std::max(0, believed - 1);
        } else {
            if (!DealsBookRules::inRange(deal, s.startDate, s.endDate, today))
                return s;
            auto it = std::find_if(next.begin(), next.end(), [&](const Deal& d) { return d.id == id; });
            if (it != next.end()) {
                *it = deal;
            } else {
                placeNewLiveRow(next, deal);
                ++believed;
            }
        }
        const QList<Deal> shown = byExchange(next);
        s.totalRecords = DealsBookRules::liveTotal(int(shown.size()), int(next.size()), believed);
        s.deals = shown;
        return s;
    });
    // Each admitted message puts the resync off again, so a burst ends in one read.
    m_resync.restart();
}

QCoro::Task<> DealsListBloc::syncFromStream() {
    if (isClosed() || state().status != LoadStatus::loaded)
        co_return;
    QPointer<DealsListBloc> self(this);
    auto exchanges = ensureExchanges();
    co_await exchanges;
    if (!self || isClosed() || state().status != LoadStatus::loaded)
        co_return;
    const RequestTicket ticket = m_replacing.begin();
    // Opened before the request, so that ids handleDealMessage notes during the read are counted
    // against it.
    const quint64 mark = m_reads.open();
    auto reading = m_deps.deals->getDealsPage(params(1));
    const Result<DealsPage> got = co_await reading;
    if (!self)
        co_return;
    // Deals changed live while the page was read keep what the stream made of them.
    const QSet<QString> leftAlone = m_reads.close(mark, false);
    if (isClosed() || !ticket.isCurrent() || got.isFailure())
        co_return; // a failed resync changes nothing
    const DealsPage& reply = got.value();
    updateState([&](DealsListState s) {
        QList<Deal> fetched = byExchange(reply.deals);
        // The reply can be older than the live change; without this a deal just deleted would
        // return.
        fetched.removeIf([&](const Deal& d) { return leftAlone.contains(d.id.trimmed()); });
        if (s.pageNumber > 1) {
            // More pages are loaded than the one read again: the page's deals are updated where
            // they stand and new ones go on top, so the later pages and the paging stay.
            s.deals = dealsMergedOverLoadedPages(std::move(s.deals), fetched);
            // The server's count, but not less than the rows listed: 250 reported with 200 loaded
            // gives 250.
            s.totalRecords = std::max(reply.totalRecords, int(s.deals.size()));
            return s;
        }
        const QList<Deal> result = DealsBookRules::keepUnseenStreamDeals(fetched, s.deals);
        const int n = int(reply.deals.size());
        const bool hasNext = reply.totalRecords > 0 ? n < reply.totalRecords : n >= DealsBookRules::kPageSize;
        const bool partial = n > 0 && n < DealsBookRules::kPageSize;
        const int length = int(result.size());
        s.status = LoadStatus::loaded;
        s.deals = result;
        s.pageNumber = 1;
        s.hasNextPage = hasNext;
        // A list that differs in size from the reply counts itself: 100 received and 2 streamed
        // deals kept give 102. With equal sizes, a full page that has more behind it gives the
        // server's total, so 100 of 250 gives 250, and a short page gives its own size.
        s.totalRecords = length == 0                                       ? 0
                         : length != n                                     ? length
                         : (hasNext && !partial && reply.totalRecords > n) ? reply.totalRecords
                                                                           : n;
        return s;
    });
}

} // namespace brakenvale
