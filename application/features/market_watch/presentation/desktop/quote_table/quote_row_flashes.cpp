/*
 * Decides which cells of a quote row flash after a change, in which direction, and when each flash
 * ends. compare writes the flashes into the row and files their end times under the row's key; a
 * single timer waits for the earliest end, then expireBy reports the due keys through m_changed.
 * Rows are not held here, so dropEnded clears ended flashes from a row passed to it. m_ends queues
 * the ends in time order, while m_rowEnds tells which of them still count. The times given to
 * compare must come from the same clock as m_now.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_row_flashes.h"

#include <QAbstractEventDispatcher>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// A value as its cell rounds it: prices to two decimals from 1 (and for gold and silver), four
// below; change and percent to two; quantities are whole.
double shownPrice(double v, bool goldOrSilver) {
    // Rounding first keeps unseen moves from flashing: 101.231 and 101.234 both become 101.23,
    // while 0.1231 and 0.1234 stay apart unless the row is gold or silver.
    const double scale = goldOrSilver || std::abs(v) >= 1 ? 100 : 10000;
    return std::round(v * scale) / scale;
}

int directionOf(double before, double after) {
    // Without the finite tests a NaN would fail both comparisons and come out as a fall.
    if (!std::isfinite(before) || !std::isfinite(after) || before == after)
        return 0;
    return after > before ? 1 : -1;
}

} // namespace

QList<QuoteFlashColumn> quoteFlashColumns(const QList<ColumnItem>& visible) {
    QList<QuoteFlashColumn> out;
    for (const auto& c : visible) {
        if (const QuoteColumnDescription* d = findQuoteColumn(c.id); d && d->flash)
            out.push_back({c.id, *d->flash});
    }
    return out;
}

int quoteFlashDirection(const QuoteFlashValues& a, const QuoteFlashValues& b, bool gold, QuoteFlashField field) {
    const auto two = [](double v) { return std::round(v * 100) / 100; };
    switch (field) {
    case QuoteFlashField::buyPrice:
        return directionOf(shownPrice(a.buyPrice, gold), shownPrice(b.buyPrice, gold));
    case QuoteFlashField::sellPrice:
        return directionOf(shownPrice(a.sellPrice, gold), shownPrice(b.sellPrice, gold));
    case QuoteFlashField::ltp:
        return directionOf(shownPrice(a.ltp, gold), shownPrice(b.ltp, gold));
    case QuoteFlashField::netChange:
        return directionOf(two(a.netChange), two(b.netChange));
    case QuoteFlashField::netChangePercent:
        return directionOf(two(a.netChangePercent), two(b.netChangePercent));
    case QuoteFlashField::tbq:
        return directionOf(double(a.tbq), double(b.tbq));
    case QuoteFlashField::tsq:
        return directionOf(double(a.tsq), double(b.tsq));
    case QuoteFlashField::symbol:
        // The symbol flashes with the net change as its cell shows it: a move under the shown
        // two decimals is no change a person can see.
        return directionOf(two(a.netChange), two(b.netChange));
    }
    return 0;
}

QuoteRowFlashes::QuoteRowFlashes() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 now = m_now ? m_now() : 0;
        // An early wake comes before the end it was set for, so the slack is added to the cut-off;
        // with the plain time nothing would be due yet. The exchange resets the flag for the next
        // wake.
        expireBy(std::exchange(m_early, false) ? now + kEndSlackMs : now);
    });
    // aboutToBlock is emitted just before the event loop sleeps, the moment to take an end that is
    // almost due instead of sleeping again for it.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { takeWake(); });
}

// Does nothing while the end is more than kEndSlackMs away. m_early also stops a second restart
// before the timer has fired.
void QuoteRowFlashes::takeWake() {
    if (!m_timer.isActive() || m_early || (m_now ? m_now() : 0) + kEndSlackMs < m_timedFor)
        return;
    m_early = true;
    m_timer.start(0);
}

// Appending keeps m_ends sorted only because every flash lasts kFlashMs and time does not run
// backwards. With no clock set, the time of the change is recovered as `until` less kFlashMs.
void QuoteRowFlashes::noteEnd(const QString& key, qint64 until) {
    m_ends.emplace_back(until, key);
    rearm(m_now ? m_now() : until - kFlashMs);
}

// A restarted flash leaves its old end in the queue but not in the row's list, which marks the old
// entry as stale. A row with no list at all counts as still ending.
bool QuoteRowFlashes::stillEnds(const QString& key, qint64 until) const {
    const auto it = m_rowEnds.constFind(key);
    return it == m_rowEnds.constEnd() || it->contains(until);
}

std::optional<qint64> QuoteRowFlashes::nextWakeMs() const {
    return m_timer.isActive() ? std::optional<qint64>(m_timedFor) : std::nullopt;
}

// Discards stale ends at the front first, so the timer does not wake for a flash that was
// restarted or cleared. A timer already set for the same end is left running, early or not.
void QuoteRowFlashes::rearm(qint64 nowMs) {
    while (!m_ends.empty() && !stillEnds(m_ends.front().second, m_ends.front().first))
        m_ends.pop_front();
    if (m_ends.empty()) {
        m_timer.stop();
        m_early = false;
        return;
    }
    if (m_timer.isActive() && m_timedFor == m_ends.front().first)
        return;
    m_timedFor = m_ends.front().first;
    m_early = false;
    // An end already past gives 0 and fires at once; the upper bound also keeps the delay within
    // an int.
    m_timer.start(int(std::clamp<qint64>(m_timedFor - nowMs, 0, kFlashMs)));
}

void QuoteRowFlashes::compare(const QuoteFlashValues& before, QuoteRow& after, qint64 nowMs,
                              const QList<QuoteFlashColumn>& columns, bool connected, bool suppressed) {
    // A negative time means the row has not been compared before; its age for the high and low
    // check below counts from here.
    if (after.firstSeenMs < 0)
        after.firstSeenMs = nowMs;
    const QuoteFlashValues now = QuoteFlashValues::of(after.live);
    bool started = false;
    for (const auto& c : columns) {
        const bool price = c.field == QuoteFlashField::buyPrice || c.field == QuoteFlashField::sellPrice ||
                           c.field == QuoteFlashField::ltp;
        // Only the three price columns wait for a connection; the changes and quantities flash
        // without one.
        if (price && !connected)
            continue;
        const int direction = quoteFlashDirection(before, now, after.goldOrSilver, c.field);
        if (direction == 0)
            continue;
        const QuoteRow::CellFlash flash{c.id, direction, nowMs + kFlashMs};
        const auto it = std::find_if(after.cellFlashes.begin(), after.cellFlashes.end(),
                                     [&](const QuoteRow::CellFlash& f) { return f.column == c.id; });
        if (it != after.cellFlashes.end())
            *it = flash; // a change during a flash restarts it with the new direction
        else
            after.cellFlashes.push_back(flash);
        started = true;
    }
    // Suppression clears the high or low flash alone; the cell flashes set above stay.
    if (suppressed) {
        after.hlFlash = 0;
        after.hlUntil = 0;
    } else if (nowMs >= m_armedFrom && nowMs - after.firstSeenMs >= kArmMs) {
        // A previous value of 0 means there was none: a high going from 0 to 100 is the first one
        // known, not a new high.
        const bool newLow = before.low > 0 && after.live.low < before.low;
        const bool newHigh = before.high > 0 && after.live.high > before.high;
        if (newLow || newHigh) {
            after.hlFlash = newLow ? -1 : 1; // a new low wins when both break
            after.hlUntil = nowMs + kFlashMs;
            started = true;
        }
    }
    // Rebuilt from the row even when nothing started, so that an end cleared by suppression goes
    // stale in the queue. Cells that started together share one end, which is listed once.
    if (started || m_rowEnds.contains(after.key)) {
        QList<qint64>& ends = m_rowEnds[after.key];
        ends.clear();
        for (const QuoteRow::CellFlash& f : after.cellFlashes)
            if (!ends.contains(f.until))
                ends.append(f.until);
        if (after.hlFlash != 0 && !ends.contains(after.hlUntil))
            ends.append(after.hlUntil);
    }
    // One entry covers all that started in this call. It must follow the update of m_rowEnds,
    // since rearm checks the queue against it and could discard the new end.
    if (started)
        noteEnd(after.key, nowMs + kFlashMs);
}

bool QuoteRowFlashes::dropEnded(QuoteRow& row, qint64 nowMs) {
    const auto before = row.cellFlashes.size();
    // An end equal to the given time counts as over, as in expireBy; otherwise a reported row
    // could keep its flash with no further wake.
    row.cellFlashes.removeIf([nowMs](const QuoteRow::CellFlash& f) { return f.until <= nowMs; });
    bool changed = row.cellFlashes.size() != before;
    if (row.hlFlash != 0 && row.hlUntil <= nowMs) {
        row.hlFlash = 0;
        row.hlUntil = 0;
        changed = true;
    }
    return changed;
}

void QuoteRowFlashes::expireBy(qint64 endedBy) {
    const qint64 now = m_now ? m_now() : 0;
    QSet<QString> seen;
    QStringList due;
    while (!m_ends.empty() && m_ends.front().first <= endedBy) {
        const auto& [until, key] = m_ends.front();
        // Several ends of one row may fall due together, and the row is reported once. The key is
        // copied before pop_front, which ends the life of the entry it refers to.
        if (stillEnds(key, until) && !seen.contains(key)) {
            seen.insert(key);
            due.push_back(key);
        }
        m_ends.pop_front();
    }
    // The reported rows drop what ended by then; a row with nothing left to end is forgotten.
    for (const QString& key : due) {
        const auto it = m_rowEnds.find(key);
        if (it == m_rowEnds.end())
            continue;
        it->removeIf([endedBy](qint64 until) { return until <= endedBy; });
        if (it->isEmpty())
            m_rowEnds.erase(it);
    }
    // Passes the cut-off, not the present time: after an early wake the flashes end slightly later
    // than now, and dropEnded would keep them if given the clock's time.
    if (m_changed && !due.isEmpty())
        m_changed(due, endedBy);
    // The delay to the next end is measured from the real time, without the slack.
    rearm(now);
}

} // namespace brakenvale
