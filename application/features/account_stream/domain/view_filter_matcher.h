#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brakenvale {

// The filter tests of the book screens, the same for a loaded page and for a live row.
class ViewFilterMatcher {
public:
    static bool matchesSymbol(const QString& rowSymbol, const std::optional<QString>& filter,
                              const std::optional<QString>& recordTitle = std::nullopt);
    static bool matchesExchange(const QString& rowExchange, const std::optional<QString>& filter);
    static bool matchesClient(const QString& rowClient, const std::optional<QString>& filter,
                              bool profileScoped = false);
    static bool matchesOrderType(const QString& rowOrderType, const std::optional<QString>& filter);
    static bool matchesPendingOrderType(const QString& rowBuySellLabel, const std::optional<QString>& filter,
                                        const QString& rowOrderType);
};

// What the live-row tests read of a book row and of its screen's loaded state; each book
// fills these from its own row and state types.
struct LiveBookRow {
    QString userName{};
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    QString orderType{};
    QDateTime time{};
};

struct LiveBookFilter {
    std::optional<QDateTime> startDate{};
    std::optional<QDateTime> endDate{};
    std::optional<QString> client{}; // selectedClient or selectedUser
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    std::optional<QString> type{}; // selectedOrderType or selectedType
};

// Whether a live row enters a book, given the screen's current filters.
class OrdersStreamFilterMatcher {
public:
    static bool matchesTrade(const LiveBookRow& row, const LiveBookFilter& state, bool profileScoped);
    static bool matchesPending(const LiveBookRow& row, const LiveBookFilter& state);
    static bool matchesCancelled(const LiveBookRow& row, const LiveBookFilter& state);
    static bool matchesDeleted(const LiveBookRow& row, const LiveBookFilter& state) {
        return matchesCancelled(row, state);
    }
    static bool matchesRejected(const LiveBookRow& row, const LiveBookFilter& state) {
        return matchesCancelled(row, state);
    }
};

// The India market day (UTC + 5 h 30 min) in UTC for market data requests.
class MarketApiDateTime {
public:
    static constexpr qint64 kIstOffsetSeconds = 19800;
    static std::optional<QDateTime> tryParse(const QJsonValue& value);
    static QDateTime parse(const QJsonValue& value);
    static QDateTime istDayStartUtc(const QDate& date);
    static QDateTime istDayEndUtc(const QDate& date);
    static bool isOnIstMarketDay(const QDateTime& time, const QDate& date);
    static bool isOnSelectedMarketDay(const QDateTime& time, const QDate& date);
    // "2024-03-05 09:07:03.250000+00".
    static QString formatQueryParam(const QDateTime& time);
};

} // namespace brakenvale
