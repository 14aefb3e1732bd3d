#pragma once

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

namespace brakenvale {

class AppTabBar;

class AccountStreamBroadcasts;
class BookFilterOptions;
class CancelledOrdersBookMaker;
class RejectionLogReads;
class TableExportService;
struct RejectionLogStreamMessage;

struct RejectionLogPageContext {
    RejectionLogReads* source = nullptr;
    StreamPagesHold pages{};                       // none: no registry slot
    AccountStreamBroadcasts* broadcasts = nullptr; // none: no broadcast stream
    CancelledOrdersBookMaker* cancelled = nullptr; // none: no "Cancel Order" tab
    TableExportService* exporter = nullptr;
    BookFilterOptions* filterOptions = nullptr;
    bool isClient = false;
    bool isMaster = false;
    bool isAdministrator = false;
    // The profile of a user name of the shared user filter (none: the signed-in user's scope).
    std::function<std::optional<qint64>(const QString& userName)> profileOf{};
    std::function<QDate()> today{};
};

// The rejection log: the rejections of the scope or of the chosen user in pages of 100 over a
// range of days (today first; a master's book has no dates), newest first, live through its one
// delivery path from the registry slot and the broadcast stream (each rejection merged by id,
// so the two arrivals show once), the exports, and the "Cancel Order" tab (the cancelled orders
// book, read on its first showing).
class RejectionLogPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;

    explicit RejectionLogPage(RejectionLogPageContext context, QWidget* parent = nullptr);
    ~RejectionLogPage() override;

    BookScreen<RejectionLogModel>* screen() const { return m_screen; }
    // The "Cancel Order" tab's book once it was shown.
    QWidget* cancelledBook() const { return m_cancelledBook; }
    void showCancelOrders(bool show);
    void handleRejection(const RejectionLogStreamMessage& message);

    // The days a View reads: both clamped into Sunday of the previous week … today.
    static DateRange clampedDays(std::optional<QDate> from, std::optional<QDate> to, QDate today);

private:
    std::optional<qint64> profileInForce() const;

    RejectionLogPageContext m_context;
    AppTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    BookScreen<RejectionLogModel>* m_screen = nullptr;
    QWidget* m_cancelledBook = nullptr;
    std::function<void(LiveChange<RejectionLogModel>)> m_deliver;
};

} // namespace brakenvale
