/*
 * Keeps the deals table in step with pages read from the repository, filter choices and live
 * stream messages. Page reads go through fetchPage, which replaces, extends or silently refreshes
 * the list; its ticket from m_replacing lets a reply to an older query be dropped. Live messages
 * wait in m_live until flushLive merges them as a batch, and m_resync later has page 1 read again.
 * load must run first, because the other entry points leave the state alone until the status is
 * loaded.
 */
#include "features/deals/presentation/deals_bloc.h"

#include "features/deals/presentation/desktop/deals_book_columns.h"

#include <QHash>
#include <QPointer>

#include <utility>

namespace brakenvale {
namespace {

// Normalises a choice before it is stored: blank text and any casing of "all" become "All", other
// text is trimmed, and no value stays no value. " btc " gives "btc", " ALL " gives "All".
std::optional<QString> dealsStoredSelection(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(u"all", Qt::CaseInsensitive) == 0)
        return QStringLiteral("All");
    return trimmed;
}

// Turns a stored choice into request text, where empty means no filter. "All" has to become empty
// here, or the request would ask for a symbol or client of that name.
QString dealsChosenText(const std::optional<QString>& value) {
    if (!value || value->trimmed().isEmpty() || value->trimmed().compare(u"all", Qt::CaseInsensitive) == 0)
        return {};
    return *value;
}

DealsFilters dealsTodayFilters(QDate today) {
    DealsFilters f;
    f.startDate = today;
    f.endDate = today;
    return f;
}

DealsState dealsWithNotice(DealsState s, QString message, bool isError) {
    s.notice = std::move(message);
    s.noticeIsError = isError;
    ++s.noticeNumber;
    return s;
}

// A state about to show page 1 afresh: loading, nothing listed.
DealsState dealsEmptiedForPageOne(DealsState s) {
    s.isLoading = true;
    // An append still in flight turns stale once page 1 is requested and then returns without
    // touching the state, so its flag has to be cleared here.
    s.isLoadingMore = false;
    s.deals.clear();
    s.filteredDeals.clear();
    s.totalRecords = 0;
    s.pageNumber = 1;
    s.hasNextPage = false;
    ++s.revision;
    return s;
}

// A missing end of the range is filled from the other one: a start of 3 May alone gives 3 May to 3
// May. With neither, both are today.
DealsFilters dealsResolvedRange(DealsFilters f, QDate today) {
    if (!f.startDate.isValid() && !f.endDate.isValid())
        f.startDate = f.endDate = today;
    else if (!f.startDate.isValid())
        f.startDate = f.endDate;
    else if (!f.endDate.isValid())
        f.endDate = f.startDate;
    return f;
}

} // namespace

DealsBloc::DealsBloc(Deps deps, QObject* parent)
    : Cubit<DealsState>(DealsState{}, parent), m_deps(std::move(deps)), m_replacing(this),
      m_resync([this] { runResync(); }, std::move(m_deps.resyncTimer)) {
    // Live deals are applied once per frame.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &DealsBloc::flushLive);
    // A resync takes a new ticket in fetchPage and would turn a running load or append stale, so
    // it has to wait while either flag is set.
    m_resync.setBusyProbe(
        [this] { return state().status == LoadStatus::loaded && (state().isLoading || state().isLoadingMore); });
}

DealsBloc::~DealsBloc() {
    m_resync.cancel();
}

bool DealsBloc::profileScoped() const {
    return m_deps.profileScoped && m_deps.profileScoped();
}

void DealsBloc::runResync() {
    if (isClosed())
        return;
    auto syncing = syncFromStream();
    (void)syncing;
}

QCoro::Task<> DealsBloc::load(bool isClient) {
    if (isClosed())
        co_return;
    const QDate today = m_deps.today();
    // A reload keeps the sort, the selection and the exchange list of the loaded state; a first
    // load starts from defaults. The status becomes loaded before anything is read, because
    // fetchPage returns at once otherwise.
    updateState([&](DealsState s) {
        const bool wasLoaded = s.status == LoadStatus::loaded;
        DealsState next = dealsEmptiedForPageOne(wasLoaded ? s : DealsState{});
        next.status = LoadStatus::loaded;
        next.isClient = isClient;
        next.filters = dealsTodayFilters(today);
        next.symbolOptions.clear();
        return next;
    });
    QPointer<DealsBloc> self(this);
    auto page = fetchPage(PageMode::replace, 1);
    co_await page;
    if (!self || isClosed())
        co_return;
    auto options = fetchOptions();
    co_await options;
}

