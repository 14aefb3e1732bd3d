#pragma once

#include "core/errors/result.h"
#include "core/state/request_generation.h"
#include "core/utils/let_go_off_thread.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brakenvale {

// What a paged list shows besides its rows.
struct PagedListStatus {
    bool loading = false;     // a page is being loaded
    bool loadingMore = false; // ... and it is a next page, not the first
    bool hasMore = false;     // a next page may exist
    int pagesLoaded = 0;
    std::optional<int> totalCount{};  // the server's count of all matching rows, when it sends one
    std::optional<Failure> failure{}; // the last load failed; the rows shown were kept
    bool operator==(const PagedListStatus&) const = default;
};

// One page as a source returns it. Without `hasNextPage`, a page shorter than the page size
// is the last one. Paging is decided on the server's page, never on what a local filter kept:
// a source that leaves records out names every record of the server's page in `serverKeys`
// (through `take`), so a filter that hides a whole page still pages on past it.
template <class Row>
struct ListPage {
    std::vector<Row> rows{};
    std::optional<bool> hasNextPage{};
    std::optional<int> totalCount{}; // all rows of the query, when the source knows it
    // The keys of every record of the server's page, in its order, when `rows` leave some out;
    // none: `rows` are the server's page.
    std::optional<QStringList> serverKeys{};

    // One record of the server's page, kept in `rows` when `shown`.
    void take(QString key, Row row, bool shown) {
        if (!serverKeys)
            serverKeys = QStringList();
        serverKeys->append(std::move(key));
        if (shown)
            rows.push_back(std::move(row));
    }
    // The number of records of the server's page.
    int serverCount() const { return serverKeys ? int(serverKeys->size()) : int(rows.size()); }
};

// A list read whole, as a source answers it: one page, the last, counting its rows.
template <class Row, class Rows>
ListPage<Row> wholeListPage(const Rows& rows) {
    ListPage<Row> page;
    page.rows.assign(rows.begin(), rows.end());
    page.hasNextPage = false;
    page.totalCount = int(rows.size());
    return page;
}
// Nothing to show (nothing was asked): the last page, counting none.
template <class Row>
ListPage<Row> emptyListPage() {
    return wholeListPage<Row>(std::vector<Row>{});
}

// What a source answers once the screen it served has gone: no page, the failure "closed".
template <class Row>
QCoro::Task<Result<ListPage<Row>>> closedListPage() {
    co_return Result<ListPage<Row>>(ServerFailure(QStringLiteral("closed")));
}

// The untyped engine of PagedListLoader: one query at a time (a new query key voids the
// replies of the old one), one load in flight for it, shared by everyone who asks while it
// runs; "load all" bounded by a page cap, by the last page and by a page that adds no row new
// to the load. "More" is decided on the server's page (its record count and its next-page
// flag), never on the rows a local filter kept. A failure keeps the rows and is reported in
// the status. Everything is cancelled when the owner closes or is destroyed.
//
// Offset paging skips rows when rows before the offset go away between two page reads (the
// server's later pages move back). "Load all" mends that for rows known by key: when the
// server's count fell or the owner reported a removal (`noteRemoval`) while the pages were read,
// it reads them again from the last but one down to the first (rows only move back, so this
// meets every row left), adding what is new and leaving the paging where it is.
class PagedListCore : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPageCap = 50;

    struct ErasedPage {
        std::shared_ptr<void> page{}; // the typed side's page
        int count = 0;              // records of the server's page
        std::optional<bool> hasNextPage{};
        std::optional<int> totalCount{};
    };
    // Loads page `page` (from 1) of the current query.
    using Fetch = std::function<QCoro::Task<Result<ErasedPage>>(int page)>;
    // Shows a loaded page: in place of the rows (`replace`, a first page) or after them.
    // Returns the number of the page's records new to this load.
    using Apply = std::function<int(const ErasedPage& page, bool replace)>;

    PagedListCore(int pageSize, int pageCap, Apply apply, QObject* owner);
    ~PagedListCore() override;

    // The first page of query `key` (again, for the same key: a refresh). Joins a first page
    // of the same key already in flight unless `fresh`: a read asked for after a change (a
    // write, an action) must not take a reply to a request sent before it, so a fresh load
    // supersedes the one in flight. True when a page was shown.
    QCoro::Task<bool> loadFirst(QString key, Fetch fetch, bool fresh = false);
    // The next page of the current query; joins the load in flight. True when nothing failed.
    QCoro::Task<bool> loadMore();
    // Pages until the last one or the page cap. True when nothing failed.
    QCoro::Task<bool> loadAll();
    // Drops the load in flight (its reply is ignored) and ends every wait for it.
    void cancel();
    // A row of the list went away on the server (a live removal): the server's later pages
    // may have moved back, so "load all" reads the pages again once it has read the last.
    void noteRemoval() { ++m_shifts; }
    // Rows of the list came or went live (`delta` of them): the server's count, when it sent
    // one, follows them until the next page brings its own.
    void shiftTotal(int delta);
    // Whether the typed side knows its rows by key, so that a page read again adds nothing twice;
    // only such a list reads a page again.
    void setRowsKeyed(bool keyed) { m_keyed = keyed; }

    const PagedListStatus& status() const { return m_status; }
    const QString& queryKey() const { return m_key; }
    int pageSize() const { return m_pageSize; }
    int pageCap() const { return m_pageCap; }
    // Number of loads started (joined asks do not start one).
    int loadsStarted() const { return m_loadsStarted; }

