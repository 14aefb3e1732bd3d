/*
 * Names the day heading of a feed entry and orders such headings; groupByFeedDate labels its
 * groups with the first and sorts them with the second. The two fixed words rank first, and other
 * labels are parsed back from the dd/MM/yy form they were written in.
 */
#include "core/utils/date_feed_grouping.h"

namespace brakenvale {

namespace {

int rankOf(const QString& label) {
    if (label == QLatin1String("Today"))
        return 0;
    if (label == QLatin1String("Yesterday"))
        return 1;
    return 2;
}

} // namespace

QString feedDateLabel(const QDateTime& value, const QDateTime& now) {
    const QDateTime local = value.toLocalTime();
    const QDate today = now.toLocalTime().date();
    if (local.date() == today)
        return QStringLiteral("Today");
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return DateFormatter::formatPattern(local, u"dd/MM/yy");
}

int compareFeedDateLabels(const QString& a, const QString& b) {
    const int ra = rankOf(a);
    const int rb = rankOf(b);
    if (ra != rb)
        return ra - rb;
    // Compared as dates because text order would put 05/02/24 ahead of 28/02/24, though the later
    // day comes first.
    const std::optional<QDate> da = DateFormatter::parseShortDate(a);
    const std::optional<QDate> db = DateFormatter::parseShortDate(b);
    if (!da || !db)
        return a.compare(b);
    if (*da == *db)
        return 0;
    return *da > *db ? -1 : 1;
}

} // namespace brakenvale
