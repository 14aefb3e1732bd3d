/*
 * Turns a margin history reply into typed records and one page of them. The page reader takes the
 * "data" object, has the record reader build each movement, and fills the paging fields, with
 * fallbacks where the reply leaves them out. Text is trimmed where a blank decides which of two
 * fields is used, so spaces alone count as missing.
 */
#include "features/positions/domain/margin_history.h"

#include "core/errors/failure.h"
#include "core/utils/date_formatter.h"
#include "features/orders/domain/book_json.h"

#include <QJsonArray>
#include <QJsonValue>

namespace brakenvale {

bool MarginHistory::isUsed() const {
    return displayType.toLower() == u"used";
}

// The title wins unless it is blank after trimming: a title of two spaces with symbol " GOLD "
// gives "GOLD".
QString MarginHistory::displaySymbol() const {
    const QString title = symbolTitle.trimmed();
    return title.isEmpty() ? symbol.trimmed() : title;
}

MarginHistory MarginHistory::fromApiRecord(const QJsonObject& json) {
    MarginHistory m;
    m.id = bookjson::textOf(json.value(QLatin1String("id")));
    const QString exchangeName = bookjson::textOf(json.value(QLatin1String("exchange_name"))).trimmed();
    // The exchange's name is preferred, and the plain "exchange" field steps in when the name is
    // blank.
    m.exchange =
        exchangeName.isEmpty() ? bookjson::textOf(json.value(QLatin1String("exchange"))).trimmed() : exchangeName;
    m.symbol = bookjson::textOf(json.value(QLatin1String("symbol")));
    m.symbolTitle = bookjson::textOf(json.value(QLatin1String("symbol_title")));
    m.displayType = bookjson::textElse(json, {"display_type", "type"});
    m.eventType = bookjson::textOf(json.value(QLatin1String("event_type")));
    m.qty = bookjson::numberOf(json.value(QLatin1String("qty")));
    m.amount = bookjson::numberOf(json.value(QLatin1String("amount")));
    m.usedMargin = bookjson::numberOf(json.value(QLatin1String("used_margin")));
    m.usedMarginAfter = bookjson::numberOf(json.value(QLatin1String("used_margin_after")));
    m.blockedMargin = bookjson::numberOf(json.value(QLatin1String("blocked_margin")));
    m.blockedMarginAfter = bookjson::numberOf(json.value(QLatin1String("blocked_margin_after")));
    const QJsonValue at = bookjson::firstPresent(json, {"created_at", "date_time"});
    m.createdAt = DateFormatter::parseApiDateTimeOrNow(at.toVariant());
    // Worked from `createdAt` here, once, so the shown text and the time kept in the record cannot
    // disagree.
    m.dateTimeText = m.createdAt.toLocalTime().toString(QStringLiteral("dd/MM/yyyy | hh:mm:ss AP"));
    m.comment = bookjson::textOf(json.value(QLatin1String("comment")));
    m.reason = bookjson::textOf(json.value(QLatin1String("reason")));
    return m;
}

Result<MarginHistoryPage> MarginHistoryPage::fromApiRoot(const QJsonObject& root) {
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return ServerFailure(QStringLiteral("Margin history response is missing data."));
    const QJsonObject d = data.toObject();
    MarginHistoryPage page;
    page.records = bookjson::recordsOf(d, MarginHistory::fromApiRecord);
    // Without a total in the reply, the number of records on this page stands in: 20 records and
    // no total give 20.
    page.totalRecordCount = int(bookjson::integerOf(d.value(QLatin1String("totalRecordCount")), page.records.size()));
    page.pageNumber = int(bookjson::integerOf(d.value(QLatin1String("pageNumber")), 1));
    const QJsonValue next = d.value(QLatin1String("hasNextPage"));
    page.hasNextPage = next.isBool() && next.toBool();
    return page;
}

} // namespace brakenvale
