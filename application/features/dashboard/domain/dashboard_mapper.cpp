/*
 * Converts the cards' filters into request values and the replies into chart rows, using nothing
 * but its arguments. On the way out, period texts, exchange names and client names become API
 * words, dates and ids; what is not recognised falls back to a default or to no value instead of
 * failing. On the way back, rows keep the order of the records they come from. For symbols,
 * topSymbolRecords has to run before mapSymbolRecords, because the shares are taken over exactly
 * the records passed in.
 */
#include "features/dashboard/domain/dashboard_mapper.h"

#include <algorithm>
#include <cmath>

namespace brakenvale {

QString dashboardPeriodToApi(const QString& period) {
    const QString p = period.trimmed().toLower();
    if (p == u"week" || p == u"month")
        return p;
    return QStringLiteral("day");
}

QPair<QString, QString> weeklyProgressDateRange(const QString& period, QDate today) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Wednesday the 15th goes back 2 days to
    // Monday the 13th, and a Sunday goes back 6.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    // The labels are matched with their exact case, unlike in dashboardPeriodToApi. Any other text
    // means the current week, from Monday to today.
    const QString p = period.trimmed();
    QDate from = monday;
    QDate to = today;
    if (p == u"Previous Week") {
        from = monday.addDays(-7);
        to = monday.addDays(-1);
    } else if (p == u"This Month") {
        from = QDate(today.year(), today.month(), 1);
    } else if (p == u"Previous Month") {
        // The day before the first of this month is the previous month's last day, whatever its
        // length, and in January it falls in December of the year before. `from` is derived from
        // `to`, so `to` must be set first.
        to = QDate(today.year(), today.month(), 1).addDays(-1);
        from = QDate(to.year(), to.month(), 1);
    }
    // Zero padding keeps the fixed width: month 3 is written as "03".
    const auto write = [](QDate d) {
        return QStringLiteral("%1-%2-%3")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    };
    return {write(from), write(to)};
}

std::optional<QString> exchangeIdsFromSelection(const QList<DashboardExchange>& exchanges,
                                                const QStringList& selection) {
    if (selection.isEmpty())
        return std::nullopt;
    // Keyed by upper-case name, so of two exchanges whose names differ only in case the later
    // one's id wins.
    QHash<QString, qint64> idByName;
    for (const DashboardExchange& e : exchanges)
        idByName.insert(e.name.toUpper(), e.id);
    QStringList ids;
    for (const QString& name : selection) {
        const auto it = idByName.constFind(name.trimmed().toUpper());
        // Unknown names and ids below 1 are passed over: a selection of A, an unknown name and B
        // with ids 4 and 9 gives "4,9".
        if (it != idByName.constEnd() && *it > 0)
            ids.append(QString::number(*it));
    }
    if (ids.isEmpty())
        return std::nullopt;
    return ids.join(QLatin1Char(','));
}

std::optional<qint64> profileIdFromClientSelection(const std::optional<QString>& client,
                                                   const QHash<QString, qint64>& profileIdByUserName) {
    if (!client || client->trimmed().isEmpty())
        return std::nullopt;
    const QString name = client->trimmed();
    // The exact spelling is tried before the lower-case one. The second try finds a name in
    // another case only if the map also holds lower-case keys, as the bloc's maps do.
    if (auto it = profileIdByUserName.constFind(name); it != profileIdByUserName.constEnd())
        return *it;
    if (auto it = profileIdByUserName.constFind(name.toLower()); it != profileIdByUserName.constEnd())
        return *it;
    return std::nullopt;
}

// Keeps the first place of each name; names differing in case count as different here.
QStringList defaultAllExchangeSelection(const QList<DashboardExchange>& exchanges) {
    QStringList out;
    for (const DashboardExchange& e : exchanges)
        if (!out.contains(e.name))
            out.append(e.name);
    return out;
}

QList<TradeReportData> mapOrderStatusSummary(const OrderStatusSummary& summary) {
    QList<TradeReportData> out;
    // The chart row lists deleted, cancelled, success, the reverse of the bucket's counts. All are
    // doubles, so a mix-up would compile.
    for (const OrderStatusBucket& b : summary.buckets)
        out.append(TradeReportData{b.label, double(b.deleted), double(b.cancelled), double(b.success)});
    return out;
}

QList<WeeklyProgressData> mapWeeklyProgress(const WeeklyProgressSummary& summary) {
    QList<WeeklyProgressData> out;
    for (const WeeklyProgressBucket& b : summary.buckets)
        out.append(WeeklyProgressData{b.label, b.value});
    return out;
}

QList<SymbolReportData> mapSymbolRecords(const QList<DashboardSymbolRecord>& records) {
    QList<SymbolReportData> out;
    // Shares are taken over magnitudes so that losses do not cancel profits: totals 60 and -40 sum
    // to 100 and get 60 and 40 percent, while the rows keep their signs. The comparison also keeps
    // a NaN out of the sum, and a sum of 0 gives shares of 0 instead of a division by zero.
    double sum = 0;
    for (const DashboardSymbolRecord& r : records)
        if (std::fabs(r.total) > 0)
            sum += std::fabs(r.total);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DashboardSymbolRecord& r = records.at(i);
        const double share = sum > 0 ? std::fabs(r.total) / sum * 100.0 : 0.0;
        out.append(SymbolReportData{r.displayName(), r.total, share, int(i)});
    }
    return out;
}

QList<DashboardSymbolRecord> topSymbolRecords(const QList<DashboardSymbolRecord>& records, int top) {
    QList<DashboardSymbolRecord> kept;
    for (const DashboardSymbolRecord& r : records)
        if (r.total != 0)
            kept.append(r);
    std::stable_sort(kept.begin(), kept.end(), [](const DashboardSymbolRecord& a, const DashboardSymbolRecord& b) {
        return std::fabs(a.total) > std::fabs(b.total);
    });
    // A negative `top` means no limit and 0 gives an empty list. Totals 20, -50, 30 with top 2
    // leave -50 and 30.
    if (top >= 0 && kept.size() > top)
        kept.resize(top);
    return kept;
}

} // namespace brakenvale
