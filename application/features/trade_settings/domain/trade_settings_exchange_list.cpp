/*
 * Gathers a paged list of trade settings into one list and builds an id-to-name table from such a
 * list. The fetch awaits one page at a time, drops rows it has already seen and returns either the
 * whole list or a failure. The name table needs no fetch of its own and works on whatever settings
 * it is given.
 */
#include "features/trade_settings/domain/trade_settings_exchange_list.h"

#include "core/errors/failure.h"
#include "core/utils/cut_short_text.h"

#include <QSet>

namespace brakenvale::trade_settings {

QCoro::Task<Result<QList<TradeSetting>>>
TradeSettingsExchangeList::fetchAllTradeSettings(std::shared_ptr<GetTradeSettings> pages) {
    QList<TradeSetting> all;
    QSet<QString> seen;
    for (int page = 1; page <= kPageCeiling; ++page) {
        auto reading = (*pages)(GetTradeSettingsParams{page, kPageSize, QString()});
        // The shared pointer is a by-value parameter, so the coroutine frame keeps its object
        // alive while this wait is suspended.
        const Result<QList<TradeSetting>> read = co_await reading;
        if (read.isFailure()) {
            const QString message = read.failure().message();
            co_return Failure(read.failure().kind(), message.trimmed().isEmpty()
                                                         ? QStringLiteral("Failed to fetch trade settings.")
                                                         : message);
        }
        const QList<TradeSetting>& items = read.value();
        bool anyNew = false;
        for (const TradeSetting& item : items) {
            // A row without an id is known by its exchange and symbol numbers: exchange 3 without
            // a symbol gives "3/0".
            const QString key =
                item.id.isEmpty() ? QString::number(item.exchangeId) + u'/' + QString::number(item.symbolId.value_or(0))
                                  : item.id;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            all.append(item);
            anyNew = true;
        }
        // With 250 settings the pages hold 100, 100 and 50, and the third ends the loop. The
        // anyNew test stops a server that keeps repeating a full page.
        if (items.size() < kPageSize || !anyNew)
            break;
        // Reached when page 50 was full and still brought something new. The read then fails, even
        // if exactly 5000 settings exist, because the end of the list was not seen.
        if (page == kPageCeiling)
            co_return ServerFailure(cutShortText(u"The list holds", all.size(), u"trade settings"));
    }
    co_return all;
}

QHash<int, QString> TradeSettingsExchangeList::exchangeNamesById(const QList<TradeSetting>& settings) {
    QHash<int, QString> names;
    for (const TradeSetting& setting : settings) {
        if (setting.exchangeId < 1)
            continue;
        const QString name = setting.exchange.trimmed();
        if (!name.isEmpty() && name != u"-")
            names.insert(setting.exchangeId, name);
        else if (!names.contains(setting.exchangeId))
            names.insert(setting.exchangeId, QString::number(setting.exchangeId));
    }
    return names;
}

} // namespace brakenvale::trade_settings
