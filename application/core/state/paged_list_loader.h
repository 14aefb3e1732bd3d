#pragma once

#include "core/errors/result.h"
#include "core/state/request_generation.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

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
    std::optional<int> totalCount;  // the server's count of all matching rows, when it sends one
    std::optional<Failure> failure; // the last load failed; the rows shown were kept
    bool operator==(const PagedListStatus&) const = default;
};

// One page as a source returns it. Without `hasNextPage`, a page shorter than the page size
// is the last one.
template <class Row>
struct ListPage {
    std::vector<Row> rows;
    std::optional<bool> hasNextPage;
    std::optional<int> totalCount{}; // all rows of the query, when the source knows it
};

// The untyped engine of PagedListLoader: one query at a time (a new query key voids the
// replies of the old one), one load in flight for it, shared by everyone who asks while it
// runs; "load all" bounded by a page cap and by the last page. A failure keeps the rows and
// is reported in the status. Everything is cancelled when the owner closes or is destroyed.
class PagedListCore : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPageCap = 50;

    struct ErasedPage {
        std::shared_ptr<void> rows; // the typed side's rows
        int count = 0;
        std::optional<bool> hasNextPage;
        std::optional<int> totalCount;
    };
    // Loads page `page` (from 1) of the current query.
    using Fetch = std::function<QCoro::Task<Result<ErasedPage>>(int page)>;
    // Shows a loaded page: in place of the rows (`replace`, a first page) or after them.
    using Apply = std::function<void(const ErasedPage& page, bool replace)>;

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
        std::shared_ptr<Settle> settle;
    };
    QCoro::Task<bool> runPage(int page);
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
        // False: the loader keeps no copy of the rows (`rows()` stays empty); whoever listens
        // to `onPage` holds them, as a live table does.
        bool keepRows = true;
    };

    PagedListLoader(Source source, Options options, QObject* owner)
        : m_source(std::move(source)), m_onPage(std::move(options.onPage)), m_queryKey(std::move(options.queryKey)),
          m_keepRows(options.keepRows),
          m_core(new PagedListCore(options.pageSize, options.pageCap,
                                   [this](const PagedListCore::ErasedPage& page, bool replace) { apply(page, replace); },
                                   owner)) {}
    ~PagedListLoader() { delete m_core.data(); }
    PagedListLoader(const PagedListLoader&) = delete;
    PagedListLoader& operator=(const PagedListLoader&) = delete;

    QCoro::Task<bool> loadFirst(Query query) { return first(std::move(query), false); }
    // The first page again, never sharing a load sent before this call.
    QCoro::Task<bool> reload(Query query) { return first(std::move(query), true); }
    QCoro::Task<bool> loadMore() { return m_core->loadMore(); }
    QCoro::Task<bool> loadAll() { return m_core->loadAll(); }
    void cancel() { m_core->cancel(); }

    const std::vector<Row>& rows() const { return m_rows; }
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
        auto rows = std::make_shared<std::vector<Row>>(std::move(result.value().rows));
        PagedListCore::ErasedPage out;
        out.count = int(rows->size());
        out.hasNextPage = result.value().hasNextPage;
        out.totalCount = result.value().totalCount;
        out.rows = std::move(rows);
        return out;
    }
    void apply(const PagedListCore::ErasedPage& page, bool replace) {
        const auto& rows = *std::static_pointer_cast<std::vector<Row>>(page.rows);
        if (m_keepRows && replace)
            m_rows = rows;
        else if (m_keepRows)
            m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        if (m_onPage)
            m_onPage(rows, replace);
    }

    Source m_source;
    std::function<void(const std::vector<Row>&, bool)> m_onPage;
    std::function<QString(const Query&)> m_queryKey;
    bool m_keepRows = true;
    std::vector<Row> m_rows;
    QPointer<PagedListCore> m_core;
};

} // namespace brakenvale
