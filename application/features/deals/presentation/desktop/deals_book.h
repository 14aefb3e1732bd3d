#pragma once

#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/deals/domain/deals_book_rules.h"
#include "features/deals/domain/deals_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class TableExportService;

struct DealsBookContext {
    DealsRepository* deals = nullptr;
    StreamPagesHold pages{}; // none: no live feed
    std::function<bool()> isClient = [] { return false; };
    // Administrators, super administrators and masters see the "LOCATION" column.
    std::function<bool()> isAdminLike = [] { return false; };
    TableExportService* exporter = nullptr;
    std::function<QDate()> today{};
    BookFilterChoices choices{};
    BookFilterOptions* filterOptions = nullptr; // none: the lists in `choices`
    // Opens the order duration dialog of a deal.
    std::function<void(QWidget* from, qint64 dealId)> openOrderDuration{};
    // The resync's timer (none: a single-shot QTimer).
    std::unique_ptr<DebounceTimer> resyncTimer{};
};

// The deals book: pages of 100 deals in a date range, live deal messages applied at once by
// key through the registry slot only (each sequence number once), and 1,200 ms after the last
// message of a burst a silent reload of page 1 merged by key, so that streamed deals the server
// does not list yet stay. The order duration of a deal with an integer id is a link to its
// orders.
class DealsBook : public QWidget {
    Q_OBJECT
public:
    explicit DealsBook(DealsBookContext context, QWidget* parent = nullptr);
    ~DealsBook() override;

    BookScreen<Deal>* screen() const { return m_screen; }
    void handleDealMessage(const DealStreamMessage& message);
    // The silent reload (the resync timer runs it).
    QCoro::Task<> resyncNow();
    int resyncs() const { return m_resyncs; }

private:
    static QCoro::Task<> runResync(QPointer<DealsBook> self);

    DealsBookContext m_context;
    BookScreen<Deal>* m_screen = nullptr;
    std::function<void(LiveChange<Deal>)> m_deliver;
    DealStreamDeduper m_seen;
    std::unique_ptr<DealsResyncTimer> m_resync;
    int m_resyncs = 0;
};

// The query of one deals page from the screen's filters.
GetDealsPageParams dealsQuery(const ScreenFilters& filters, int page, QDate today, bool isClient);

} // namespace brakenvale
