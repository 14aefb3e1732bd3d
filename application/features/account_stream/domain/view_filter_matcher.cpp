/*
 * Decides whether a live row belongs in a filtered book, and converts API times to UTC and to
 * market-day bounds. Each book's matcher joins single-field tests, where an unset filter passes.
 * Trades use the more lenient ViewFilterMatcher tests for exchange, symbol and type, while pending
 * and cancelled rows are compared by trimmed, case-blind equality. The date-time functions work
 * independently of the filters.
 */
#include "features/account_stream/domain/view_filter_matcher.h"

#include "core/utils/date_formatter.h"

#include <QRegularExpression>
#include <QStringList>

namespace brakenvale {
namespace {

bool isEmptyViewFilter(const std::optional<QString>& filter) {
    return !filter || filter->trimmed().isEmpty();
}

bool isAllOrEmptyViewFilter(const std::optional<QString>& filter) {
    return isEmptyViewFilter(filter) || filter->trimmed().compare(u"all", Qt::CaseInsensitive) == 0;
}

// Expects upper-case text; "SL-M", "SL_M" and "SL M" all become "SLM".
QString strippedTypeKey(const QString& upper) {
    QString out = upper;
    out.remove(u' ');
    out.remove(u'_');
    out.remove(u'-');
    return out;
}

// The prefix test also takes in "SLL", so a caller that must keep that type apart has to check for
// it itself.
bool isStopLossKey(const QString& key) {
    return key == u"STOP" || key == u"STOPLOSS" || key == u"SL" || key == u"SLM" || key.startsWith(u"SL");
}

// Only a hyphen with spaces around it is dropped: "Buy - Limit" becomes "buy limit", while "SL-M"
// stays "sl-m".
QString normalisePendingText(const QString& text) {
    QString out = text.trimmed().toLower();
    out.replace(QStringLiteral(" - "), QStringLiteral(" "));
    return out;
}

QStringList pendingWords(const QString& text) {
    static const QRegularExpression kWhiteRun(QStringLiteral("\\s+"));
    return text.split(kWhiteRun, Qt::SkipEmptyParts);
}

// Only a blank filter passes everything here; the word "all" is compared like any other text,
// unlike in liveTypeMatch.
bool liveTextMatch(const QString& value, const std::optional<QString>& filter) {
    if (isEmptyViewFilter(filter))
        return true;
    return value.trimmed().toLower() == filter->trimmed().toLower();
}

bool liveTypeMatch(const QString& value, const std::optional<QString>& filter) {
    if (isAllOrEmptyViewFilter(filter))
        return true;
    return value.trimmed().toUpper() == filter->trimmed().toUpper();
}

// Takes the day in the zone the QDateTime itself carries, without converting, so row and filter
// times need the same zone to be comparable.
QDate heldRowDate(const QDateTime& time) {
    return time.date();
}

// Compares days, not instants, and includes both ends: an end date of 10 May at 00:00 still admits
// a row from 10 May at 23:59.
bool inLiveDateRange(const QDateTime& time, const LiveBookFilter& state) {
    if (!state.startDate && !state.endDate)
        return true;
    const QDate day = heldRowDate(time);
    if (state.startDate && day < heldRowDate(*state.startDate))
        return false;
    if (state.endDate && day > heldRowDate(*state.endDate))
        return false;
    return true;
}

} // namespace

bool ViewFilterMatcher::matchesSymbol(const QString& rowSymbol, const std::optional<QString>& filter,
                                      const std::optional<QString>& recordTitle) {
    if (isEmptyViewFilter(filter))
        return true;
    const QString wanted = filter->trimmed().toUpper();
    if (rowSymbol.trimmed().toUpper() == wanted)
        return true;
    return recordTitle && !recordTitle->trimmed().isEmpty() && recordTitle->trimmed().toUpper() == wanted;
}

bool ViewFilterMatcher::matchesExchange(const QString& rowExchange, const std::optional<QString>& filter) {
    // A row without an exchange passes any filter, so a missing field does not hide it.
    if (isAllOrEmptyViewFilter(filter) || rowExchange.trimmed().isEmpty())
        return true;
    return rowExchange.trimmed().toUpper() == filter->trimmed().toUpper();
}

bool ViewFilterMatcher::matchesClient(const QString& rowClient, const std::optional<QString>& filter,
                                      bool profileScoped) {
    // Rows already limited to one profile skip the name test. Otherwise the comparison is
    // case-sensitive, unlike the client test in matchesTrade.
    if (profileScoped || isEmptyViewFilter(filter))
        return true;
    return rowClient.trimmed() == filter->trimmed();
}

bool ViewFilterMatcher::matchesOrderType(const QString& rowOrderType, const std::optional<QString>& filter) {
    if (isAllOrEmptyViewFilter(filter))
        return true;
    const QString R = rowOrderType.trimmed().toUpper();
    const QString F = filter->trimmed().toUpper();
    if (R == F)
        return true;
    const QString r = strippedTypeKey(R);
    const QString f = strippedTypeKey(F);
    if (r == f)
        return true;
    // An "SLL" filter is settled here because its key also begins with "SL" and would otherwise
    // accept "SLM" rows below.
    if (f == u"SLL")
        return r == u"SLL" || R == u"SL-L";
    // A filter of the stop-loss family accepts the family's other spellings but not "SLL": "Stop
    // Loss" takes rows typed "SL" and "SL-M" and refuses "SL-L".
    if (isStopLossKey(f)) {
        if (r == u"SL")
            return true;
        if (r == u"SLL")
            return false;
        return isStopLossKey(r);
    }
    return false;
}

bool ViewFilterMatcher::matchesPendingOrderType(const QString& rowBuySellLabel, const std::optional<QString>& filter,
                                                const QString& rowOrderType) {
    if (isAllOrEmptyViewFilter(filter))
        return true;
    // The first word is the side and the rest is the type: "Buy - Stop Loss" gives "buy" and "stop
    // loss".
    const QStringList filterWords = pendingWords(normalisePendingText(*filter));
    if (filterWords.isEmpty())
        return true;
    const QString filterSide = filterWords.first();
    const QString filterType = filterWords.mid(1).join(u' ');

    const QString label = normalisePendingText(rowBuySellLabel);
    const QString orderType = normalisePendingText(rowOrderType);
    QString rowSide;
    QString rowType;
    // Without a label the side stays empty, which the side test below lets through; only the type
    // can then refuse the row.
    if (label.isEmpty()) {
        rowType = orderType;
    } else {
        const QStringList labelWords = pendingWords(label);
        rowSide = labelWords.value(0);
        // An explicit order type wins over the label's words: label "Buy Limit" with order type
        // "SL" is read as "sl".
        rowType = !orderType.isEmpty() ? orderType : labelWords.mid(1).join(u' ');
    }
    const bool sidePasses = filterSide.isEmpty() || rowSide.isEmpty() || rowSide == filterSide ||
                            rowSide.startsWith(filterSide) || (filterSide == u"buy" && rowSide.contains(u"buy")) ||
                            (filterSide == u"sell" && rowSide.contains(u"sell"));
    if (!sidePasses)
        return false;
    const QString ft = filterType.trimmed().toLower();
    const QString rt = rowType.trimmed().toLower();
    // A filter naming only a side, such as "Buy", accepts every type on that side.
    if (ft.isEmpty())
        return true;
    // Unlike an unknown side, an unknown type is refused once the filter names one.
    if (rt.isEmpty())
        return false;
    // Matches by substring, so "sl-l" passes a stop-loss filter here, although matchesOrderType
    // keeps it apart.
    if (ft == u"sl" || ft == u"stop" || ft == u"stop loss")
        return rt == u"sl" || rt == u"stop" || rt == u"stop loss" || rt == u"sl-m" || rt.contains(u"sl") ||
               rt.contains(u"stop");
    if (ft == u"limit")
        return rt.contains(u"limit");
    return rt.contains(ft);
}

bool OrdersStreamFilterMatcher::matchesTrade(const LiveBookRow& row, const LiveBookFilter& state, bool profileScoped) {
    if (!inLiveDateRange(row.time, state))
        return false;
    if (!profileScoped && !liveTextMatch(row.userName, state.client))
        return false;
    if (!ViewFilterMatcher::matchesExchange(row.exchange, state.exchange))
        return false;
    const QString title = row.symbolTitle.trimmed();
    // Without a title the symbol stands in, so the title comparison then merely repeats the
    // symbol's.
    const QString display = title.isEmpty() ? row.symbol.trimmed() : title;
    if (!ViewFilterMatcher::matchesSymbol(row.symbol, state.symbol, display))
        return false;
    return ViewFilterMatcher::matchesOrderType(row.orderType, state.type);
}

// Applies no date range, so a pending row passes whatever its age.
bool OrdersStreamFilterMatcher::matchesPending(const LiveBookRow& row, const LiveBookFilter& state) {
    return liveTextMatch(row.userName, state.client) && liveTextMatch(row.exchange, state.exchange) &&
           liveTextMatch(row.symbol, state.symbol) && liveTypeMatch(row.orderType, state.type);
}

// Does not look at the type filter, so a type chosen in the state has no effect on cancelled rows.
bool OrdersStreamFilterMatcher::matchesCancelled(const LiveBookRow& row, const LiveBookFilter& state) {
    return inLiveDateRange(row.time, state) && liveTextMatch(row.userName, state.client) &&
           liveTextMatch(row.exchange, state.exchange) && liveTextMatch(row.symbol, state.symbol);
}

std::optional<QDateTime> MarketApiDateTime::tryParse(const QJsonValue& value) {
    const std::optional<QDateTime> parsed = DateFormatter::parseApiDateTime(value.toVariant());
    if (!parsed)
        return std::nullopt;
    return parsed->toUTC();
}

// An unreadable value becomes the current time; call tryParse where the failure must be noticed.
QDateTime MarketApiDateTime::parse(const QJsonValue& value) {
    return tryParse(value).value_or(QDateTime::currentDateTimeUtc());
}

// Builds midnight as if it were UTC, then moves it back by the offset: with 19800 seconds, 10 May
// begins at 18:30 UTC on 9 May.
QDateTime MarketApiDateTime::istDayStartUtc(const QDate& date) {
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(-kIstOffsetSeconds);
}

// This is the first instant of the next day, so ranges must treat it as an exclusive end.
QDateTime MarketApiDateTime::istDayEndUtc(const QDate& date) {
    return istDayStartUtc(date).addSecs(86400);
}

bool MarketApiDateTime::isOnIstMarketDay(const QDateTime& time, const QDate& date) {
    return time.toUTC().addSecs(kIstOffsetSeconds).date() == date;
}

// Accepts the date in either zone, so one instant can count for two days: with an offset of 19800
// seconds, 20:00 UTC on 9 May matches both 9 and 10 May.
bool MarketApiDateTime::isOnSelectedMarketDay(const QDateTime& time, const QDate& date) {
    return isOnIstMarketDay(time, date) || time.toUTC().date() == date;
}

QString MarketApiDateTime::formatQueryParam(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    // QTime holds milliseconds, so the six-digit fraction ends in three zeros: 45 ms becomes 45000
    // and is padded to "045000".
    const qint64 micros = qint64(utc.time().msec()) * 1000;
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'.' +
           QStringLiteral("%1").arg(micros, 6, 10, QChar(u'0')) + QStringLiteral("+00");
}

} // namespace brakenvale