QCoro::Task<> DealsBloc::fetchOptions() {
    QPointer<DealsBloc> self(this);
    QStringList exchanges;
    auto reading = m_deps.deals->getExchanges();
    const Result<QStringList> got = co_await reading;
    if (!self || isClosed())
        co_return;
    if (got.isOk())
        exchanges = got.value();
    updateState([&](DealsState s) {
        s.clients = DealsRepository::clients();
        s.exchanges = exchanges;
        s.orderTypes = DealsRepository::orderTypes();
        s.statuses = DealsRepository::statuses();
        return s;
    });
}

QCoro::Task<> DealsBloc::fetchPage(PageMode mode, int page) {
    if (isClosed() || state().status != LoadStatus::loaded)
        co_return;
    // Replace and silent reads take a new ticket, which makes the earlier ones stale. An append
    // shares the latest, so it is dropped when a page 1 read starts while it runs.
    const RequestTicket ticket = mode == PageMode::append ? m_replacing.latest() : m_replacing.begin();
    const DealsFilters filters = dealsResolvedRange(state().filters, m_deps.today());
    GetDealsPageParams params;
    params.pageNumber = page;
    params.pageSize = DealsBookRules::kPageSize;
    params.dateFrom = filters.startDate.toString(QStringLiteral("yyyy-MM-dd"));
    params.dateTo = filters.endDate.toString(QStringLiteral("yyyy-MM-dd"));
    params.username = dealsChosenText(filters.client);
    params.symbol = dealsChosenText(filters.symbol);
    params.exchange = dealsChosenText(filters.exchange);
    params.orderType = DealsBookRules::apiOrderType(filters.orderType);
    params.isClient = state().isClient;
    QPointer<DealsBloc> self(this);
    // Opened before the request goes out, so that ids flushLive notes while the page is in flight
    // are counted against this read.
    const quint64 mark = m_reads.open();
    auto reading = m_deps.deals->getDealsPage(params);
    const Result<DealsPage> got = co_await reading;
    if (!self)
        co_return;
    // A replacing list starts afresh, so only deletions can be undone by it.
    const QSet<QString> leftAlone = m_reads.close(mark, mode == PageMode::replace);
    // Tested after the close above, so a dropped reply does not leave its read open.
    if (isClosed() || !ticket.isCurrent() || state().status != LoadStatus::loaded)
        co_return;
    if (got.isFailure()) {
        const QString message = got.failure().message();
        updateState([&](DealsState s) {
            // pageNumber has not moved, so after a failed append the next loadMore asks for the
            // same page again.
            s.isLoadingMore = false;
            if (mode == PageMode::append)
                return s;
            s.isLoading = false;
            s.loadError = message;
            return dealsWithNotice(std::move(s), message, true);
        });
    } else {
        const DealsPage& reply = got.value();
        const bool scoped = profileScoped();
        updateState([&](DealsState s) {
            QList<Deal> passing = DealsBookRules::filtered(reply.deals, s.filters, scoped);
            // The page may have been put together before a live change arrived; without this a
            // deal deleted meanwhile would come back.
            passing.removeIf([&](const Deal& d) { return leftAlone.contains(d.id.trimmed()); });
            QList<Deal> result;
            if (mode == PageMode::append) {
                result = s.filteredDeals;
                // Rows can shift between two reads, so a page may repeat a deal already listed,
                // which then replaces the old row. A list of A and B with a page of B and C gives
                // A, the new B, C. Deals without an id are appended unmatched.
                QHash<QString, qsizetype> at;
                for (qsizetype i = 0; i < result.size(); ++i)
                    at.insert(result[i].id, i);
                for (const Deal& d : passing) {
                    const auto known = at.constFind(d.id);
                    if (!d.id.isEmpty() && known != at.constEnd()) {
                        result[*known] = d;
                    } else {
                        at.insert(d.id, result.size());
                        result.append(d);
                    }
                }
            } else if (mode == PageMode::silent) {
                result = DealsBookRules::keepUnseenStreamDeals(passing, s.filteredDeals);
                ++s.resyncs;
            } else {
                result = passing;
            }
            const DealsTotals totals =
                DealsBookRules::pageTotals(int(result.size()), int(reply.deals.size()), reply.pageNumber,
                                           reply.pageSize, reply.totalRecords, page);
            s.deals = result;
            s.filteredDeals = result;
            ++s.revision;
            s.totalRecords = totals.totalRecords;
            s.hasNextPage = totals.hasNextPage;
            s.pageNumber = page;
            // The resolved dates are written back, so the filters show the range that was asked
            // for even when one end was missing.
            s.filters.startDate = filters.startDate;
            s.filters.endDate = filters.endDate;
            s.isLoadingMore = false;
            if (mode != PageMode::silent)
                s.isLoading = false;
            if (mode != PageMode::append)
                s.loadError.clear();
            return s;
        });
    }
    if (mode != PageMode::append)
        m_resync.loadSettled();
}

