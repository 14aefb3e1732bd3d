/*
 * Holds the rules that keep a deals list consistent while pages load and live changes arrive.
 * DealsBookRules has stateless filtering, counting and merging. DealsResyncTimer delays a reload
 * and holds it back during a load, and DealsLiveReads numbers live changes so that a closing read
 * learns which ids changed after it opened.
 */
#include "features/deals/domain/deals_book_rules.h"

#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "features/account_stream/domain/view_filter_matcher.h"

#include <QHash>

#include <algorithm>

namespace brakenvale {
namespace {

// Empty text and "all" in any case mean no filter; other text is returned unchanged.
std::optional<QString> dealsNormalized(const std::optional<QString>& value) {
    if (!value || value->isEmpty() || value->trimmed().compare(u"all", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return value;
}

} // namespace

QString DealsBookRules::apiOrderType(const std::optional<QString>& selection) {
    const std::optional<QString> chosen = dealsNormalized(selection);
    if (!chosen)
        return {};
    QString dashed = chosen->toUpper();
    for (QChar& ch : dashed) {
        if (ch.isSpace() || ch == u'_')
            ch = u'-';
    }
    // Comparing without dashes lets spellings meet: "Stop Loss" becomes "STOP-LOSS", then
    // "STOPLOSS", and gives "SL". An unknown type keeps its dashed form.
    QString compact = dashed;
    compact.remove(u'-');
    if (compact == u"MARKET" || compact == u"LIMIT")
        return compact;
    if (compact == u"SLL" || dashed == u"SL-L")
        return QStringLiteral("SL-L");
    if (compact == u"SL" || compact == u"STOPLOSS" || compact == u"STOP" || compact == u"SLM")
        return QStringLiteral("SL");
    return dashed;
}

// All four tests must accept the deal. Dates are not checked here; inRange covers them for live
// deals.
bool DealsBookRules::passes(const Deal& d, const DealsFilters& f, bool profileScoped) {
    return ViewFilterMatcher::matchesClient(d.userName, dealsNormalized(f.client), profileScoped) &&
           ViewFilterMatcher::matchesExchange(d.exchange, dealsNormalized(f.exchange)) &&
           ViewFilterMatcher::matchesSymbol(d.symbol, dealsNormalized(f.symbol), d.symbolTitle) &&
           ViewFilterMatcher::matchesOrderType(d.orderType, dealsNormalized(f.orderType));
}

QList<Deal> DealsBookRules::filtered(const QList<Deal>& deals, const DealsFilters& filters, bool profileScoped) {
    // Most lists are shown whole: then the list is shared, not copied deal by deal.
    const bool whole = !filters.client && !filters.exchange && !filters.symbol && !filters.orderType;
    if (whole ||
        std::all_of(deals.begin(), deals.end(), [&](const Deal& d) { return passes(d, filters, profileScoped); }))
        return deals;
    QList<Deal> out;
    out.reserve(deals.size());
    for (const Deal& d : deals) {
        if (passes(d, filters, profileScoped))
            out.append(d);
    }
    return out;
}

// With 100 rows held and returned on page 1 of size 100 and a server total of 250, the count is
// 250 and a next page exists. On page 3, with 50 returned and 250 held, the count is 250 and no
// page follows.
DealsTotals DealsBookRules::pageTotals(int resultLength, int returned, int serverPage, int serverPageSize,
                                       int serverTotal, int requestedPage) {
    DealsTotals t;
    const bool partial = returned > 0 && returned < kPageSize;
    if (resultLength == 0)
        t.totalRecords = 0;
    else if ((serverPage - 1) * serverPageSize + returned < serverTotal && !partial && resultLength < serverTotal)
        t.totalRecords = serverTotal;
    else
        t.totalRecords = resultLength;
    // Without a server total, a full page is taken as the sign that another follows.
    t.hasNextPage = serverTotal > 0 ? (requestedPage - 1) * kPageSize + returned < serverTotal : returned >= kPageSize;
    return t;
}

// Once filters hide rows, the count is what is shown: 30 of 100 gives 30. With none hidden, 100
// held and 250 believed gives 250.
int DealsBookRules::liveTotal(int shown, int held, int believed) {
    if (shown == 0)
        return 0;
    if (shown != held)
        return shown;
    return std::max(held, believed);
}

QList<Deal> DealsBookRules::keepUnseenStreamDeals(const QList<Deal>& reloaded, const QList<Deal>& current) {
    if (current.isEmpty())
        return reloaded;
    QSet<QString> ids;
    ids.reserve(reloaded.size());
    for (const Deal& d : reloaded) {
        if (!d.id.isEmpty())
            ids.insert(d.id);
    }
    QList<Deal> kept;
    for (const Deal& d : current) {
        // A deal without an id cannot be matched against the reload, so it is not carried over.
        if (!d.id.isEmpty() && !ids.contains(d.id))
            kept.append(d);
    }
    if (kept.isEmpty())
        return reloaded;
    kept.append(reloaded);
    return kept;
}

bool DealsBookRules::inRange(const Deal& deal, QDate start, QDate end, QDate today) {
    const QDate day = deal.orderDateTime.toLocalTime().date();
    // Both ends are inclusive, and an invalid day never matches.
    const auto within = [&](QDate d) { return d.isValid() && !(d < start) && !(end < d); };
    return within(day) || within(today);
}

QString DealsBookRules::dateTimeText(const QDateTime& at) {
    return DateFormatter::formatToPipeDateTime(at);
}

DealsResyncTimer::DealsResyncTimer(std::function<void()> run, std::unique_ptr<DebounceTimer> timer,
                                   std::chrono::milliseconds delay)
    : m_run(std::move(run)), m_timer(std::move(timer)), m_delay(delay), m_alive(std::make_shared<bool>(true)) {}

DealsResyncTimer::~DealsResyncTimer() {
    *m_alive = false;
    if (m_timer)
        m_timer->stop();
}

void DealsResyncTimer::restart() {
    if (!m_timer)
        return;
    m_timer->stop();
    // The weak pointer lets a callback that runs after destruction notice it and leave this object
    // untouched.
    std::weak_ptr<bool> alive = m_alive;
    m_timer->start(m_delay, [this, alive] {
        const std::shared_ptr<bool> still = alive.lock();
        if (still && *still)
            fired();
    });
}

void DealsResyncTimer::fired() {
    if (m_busy && m_busy()) {
        m_pending = true;
        return;
    }
    // Cleared before the run, so a load that settles inside m_run does not re-arm the timer.
    m_pending = false;
    if (m_run)
        m_run();
}

// Call this once the busy probe reports false; otherwise the resync stays pending. Re-arming waits
// the full delay again.
void DealsResyncTimer::loadSettled() {
    if (!m_pending || (m_busy && m_busy()))
        return;
    m_pending = false;
    restart();
}

void DealsResyncTimer::cancel() {
    m_pending = false;
    if (m_timer)
        m_timer->stop();
}

quint64 DealsLiveReads::open() {
    ++m_open;
    return m_changes;
}

// A later change to the same id replaces the earlier one, so a deal deleted and then added again
// no longer counts as deleted.
void DealsLiveReads::note(const QString& id, bool deleted) {
    if (m_open > 0)
        m_changed.insert(id, Change{++m_changes, deleted});
}

// Call once for each open, also when the read failed, or the memory is never cleared. If A
// changes, a second read opens at mark 1 and B changes, closing that read returns only B.
QSet<QString> DealsLiveReads::close(quint64 mark, bool removalsOnly) {
    QSet<QString> out;
    for (auto it = m_changed.constBegin(); it != m_changed.constEnd(); ++it) {
        if (it->at > mark && (it->deleted || !removalsOnly))
            out.insert(it.key());
    }
    if (--m_open <= 0) {
        m_open = 0;
        m_changed.clear();
    }
    return out;
}

} // namespace brakenvale
