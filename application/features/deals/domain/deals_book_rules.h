#pragma once

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/table/view_table_column.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/stream_sequence_deduper.h"
#include "features/deals/domain/deal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The filters of one deals query.
struct DealsFilters {
    QDate startDate{};
    QDate endDate{};
    std::optional<QString> client{};
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    std::optional<QString> orderType{};
    bool operator==(const DealsFilters&) const = default;
};

struct DealsTotals {
    int totalRecords = 0;
    bool hasNextPage = false;
    bool operator==(const DealsTotals&) const = default;
};

class DealsBookRules {
public:
    static constexpr int kPageSize = 100;

    // The order type as the deals list knows it: "Stop Loss" is "SL", "sl_l" is "SL-L", blank or
    // "All" is none (empty).
    static QString apiOrderType(const std::optional<QString>& selection);
    // The local filters of a query (the client test is skipped when the server already scoped
    // the list to a chosen profile).
    static bool passes(const Deal& deal, const DealsFilters& filters, bool profileScoped);
    static QList<Deal> filtered(const QList<Deal>& deals, const DealsFilters& filters, bool profileScoped);
    // The count and the next-page flag after a page: `resultLength` rows held, `returned` of
    // them on the page, the server's page number, size and total, the page asked for.
    static DealsTotals pageTotals(int resultLength, int returned, int serverPage, int serverPageSize, int serverTotal,
                                  int requestedPage);
    // The count after a live change: `shown` of `held` rows pass the filters, `believed` the
    // count before (raised by an insert, lowered by a removal).
    static int liveTotal(int shown, int held, int believed);
    // A silent reload keeps the current deals the reloaded page lacks, ahead of it.
    static QList<Deal> keepUnseenStreamDeals(const QList<Deal>& reloaded, const QList<Deal>& current);
    // Whether a live deal belongs under a range: its order day or today inside it.
    static bool inRange(const Deal& deal, QDate start, QDate end, QDate today);

    // "dd/MM/yyyy | hh:mm:ss AM" in local time.
    static QString dateTimeText(const QDateTime& at);
};

// Deal messages delivered twice are applied once.
using DealStreamDeduper = StreamSequenceDeduper;

// Reads of deal pages in flight remember the deals changed live meanwhile, so that a reply read
// before a deletion never brings the deal back, nor (in a list that keeps what it holds)
// overwrites a newer live copy. The memory lasts while a read is open.
class DealsLiveReads {
public:
    // Opens a read; returns its mark.
    quint64 open();
    // A live change of the deal `id`, remembered while a read is open.
    void note(const QString& id, bool deleted);
    // The ids a reply of the read opened at `mark` must leave alone: every deal changed live
    // since (`removalsOnly`: the deleted ones). Closes the read.
    QSet<QString> close(quint64 mark, bool removalsOnly);

private:
    struct Change {
        quint64 at = 0;
        bool deleted = false;
    };
    quint64 m_changes = 0;
    int m_open = 0;
    QHash<QString, Change> m_changed;
};

// The delayed silent resync of a live deals list: one single-shot timer restarted by every
// message, run `delay` after the last one of a burst; deferred while a load runs and re-armed
// when that load settles.
class DealsResyncTimer {
public:
    static constexpr std::chrono::milliseconds kDelay{1200};

    DealsResyncTimer(std::function<void()> run, std::unique_ptr<DebounceTimer> timer = makeQtDebounceTimer(),
                     std::chrono::milliseconds delay = kDelay);
    ~DealsResyncTimer();

    void restart();
    // Asks whether a load is running now (a due resync then waits for it).
    void setBusyProbe(std::function<bool()> busy) { m_busy = std::move(busy); }
    // A replacing load ended: a resync that fell due meanwhile is re-armed.
    void loadSettled();
    void cancel();
    bool isPending() const { return m_pending; }

private:
    void fired();

    std::function<void()> m_run;
    std::unique_ptr<DebounceTimer> m_timer;
    std::chrono::milliseconds m_delay;
    std::function<bool()> m_busy;
    bool m_pending = false;
    std::shared_ptr<bool> m_alive;
};

} // namespace brakenvale
