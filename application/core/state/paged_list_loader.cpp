#include "core/state/paged_list_loader.h"

#include "core/state/state_holder.h"

#include <QPointer>

#include <algorithm>
#include <coroutine>

namespace brakenvale {

struct PagedListCore::Settle {
    bool settled = false;
    bool ok = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(bool result) {
        if (settled)
            return;
        settled = true;
        ok = result;
        auto woken = std::move(waiters);
        waiters.clear();
        for (auto handle : woken)
            handle.resume();
    }
};

namespace {

// Waits for the end of a load; resumes at once (not through the event loop), so nothing can
// settle unseen and a destroyed loader still wakes everyone who waits.
struct PagedSettleAwaiter {
    std::shared_ptr<PagedListCore::Settle> settle;
    bool await_ready() const noexcept { return settle->settled; }
    void await_suspend(std::coroutine_handle<> handle) { settle->waiters.push_back(handle); }
    bool await_resume() const noexcept { return settle->ok; }
};

} // namespace

PagedListCore::PagedListCore(int pageSize, int pageCap, Apply apply, QObject* owner)
    : QObject(owner), m_pageSize(std::max(1, pageSize)), m_pageCap(std::max(1, pageCap)), m_apply(std::move(apply)),
      m_queries(owner) {
    if (auto* holder = qobject_cast<StateHolder*>(owner))
        connect(holder, &StateHolder::closed, this, &PagedListCore::cancel);
}

PagedListCore::~PagedListCore() {
    m_queries.voidAll();
    m_ticket = {};
    if (m_inFlight) {
        auto settle = m_inFlight->settle;
        m_inFlight.reset();
        settle->finish(false); // the joiners see a voided ticket and touch nothing
    }
}

void PagedListCore::setStatus(PagedListStatus next) {
    if (next == m_status)
        return;
    m_status = std::move(next);
    Q_EMIT statusChanged();
}

void PagedListCore::shiftTotal(int delta) {
    if (!m_status.totalCount || delta == 0)
        return;
    PagedListStatus s = m_status;
    s.totalCount = std::max(0, *s.totalCount + delta);
    setStatus(s);
}

void PagedListCore::dropInFlight() {
    if (!m_inFlight)
        return;
    auto settle = m_inFlight->settle;
    m_inFlight.reset();
    PagedListStatus s = m_status;
    s.loading = false;
    s.loadingMore = false;
    setStatus(s);
    settle->finish(false);
}

void PagedListCore::cancel() {
    m_queries.voidAll();
    m_ticket = {};
    dropInFlight();
}

QCoro::Task<bool> PagedListCore::loadFirst(QString key, Fetch fetch, bool fresh) {
    if (!fresh && m_hasQuery && key == m_key && m_inFlight && m_inFlight->page == 1) {
        auto joined = joinInFlight();
        const bool ok = co_await joined;
        co_return ok;
    }
    // A new query (or a refresh) voids whatever the old one still waits for.
    m_ticket = m_queries.begin();
    dropInFlight();
    if (key != m_key || !m_hasQuery) {
        PagedListStatus s = m_status;
        s.hasMore = false;
        s.totalCount.reset();
        s.failure.reset();
        setStatus(s);
    }
    m_key = std::move(key);
    m_hasQuery = true;
    m_fetch = std::move(fetch);
    auto first = runPage(1);
    const bool ok = co_await first;
    co_return ok;
}

QCoro::Task<bool> PagedListCore::loadMore() {
    if (!m_hasQuery)
        co_return false;
    if (m_inFlight) {
        auto joined = joinInFlight();
        const bool ok = co_await joined;
        co_return ok;
    }
    if (!m_status.hasMore)
        co_return true;
    auto next = runPage(m_status.pagesLoaded + 1);
    const bool ok = co_await next;
    co_return ok;
}

QCoro::Task<bool> PagedListCore::loadAll() {
    if (!m_hasQuery)
        co_return false;
    if (!m_ticket.isCurrent())
        m_ticket = m_queries.begin();
    const RequestTicket ticket = m_ticket;
    while (ticket.isCurrent()) {
        bool ok = true;
        if (m_inFlight) {
            auto joined = joinInFlight();
            ok = co_await joined;
        } else if (m_sweepNext) {
            const int page = *m_sweepNext;
            m_sweepNext = page > 1 ? std::optional<int>(page - 1) : std::nullopt;
            auto again = runPage(page, true);
            ok = co_await again;
        } else if (m_status.hasMore && m_status.pagesLoaded < m_pageCap) {
            auto next = runPage(m_status.pagesLoaded + 1);
            ok = co_await next;
        } else if (m_keyed && !m_swept && m_shifts > m_shiftsAtFirst && m_status.pagesLoaded > 1) {
            // Rows went away while the pages were read, so rows may have moved back past an
            // offset unseen. Rows only move back: reading the pages again from the last but one
            // down to the first meets every row left, whatever goes away meanwhile.
            m_swept = true;
            m_sweepNext = m_status.pagesLoaded - 1;
        } else {
            co_return true;
        }
        if (!ok || !ticket.isCurrent())
            co_return false;
    }
    co_return false;
}

QCoro::Task<bool> PagedListCore::joinInFlight() {
    const RequestTicket ticket = m_ticket;
    PagedSettleAwaiter wait{m_inFlight->settle};
    const bool ok = co_await wait;
    co_return ok && ticket.isCurrent();
}

QCoro::Task<bool> PagedListCore::runPage(int page, bool again) {
    if (!m_ticket.isCurrent())
        m_ticket = m_queries.begin();
    const RequestTicket ticket = m_ticket;
    if (!ticket.isCurrent() || !m_fetch)
        co_return false;
    if (page == 1 && !again) {
        m_sweepNext.reset();
        m_swept = false;
        m_shiftsAtFirst = m_shifts;
        m_lastTotal.reset();
    }
    auto settle = std::make_shared<Settle>();
    m_inFlight = InFlight{page, settle};
    ++m_loadsStarted;
    PagedListStatus loading = m_status;
    loading.loading = true;
    loading.loadingMore = page > 1;
    setStatus(loading);

    Fetch fetch = m_fetch; // the frame keeps the query it loads
    auto task = fetch(page);
    auto result = co_await task;
    if (!ticket.isCurrent())
        co_return false; // superseded, cancelled, closed or destroyed: touch nothing
    m_inFlight.reset();
    bool ok = result.isOk();
    QPointer<PagedListCore> self(this);
    int fresh = 0;
    if (ok)
        fresh = m_apply(result.value(), page == 1 && !again);
    if (!self)
        co_return ok;
    // The status current now, not the one from before the wait.
    PagedListStatus s = m_status;
    s.loading = false;
    s.loadingMore = false;
    if (ok) {
        const ErasedPage& loaded = result.value();
        s.failure.reset();
        if (loaded.totalCount) {
            if (m_lastTotal && *loaded.totalCount < *m_lastTotal)
                ++m_shifts; // rows went away since the last read
            m_lastTotal = loaded.totalCount;
        }
        if (!again) {
            s.pagesLoaded = page == 1 ? 1 : s.pagesLoaded + 1;
            if (page == 1 || loaded.totalCount)
                s.totalCount = loaded.totalCount;
            // The server's page decides: its records and its flag, never what a filter kept; a
            // next page that brings nothing new ends the paging (a server repeating a page).
            s.hasMore =
                loaded.count > 0 && (page == 1 || fresh > 0) && loaded.hasNextPage.value_or(loaded.count >= m_pageSize);
        }
    } else {
        s.failure = result.failure();
    }
    setStatus(s);
    settle->finish(ok);
    co_return ok;
}

} // namespace brakenvale
