#pragma once

#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/deleted_trades/domain/deleted_trade.h"
#include "features/orders/domain/order_record_model.h"

#include <QWidget>

#include <functional>

namespace brakenvale {

class OrdersRepository;
class TableExportService;

struct DeletedTradesBookContext {
    OrdersRepository* orders = nullptr;
    StreamPagesHold pages{}; // none: no live feed
    std::function<bool()> isClient = [] { return false; };
    // Administrator sessions see the "LOCATION" column.
    std::function<bool()> isAdministrator = [] { return false; };
    TableExportService* exporter = nullptr;
    std::function<QDate()> today{};
    BookFilterChoices choices{};
    BookFilterOptions* filterOptions = nullptr; // none: the lists in `choices`
};

// The deleted trades book: orders deleted or reversed on the server, pages of 100 in a date
// range, live rows from the account stream's order messages (through the registry slot only,
// each sequence number once), a reload per gap recovery, and the local exports.
class DeletedTradesBook : public QWidget {
    Q_OBJECT
public:
    explicit DeletedTradesBook(DeletedTradesBookContext context, QWidget* parent = nullptr);
    ~DeletedTradesBook() override;

    BookScreen<DeletedTrade>* screen() const { return m_screen; }
    void handleOrderMessage(const OrderStreamMessage& message);
    int gapReloads() const { return m_gapReloads; }

private:
    DeletedTradesBookContext m_context;
    BookScreen<DeletedTrade>* m_screen = nullptr;
    std::function<void(LiveChange<DeletedTrade>)> m_deliver;
    OrderStreamDeduper m_seen;
    int m_gapReloads = 0;
};

// The query of a deleted trades page: status "deleted", the symbol, the range (today when open).
GetOrdersParams deletedTradesQuery(const ScreenFilters& filters, int page, QDate today);

} // namespace brakenvale
