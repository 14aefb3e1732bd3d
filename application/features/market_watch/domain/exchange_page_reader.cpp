/*
 * Turns a page body into filtered exchanges plus the facts needed for paging. Without a "records"
 * array the page stays empty and its next-page flag unset.
 */
#include "features/market_watch/domain/exchange_page_reader.h"

#include <QJsonArray>
#include <QJsonValue>

namespace brakenvale {

ExchangePage exchangePageFromJson(const QJsonObject& body) {
    ExchangePage page;
    const QJsonObject data = body.value(QLatin1String("data")).toObject();
    const QJsonValue records = data.value(QLatin1String("records"));
    if (!records.isArray())
        return page;
    const QJsonArray list = records.toArray();
    // Counted before filtering: three records, one of them inactive and one plain text, give a
    // rawCount of 3 and at most one kept.
    page.rawCount = int(list.size());
    for (const QJsonValue& value : list) {
        if (!value.isObject())
            continue;
        const ExchangeModel model = ExchangeModel::fromJson(value.toObject());
        // An id of 0 is also what fromJson gives for an unreadable id.
        if (model.id != 0 && !model.name.isEmpty() && !model.isDeleted && model.isActive)
            page.kept.append(model);
    }
    const QJsonValue next = data.value(QLatin1String("hasNextPage"));
    if (next.isBool())
        page.hasNextPage = next.toBool();
    return page;
}

} // namespace brakenvale