Q_SIGNALS:
    void statusChanged();

public:
    // The end of one load, which those who joined it wait for.
    struct Settle;

private:
    struct InFlight {
        int page = 0;
        std::shared_ptr<Settle> settle{};
    };
    // Reads `page`: the next page, or (`again`) a page read before, whose rows are added to the
    // list while the paging stays where it is.
    QCoro::Task<bool> runPage(int page, bool again = false);
    QCoro::Task<bool> joinInFlight();
    // Ends the load in flight as not shown (its reply will be dropped) and wakes its joiners.
    void dropInFlight();
    void setStatus(PagedListStatus next);

    int m_pageSize;
    int m_pageCap;
    Apply m_apply;
    Fetch m_fetch;
    QString m_key;
    bool m_hasQuery = false;
    RequestGeneration m_queries; // one request per query key; voided by cancel and close
    RequestTicket m_ticket;
    std::optional<InFlight> m_inFlight;
    int m_loadsStarted = 0;
    PagedListStatus m_status;
    bool m_keyed = false;
    // Removals seen so far, and their number when the first page was asked for.
    int m_shifts = 0;
    int m_shiftsAtFirst = 0;
    std::optional<int> m_lastTotal; // the server's count on the last page read of this load
    bool m_swept = false;           // the pages were read again in this load
    std::optional<int> m_sweepNext; // the next page to read again, going down
};

// Latest-wins paging of one list of `Row` for a `Query`: first page, load more, load all,
// over a source that reads one page of a query. The typed side only converts pages; the
// waits live in PagedListCore.
template <class Row, class Query>
class PagedListLoader {
public:
    using Source = std::function<QCoro::Task<Result<ListPage<Row>>>(Query query, int page)>;
    struct Options {
        int pageSize = 50;
        int pageCap = PagedListCore::kDefaultPageCap;
        // The key under which loads are shared and superseded.
        std::function<QString(const Query&)> queryKey;
        // Told of every page shown (a live table appends it; a first page replaces).
        std::function<void(const std::vector<Row>& page, bool replace)> onPage;
        // The key of a row: a next page whose records are all known to the load adds nothing
        // new and ends the paging. None: every record counts as new (the cap still bounds).
        std::function<QString(const Row&)> rowKey;
        // False: the loader keeps no copy of the rows (`rows()` stays empty); whoever listens
        // to `onPage` holds them, as a live table does.
        bool keepRows = true;
        // Whether the loader lays its key sets out for `expectedRows` as the first page comes: for
        // a list that reads every page, not one read a page at a time as it is scrolled, which
        // may never come past its first.
        bool roomForEveryRow = false;
    };

    PagedListLoader(Source source, Options options, QObject* owner)
        : m_source(std::move(source)), m_onPage(std::move(options.onPage)), m_queryKey(std::move(options.queryKey)),
          m_rowKey(std::move(options.rowKey)), m_keepRows(options.keepRows), m_roomForEveryRow(options.roomForEveryRow),
          m_core(new PagedListCore(
              options.pageSize, options.pageCap,
              [this](const PagedListCore::ErasedPage& page, bool replace) { return apply(page, replace); }, owner)) {
        m_core->setRowsKeyed(bool(m_rowKey));
    }
    // The keys and rows of a long list are freed on a worker (a broker's lists run to 100,000).
    ~PagedListLoader() {
        delete m_core.data();
        letGoOffThreadIfLong(m_seen, std::size_t(m_seen.size()));
        letGoOffThreadIfLong(m_kept, std::size_t(m_kept.size()));
        letGoOffThreadIfLong(m_rows, m_rows.size());
    }
    PagedListLoader(const PagedListLoader&) = delete;
    PagedListLoader& operator=(const PagedListLoader&) = delete;

    QCoro::Task<bool> loadFirst(Query query) { return first(std::move(query), false); }
    // The first page again, never sharing a load sent before this call.
    QCoro::Task<bool> reload(Query query) { return first(std::move(query), true); }
    QCoro::Task<bool> loadMore() { return m_core->loadMore(); }
    QCoro::Task<bool> loadAll() { return m_core->loadAll(); }
    void cancel() { m_core->cancel(); }