QCoro::Task<> DealsBloc::applyFilters(DealsFilters filters) {
    if (isClosed() || state().status != LoadStatus::loaded)
        co_return;
    filters = dealsResolvedRange(std::move(filters), m_deps.today());
    updateState([&](DealsState s) {
        s = dealsEmptiedForPageOne(std::move(s));
        s.filters.startDate = filters.startDate;
        s.filters.endDate = filters.endDate;
        s.filters.client = filters.client;
        s.filters.exchange = dealsStoredSelection(filters.exchange);
        s.filters.symbol = dealsStoredSelection(filters.symbol);
        s.filters.orderType = dealsStoredSelection(filters.orderType);
        return s;
    });
    auto page = fetchPage(PageMode::replace, 1);
    co_await page;
}

QCoro::Task<> DealsBloc::updateFilters(DealsFilters filters) {
    if (isClosed() || state().status != LoadStatus::loaded)
        co_return;
    const std::optional<QString> exchange = dealsStoredSelection(filters.exchange);
    // Compared in stored form, so " all " against a stored "All" is no change. A change voids the
    // symbol and its options, because they belong to the former exchange.
    const bool changed = exchange != state().filters.exchange;
    updateState([&](DealsState s) {
        s.filters.startDate = filters.startDate;
        s.filters.endDate = filters.endDate;
        s.filters.client = filters.client;
        s.filters.exchange = exchange;
        s.filters.orderType = dealsStoredSelection(filters.orderType);
        if (changed) {
            s.filters.symbol.reset();
            s.symbolOptions.clear();
        } else {
            s.filters.symbol = dealsStoredSelection(filters.symbol);
        }
        return s;
    });
    // With "All" there is no single exchange to read symbols for, so the options stay empty.
    const QString chosen = dealsChosenText(exchange);
    if (!changed || chosen.isEmpty())
        co_return;
    QPointer<DealsBloc> self(this);
    auto reading = m_deps.deals->getSymbols(chosen);
    const Result<QList<SymbolFilterOption>> got = co_await reading;
    if (!self || isClosed() || state().filters.exchange != exchange)
        co_return; // another exchange was chosen meanwhile: its own read applies
    updateState([&](DealsState s) {
        s.symbolOptions = got.isOk() ? got.value() : QList<SymbolFilterOption>();
        return s;
    });
}

QCoro::Task<> DealsBloc::resetFilters() {
    if (isClosed() || state().status != LoadStatus::loaded)
        co_return;
    const QDate today = m_deps.today();
    updateState([&](DealsState s) {
        s = dealsEmptiedForPageOne(std::move(s));
        s.filters = dealsTodayFilters(today);
        s.symbolOptions.clear();
        return s;
    });
    auto page = fetchPage(PageMode::replace, 1);
    co_await page;
}

QCoro::Task<> DealsBloc::loadMore() {
    const DealsState& s = state();
    if (isClosed() || s.status != LoadStatus::loaded || s.isLoading || s.isLoadingMore || !s.hasNextPage)
        co_return;
    const int next = s.pageNumber + 1;
    updateState([](DealsState st) {
        st.isLoadingMore = true;
        return st;
    });
    auto page = fetchPage(PageMode::append, next);
    co_await page;
}

void DealsBloc::selectDeal(const QString& dealId) {
    if (state().status != LoadStatus::loaded)
        return;
    updateState([&](DealsState s) {
        s.selectedDealId = dealId;
        return s;
    });
}

void DealsBloc::sortByColumn(const QString& column, bool ascending) {
    if (state().status != LoadStatus::loaded)
        return;
    updateState([&](DealsState s) {
        // The book's own sort keys: the symbol by its code, numbers and the order time by value,
        // the other columns by the text they show.
        s.filteredDeals =
            dealsBookColumns({.client = s.isClient, .showLocation = true}).sortedBy(s.filteredDeals, column, ascending);
        s.sortColumn = column;
        s.sortAscending = ascending;
        return s;
    });
}

