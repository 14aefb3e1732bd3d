#pragma once

#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

namespace brakenvale {

// The flashes of the quote table's rows: a price cell flashes red or blue for 800 ms when its
// value falls or rises, the whole row pink or sky blue when a new low or high is made (not in
// a row's first 600 ms, and never on the selected row). Flashes live here, by row key, with
// their ends; the rows carry a copy (`apply`) so that their cells differ, and so repaint, only
// while a flash starts or ends. One timer waits for the earliest end.
class QuoteRowFlashes : public QObject {
public:
    static constexpr qint64 kFlashMs = 800;
    static constexpr qint64 kArmMs = 600;

    QuoteRowFlashes();

    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    // A row's flashes started or ended: the table stores the row again.
    void setChanged(std::function<void(const QString& key)> changed) { m_changed = std::move(changed); }
    // The row whose high/low flash is suppressed (the selected one).
    void setSuppressed(std::function<bool(const QuoteRow&)> suppressed) { m_suppressed = std::move(suppressed); }
    // No high/low flash before `nowMs` + 600 ms (the table was just shown).
    void armAll(qint64 nowMs) { m_armedFrom = nowMs + kArmMs; }

    // Records the flashes that the change from `before` to `after` starts.
    void compare(const QuoteRow& before, const QuoteRow& after, qint64 nowMs, bool connected,
                 const QList<ColumnItem>& visible);
    // Writes the flashes running at `nowMs` into the row.
    void apply(QuoteRow& row, qint64 nowMs);
    // Ends the flashes due by now; the timer calls it, tests call it after moving their clock.
    void expire();
    bool hasRunning() const { return !m_cells.isEmpty() || !m_rows.isEmpty(); }

private:
    struct Flash {
        int direction = 0;
        qint64 until = 0;
    };
    void schedule();

    std::function<qint64()> m_now;
    std::function<void(const QString&)> m_changed;
    std::function<bool(const QuoteRow&)> m_suppressed;
    QHash<QString, QHash<QString, Flash>> m_cells; // row key -> column -> flash
    QHash<QString, Flash> m_rows;                  // row key -> high/low flash
    QHash<QString, qint64> m_firstSeen;
    qint64 m_armedFrom = 0;
    QTimer m_timer;
};

} // namespace brakenvale
