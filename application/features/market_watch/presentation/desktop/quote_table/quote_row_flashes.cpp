#include "features/market_watch/presentation/desktop/quote_table/quote_row_flashes.h"

#include <algorithm>
#include <limits>

namespace brakenvale {

QuoteRowFlashes::QuoteRowFlashes() {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { expire(); });
}

void QuoteRowFlashes::compare(const QuoteRow& before, const QuoteRow& after, qint64 nowMs, bool connected,
                              const QList<ColumnItem>& visible) {
    const QString& key = after.key;
    bool started = false;
    for (const auto& c : visible) {
        const bool symbol = c.id == QLatin1String("symbol");
        int direction = 0;
        if (symbol) {
            if (before.live.netChange != after.live.netChange)
                direction = after.live.netChange > before.live.netChange ? 1 : -1;
        } else if (quoteColumnFlashes(c.id, connected)) {
            direction = quoteTextChangeDirection(quoteCellText(before, c.id), quoteCellText(after, c.id));
        }
        if (direction == 0)
            continue;
        m_cells[key][c.id] = {direction, nowMs + kFlashMs};
        started = true;
    }
    const qint64 seen = m_firstSeen.value(key, nowMs);
    m_firstSeen.insert(key, seen);
    const bool armed = nowMs >= m_armedFrom && nowMs - seen >= kArmMs;
    const bool suppressed = m_suppressed && m_suppressed(after);
    if (suppressed) {
        started = m_rows.remove(key) > 0 || started;
    } else if (armed) {
        const bool newLow = before.live.low > 0 && after.live.low < before.live.low;
        const bool newHigh = before.live.high > 0 && after.live.high > before.live.high;
        if (newLow || newHigh) {
            m_rows[key] = {newLow ? -1 : 1, nowMs + kFlashMs};
            started = true;
        }
    }
    if (started)
        schedule();
}

void QuoteRowFlashes::apply(QuoteRow& row, qint64 nowMs) {
    m_firstSeen.insert(row.key, m_firstSeen.value(row.key, nowMs));
    row.flashes.clear();
    row.hlFlash = 0;
    if (const auto cells = m_cells.constFind(row.key); cells != m_cells.constEnd()) {
        for (auto it = cells->constBegin(); it != cells->constEnd(); ++it) {
            if (it->until > nowMs)
                row.flashes.insert(it.key(), it->direction);
        }
    }
    if (const auto r = m_rows.constFind(row.key); r != m_rows.constEnd() && r->until > nowMs)
        row.hlFlash = r->direction;
}

void QuoteRowFlashes::expire() {
    const qint64 now = m_now ? m_now() : 0;
    QSet<QString> ended;
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        for (auto c = it->begin(); c != it->end();) {
            if (c->until <= now) {
                c = it->erase(c);
                ended.insert(it.key());
            } else {
                ++c;
            }
        }
        it = it->isEmpty() ? m_cells.erase(it) : std::next(it);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->until <= now) {
            ended.insert(it.key());
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    if (m_changed) {
        for (const QString& key : std::as_const(ended))
            m_changed(key);
    }
    schedule();
}

void QuoteRowFlashes::schedule() {
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const auto& cells : std::as_const(m_cells))
        for (const auto& f : cells)
            earliest = std::min(earliest, f.until);
    for (const auto& f : std::as_const(m_rows))
        earliest = std::min(earliest, f.until);
    if (earliest == std::numeric_limits<qint64>::max()) {
        m_timer.stop();
        return;
    }
    const qint64 now = m_now ? m_now() : 0;
    m_timer.start(int(std::clamp<qint64>(earliest - now, 0, kFlashMs)));
}

} // namespace brakenvale