QCoro::Task<> DealsBloc::exportDeals(TableExportService::Format format) {
    if (isClosed() || state().status != LoadStatus::loaded || !m_deps.exporter)
        co_return;
    QPointer<DealsBloc> self(this);
    // The exporter gets its own copy of the shown list, so live deals that arrive while the save
    // runs do not reach the file.
    auto exporting = m_deps.exporter(state().filteredDeals, format);
    const Result<bool> got = co_await exporting;
    if (!self || isClosed())
        co_return;
    // A failed export keeps the list and says what failed; a cancelled save says nothing.
    if (got.isFailure()) {
        updateState([&](DealsState s) { return dealsWithNotice(std::move(s), got.failure().message(), true); });
        co_return;
    }
    if (!got.value())
        co_return;
    const QString message = format == TableExportService::Format::xlsx
                                ? QStringLiteral("Spreadsheet exported successfully")
                                : QStringLiteral("PDF exported successfully");
    updateState([&](DealsState s) { return dealsWithNotice(std::move(s), message, false); });
}

void DealsBloc::handleDealMessage(const DealStreamMessage& message) {
    if (isClosed() || state().status != LoadStatus::loaded)
        return;
    // A deal without an id could not be matched to a row later, so it is dropped before m_seen is
    // asked.
    if (message.deal.id.trimmed().isEmpty())
        return;
    if (!m_seen.admit(message))
        return; // the same message again: applied once
    m_live.append(message);
    // A running timer is not restarted, so a batch waits about 16 ms from its first message even
    // in a steady stream. The resync timer does restart with each message and so waits for a
    // pause.
    if (!m_frame.isActive())
        m_frame.start();
    m_resync.restart();
}

void DealsBloc::flushLive() {
    m_frame.stop();
    if (m_live.isEmpty() || isClosed() || state().status != LoadStatus::loaded) {
        m_live.clear();
        return;
    }
    // The queue is emptied before the state changes, so a message that arrives during the update
    // goes into the next batch.
    const QList<DealStreamMessage> batch = std::exchange(m_live, {});
    const bool scoped = profileScoped();
    const QDate today = m_deps.today();
    updateState([&](DealsState s) {
        QList<Deal> next = s.deals;
        QHash<QString, qsizetype> at;
        at.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            at.insert(next[i].id, i);
        const DealsFilters range = dealsResolvedRange(s.filters, today);
        int believed = s.totalRecords;
        bool changed = false;
        QList<Deal> inserted; // newest first, ahead of the list
        for (const DealStreamMessage& message : batch) {
            const QString id = message.deal.id.trimmed();
            // Noted even when the deal turns out to lie outside the range, so a page in flight
            // learns of each id the stream touched.
            m_reads.note(id, message.kind == DealStreamEventKind::deleted);
            if (message.kind == DealStreamEventKind::deleted) {
                // The deal may sit on a page not loaded yet, so the total falls even when no row
                // is found; it stops at 0.
                believed = std::max(0, believed - 1);
                changed = true;
                inserted.removeIf([&](const Deal& d) { return d.id == id; });
                if (at.contains(id)) {
                    next.removeIf([&](const Deal& d) { return d.id == id; });
                    // Removal shifts the rows behind it, so the positions are built anew: when A
                    // leaves A, B, C, B moves from 1 to 0.
                    at.clear();
                    for (qsizetype i = 0; i < next.size(); ++i)
                        at.insert(next[i].id, i);
                }
                continue;
            }
            const Deal deal = DealReader::fromStream(message.deal);
            if (!DealsBookRules::inRange(deal, range.startDate, range.endDate, today))
                continue;
            changed = true;
            const auto known = at.constFind(id);
            if (known != at.constEnd()) {
                next[*known] = deal;
                continue;
            }
            auto fresh = std::find_if(inserted.begin(), inserted.end(), [&](const Deal& d) { return d.id == id; });
            if (fresh != inserted.end()) {
                *fresh = deal;
            } else {
                // New deals are kept apart until the batch ends, because putting them into next
                // now would shift the positions held in at. Messages X then Y over A, B end as Y,
                // X, A, B.
                inserted.prepend(deal);
                ++believed;
            }
        }
        if (!changed)
            return s;
        if (!inserted.isEmpty()) {
            inserted.append(next);
            next = std::move(inserted);
        }
        // deals also keeps streamed deals that the local filters reject, so a later message for
        // one still finds it by id; filteredDeals holds the passing ones.
        const QList<Deal> shown = DealsBookRules::filtered(next, s.filters, scoped);
        s.totalRecords = DealsBookRules::liveTotal(int(shown.size()), int(next.size()), believed);
        ++s.revision;
        s.deals = std::move(next);
        s.filteredDeals = shown;
        return s;
    });
}

// The flush comes before the read is opened, so earlier messages are not taken for changes made
// during it.
QCoro::Task<> DealsBloc::syncFromStream() {
    if (isClosed() || state().status != LoadStatus::loaded)
        co_return;
    flushLive(); // what arrived before the reload is merged under it
    auto page = fetchPage(PageMode::silent, 1);
    co_await page;
}

} // namespace brakenvale