    const std::vector<Row>& rows() const { return m_rows; }
    // How many rows the current query is expected to hold, by the server's count on its first
    // page, to at most `kExpectedRowsAtMost` (0 without a count): what a holder of the rows of a
    // list read whole makes room for as the first page comes (`onPage`), so that no later page
    // lays a key index of tens of thousands of rows out again within one turn of the UI thread.
    int expectedRows() const { return m_expectedRows; }
    // Past it (or for a count that is wrong) the rows grow as the pages come.
    static constexpr int kExpectedRowsAtMost = 1 << 17;
    const PagedListStatus& status() const { return m_core->status(); }
    PagedListCore& core() { return *m_core; }

private:
    QCoro::Task<bool> first(Query query, bool fresh) {
        const QString key = m_queryKey(query);
        Source source = m_source;
        return m_core->loadFirst(
            key, [source, query](int page) { return fetchErased(source, query, page); }, fresh);
    }
    // The one coroutine of the typed side: a page of rows into the untyped form.
    static QCoro::Task<Result<PagedListCore::ErasedPage>> fetchErased(Source source, Query query, int page) {
        auto task = source(std::move(query), page);
        auto result = co_await std::move(task);
        co_return toErased(std::move(result));
    }
    static Result<PagedListCore::ErasedPage> toErased(Result<ListPage<Row>> result) {
        if (result.isFailure())
            return result.failure();
        auto page = std::make_shared<ListPage<Row>>(std::move(result.value()));
        PagedListCore::ErasedPage out;
        out.count = page->serverCount();
        out.hasNextPage = page->hasNextPage;
        out.totalCount = page->totalCount;
        out.page = std::move(page);
        return out;
    }
    int apply(const PagedListCore::ErasedPage& erased, bool replace) {
        const ListPage<Row>& page = *std::static_pointer_cast<ListPage<Row>>(erased.page);
        const std::vector<Row>& rows = page.rows;
        if (replace) {
            letGoOffThreadIfLong(m_seen, std::size_t(m_seen.size()));
            m_expectedRows = std::clamp(erased.totalCount.value_or(0), 0, kExpectedRowsAtMost);
        }
        int fresh = erased.count;
        if (page.serverKeys || m_rowKey) {
            fresh = 0;
            if (replace && m_roomForEveryRow)
                m_seen.reserve(m_expectedRows);
            auto see = [&](const QString& key) {
                if (!m_seen.contains(key)) {
                    m_seen.insert(key);
                    ++fresh;
                }
            };
            if (page.serverKeys) {
                for (const QString& key : *page.serverKeys)
                    see(key);
            } else {
                for (const Row& row : rows)
                    see(m_rowKey(row));
            }
        }
        if (m_keepRows && replace) {
            letGoOffThreadIfLong(m_rows, m_rows.size());
            letGoOffThreadIfLong(m_kept, std::size_t(m_kept.size()));
            if (m_roomForEveryRow) {
                if (m_rowKey)
                    m_kept.reserve(m_expectedRows);
                m_rows.reserve(std::size_t(m_expectedRows));
            }
        }
        if (m_keepRows) {
            // A page read again brings rows already held: each key is kept once.
            for (const Row& row : rows) {
                if (!m_rowKey || !m_kept.contains(m_rowKey(row))) {
                    if (m_rowKey)
                        m_kept.insert(m_rowKey(row));
                    m_rows.push_back(row);
                }
            }
        }
        if (m_onPage)
            m_onPage(rows, replace);
        return fresh;
    }

    Source m_source;
    std::function<void(const std::vector<Row>&, bool)> m_onPage;
    std::function<QString(const Query&)> m_queryKey;
    std::function<QString(const Row&)> m_rowKey;
    bool m_keepRows = true;
    bool m_roomForEveryRow = false;
    int m_expectedRows = 0;
    QSet<QString> m_seen; // the keys of this load's records
    QSet<QString> m_kept; // the keys of `m_rows`, when rows have keys
    std::vector<Row> m_rows;
    QPointer<PagedListCore> m_core;
};

// How reading every page of a query ended, for a loader that lives in the reading call: whether
// the owner the read depends on went during a wait, whether the first page was shown without a
// failure, and whether every page after it was read without one.
struct EveryPageRead {
    bool ownerGone = false;
    bool firstShown = false;
    bool allRead = false;
};

// Reads the first page of `query`, then pages on to the last or the loader's cap. The loader is
// the call's own, never a child of `owner` (Qt would delete it under the wait); an `owner` given
// (not null) that goes during a wait ends the read there.
template <class Row, class Query>
QCoro::Task<EveryPageRead> readEveryPage(std::shared_ptr<PagedListLoader<Row, Query>> loader, Query query,
                                         QObject* owner) {
    const QPointer<QObject> guard(owner);
    const bool guarded = owner != nullptr;
    auto first = loader->loadFirst(std::move(query));
    const bool firstOk = co_await first;
    if (guarded && !guard)
        co_return EveryPageRead{.ownerGone = true};
    if (!firstOk || loader->status().failure)
        co_return EveryPageRead{};
    auto rest = loader->loadAll();
    const bool allOk = co_await rest;
    if (guarded && !guard)
        co_return EveryPageRead{.ownerGone = true};
    co_return EveryPageRead{.firstShown = true, .allRead = allOk};
}

} // namespace brakenvale
