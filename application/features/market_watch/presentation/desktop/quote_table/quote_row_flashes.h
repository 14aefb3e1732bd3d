#pragma once

#include "features/market_watch/presentation/desktop/quote_table/quote_column_description.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_columns.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace brakenvale {

struct QuoteFlashColumn {
    QString id{};
    QuoteFlashField field = QuoteFlashField::ltp;
};
// The flashing columns among the visible ones: the bid, ask and last price (only while the
// price connection is up), net change and its percent, total buy and sell quantity, and the
// symbol (on the net change).
QList<QuoteFlashColumn> quoteFlashColumns(const QList<ColumnItem>& visible);
// The direction in which a column's shown value moved: +1 up, -1 down, 0 when the shown text
// stays (values are compared as the cells round them, so no text is formatted per tick).
int quoteFlashDirection(const QuoteFlashValues& before, const QuoteFlashValues& after, bool goldOrSilver,
                        QuoteFlashField field);

// The flashes of the quote table's rows: a price cell flashes red or blue for 800 ms when its
// value falls or rises, the whole row pink or sky blue when a new low or high is made (not in a
// row's first 600 ms, nor before the table has been shown 600 ms, and never on the selected
// row). The rows carry their flashes, so that a cell differs, and repaints, only while a flash
// starts or ends; this keeps the ends in order (every flash lasts as long, so a queue) and one
// timer for the earliest that a row still has: a flash that a later change restarted leaves its
// old end behind, and that end wakes nothing (a row that ticks faster than its flashes end
// wakes the timer only when one of them does end). When the program is awake anyway (a beat of
// the animations, a tick) and about to sleep with an end due within `kEndSlackMs`, that end runs
// on the same pass, a little early, instead of waking the program again a moment later.
class QuoteRowFlashes : public QObject {
public:
    static constexpr qint64 kFlashMs = 800;
    static constexpr qint64 kArmMs = 600;
    // How early a flash may end on a pass the program makes anyway: 6 % of a flash, less than a
    // frame of the animations' beat, which no one sees.
    static constexpr qint64 kEndSlackMs = 48;

    QuoteRowFlashes();

    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    // Rows whose flashes ended by `endedBy`: the table drops those flashes from the rows and
    // reports the rows again.
    void setChanged(std::function<void(const QStringList& keys, qint64 endedBy)> changed) {
        m_changed = std::move(changed);
    }
    // No high/low flash before `nowMs` + 600 ms (the table was just shown).
    void armAll(qint64 nowMs) { m_armedFrom = nowMs + kArmMs; }

    // Starts the flashes of the row's change from `before` to its live values now, keeping the
    // running ones; `suppressed` ends and blocks the row's high/low flash (the selected row).
    // The bid, ask and last price flash only while `connected`.
    void compare(const QuoteFlashValues& before, QuoteRow& row, qint64 nowMs, const QList<QuoteFlashColumn>& columns,
                 bool connected, bool suppressed);
    // Room for the flash ends of `rows` rows, made before a build compares them a share at a
    // time: a share that grew the index past a power of two would lay every end out again
    // (some 7 ms at 65,536 rows).
    void reserveRows(qsizetype rows) {
        if (m_rowEnds.capacity() < rows)
            m_rowEnds.reserve(rows);
    }
    // Drops the row's flashes that ended by `nowMs`; true when one did.
    static bool dropEnded(QuoteRow& row, qint64 nowMs);
    // Reports the rows whose flashes are due by now; the timer calls it, tests call it after
    // moving their clock.
    void expire() { expireBy(m_now ? m_now() : 0); }
    // The end the timer waits for; none while no flash is running.
    std::optional<qint64> nextWakeMs() const;

private:
    void noteEnd(const QString& key, qint64 until);
    // Whether the row of `key` still has a flash ending at `until`, as its last compare left it.
    bool stillEnds(const QString& key, qint64 until) const;
    // Drops the ends at the front that no row has now, and times the earliest of the rest.
    void rearm(qint64 nowMs);
    void expireBy(qint64 endedBy);
    // About to sleep: an end due within the slack runs on this pass (see the class comment).
    void takeWake();

    std::function<qint64()> m_now;
    std::function<void(const QStringList&, qint64)> m_changed;
    std::deque<std::pair<qint64, QString>> m_ends;
    QHash<QString, QList<qint64>> m_rowEnds; // each row's flash ends, as its last compare left them
    qint64 m_armedFrom = 0;
    qint64 m_timedFor = 0; // the end the timer waits for
    bool m_early = false;  // the timer runs the ends within the slack on this pass
    QTimer m_timer;
};

} // namespace brakenvale
