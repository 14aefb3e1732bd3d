#pragma once

#include "features/market_watch/domain/market_watch_side_services.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class AccountStreamRegistry;
class CommonDialog;
class MarketWatchNotificationBloc;

// The stored and live notifications as one list: one entry per id (the live one wins), newest
// first by creation time.
QList<MarketWatchNotification> mergeNotificationLists(const QList<MarketWatchNotification>& stored,
                                                      const QList<MarketWatchNotification>& live);
// "Today", "Yesterday" or "dd/MM/yy" for the local day of `createdAt` seen from `today`.
QString notificationDayLabel(const QDateTime& createdAt, const QDate& today);
// The list grouped by local day, groups in the order of their first entry.
QList<QPair<QString, QList<MarketWatchNotification>>>
groupNotificationsByDay(const QList<MarketWatchNotification>& list, const QDate& today);

struct MarketWatchNotificationServices {
    // A new state holder for each dialog.
    std::function<std::unique_ptr<MarketWatchNotificationBloc>()> makeBloc;
    AccountStreamRegistry* live = nullptr; // the session's live notifications; may be absent
    std::function<QDate()> today;          // local date; the system's by default
};

// "Notifications": the user's notifications newest first, grouped by day, 15 more loaded when
// the list nears its end, with a copy button per card. Showing it while open reloads page 1
// and brings the open one to the front.
class MarketWatchNotificationDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Notifications";
    static constexpr const char* kDuplicateKey = "market_watch_notifications";

    static CommonDialog* show(QWidget* context, const MarketWatchNotificationServices& services);

    MarketWatchNotificationDialog(MarketWatchNotificationServices services, QWidget* parent = nullptr);
    ~MarketWatchNotificationDialog() override;

    MarketWatchNotificationBloc* bloc() const;
    // Scrolls to the end as a person would (tests).
    void scrollToEnd();
    // What the list shows now: day labels and card titles in order (tests).
    QStringList shownLines() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brakenvale
