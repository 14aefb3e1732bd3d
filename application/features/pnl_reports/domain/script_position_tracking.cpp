/*
 * Turns the server's reply for the script position tracking report into a page of rows, then
 * narrows those rows by names the request could not carry as ids. readReply checks the envelope,
 * builds each row through fromApiJson and fills in the paging values, so a failed reply ends there
 * as a ServerFailure. filtered works afterwards on a page already read and replaces its rows
 * alone. Nothing is shared between calls; the one outside input is the local clock's UTC offset,
 * which readReply takes and hands to each row.
 */
#include "features/pnl_reports/domain/script_position_tracking.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "features/pnl_reports/domain/pnl_report_records.h"

#include <QJsonArray>

#include <initializer_list>

namespace brakenvale {

namespace {

// Ids below 1 become no id, so a row holds either a usable id or none, and a 0 from the server is
// not mistaken for a real one.
std::optional<qint64> sptPositiveId(const QJsonValue& v) {
    const qint64 id = pnlReportInt(v);
    return id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

QString UserScriptPositionTracking::symbolLabel() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

QString UserScriptPositionTracking::key() const {
    // The bars keep the parts of the fallback key apart, as in "12|GOLD|01/05/24 03:30 PM". Its
    // date part is the displayed text, so it depends on the offset the row was read with.
    return id.isEmpty() ? profileId + QLatin1Char('|') + symbol + QLatin1Char('|') + positionDate : id;
}

UserScriptPositionTracking UserScriptPositionTracking::fromApiJson(const QJsonObject& map, int utcOffsetSeconds) {
    UserScriptPositionTracking r;
    r.id = pnlReportText(map, {"position_id", "id"});
    const QJsonValue date = jsonFirstGiven(map, {"position_date", "first_opened_at", "positionDate"});
    // With no date given, both the text and the time stay unset; a date that cannot be parsed
    // keeps its text but leaves the time invalid.
    if (!date.isUndefined()) {
        const std::optional<QDateTime> at = DateFormatter::parseApiDateTime(date.toVariant());
        if (at && at->isValid()) {
            // The local wall clock, kept on a UTC time so that no zone is consulted per row.
            r.positionTime = at->toUTC().addSecs(utcOffsetSeconds);
            // With an offset of 19800 seconds, 10:00 UTC on 1 May 2024 becomes "01/05/24 03:30
            // PM". The stored time is already shifted, so converting it to local time again would
            // add the offset twice.
            r.positionDate = r.positionTime.toString(QStringLiteral("dd/MM/yy hh:mm AP"));
        } else {
            r.positionDate = jsonScalarText(date);
        }
    }
    r.userName = pnlReportText(map, {"username", "userName"});
    r.symbol = pnlReportText(map, {"symbol"});
    r.symbolTitle = pnlReportText(map, {"symbol_title", "symbolTitle"});
    r.position = pnlReportText(map, {"position", "side"});
    r.openAPrice = lenientRealFromJson(jsonFirstGiven(map, {"open_a_price", "first_open_price", "openAPrice"}));
    r.days = pnlReportInt(jsonFirstGiven(map, {"days", "current_days"}));
    r.profileId = pnlReportText(map, {"profile_id"});
    r.exchangeId = sptPositiveId(jsonFirstGiven(map, {"exchange_id"}));
    r.exchange = pnlReportText(map, {"exchange_name", "exchange"});
    r.symbolId = sptPositiveId(jsonFirstGiven(map, {"symbol_id"}));
    return r;
}

Result<UserScriptPositionTrackingPage> ScriptPositionTrackingRules::readReply(const QJsonValue& body) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // A missing key, the number 1 and the text "true" all differ from the JSON value true, so each
    // is reported as a failure.
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch script position tracking.")));
    UserScriptPositionTrackingPage page;
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return page;
    const QJsonObject payload = data.toObject();
    const QJsonValue records = payload.value(QLatin1String("records"));
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    page.records = jsonObjectList(
        records, [offset](const QJsonObject& row) { return UserScriptPositionTracking::fromApiJson(row, offset); });
    page.pageNumber = pnlReportInt(payload.value(QLatin1String("pageNumber")), 1);
    page.pageSize = pnlReportInt(payload.value(QLatin1String("pageSize")), kPageSize);
    // Falling back to the page number itself makes the comparison below false when no page count
    // is sent, so the server's flag then decides alone. The page number must be read first.
    const qint64 pages = pnlReportInt(payload.value(QLatin1String("totalPageCount")), page.pageNumber);
    page.totalRecordCount = pnlReportInt(payload.value(QLatin1String("totalRecordCount")), page.records.size());
    // Either sign is enough: page 2 of 5 has a next page even when the flag is false or absent.
    page.hasNextPage = payload.value(QLatin1String("hasNextPage")) == QJsonValue(true) || page.pageNumber < pages;
    return page;
}

UserScriptPositionTrackingPage ScriptPositionTrackingRules::filtered(UserScriptPositionTrackingPage page,
                                                                     const ScriptPositionQuery& query) {
    const QString exchange = query.exchange.trimmed(), symbol = query.symbol.trimmed();
    // An id of 1 or more switches the name test off, as the request was already narrowed by it; an
    // id of 0 counts as none, so the name is matched here.
    const bool byExchange = !(query.exchangeId && *query.exchangeId >= 1) && !exchange.isEmpty();
    const bool bySymbol = !(query.symbolId && *query.symbolId >= 1) && !symbol.isEmpty();
    if (!byExchange && !bySymbol)
        return page;
    QList<UserScriptPositionTracking> kept;
    for (UserScriptPositionTracking& row : page.records) {
        if (byExchange && row.exchange.compare(exchange, Qt::CaseInsensitive) != 0)
            continue;
        if (bySymbol && row.symbol.compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        // The page was taken by value, so its rows can be moved out instead of copied; the old
        // list is replaced right after the loop.
        kept.append(std::move(row));
    }
    page.records = std::move(kept);
    return page;
}

} // namespace brakenvale
