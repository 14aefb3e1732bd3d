#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// Reply records of the dashboard's reports.
struct OrderStatusBucket {
    QString label{};
    qint64 success = 0;
    qint64 cancelled = 0;
    qint64 deleted = 0;
    bool operator==(const OrderStatusBucket&) const = default;
};
struct OrderStatusSummary {
    QList<OrderStatusBucket> buckets{};
    bool operator==(const OrderStatusSummary&) const = default;
};
struct WeeklyProgressBucket {
    QString label{};
    double value = 0;
    bool operator==(const WeeklyProgressBucket&) const = default;
};
struct WeeklyProgressSummary {
    QList<WeeklyProgressBucket> buckets{};
    bool operator==(const WeeklyProgressSummary&) const = default;
};
struct DashboardSymbolRecord {
    QString symbol{};
    QString symbolTitle{};
    double total = 0; // signed profit and loss
    // The title trimmed, else the symbol trimmed.
    QString displayName() const;
    bool operator==(const DashboardSymbolRecord&) const = default;
};
struct DashboardExchange {
    qint64 id = 0;
    QString name{};
    bool operator==(const DashboardExchange&) const = default;
};

// Chart rows.
struct TradeReportData {
    QString label{};
    double deleted = 0;
    double cancelled = 0;
    double success = 0;
    bool operator==(const TradeReportData&) const = default;
};
struct SymbolReportData {
    QString name{};
    double value = 0;      // signed total
    double percentage = 0; // share of the absolute totals, 0 to 100
    int index = 0;
    bool operator==(const SymbolReportData&) const = default;
};
struct WeeklyProgressData {
    QString label{};
    double value = 0;
    bool operator==(const WeeklyProgressData&) const = default;
};

// Use-case parameters. `exchangeIds` is a list of positive ids joined by ","; `profileId` the
// profile of the one client a card is filtered to.
struct GetOrderStatusSummaryParams {
    QString period{}; // "day", "week" or "month"
    std::optional<QString> exchangeIds{};
    std::optional<qint64> profileId{};
    bool operator==(const GetOrderStatusSummaryParams&) const = default;
};
struct GetDashboardSymbolReportParams {
    std::optional<QString> exchangeIds{};
    int top = 10;
    std::optional<qint64> profileId{};
    bool operator==(const GetDashboardSymbolReportParams&) const = default;
};
struct GetDashboardWeeklyProgressParams {
    QString from{}; // "yyyy-MM-dd"
    QString to{};
    std::optional<QString> exchangeIds{};
    std::optional<qint64> profileId{};
    bool operator==(const GetDashboardWeeklyProgressParams&) const = default;
};

} // namespace brakenvale
