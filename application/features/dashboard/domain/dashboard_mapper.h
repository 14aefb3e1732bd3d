#pragma once

#include "features/dashboard/domain/dashboard_types.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QStringList>

#include <optional>

namespace brakenvale {

// From card filters to request parameters and from replies to chart rows; no state.

// "week" and "month" (any case, trimmed) as they are; anything else "day".
QString dashboardPeriodToApi(const QString& period);
// (from, to) as "yyyy-MM-dd" for a weekly-progress period, weeks starting on Monday, from `today`.
QPair<QString, QString> weeklyProgressDateRange(const QString& period, QDate today);
// The ids of the selected names (trimmed, any case) joined by ","; none when nothing resolves.
std::optional<QString> exchangeIdsFromSelection(const QList<DashboardExchange>& exchanges,
                                                const QStringList& selection);
std::optional<qint64> profileIdFromClientSelection(const std::optional<QString>& client,
                                                   const QHash<QString, qint64>& profileIdByUserName);
QStringList defaultAllExchangeSelection(const QList<DashboardExchange>& exchanges);
QList<TradeReportData> mapOrderStatusSummary(const OrderStatusSummary& summary);
QList<WeeklyProgressData> mapWeeklyProgress(const WeeklyProgressSummary& summary);
QList<SymbolReportData> mapSymbolRecords(const QList<DashboardSymbolRecord>& records);
// The records with a non-zero total, largest magnitude first (stable), at most `top`.
QList<DashboardSymbolRecord> topSymbolRecords(const QList<DashboardSymbolRecord>& records, int top);

} // namespace brakenvale
